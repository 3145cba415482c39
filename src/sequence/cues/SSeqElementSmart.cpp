// The assembled cue's versions and the life cycle of its arrangement.
#include "sequence/cues/SSeqElementSmart.h"

#include "assembly/blocking/SCueBlockingInfo.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** A request shorter than this takes the user's default length. */
constexpr double kSeqElementSmartShortestRequest = 1.0;
/** Without an ending or a loop the arrangement is built this much longer and cut. */
constexpr double kCutAllowance = 10.0;
/** The room above a loop's target, first and second attempt. */
constexpr double kLoopRoom = 3.0;
constexpr double kLoopSecondTarget = 3.0;
constexpr double kLoopSecondUpper = 9.0;
constexpr double kSecondTarget = 1.0;
constexpr double kSecondUpper = 3.0;

constexpr unsigned long kChangeSectionFocus = 0x20;
constexpr unsigned long kChangeReplaced = 0x28;
} // namespace

const char16_t* const SSeqElementSmart::kNoVariationsName = u"< no variations at this length >";

SSeqElementSmart::SSeqElementSmart()
{
    SElementBase::SetFlag(kBeginningFlag | kEndingFlag, true);
}

SSeqElementSmart::~SSeqElementSmart() = default;

std::shared_ptr<SSeqElementSmart> SSeqElementSmart::Make(const STime& duration, SSoundFile* cueFile,
                                                         bool withMixTrack)
{
    auto element = std::make_shared<SSeqElementSmart>();
    STime length = duration;
    if (length < STime(kSeqElementSmartShortestRequest))
        length = SUserPrefs::Get()->GetQFDefaultLength();
    element->SetSourceFile(cueFile);
    element->SetDuration(length);
    element->SetName(ElementTypeToString(eElementSmart));
    if (withMixTrack)
        element->CreateMixTrack(cueFile);
    return element;
}

SElementPtr SSeqElementSmart::MakeCopy() const
{
    auto copy = std::make_shared<SSeqElementSmart>();
    copy->Copy(*this);
    if (m_pCurrent != nullptr)
        copy->m_pCurrent = std::make_shared<KELO>(*m_pCurrent);
    copy->m_lVersionIndex = m_lVersionIndex;
    copy->m_bTimingControl = m_bTimingControl;
    copy->m_lLockSlot = m_lLockSlot;
    copy->m_bSectionLock = m_bSectionLock;
    copy->m_lFocusSlot = m_lFocusSlot;
    copy->m_bCustomVariation = m_bCustomVariation;
    if (m_pCustom != nullptr)
        copy->m_pCustom = m_pCustom == m_pCurrent ? copy->m_pCurrent : std::make_shared<KELO>(*m_pCustom);
    return copy;
}

// ----- versions -----

void SSeqElementSmart::ResetVersions()
{
    m_Versions.KillVersions();
    m_bVersionsFailed = false;
}

long SSeqElementSmart::GenerateVersions()
{
    SSoundFile* const file = GetSourceFile();
    if (file == nullptr || m_bVersionsFailed)
        return 0;
    const std::uint32_t flags = GetElementFlags();
    const bool loop = (flags & kLoopFlag) != 0;
    const bool ending = (flags & kEndingFlag) != 0;
    m_Versions.SetLoop(loop);

    // An element that neither ends nor loops is built longer and cut at its duration. One
    // whose ending is set (with or without a beginning) is searched at its duration.
    STime target = GetDuration();
    if (!loop && !ending)
        target = target + STime(kCutAllowance);

    const SCueBlockingInfo* blocking = file->GetBlocking();
    long count = m_Versions.GetVersions(blocking, target, loop ? target + STime(kLoopRoom) : STime(0.0));
    if (count > 0)
        return count;
    if (loop)
        count = m_Versions.GetVersions(blocking, target + STime(kLoopSecondTarget), target + STime(kLoopSecondUpper));
    else
        count = m_Versions.GetVersions(blocking, target + STime(kSecondTarget), target + STime(kSecondUpper));
    if (count > 0)
        return count;
    m_bVersionsFailed = true;
    return 0;
}

long SSeqElementSmart::GetNumOfVersions()
{
    if (m_pCurrent != nullptr && m_Versions.GetCount() == 0 && GetSourceFile() != nullptr)
        ResetVersions();
    return m_Versions.GetCount();
}

SString SSeqElementSmart::GetNthVersionName(unsigned long n) const
{
    return m_Versions.VersionName(static_cast<long>(n));
}

STime SSeqElementSmart::GetNthVersionEndLength(unsigned long n) const
{
    KELO* version = m_Versions.ReturnVersion(static_cast<long>(n));
    if (version == nullptr || version->GetNumSourceClips() == 0)
        return 0.0;
    const long last = version->GetNumSourceClips() - 1;
    version->SetCurrentSlot(last);
    return version->GetSlot(last)->slotRange.GetEnd() - version->GetSlot(last)->slotRange.GetStart();
}

// ----- the arrangement -----

