/*
 * Ties one audio file to a track of its own that holds its blocks, and counts the elements that
 * use it. Opening stores the path and probes rate and frame count, from which the length follows.
 * The two MakeElements methods then refill the block track, one from the blocking and the other
 * from the length, so blocking or length must be set before they run. The name lives in the block
 * track: SetBlocking and SetDisplayName overwrite it, while SetFile fills it in just when it is
 * empty.
 */
#include "sequence/sound/SSoundFile.h"

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "engine/reading/CAudioFileProbe.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrackEdit.h"

SSoundFile::SSoundFile()
    : m_pBlockTrack(std::make_unique<SSeqTrackEdit>())
{
}

SSoundFile::~SSoundFile()
{
    // The own blocks let go of the file while it is whole.
    m_pBlockTrack->ClearElements();
    // A cached blocking outlives its file: it must not point back at a file that is gone.
    if (m_pBlocking != nullptr && m_pBlocking->GetSoundFile() == this)
        m_pBlocking->SetSoundFile(nullptr, 0);
}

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
    // The zeros stand for whatever the probe leaves unfilled, so rate and length then come out as
    // 0.
    unsigned long rate = 0;
    unsigned long long frames = 0;
    unsigned short channels = 0;
    unsigned short bits = 0;
    int error = 0;
    CAudioFileProbe::canReadAudioFile(file, rate, frames, channels, bits, error);
    m_lSampleRate = static_cast<long>(rate);
    // 441000 frames at 44100 Hz give 10.0 s; a rate of 0 gives length 0 instead of a division by
    // zero.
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
    // An empty vector does not make a parent, because a mere call of GetCreateFileVector leaves
    // one behind.
    return m_pChildFiles != nullptr && !m_pChildFiles->empty();
}

unsigned long SSoundFile::NumberOfChildLayers() const
{
    return m_pChildFiles != nullptr ? static_cast<unsigned long>(m_pChildFiles->size()) : 0;
}

SString SSoundFile::GetLayerName(unsigned long n) const
{
    // Layers count from 1: with three layers, 3 reads index 2, while 0 and 4 give an empty name.
    if (n == 0 || n > NumberOfChildLayers())
        return {};
    const std::shared_ptr<SSoundFile>& layer = (*m_pChildFiles)[n - 1];
    return layer != nullptr ? layer->GetDisplayName() : SString();
}

SString SSoundFile::GetDisplayName() const
{
    // Works on a copy, so the stretch description never gets into the stored name.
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
    // Setting another blocking, or null, ends the hold on the old one; setting the held one again
    // keeps it alive.
    if (m_pHeldBlocking.get() != blocking)
        m_pHeldBlocking.reset();
    m_pBlocking = blocking;
    if (blocking != nullptr)
        SetDisplayName(blocking->GetName());
}

void SSoundFile::HoldBlocking(std::shared_ptr<SCueBlockingInfo> blocking)
{
    // Must come before the move, which leaves the parameter empty.
    SetBlocking(blocking.get());
    m_pHeldBlocking = std::move(blocking);
}

bool SSoundFile::HasBlocking() const
{
    return m_pBlocking != nullptr && m_pBlocking->IsValid();
}

void SSoundFile::MakeElementsFromCueBlocking()
{
    if (!HasBlocking())
        return;
    // Elements count themselves as users, so clearing and refilling would shift the number; with 3
    // outside users it must read 3 again afterwards.
    const long uses = m_lUseCount;
    m_pBlockTrack->ClearElements();
    std::vector<SBlockInfo*> blocks;
    m_pBlocking->GetBlocks(blocks);
    const bool withMixTrack = m_pBlockTrack->IsUsage(SSeqTrackBase::eUsageGroup);
    // A block that yields no element is skipped, and the others keep their own start times, so a
    // gap remains.
    for (const SBlockInfo* block : blocks)
        if (block != nullptr)
            if (const std::shared_ptr<SSeqElementBlock> element =
                    SSeqElementBlock::MakeFromBlock(*block, this, withMixTrack))
                m_pBlockTrack->AddElement(element, block->GetStart());
    m_lUseCount = uses;
}

void SSoundFile::MakeElementsFromFile()
{
    const long uses = m_lUseCount;
    m_pBlockTrack->ClearElements();
    if (m_Length.GetSeconds() > STime::kTolerance)
    {
        const std::shared_ptr<SSeqElementBlock> element = SSeqElementBlock::Make(SRangeTime(0.0, m_Length), this);
        element->SetName(GetDisplayName());
        m_pBlockTrack->AddElement(element, STime(0.0));
    }
    m_lUseCount = uses;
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

SWaveDataSummary& SSoundFile::GetWaveDataOrQueueFile()
{
    if (!m_bOverviewRequested || !m_bOpened)
    {
        // Set before queueing, because the registry refuses a file whose overview was not asked
        // for.
        m_bOverviewRequested = true;
        SSoundFileMgr::Get()->AddSoundFilesToLoadingQueue();
    }
    return m_Overview;
}
