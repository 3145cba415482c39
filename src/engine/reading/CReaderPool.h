#pragma once
// Shared file readers: one open reader per audio file per session, however many regions
// play that file.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/reading/CConvertedSource.h"

/** One open audio file: its path and the toolkit reader, counted by the pool and its regions. */
class CReaderFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CReaderFile>;

    CReaderFile(const juce::String& path, std::unique_ptr<juce::AudioFormatReader> reader);
    ~CReaderFile() override;

    const juce::String& path() const noexcept { return m_path; }
    /** The reader: sample rate, length in samples, channel count and the samples. */
    juce::AudioFormatReader* reader() const noexcept { return m_reader.get(); }

    /**
        The file converted to the session rate on the grid whose file sample phase is the
        converted frame 0 (see CConvertedSource), made on first use and kept with the reader:
        every region of the file on that grid shares it. Under the session lock only.
    */
    CConvertedSource& convertedSource(int sessionRate, juce::int64 phase);
    /** The converted sources made so far. */
    const std::vector<std::unique_ptr<CConvertedSource>>& convertedSources() const noexcept { return m_converted; }

private:
    juce::String m_path;
    std::unique_ptr<juce::AudioFormatReader> m_reader;
    std::vector<std::unique_ptr<CConvertedSource>> m_converted;
};

/**
    The readers of one session, one per file path. Paths are compared exactly: file names on
    this platform tell letter case apart, so "Drums.wav" and "drums.wav" are two files.

    Library sound files, which begin with "SDTW" where a WAV file has "RIFF", are read through
    a stream that restores "RIFF" as the bytes are read; the file itself is never changed.
*/
class CReaderPool
{
public:
    CReaderPool() = default;
    virtual ~CReaderPool();
    CReaderPool(const CReaderPool&) = delete;
    CReaderPool& operator=(const CReaderPool&) = delete;

    /**
        The entry of the path, made when missing; null when no format reads the file. The pool
        keeps its reference; a caller that keeps the object takes its own.
    */
    CReaderFile* createReaderFor(const juce::String& path);
    /** Drops the pool's reference to the path's entry; regions that hold it keep it alive. */
    void releaseReaderFor(const juce::String& path);
    /** Drops every entry. */
    void destroy();
    /** The number of entries. */
    int size() const noexcept { return m_readers.size(); }

private:
    juce::ReferenceCountedArray<CReaderFile, juce::DummyCriticalSection> m_readers;
};