void SSeqElementSmart::PerformElementChangedTasks()
{
    if (GetSourceFile() == nullptr)
        return;
    const SStSuspendChanges quiet;
    if (m_Versions.GetCount() == 0)
        GenerateVersions();
    const long n = m_Versions.GetCount();
    if (m_bCustomVariation)
        m_lVersionIndex = static_cast<std::int32_t>(n);

    if (m_pCurrent == nullptr)
    {
        m_bSectionLock = false;
        m_lLockSlot = 0;
        SetChangeFlags(kChangeSectionFocus);
        long i = m_lVersionIndex < 0 ? 0 : m_lVersionIndex;
        if (i >= n && m_pCustom != nullptr)
        {
            m_pCurrent = m_pCustom;
            SetName(m_pCustom->GetName() + SString(u" *"));
            m_lVersionIndex = static_cast<std::int32_t>(n);
            m_bCustomVariation = true;
        }
        else if (n == 0)
        {
            SetName(SString(kNoVariationsName));
            m_lVersionIndex = -1;
            m_bCustomVariation = false;
            return;
        }
        else
        {
            i = std::min(i, n - 1);
            m_lVersionIndex = static_cast<std::int32_t>(i);
            m_pCurrent = std::make_shared<KELO>(*m_Versions.ReturnVersion(i));
            SetName(m_pCurrent->GetName());
            m_bCustomVariation = false;
            if ((GetElementFlags() & (kEndingFlag | kLoopFlag)) == 0)
                m_pCurrent->TrimSlotsAfterTime(GetDuration(), true, true);
            if (m_pCurrent->GetLength() != GetDuration())
                InstallVersionForDuration();
        }
    }

    if (m_bCustomVariation)
    {
        m_pCurrent->TrimSlotsAfterTime(GetDuration(), false, true);
        if (m_pCurrent->GetLength() > GetDuration())
            SElementBase::SetDuration(m_pCurrent->GetLength());
    }
    else
    {
        SElementBase::SetDuration(m_pCurrent->GetLength());
    }
    m_pCurrent->AnalizeSlots();
    SetParticlesStale();
}

/*
    The versions were searched for the duration asked for, and the version put in gives the
    element its own length. A project file keeps only the version's index, and reading it
    searches the versions at the element's duration: the index must count in that list. So the
    versions are searched again at the new duration and the one with the same first block is put
    in (the first of them when none has it), just as a load of the element will put it in.

    A version built longer and cut on a beat may end where no version fits any more (the cut
    allowance reaches past its music). The element then keeps the duration asked for, the index
    counting among the versions found at it, and the version is cut there exactly rather than on
    the beat: a load reads that duration and comes here the same way, to the same music.
*/
void SSeqElementSmart::InstallVersionForDuration()
{
    const long first = m_pCurrent->GetNumSourceClips() > 0 ? m_pCurrent->GetSlot(0)->blockNum : -1;
    const STime asked = GetDuration();
    const long index = m_lVersionIndex;
    SElementBase::SetDuration(m_pCurrent->GetLength());
    ResetVersions();
    const long n = GenerateVersions();
    if (n == 0 && (GetElementFlags() & (kEndingFlag | kLoopFlag)) != 0)
        return; // nothing fits this length: the arrangement stays, and so does the index
    if (n == 0)
    {
        SElementBase::SetDuration(asked);
        ResetVersions();
        const KELO* version = GenerateVersions() > 0 ? m_Versions.ReturnVersion(index) : nullptr;
        if (version == nullptr || version->GetLength() < asked)
            return; // it cannot be cut there: the arrangement stays, and so does the index
        m_pCurrent = std::make_shared<KELO>(*version);
        m_pCurrent->TrimSlotsAfterTime(asked, false, true);
        return;
    }
    long chosen = 0;
    for (long i = 0; i < n; ++i)
        if (const KELO* version = m_Versions.ReturnVersion(i);
            version != nullptr && version->GetNumSourceClips() > 0 && version->GetSlot(0)->blockNum == first)
        {
            chosen = i;
            break;
        }
    m_lVersionIndex = static_cast<std::int32_t>(chosen);
    m_pCurrent = std::make_shared<KELO>(*m_Versions.ReturnVersion(chosen));
    SetName(m_pCurrent->GetName());
    if ((GetElementFlags() & (kEndingFlag | kLoopFlag)) == 0)
        m_pCurrent->TrimSlotsAfterTime(GetDuration(), true, true);
}

void SSeqElementSmart::DiscardArrangement()
{
    if (m_pCustom != nullptr && m_pCustom == m_pCurrent)
    {
        m_pCustom.reset();
        m_bCustomVariation = false;
    }
    m_pCurrent.reset();
}

bool SSeqElementSmart::ChooseVersion(long index)
{
    if (index == m_lVersionIndex)
        return false;
    m_lVersionIndex = static_cast<std::int32_t>(index);
    if (m_bCustomVariation && index < m_Versions.GetCount())
    {
        // The custom arrangement stays held, to be chosen again by index n.
        m_pCustom = m_pCurrent;
        m_bCustomVariation = false;
        m_pCurrent.reset();
    }
    else
    {
        DiscardArrangement();
    }
    SetChangeFlags(kChangeReplaced);
    return true;
}

