// A timeline document's clipboard, deletion, ripple delete, duplication, closing gaps and
// crossfades, each one undo step.

#include "app/commands/concerns/SQVRCommandEdits.h"

#include <algorithm>
#include <string>

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "app/commands/SQVRCommandServices.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
const auto kQVRCommandControllerEditsGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);

/** Detaches every point of the list from its automation track; true when any went. */
bool DetachPoints(const std::vector<std::shared_ptr<const SParamBase>>& selected)
{
    // Walks a copy, because detaching points may change the list of selected points that the
    // reference stands for.
    const std::vector<std::shared_ptr<const SParamBase>> points = selected;
    bool any = false;
    // The detach stands to the left of the "or" on purpose: in the other order the first success
    // would short-circuit the rest, and the remaining points would stay on their tracks.
    for (const std::shared_ptr<const SParamBase>& point : points)
        if (SParamTrackBase* track = point->GetParentTrack())
            any = track->DetachParam(std::const_pointer_cast<SParamBase>(point)) || any;
    return any;
}
} // namespace

// Sums up the locks of the selected group and audio tracks: 0 for none locked, 1 for some, 2 for
// all. Of three selected tracks, one locked gives 1 and three give 2.
int SQVRCommandEdits::GetTracksLockState() const
{
    SSeqTrack::TrackList tracks;
    if (Project() != nullptr)
        Project()->GetTracks(tracks, kQVRCommandControllerEditsGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    size_t locked = 0;
    for (const auto& track : tracks)
        locked += track->IsLocked() ? 1 : 0;
    // Has to come before the comparison below: with no project or no selected track both counts
    // are 0, which would otherwise read as all locked.
    if (locked == 0)
        return 0;
    return locked == tracks.size() ? 2 : 1;
}

// ----- clipboard -----

bool SQVRCommandEdits::IsEnabledCopy()
{
    return Project() != nullptr && !Project()->GetSelectedElements().empty() &&
           !Project()->IsSelectedElementsInMultiTracks();
}

// Serves both copy and cut, and opens no undo step of its own; Cut holds the step around it.
void SQVRCommandEdits::Copy(bool cut)
{
    SQVRCommandServices* application = Services();
    if (Project() == nullptr || application == nullptr)
        return;
    // Held as a list of its own, so that detaching during a cut does not disturb the walk.
    const SElementList selected = Project()->GetSelectedElements();
    if (selected.empty())
        return;
    auto* track = dynamic_cast<SSeqTrack*>(selected.front()->GetTrack());
    application->PrepareElementClipboard(track);
    // Offsets count from the first selected element: starts at 10 and 14 go to the clipboard as 0
    // and 4.
    const STime base = selected.front()->GetStart();
    for (const SElementPtr& element : selected)
    {
        if (element->GetTrack() != selected.front()->GetTrack())
            continue;
        SElementPtr copy = element->MakeCopy();
        application->AddClipboardElement(copy, element->GetStart() - base);
        if (cut && element->GetTrack() != nullptr)
            element->GetTrack()->DetachElement(element);
    }
}

bool SQVRCommandEdits::Cut()
{
    // Opened before Copy detaches anything, so the snapshot still holds the elements in their
    // places.
    SUndoStep step(m_Commands, "UNDO_CUT");
    Copy(true);
    return step.Commit();
}

bool SQVRCommandEdits::IsEnabledPaste()
{
    const SQVRCommandServices* application = Services();
    const SSeqTrack* clipboard = application != nullptr ? application->GetClipboardTrack() : nullptr;
    if (clipboard == nullptr || clipboard->IsEmpty())
        return false;
    // Content without a sound file, or with a layer number below 1, may be pasted whatever track
    // is selected.
    const SSoundFile* file = clipboard->GetSourceFile();
    if (file == nullptr || file->GetLayerNumber() < 1)
        return true;
    // A layer fits only on a layer track of the same file. The target's layer number must be at
    // least 1 but need not equal the clipboard's, so layer 2 may go onto layer 3.
    const SSeqTrack* target = m_Commands.GetFirstSelectedGroupOrAudioTrack();
    return target != nullptr && target->IsLayerTrack() && target->GetSourceFile() != nullptr &&
           target->GetSourceFile()->GetLayerNumber() >= 1 && target->GetSourceFile()->GetFile() == file->GetFile();
}

bool SQVRCommandEdits::Paste()
{
    const SQVRCommandServices* application = Services();
    SSeqTrack* clipboard = application != nullptr ? application->GetClipboardTrack() : nullptr;
    if (clipboard == nullptr)
        return false;
    // Covers the insertion and the selection changes after it; when InsertTrack fails, the early
    // return drops this step unstored.
    SUndoStep step(m_Commands, "UNDO_PASTE");
    SSeqTrack* target = m_Commands.GetFirstSelectedGroupOrAudioTrack();
    // The insertion stores a step of its own; the paste's goes on top of it.
    if (!m_Commands.InsertTrack(clipboard, target, false, m_Commands.GetPlayheadTime(), false, false, target, false))
        return false;
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
    return step.Commit();
}

// ----- deletion -----

bool SQVRCommandEdits::IsEnabledDeleteElement()
{
    return Project() != nullptr &&
           (!Project()->GetSelectedElements().empty() || !Project()->GetSelectedMarkers().empty() ||
            !Project()->GetSelectedVolumes().empty() || !Project()->GetSelectedMixes().empty());
}

// Deletes one kind of selection per call, in the order volume points, elements, markers, mixes.
// With a volume point and an element both selected, only the point goes, and the element waits for
// the next call.
bool SQVRCommandEdits::DeleteElement()
{
    if (Project() == nullptr)
        return false;
    if (!Project()->GetSelectedVolumes().empty())
        return RemoveVolumePoint();
    if (!Project()->GetSelectedElements().empty())
    {
        SUndoStep step(m_Commands, "UNDO_BLOCK_DELETE");
        const SElementList selected = Project()->GetSelectedElements();
        bool any = false;
        for (const SElementPtr& element : selected)
            if (element->GetTrack() != nullptr)
                any = element->GetTrack()->DetachElement(element) || any;
        // If no element could be detached, the step is dropped and the history stays as it was.
        return step.Commit(any);
    }
    if (!Project()->GetSelectedMarkers().empty())
        return RemoveMarker();
    if (!Project()->GetSelectedMixes().empty())
        return RemoveMix();
    return false;
}

bool SQVRCommandEdits::RemoveVolumePoint()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_VOLUME_DELETE");
    // The points are detached while the argument is evaluated, which is after the constructor took
    // the snapshot and before Commit stores the step.
    return step.Commit(DetachPoints(Project()->GetSelectedVolumes()));
}

