#include "sequence/sound/SSoundFile.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "engine/reading/CAudioFileProbe.h"
#include "sequence/tracks/SSeqTrackEdit.h"

SSoundFile::SSoundFile()
    : m_pBlockTrack(std::make_unique<SSeqTrackEdit>())
{
}

SSoundFile::~SSoundFile() = default;

short SSoundFile::Open(const SFileSpec& file)
{
    SetFile(file);
    const short error = OpenForSoundEngine(file);
    if (error == 0)
        m_bOpened = true;
    return error;
}

void SSoundFile::SetFile(const SFileSpec& file)
{
    m_File = file;
    if (m_pBlockTrack->GetName().IsEmpty())
        m_pBlockTrack->SetName(file.GetFileName());
}

short SSoundFile::OpenForSoundEngine(const SFileSpec& file)
{
    unsigned long rate = 0;
    unsigned long long frames = 0;
    unsigned short channels = 0;
    unsigned short bits = 0;
    int error = 0;
    CAudioFileProbe::canReadAudioFile(file, rate, frames, channels, bits, error);
    m_lSampleRate = static_cast<long>(rate);
    m_Length = rate > 0 ? static_cast<double>(frames) / static_cast<double>(rate) : 0.0;
    return static_cast<short>(error);
}

SSoundFile::FileVector& SSoundFile::GetCreateFileVector()
{
    if (m_pChildFiles == nullptr)
        m_pChildFiles = std::make_unique<FileVector>();
    return *m_pChildFiles;
}

bool SSoundFile::IsMultiLayerParentFile() const
{
    return m_pChildFiles != nullptr && !m_pChildFiles->empty();
}

unsigned long SSoundFile::NumberOfChildLayers() const
{
    return m_pChildFiles != nullptr ? static_cast<unsigned long>(m_pChildFiles->size()) : 0;
}

SString SSoundFile::GetLayerName(unsigned long n) const
{
    if (n == 0 || n > NumberOfChildLayers())
        return {};
    const std::shared_ptr<SSoundFile>& layer = (*m_pChildFiles)[n - 1];
    return layer != nullptr ? layer->GetDisplayName() : SString();
}

SString SSoundFile::GetDisplayName() const
{
    SString name = m_pBlockTrack->GetName();
    if (IsStretchedOrPitched())
    {
        const float tempo = m_pBlocking != nullptr ? static_cast<float>(m_pBlocking->GetBPM()) : 0.0f;
        name += SString(u" ");
        name += GetDescriptionGivenTempo(tempo);
    }
    return name;
}

void SSoundFile::SetDisplayName(const SString& name)
{
    m_pBlockTrack->SetName(name);
}

void SSoundFile::SetBlocking(SCueBlockingInfo* blocking)
{
    m_pBlocking = blocking;
    if (blocking != nullptr)
        SetDisplayName(blocking->GetName());
}

bool SSoundFile::HasBlocking() const
{
    return m_pBlocking != nullptr && m_pBlocking->IsValid();
}

SSoundFile& SSoundFile::IncrementRefCount()
{
    ++m_lUseCount;
    return *this;
}

SSoundFile& SSoundFile::DecrementRefCount()
{
    --m_lUseCount;
    return *this;
}