bool SSeqElementSmart::ChooseVersionUsingBlockNum(long block)
{
    for (long i = 0; i < m_Versions.GetCount(); ++i)
    {
        const KELO* version = m_Versions.ReturnVersion(i);
        if (version->GetNumSourceClips() > 0 && version->GetSlot(0)->blockNum == block)
            return ChooseVersion(i);
    }
    return false;
}

bool SSeqElementSmart::IsVersionStartingBlockNum(long block) const
{
    return m_pCurrent != nullptr && m_pCurrent->GetNumSourceClips() > 0 && m_pCurrent->GetSlot(0)->blockNum == block;
}

void SSeqElementSmart::MakeCustomVariation(bool on)
{
    if (m_bCustomVariation == on)
        return;
    m_bCustomVariation = on;
    if (m_pCustom != m_pCurrent)
        m_pCustom.reset();
    if (on)
    {
        m_pCustom = m_pCurrent;
        SString name;
        if (GetCustomVariationInfo(name))
            SetName(name);
        m_lVersionIndex = static_cast<std::int32_t>(m_Versions.GetCount());
    }
    SetChangeFlags(kChangeReplaced);
}

bool SSeqElementSmart::GetCustomVariationInfo(SString& out) const
{
    if (m_pCustom == nullptr)
        return false;
    out = m_pCustom->GetName() + SString(u" *");
    return true;
}

bool SSeqElementSmart::SetFlag(unsigned long mask, bool on)
{
    if (!SElementBase::SetFlag(mask, on))
        return false;
    if ((mask & kEndingFlag) != 0 && on)
        SElementBase::SetFlag(kLoopFlag, false);
    else if ((mask & kLoopFlag) != 0)
        SElementBase::SetFlag(kEndingFlag, !on);
    if (GetSourceFile() != nullptr)
        ResetVersions();
    // A flag change ends a custom variation.
    DiscardArrangement();
    return true;
}

/*
    The arrangement and the versions name blocks of the blocking they were searched on. A layer
    track gives an element it takes its own layer file; an arrangement of another cue would
    play that file's sound cut at the other cue's block times, and a read of the project, which
    takes the blocks from the file, could not find them. So the element is searched afresh on
    the new file's blocking, with the counted budget a read takes, at the duration it has.
*/
void SSeqElementSmart::SourceFileChanged()
{
    const SSoundFile* file = GetSourceFile();
    const SCueBlockingInfo* blocking = file != nullptr ? file->GetBlocking() : nullptr;
    const KELO* built = m_pCurrent != nullptr ? m_pCurrent.get() : m_pCustom.get();
    if (built == nullptr && m_Versions.GetCount() == 0 && !m_bVersionsFailed)
        return; // nothing searched yet: the next pass searches on the new file
    if (built != nullptr && built->GetBlocking() == blocking)
        return;
    ResetVersions();
    m_pCustom.reset();
    m_pCurrent.reset();
    m_bCustomVariation = false;
    m_bTimingControl = false;
    m_lVersionIndex = 0;
    SetChangeFlags(kChangeReplaced);
    if (file == nullptr)
        return;
    const KELO_New::StCountedSearches counted;
    PerformElementChangedTasks();
}

bool SSeqElementSmart::SetDuration(const STime& duration)
{
    const STime length = duration < STime(kMinDuration) ? STime(kMinDuration) : duration;
    if (!SElementBase::SetDuration(length))
        return false;
    if (GetSourceFile() != nullptr)
        ResetVersions();
    if (m_bCustomVariation)
        RefitCustomArrangement();
    else
        DiscardArrangement();
    return true;
}

/*
    The custom arrangement keeps its first block and is searched again from there for the new
    duration, outward from it; when no arrangement fits, it stays as it is and the next
    changed-tasks pass cuts it to the duration.
*/
void SSeqElementSmart::RefitCustomArrangement()
{
    if (m_pCurrent == nullptr || m_pCurrent->GetNumSourceClips() == 0)
        return;
    KELO refit;
    refit.SetBlocking(m_pCurrent->GetBlocking());
    refit.SetCurrentSlot(0);
    const STime d = GetDuration();
    const long first = m_pCurrent->GetSlot(0)->blockNum;
    const STime half(KELO_New::kWindowHalfWidth);
    if (!refit.SegmentSearch(first, 0, d - half, d + half, 1))
        return;
    refit.AnalizeSlots();
    m_pCurrent->CopyFrom(refit, 0, -1);
    SetChangeFlags(kChangeContent);
}

void SSeqElementSmart::SetTimingControlEnabled(bool on)
{
    m_bTimingControl = on;
    SetParticlesStale();
    SetChangeFlags(kChangeReplaced);
}

void SSeqElementSmart::SetChangeFlags(unsigned long flags)
{
    Changed(flags, true);
    CacheRangeInTrack();
    SetParticlesStale();
}