bool SQVRCommandEdits::RemoveMarker()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_DELETE");
    const SElementList markers = Project()->GetSelectedMarkers();
    bool any = false;
    for (const SElementPtr& marker : markers)
        if (marker->GetTrack() != nullptr)
            any = marker->GetTrack()->DetachElement(marker) || any;
    return step.Commit(any);
}

bool SQVRCommandEdits::RemoveMix()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MIX_REMOVE");
    return step.Commit(DetachPoints(Project()->GetSelectedMixes()));
}

bool SQVRCommandEdits::IsEnabledRippleDelete()
{
    return Project() != nullptr && !Project()->GetSelectedElements().empty();
}

// Removes the selected elements and closes the space they leave. Layer tracks are handled together
// through their parent, using one common span; on other tracks each selected element closes its
// own space.
bool SQVRCommandEdits::RippleDelete()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_RIPPLE_DELETE");
    const std::vector<SSeqTrackBase*> tracks = Project()->GetSelectionTracks();
    // Parents whose layers have been cut already. With two layers of one cue selected, the loop
    // meets the same parent twice, and a second pass would work on material that has already
    // moved.
    std::vector<const SSeqTrack*> doneParents;
    for (SSeqTrackBase* base : tracks)
    {
        auto* track = dynamic_cast<SSeqTrack*>(base);
        if (track == nullptr)
            continue;
        SSeqTrack* parent = track->GetParentTrack();
        if (track->IsLayerTrack())
        {
            if (parent == nullptr || track->GetFirstSelectedElement() == nullptr)
                continue;
            // All layers of the cue lose one span, so they stay aligned; once per cue.
            if (std::find(doneParents.begin(), doneParents.end(), parent) != doneParents.end())
                continue;
            // Entered before the length is checked, so a cue with an empty span is not worked out
            // again for its next layer.
            doneParents.push_back(parent);
            SSeqTrack::TrackList layers;
            parent->GetChildTracks(layers, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
            bool first = true;
            SRangeTime span;
            // Widens the span to cover the selections of all layers: 10 to 14 on one and 12 to 18
            // on another give 10 to 18. Space between selected elements falls inside it too.
            for (const auto& child : layers)
            {
                const auto* layer = dynamic_cast<const SSeqTrack*>(child.get());
                if (layer == nullptr || layer->GetFirstSelectedElement() == nullptr)
                    continue;
                const STime start = layer->GetFirstSelectedElement()->GetStart();
                const STime end = layer->GetLastSelectedElement()->GetEnd();
                if (first)
                    span = SRangeTime(start, end);
                else
                    span = SRangeTime(start < span.GetStart() ? start : span.GetStart(),
                                      end > span.GetEnd() ? end : span.GetEnd());
                first = false;
            }
            const STime length = span.GetEnd() - span.GetStart();
            if (!(length > STime(0.0)))
                continue;
            // Goes through every layer again, including those without a selection, since they must
            // lose the same span.
            for (const auto& child : layers)
            {
                auto* layer = dynamic_cast<SSeqTrack*>(child.get());
                if (layer == nullptr)
                    continue;
                // The search takes unselected elements as well, because whatever lies in the span
                // has to make room.
                SElementList inSpan;
                layer->GetElements(inSpan, SElementBase::eElementAudio, SElementBase::eSearchAny, span);
                for (const SElementPtr& element : inSpan)
                    layer->DetachElement(element);
                // Moves what follows the span to the left by its length: after a span from 10 to
                // 18, an element at 20 comes to lie at 12.
                layer->SlideElements(span.GetEnd(), -length);
            }
            continue;
        }
        SElementList selected;
        track->GetElements(selected, SElementBase::eElementAudio, SElementBase::eSearchSelected);
        // Start and length are read in each round, just before the detach, because earlier slides
        // have moved the later elements. With blocks at 10 to 12 and 15 to 18 selected, removing
        // the first brings the second to 13, so the next slide starts at 13 and goes back by 3.
        for (const SElementPtr& element : selected)
        {
            const STime start = element->GetStart();
            const STime length = element->GetLength();
            track->DetachElement(element);
            track->SlideElements(start, -length);
        }
    }
    return step.Commit();
}

