// Hit files on a timeline document: placing a hit with its anchor on a time, replacing the hit
// of a hit element (by choice or by cycling through the installed hits) and its volume.

#include "app/commands/concerns/SQVRCommandHitFiles.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/hitfiles/SHitFileInfo.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
// Fixed texts, not keys of the string pack.
constexpr const char16_t* kAddHitName = u"Add Hit";
constexpr const char16_t* kChangeHitName = u"Change Hit";

/** The element as a hit: a library block holding a hit file; null for anything else. */
SSeqElementBlock* AsHit(const SElementPtr& element)
{
    auto* block = dynamic_cast<SSeqElementBlock*>(element.get());
    return block != nullptr && block->IsHitFile() ? block : nullptr;
}
} // namespace

bool SQVRCommandHitFiles::IsEnabledAddHitFileAtPlayhead()
{
    return SSoundFileMgr::Get()->IsHitFilesAvailable();
}

bool SQVRCommandHitFiles::AddHitFileAtPlayhead()
{
    return InsertHitFile(SString(), SString(), m_Commands.GetPlayheadTime(),
                         m_Commands.GetFirstSelectedGroupOrAudioTrack());
}

bool SQVRCommandHitFiles::InsertHitFile(const SString& setName, const SString& fileName, const STime& time,
                                        SSeqTrack* track)
{
    SHitFileInfo entry;
    if (!SSoundFileMgr::Get()->GetHitFileInfo(setName, fileName, entry))
        return false;
    return InsertHitFile(entry, time, track, 1.0f);
}

bool SQVRCommandHitFiles::InsertHitFile(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume)
{
    SUndoStep step(m_Commands, SString(kAddHitName));
    ClearTouched();
    SElementPtr placed;
    if (!InsertHitFileInternal(entry, time, track, volume, placed))
    {
        // A hit track made or renamed for a hit that could not be placed goes again.
        if (IsTouched())
            step.RollBack();
        return false;
    }
    step.Commit();
    AnnounceHit(placed);
    return true;
}

bool SQVRCommandHitFiles::InsertHitFileInternal(const SHitFileInfo& entry, const STime& time, SSeqTrack* track,
                                                float volume, SElementPtr& placed)
{
    SSeqTrack* master = m_Commands.GetTheMasterTrack();
    if (master == nullptr || !entry.GetFile().IsValid())
        return false;
    SSoundFileMgr* registry = SSoundFileMgr::Get();
    registry->ImportSpec(entry.GetFile(), true);
    SSoundFile* file = registry->GetSoundFile(entry.GetFile());
    if (file == nullptr)
        return false;

    SSeqTrack* target = track;
    if (target == nullptr || target->IsUsage(SSeqTrackBase::eUsageGroup))
    {
        target = Project()->GetHitTrack();
        if (target == nullptr)
        {
            const SString name = m_Commands.GetNextHitTrackName();
            target = dynamic_cast<SSeqTrack*>(m_Commands.CreateTrack(master, SSeqTrackBase::eUsageAudio, 1).get());
            if (target == nullptr)
                return false;
            target->SetName(name);
            target->SetHitFileTrack(true);
        }
    }
    if (target->IsDefaultName() && target->IsEmpty())
    {
        Touch();
        target->SetName(m_Commands.GetNextHitTrackName());
        target->SetHitFileTrack(true);
    }

    // The hit's anchor lands on the time; a hit cannot start before 0, so an anchor later than
    // the time is given up and the hit starts at the time.
    STime anchor = entry.GetHitOffset();
    if (anchor > time)
        anchor = 0.0;
    if (!m_Commands.SCommandController::InsertSoundFile(*file, false, &target, time - anchor, STime(-1.0), false,
                                                        nullptr) ||
        target == nullptr)
        return false;
    SBinFiles::Add(*registry, *file);

    const SElementPtr element = target->GetElementAtTime(time);
    if (dynamic_cast<SSeqElementBlock*>(element.get()) == nullptr)
        return false;
    element->SetName(file->GetDisplayName());
    element->SetBlockVolume(volume);

    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllVolumePoints();
    m_Commands.SelectAll(false);
    target->SetSelected(true);
    element->SetSelected(true);
    placed = element;
    return true;
}

