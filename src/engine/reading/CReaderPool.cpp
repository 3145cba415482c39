/*
 * Keeps opened audio files by path, so a repeated request gets the entry already made. A path that
 * fails a check adds nothing, so the next request tries it again. Entries are reference counted:
 * dropping one from the pool destroys its reader and conversions only when nobody else holds it.
 */
#include "engine/reading/CReaderPool.h"

#include "engine/reading/CAudioFileProbe.h"
#include "engine/reading/CSoundEngineUtil.h"

CReaderFile::CReaderFile(const juce::String& path, std::unique_ptr<juce::AudioFormatReader> reader)
    : m_path(path), m_reader(std::move(reader))
{
}

CReaderFile::~CReaderFile()
{
    m_converted.clear(); // they read through the reader
}

CConvertedSource& CReaderFile::convertedSource(int sessionRate, juce::int64 phase)
{
    for (const auto& source : m_converted)
        if (source->sessionRate() == sessionRate && source->phase() == phase)
            return *source;
    // Sources are held by pointer, so references returned earlier stay valid when the vector
    // grows.
    m_converted.push_back(
        std::make_unique<CConvertedSource>(*m_reader, static_cast<int>(m_reader->sampleRate), sessionRate, phase));
    return *m_converted.back();
}

CReaderPool::~CReaderPool()
{
    destroy();
}

CReaderFile* CReaderPool::createReaderFor(const juce::String& path)
{
    for (CReaderFile* entry : m_readers)
        if (entry->path() == path)
            return entry;

    if (!juce::File::isAbsolutePath(path))
        return nullptr;
    const juce::File file(path);
    if (!CAudioFileProbe::isRegularFile(file))   // a FIFO would block the open
        return nullptr;
    std::unique_ptr<juce::InputStream> stream = file.createInputStream();
    if (stream == nullptr)
        return nullptr;
    // Every registered format is asked, whatever the file's extension: library files carry
    // extensions of their own.
    std::unique_ptr<juce::AudioFormatReader> reader = CSoundEngineUtil::createReaderFor(std::move(stream));
    if (reader == nullptr)
        return nullptr;
    // The array takes its own reference, which keeps the returned raw pointer valid after this
    // local one goes.
    const CReaderFile::Ptr entry(new CReaderFile(path, std::move(reader)));
    m_readers.add(entry);
    return entry.get();
}

void CReaderPool::releaseReaderFor(const juce::String& path)
{
    for (int i = 0; i < m_readers.size(); ++i)
        if (m_readers.getUnchecked(i)->path() == path)
        {
            // createReaderFor adds a path only when it is absent, so the first match is the only
            // one.
            m_readers.remove(i);
            return;
        }
}

void CReaderPool::destroy()
{
    m_readers.clear();
}
