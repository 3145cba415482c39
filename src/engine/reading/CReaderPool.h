#pragma once
// Shared file readers: one open reader per audio file per session, however many regions
// play that file.

#include <memory>

#include "JuceHeader.h"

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

private:
    juce::String m_path;
    std::unique_ptr<juce::AudioFormatReader> m_reader;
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
