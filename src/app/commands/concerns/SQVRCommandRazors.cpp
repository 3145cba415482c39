// A timeline document's cutting and trimming commands: smart extend, smart razor, the razor at
// the playhead and at a time, the in and out points and placeholders.

#include "app/commands/concerns/SQVRCommandRazors.h"

#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "assembly/kelo/KELO_New.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** The name of an element that holds a place for music still to be chosen. */
const char16_t* const kPlaceholderName = u"Placeholder";

/** The identity under which a track's lane registers its own snap points. */
unsigned long SnapOwner(const SSeqTrackEdit* track)
{
    return reinterpret_cast<unsigned long>(static_cast<const SSeqTrackBase*>(track));
}

STime DefaultLength()
{
    return STime(SUserPrefs::Get()->GetQFDefaultLength());
}

/** The section marks of a cue's slots, one a slot: what a razor under timing control changes. */
std::vector<bool> QVRCommandRazorsMarksOf(const SSeqElementSmart& cue)
{
    std::vector<bool> marks;
    if (const KELO* arrangement = cue.GetArrangement())
        for (long i = 0; i < arrangement->GetNumSourceClips(); ++i)
            marks.push_back(arrangement->GetSlot(i)->sectionMark);
    return marks;
}

/**
    The track's element at the time cut there; true when the element changed. An assembled cue
    under timing control is not cut in two: it splits its slot at the time (snapped to the beat)
    and marks the slot after the cut as a section, and stays whole, so the track answers false
    although the cue changed. That split counts as the cut; a time on a slot's edge that is
    marked already (a second cut there) splits nothing and changes nothing.
*/
bool CutAt(SSeqTrackEdit& track, const STime& t)
{
    const SElementPtr element = track.GetElementAtTime(t);
    const auto* cue = dynamic_cast<const SSeqElementSmart*>(element.get());
    if (cue == nullptr || !cue->IsTimingControlEnabled() || cue->GetArrangement() == nullptr)
        return track.RazorElements(t);
    const std::vector<bool> before = QVRCommandRazorsMarksOf(*cue);
    const bool cut = track.RazorElements(t);
    return cut || QVRCommandRazorsMarksOf(*cue) != before;
}

} // namespace

// ----- smart extend and smart razor -----

bool SQVRCommandRazors::IsEnabledSmartExtend()
{
    if (Project() == nullptr)
        return false;
    for (const SElementPtr& element : Project()->GetSelectedElements())
        if (element->CanSmartExtend())
            return true;
    return false;
}

bool SQVRCommandRazors::SmartExtend()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_SMART_EXTEND");
    const SElementList selected = Project()->GetSelectedElements();
    for (const SElementPtr& element : selected)
    {
        SSeqTrackEdit* track = element->GetTrack();
        if (track == nullptr || !element->CanSmartExtend())
            continue;
        const STime end = element->GetEnd();
        const std::optional<SSnapItem> point = m_Commands.GetNextTrackBaseSnapPoint(end, SnapOwner(track));
        // Without a point the element grows by the default length: an amount, not a length.
        track->ElementExtendRight(element.get(), point ? point->m_Time - end : DefaultLength());
    }
    step.Commit();
    return true;
}

bool SQVRCommandRazors::IsEnabledSmartRazor()
{
    if (Project() == nullptr)
        return false;
    for (const SElementPtr& element : Project()->GetSelectedElements())
        if (element->CanSmartRazor())
            return true;
    return false;
}

bool SQVRCommandRazors::SmartRazor()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_SMART_RAZOR");
    const SElementList selected = Project()->GetSelectedElements();
    for (const SElementPtr& element : selected)
    {
        SSeqTrackEdit* track = element->GetTrack();
        if (track == nullptr || !element->CanSmartRazor())
            continue;
        const std::unique_ptr<SSeqTrackEdit> pieces = element->SmartRazor();
        if (pieces == nullptr || pieces->IsEmpty())
            continue;
        const STime start = element->GetStart();
        track->DetachElement(element);
        track->Insert(*pieces, start, nullptr, true, false);
    }
    step.Commit();
    return true;
}

// ----- razors -----

bool SQVRCommandRazors::IsEnabledRazorAtPlayhead()
{
    if (Project() == nullptr)
        return false;
    const STime playhead = m_Commands.GetPlayheadTime();
    for (const SElementPtr& element : Project()->GetSelectedElements())
        if (element->CanRazor(playhead) && element->TimeInRange(playhead))
            return true;
    return false;
}