void SQVRCommandHitFiles::AnnounceHit(const SElementPtr& placed)
{
    // Delivered only now that the step is stored, so the tab's title sees the document modified;
    // the panes and the sound engine learn of the new element before the audition plays it.
    SBroadcast::Get()->BroadcastAllWaiting();
    if (placed != nullptr)
        m_Commands.AutoAudition(placed->GetStart(), placed->GetEnd(), false);
}

bool SQVRCommandHitFiles::IsEnabledHitFileChangeableForSelectedElement()
{
    return Project() != nullptr && Project()->GetSelectedElements().size() == 1 &&
           Project()->GetSelectedElements().front()->IsHitFile();
}

bool SQVRCommandHitFiles::ChangeSelectedHitFile(const SString& setName, const SString& fileName)
{
    const SElementPtr element = m_Commands.GetFirstSelectedElement();
    if (element == nullptr)
        return false;
    SHitFileInfo entry;
    if (!SSoundFileMgr::Get()->GetHitFileInfo(setName, fileName, entry))
        return false;
    return ChangeHitFileForElement(element, entry);
}

bool SQVRCommandHitFiles::CycleHitFileForSelectedElement()
{
    const SElementPtr element = m_Commands.GetFirstSelectedElement();
    return element != nullptr && CycleHitFileForElement(element);
}

bool SQVRCommandHitFiles::CycleHitFileForElement(const SElementPtr& element)
{
    const SSeqElementBlock* hit = AsHit(element);
    if (hit == nullptr || hit->GetSourceFile() == nullptr)
        return false;
    SSoundFileMgr* registry = SSoundFileMgr::Get();
    const SFileSpec& file = hit->GetSourceFile()->GetFile();
    SHitFileInfo next;
    if (!registry->GetNextHitFileInfo(file, next))
        return false;
    // A placed hit cycles within its own set: after the set's last hit comes its first again.
    SHitFileInfo current;
    if (registry->GetHitFileInfo(file, current) && next.GetSetName() != current.GetSetName())
    {
        std::vector<SMenuItemInfo> hits;
        registry->GetHitFilesMenuItems(current.GetSetName(), hits);
        if (hits.empty() || !registry->GetHitFileInfo(current.GetSetName(), hits.front().m_Text, next))
            return false;
    }
    return ChangeHitFileForElement(element, next);
}

bool SQVRCommandHitFiles::ChangeHitFileForElement(SElementPtr element, const SHitFileInfo& entry)
{
    const SSeqElementBlock* hit = AsHit(element);
    auto* track = hit != nullptr ? dynamic_cast<SSeqTrack*>(hit->GetTrack()) : nullptr;
    if (track == nullptr)
        return false;
    if (hit->GetSourceFile() != nullptr && hit->GetSourceFile()->GetFile() == entry.GetFile())
        return false;

    SUndoStep step(m_Commands, SString(kChangeHitName));
    const STime place = hit->GetStart() + hit->GetAnchorTime();
    const float volume = hit->GetBlockVolume();
    track->DetachElement(element);
    Touch();
    SElementPtr placed;
    if (!InsertHitFileInternal(entry, place, track, volume, placed))
    {
        // The old hit comes back rather than being lost without a step to undo.
        step.RollBack();
        return false;
    }
    step.Commit();
    AnnounceHit(placed);
    return true;
}

bool SQVRCommandHitFiles::SetHitFileVolume(const SElementPtr& element, float volume)
{
    if (element == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_HIT_FILE_VOLUME");
    return step.Commit(element->SetBlockVolume(volume));
}