// ----- duplication -----

bool SQVRCommandEdits::IsEnabledDuplicate()
{
    return Project() != nullptr && Project()->GetSelectedElements().size() == 1;
}

bool SQVRCommandEdits::Duplicate()
{
    const SElementPtr element = m_Commands.GetFirstSelectedElement();
    if (element == nullptr || element->GetTrack() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_DUPLICATE_BLOCKS");
    const SElementPtr copy = element->MakeCopy();
    // The copy starts where the original ends: a block from 5 to 8 gets its copy at 8.
    element->GetTrack()->AddElement(copy, element->GetEnd());
    // The selection passes to the copy, so another Duplicate continues from there and builds a
    // chain.
    element->SetSelected(false);
    copy->SetSelected(true);
    // The step is stored before the view delivers the changes, so the tab's title sees the
    // document modified.
    const bool stored = step.Commit();
    m_Commands.PlayheadLocateAbsolute(copy->GetEnd(), false, false);
    m_Commands.BringSelectionIntoView();
    return stored;
}

bool SQVRCommandEdits::IsEnabledTrackDuplicate()
{
    return m_Commands.GetNumSelectedMainGroupOrAudioTracks() > 0 && GetTracksLockState() == 0;
}

// Counts up a number after the last dot, or else appends ".1": "Strings" gives "Strings.1", and
// "Strings.1" gives "Strings.2". Leading zeros are lost, so "A.07" becomes "A.8".
SString SQVRCommandEdits::DuplicateTrackName(const SString& name)
{
    const std::u16string& text = name.GetStringRef();
    const size_t dot = text.rfind(u'.');
    if (dot != std::u16string::npos && dot + 1 < text.size())
    {
        const std::u16string tail = text.substr(dot + 1);
        // Nine digits at most keep the sum below within a 32-bit long: 999999999 plus 1 still
        // fits. A longer number is treated as plain text and gets ".1" appended.
        bool digits = tail.size() <= 9;
        for (char16_t c : tail)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
        {
            long n = 0;
            for (char16_t c : tail)
                n = n * 10 + (c - u'0');
            // A tail of zero does not count as a copy number, so "A.0" becomes "A.0.1".
            if (n > 0)
                return SString(text.substr(0, dot + 1)) + SString(n + 1);
        }
    }
    return name + SString(u".1");
}

bool SQVRCommandEdits::DuplicateTrack()
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_DUPLICATE_TRACKS");
    // Filled before the loop adds any sibling, so the new copies are not duplicated in turn.
    SSeqTrack::TrackList tracks;
    Project()->GetTracks(tracks, kQVRCommandControllerEditsGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    for (const std::shared_ptr<SSeqTrackBase>& base : tracks)
    {
        auto* track = dynamic_cast<SSeqTrack*>(base.get());
        if (track == nullptr)
            continue;
        const std::shared_ptr<SSeqTrackBase> copy = track->MakeCopy();
        copy->SetName(DuplicateTrackName(track->GetName()));
        track->AddSiblingTrack(copy, true);
        track->SetSelected(false);
    }
    return step.Commit();
}

// ----- gaps and crossfades -----

bool SQVRCommandEdits::IsEnabledCloseGaps()
{
    // Closing a gap takes at least two elements, and all of them on one track, because CloseGaps
    // works on the first one's track.
    return Project() != nullptr && Project()->GetSelectedElements().size() >= 2 &&
           !Project()->IsSelectedElementsInMultiTracks();
}

bool SQVRCommandEdits::CloseGaps()
{
    const SElementPtr first = m_Commands.GetFirstSelectedElement();
    SUndoStep step(m_Commands, "UNDO_CLOSE_GAPS");
    if (first != nullptr && first->GetTrack() != nullptr)
    {
        SSeqTrackEdit* track = first->GetTrack();
        const SElementPtr last = track->GetLastSelectedElement();
        SRangeTime range;
        // The range runs from the first selected element to the last by index, so unselected
        // elements between them lie inside it. Without a valid range the track is left alone.
        if (track->GetElementRange(range, track->GetElementIndex(track->GetFirstSelectedElement()),
                                   track->GetElementIndex(last)))
            track->CompactElements(range);
    }
    return step.Commit();
}

// Picks the two selected elements and orders them by start, whichever was selected first. The
// outputs may be filled even when the answer is false, so callers must go by the result.
bool SQVRCommandEdits::CrossfadePair(SElementPtr& first, SElementPtr& second)
{
    if (Project() == nullptr)
        return false;
    const SElementList& selected = Project()->GetSelectedElements();
    if (selected.size() != 2 || selected[0]->GetTrack() == selected[1]->GetTrack())
        return false;
    first = selected[0];
    second = selected[1];
    if (first->GetStart() > second->GetStart())
        std::swap(first, second);
    // The earlier element must also end first, and the overlap must reach the recommended minimum.
    // Blocks from 0 to 12 and 10 to 20 overlap by 2; blocks from 0 to 20 and 5 to 10 are refused,
    // as the second ends inside the first.
    return first->GetEnd() < second->GetEnd() &&
           !(first->GetEnd() - second->GetStart() < STime(SQVRCommandController::kMinRecommendedCrossfadeLength));
}

bool SQVRCommandEdits::IsEnabledCrossfade()
{
    SElementPtr first;
    SElementPtr second;
    return CrossfadePair(first, second);
}

bool SQVRCommandEdits::Crossfade()
{
    SElementPtr first;
    SElementPtr second;
    if (!CrossfadePair(first, second))
        return false;
    SUndoStep step(m_Commands, "UNDO_CROSSFADE");
    // Both fades get the length of the whole overlap, so the fade out and the fade in cover the
    // same stretch.
    const STime overlap = first->GetEnd() - second->GetStart();
    // The results are kept in variables so that both fades are set; joined directly by "or", a
    // successful first call would skip the second. One changed fade is enough to store the step.
    const bool out = first->SetRightFadeLength(overlap);
    const bool in = second->SetLeftFadeLength(overlap);
    return step.Commit(out || in);
}