bool SQVRCommandRazors::RazorAtPlayhead()
{
    if (Project() == nullptr || Project()->GetSelectedElements().empty())
        return false;
    SUndoStep step(m_Commands, "UNDO_RAZOR");
    const STime playhead = m_Commands.GetPlayheadTime();
    const SElementList selected = Project()->GetSelectedElements();
    bool cut = false;
    for (const SElementPtr& element : selected)
        if (element->GetTrack() != nullptr && element->TimeInRange(playhead))
            cut = CutAt(*element->GetTrack(), playhead) || cut;
    step.Commit(cut);
    return cut;
}

bool SQVRCommandRazors::RazorElementAtTime(const SElementPtr& element, const STime& time)
{
    if (element == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_RAZOR");
    const bool cut = element->GetTrack() != nullptr && element->TimeInRange(time) && CutAt(*element->GetTrack(), time);
    step.Commit(cut);
    return cut;
}

// ----- in and out points -----

bool SQVRCommandRazors::IsEnabledSetInPoint()
{
    if (Project() == nullptr)
        return false;
    const STime playhead = m_Commands.GetPlayheadTime();
    for (const SElementPtr& element : Project()->GetSelectedElements())
        if (element->GetTrack() != nullptr && element->GetTrack()->GetElementAtTime(playhead) == element)
            return true;
    return false;
}

namespace
{
/**
    On the track of each selected element, the element under the playhead has one edge moved
    to the playhead and is selected; true when any edge moved.
*/
template <typename Trim> bool TrimAtPlayhead(const SElementList& selected, const STime& playhead, Trim trim)
{
    bool trimmed = false;
    for (const SElementPtr& element : selected)
    {
        SSeqTrackEdit* track = element->GetTrack();
        if (track == nullptr)
            continue;
        const SElementPtr target = track->GetElementAtTime(playhead);
        if (target == nullptr || !trim(*track, *target))
            continue;
        target->SetSelected(true);
        trimmed = true;
    }
    return trimmed;
}
} // namespace

bool SQVRCommandRazors::SetInPoint()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRIM_START");
    const STime playhead = m_Commands.GetPlayheadTime();
    const bool trimmed =
        TrimAtPlayhead(Project()->GetSelectedElements(), playhead, [&playhead](SSeqTrackEdit& track, SElementBase& target) {
            const STime amount = playhead - target.GetStart();
            if (!track.ElementExtendLeft(&target, amount))
                return false;
            // The audio under the playhead stays where it is. The edge has already shortened the
            // clip; the trim must not shorten it a second time.
            if (auto* file = dynamic_cast<SSeqElementFile*>(&target))
                file->SetClipStart(file->GetClipStart() + amount);
            return true;
        });
    step.Commit(trimmed);
    return trimmed;
}

bool SQVRCommandRazors::SetOutPoint()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_TRIM_END");
    const STime playhead = m_Commands.GetPlayheadTime();
    const bool trimmed =
        TrimAtPlayhead(Project()->GetSelectedElements(), playhead, [&playhead](SSeqTrackEdit& track, SElementBase& target) {
            const STime amount = playhead - target.GetEnd();
            if (!track.ElementExtendRight(&target, amount))
                return false;
            if (auto* file = dynamic_cast<SSeqElementFile*>(&target))
                file->SetClipEnd(file->GetClipEnd() - amount);
            return true;
        });
    step.Commit(trimmed);
    return trimmed;
}

// ----- placeholders -----

bool SQVRCommandRazors::IsEnabledAddPlaceHolder()
{
    return m_Commands.GetNumSelectedMainAudioTracks() > 0;
}

bool SQVRCommandRazors::AddPlaceHolder()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_ADD_PLACE");
    ClearTouched();
    const STime time = m_Commands.GetPlayheadTime();
    SSeqTrack* target = m_Commands.GetFirstSelectedMainAudioTrack();
    const STime length = m_Commands.GetRecommendedElementLength(time, DefaultLength());
    SRangeTime range(time, time + length);
    unsigned long flags = 0;
    bool flagsSet = false;
    SSeqTrack* track = m_Commands.CheckTrackForInsert(target, false, nullptr, false, time, range, flags, flagsSet);
    if (track == nullptr)
        track = NewAudioTrack(target);
    const SElementPtr element = track != nullptr ? track->CreateElement(SElementBase::eElementSmart, time) : nullptr;
    if (element == nullptr)
    {
        // A track made for the placeholder goes with it.
        if (IsTouched())
            step.RollBack();
        return false;
    }
    element->SetName(SString(kPlaceholderName));
    track->SetElementLength(element, m_Commands.GetRecommendedElementLength(time, DefaultLength()));
    m_Commands.DeselectAllElements();
    element->SetSelected(true);
    step.Commit();
    return true;
}
