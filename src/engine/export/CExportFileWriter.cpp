#include "engine/export/CExportFileWriter.h"

#include "engine/export/CAifcFloatWriter.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/files/SReplacementFile.h"

namespace
{
// Output streams buffer this much before they write.
constexpr size_t kStreamBufferBytes = 32768;
} // namespace

CExportFileWriter::CExportFileWriter(const juce::File& destination) : m_Destination(destination) {}

CExportFileWriter::~CExportFileWriter()
{
    discard();
}

bool CExportFileWriter::open(const CExportFormat& format, int numChannels, int& error)
{
    discard();
    m_Temporary = std::make_unique<SReplacementFile>(SFileSpec::FromNativePath(m_Destination.getFullPathName().toStdString()));
    // The samples go through the temporary's own descriptor: every failed write is known.
    std::unique_ptr<juce::OutputStream> stream = m_Temporary->CreateOutputStream(kStreamBufferBytes);
    if (stream == nullptr)
    {
        error = 2;
        m_Temporary.reset();
        return false;
    }

    const bool floatAiff = format.fileType == CExportFormat::kAiff && format.bitDepth == 32;
    if (floatAiff)
        m_Writer = std::make_unique<CAifcFloatWriter>(stream.get(), format.sampleRate, numChannels);
    else
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::AudioFormat& kind = format.fileType == CExportFormat::kAiff ? static_cast<juce::AudioFormat&>(aiff)
                                                                          : static_cast<juce::AudioFormat&>(wav);
        m_Writer.reset(kind.createWriterFor(stream.get(), format.sampleRate, static_cast<unsigned int>(numChannels),
                                            format.bitDepth, {}, 0));
    }
    if (m_Writer == nullptr)
    {
        error = 1;
        stream.reset();
        m_Temporary.reset();
        return false;
    }
    stream.release(); // the writer owns it now
    m_Written = 0;
    return true;
}

bool CExportFileWriter::write(const juce::AudioBuffer<float>& buffer, int numFrames)
{
    if (m_Writer == nullptr || numFrames <= 0)
        return numFrames == 0;
    if (!m_Writer->writeFromFloatArrays(buffer.getArrayOfReadPointers(), static_cast<int>(m_Writer->getNumChannels()),
                                        numFrames))
        return false;
    m_Written += numFrames;
    return true;
}

bool CExportFileWriter::commit(int& error)
{
    if (m_Writer == nullptr || m_Temporary == nullptr)
    {
        error = 2;
        return false;
    }
    m_Writer->flush();
    m_Writer.reset(); // writes the header's final sizes and the last buffered bytes
    // A file cut short (a full disk, a size limit) never takes the destination's place: the
    // older file of that name stays.
    const int result = m_Temporary->Commit();
    m_Temporary.reset();
    if (result != 0)
    {
        error = result == SFileError::kDiskFull ? result : 2;
        return false;
    }
    return true;
}

int CExportFileWriter::failure() const
{
    const int written = m_Temporary != nullptr ? m_Temporary->GetWriteError() : 0;
    return written == SFileError::kDiskFull ? written : 2;
}

void CExportFileWriter::discard()
{
    m_Writer.reset();
    m_Temporary.reset(); // removes an uncommitted temporary file
}
