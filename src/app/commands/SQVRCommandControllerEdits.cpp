// A timeline document's clipboard, deletion, ripple delete, duplication, closing gaps and
// crossfades, each one undo step.

#include "app/commands/SQVRCommandController.h"

#include <algorithm>
#include <string>

#include "app/controllers/SUndoAction.h"
#include "app/shell/controller/SApplicationController.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
// Edits the selected elements, markers, automation points and tracks of a timeline document. The
// editing commands have a common shape: PrepareProjectUndo snapshots the project, the model is
// changed, and PostProjectUndo receives that snapshot, so the snapshot must come before the first
// change. Elements travel between Copy and Paste through the application's clipboard track, with
// their times kept relative to the first copied element. The IsEnabled methods answer whether a
// command applies to the current selection and change nothing. Some commands repeat just part of
// those tests, so callers should ask first.
const auto kQVRCommandControllerEditsGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);

/** Detaches every point of the list from its automation track; true when any went. */
bool DetachPoints(const std::vector<std::shared_ptr<const SParamBase>>& selected)
{
    // The loop walks its own copy of the list, so detaching a point cannot disturb the iteration
    // even if the project's selection changes with it.
    const std::vector<std::shared_ptr<const SParamBase>> points = selected;
    bool any = false;
    // DetachParam stands before "|| any" because the operator short-circuits: the other way round,
    // the first success would stop later points from being detached.
    for (const std::shared_ptr<const SParamBase>& point : points)
        if (SParamTrackBase* track = point->GetParentTrack())
            any = track->DetachParam(std::const_pointer_cast<SParamBase>(point)) || any;
    return any;
}
} // namespace

// Answers 0 when no selected track is locked, 1 when some are and 2 when all are. With three
// tracks selected, one locked gives 1 and three locked give 2.
int SQVRCommandController::GetTracksLockState() const
{
    SSeqTrack::TrackList tracks;
    if (m_pProject != nullptr)
        m_pProject->GetTracks(tracks, kQVRCommandControllerEditsGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
    size_t locked = 0;
    for (const auto& track : tracks)
        locked += track->IsLocked() ? 1 : 0;
    // Tested before the comparison with the list size, since an empty selection has 0 locked of 0
    // tracks and would otherwise count as fully locked.
    if (locked == 0)
        return 0;
    return locked == tracks.size() ? 2 : 1;
}

// ----- clipboard -----

bool SQVRCommandController::IsEnabledCopy()
{
    // A selection across several tracks is refused because Copy takes its elements from the first
    // selected element's track alone.
    return m_pProject != nullptr && !m_pProject->GetSelectedElements().empty() &&
           !m_pProject->IsSelectedElementsInMultiTracks();
}

// Takes no undo step itself; Cut opens one around the call because the cut form detaches elements
// from the model.
void SQVRCommandController::Copy(bool cut)
{
    SApplicationController* application = SApplicationController::Get();
    if (m_pProject == nullptr || application == nullptr)
        return;
    const SElementList selected = m_pProject->GetSelectedElements();
    if (selected.empty())
        return;
    auto* track = dynamic_cast<SSeqTrack*>(selected.front()->GetTrack());
    application->PrepareElementClipboard(track);
    // Offsets on the clipboard are measured from the first selected element: elements starting at
    // 10 and 14 are stored at 0 and 4. The base is read once, before the loop detaches anything.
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

bool SQVRCommandController::Cut()
{
    // The snapshot has to precede Copy(true), otherwise undo would restore a track that has
    // already lost its elements.
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_CUT"));
    Copy(true);
    return PostProjectUndo(action);
}

// Material whose source file has no layer number of 1 or more can be pasted without regard to the
// target. Layer material needs a selected layer track whose source is the same file. The layer
// numbers themselves are not compared, so material from layer 1 may go to layer 3 of that file.
bool SQVRCommandController::IsEnabledPaste()
{
    const SApplicationController* application = SApplicationController::Get();
    const SSeqTrack* clipboard = application != nullptr ? application->GetClipboardTrack() : nullptr;
    if (clipboard == nullptr || clipboard->IsEmpty())
        return false;
    const SSoundFile* file = clipboard->GetSourceFile();
    if (file == nullptr || file->GetLayerNumber() < 1)
        return true;
    const SSeqTrack* target = GetFirstSelectedGroupOrAudioTrack();
    return target != nullptr && target->IsLayerTrack() && target->GetSourceFile() != nullptr &&
           target->GetSourceFile()->GetLayerNumber() >= 1 && target->GetSourceFile()->GetFile() == file->GetFile();
}

bool SQVRCommandController::Paste()
{
    SApplicationController* application = SApplicationController::Get();
    SSeqTrack* clipboard = application != nullptr ? application->GetClipboardTrack() : nullptr;
    if (clipboard == nullptr)
        return false;
    // Taken before InsertTrack, so this step describes the document as it was before the
    // insertion.
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_PASTE"));
    SSeqTrack* target = GetFirstSelectedGroupOrAudioTrack();
    // The insertion stores a step of its own; the paste's goes on top of it.
    if (!InsertTrack(clipboard, target, false, GetPlayheadTime(), false, false, target, false))
        return false;
    // Reached only after a successful insertion. DeleteElement looks at volume points before
    // elements, so a point left selected here would be what the next delete removes.
    DeselectAllMarkers();
    DeselectAllMixes();
    DeselectAllVolumePoints();
    return PostProjectUndo(action);
}

// ----- deletion -----

bool SQVRCommandController::IsEnabledDeleteElement()
{
    return m_pProject != nullptr &&
           (!m_pProject->GetSelectedElements().empty() || !m_pProject->GetSelectedMarkers().empty() ||
            !m_pProject->GetSelectedVolumes().empty() || !m_pProject->GetSelectedMixes().empty());
}

// Deletes one kind of object per call, in the order volume points, elements, markers, mixes. With
// a volume point and an element both selected, the first call removes the point and leaves the
// element. The Remove methods open their own undo steps, so a step is opened here for the element
// branch alone.
bool SQVRCommandController::DeleteElement()
{
    if (m_pProject == nullptr)
        return false;
    if (!m_pProject->GetSelectedVolumes().empty())
        return RemoveVolumePoint();
    if (!m_pProject->GetSelectedElements().empty())
    {
        std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_BLOCK_DELETE"));
        // A separate list keeps the iteration stable while elements leave their tracks.
        const SElementList selected = m_pProject->GetSelectedElements();
        bool any = false;
        for (const SElementPtr& element : selected)
            if (element->GetTrack() != nullptr)
                any = element->GetTrack()->DetachElement(element) || any;
        return any && PostProjectUndo(action);
    }
    if (!m_pProject->GetSelectedMarkers().empty())
        return RemoveMarker();
    if (!m_pProject->GetSelectedMixes().empty())
        return RemoveMix();
    return false;
}

bool SQVRCommandController::RemoveVolumePoint()
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_VOLUME_DELETE"));
    return DetachPoints(m_pProject->GetSelectedVolumes()) && PostProjectUndo(action);
}

bool SQVRCommandController::RemoveMarker()
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_DELETE"));
    const SElementList markers = m_pProject->GetSelectedMarkers();
    bool any = false;
    for (const SElementPtr& marker : markers)
        if (marker->GetTrack() != nullptr)
            any = marker->GetTrack()->DetachElement(marker) || any;
    return any && PostProjectUndo(action);
}

bool SQVRCommandController::RemoveMix()
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MIX_REMOVE"));
    return DetachPoints(m_pProject->GetSelectedMixes()) && PostProjectUndo(action);
}

bool SQVRCommandController::IsEnabledRippleDelete()
{
    return m_pProject != nullptr && !m_pProject->GetSelectedElements().empty();
}

// Removes the selection and moves later material left to fill the hole. An ordinary track closes
// up element by element; the layers of one cue are handled together through their parent track.
bool SQVRCommandController::RippleDelete()
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_RIPPLE_DELETE"));
    const std::vector<SSeqTrackBase*> tracks = m_pProject->GetSelectionTracks();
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
            doneParents.push_back(parent);
            SSeqTrack::TrackList layers;
            parent->GetChildTracks(layers, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
            // Marks that span holds no real range yet. Without it, the default-constructed span
            // would take part in the minimum and maximum below.
            bool first = true;
            SRangeTime span;
            for (const auto& child : layers)
            {
                const auto* layer = dynamic_cast<const SSeqTrack*>(child.get());
                if (layer == nullptr || layer->GetFirstSelectedElement() == nullptr)
                    continue;
                const STime start = layer->GetFirstSelectedElement()->GetStart();
                const STime end = layer->GetLastSelectedElement()->GetEnd();
                // The span grows to cover the selection of each layer that has one: 4 to 6 on one
                // layer and 5 to 9 on another give 4 to 9, a length of 5.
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
            // This pass includes layers without a selection. Audio elements found in the span are
            // detached whether selected or not, then what follows the span's end moves left by its
            // length; in the example, an element at 12 moves to 7.
            for (const auto& child : layers)
            {
                auto* layer = dynamic_cast<SSeqTrack*>(child.get());
                if (layer == nullptr)
                    continue;
                SElementList inSpan;
                layer->GetElements(inSpan, SElementBase::eElementAudio, SElementBase::eSearchAny, span);
                for (const SElementPtr& element : inSpan)
                    layer->DetachElement(element);
                layer->SlideElements(span.GetEnd(), -length);
            }
            continue;
        }
        SElementList selected;
        track->GetElements(selected, SElementBase::eElementAudio, SElementBase::eSearchSelected);
        for (const SElementPtr& element : selected)
        {
            // Start is read inside the loop because earlier passes have already moved this
            // element. With 2 to 4 and 6 to 8 selected, removing the first brings the second to 4
            // to 6, so the next slide starts from 4, not 6.
            const STime start = element->GetStart();
            const STime length = element->GetLength();
            track->DetachElement(element);
            track->SlideElements(start, -length);
        }
    }
    return PostProjectUndo(action);
}

// ----- duplication -----

bool SQVRCommandController::IsEnabledDuplicate()
{
    return m_pProject != nullptr && m_pProject->GetSelectedElements().size() == 1;
}

// Places the copy directly at the original's end and moves the selection to it, so repeating the
// command builds a chain. An element from 4 to 7 gets its copy at 7, and the playhead goes to the
// copy's end at 10.
bool SQVRCommandController::Duplicate()
{
    const SElementPtr element = GetFirstSelectedElement();
    if (element == nullptr || element->GetTrack() == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_DUPLICATE_BLOCKS"));
    const SElementPtr copy = element->MakeCopy();
    element->GetTrack()->AddElement(copy, element->GetEnd());
    element->SetSelected(false);
    copy->SetSelected(true);
    // The step is stored before the view delivers the changes, so the tab's title sees the
    // document modified.
    const bool stored = PostProjectUndo(action);
    PlayheadLocateAbsolute(copy->GetEnd(), false, false);
    BringSelectionIntoView();
    return stored;
}

bool SQVRCommandController::IsEnabledTrackDuplicate()
{
    // One locked track among the selected ones is enough to disable the command, since the lock
    // state must be 0.
    return GetNumSelectedMainGroupOrAudioTracks() > 0 && GetTracksLockState() == 0;
}

// Raises a positive number after the last dot, or appends ".1" when there is none. "Drums" becomes
// "Drums.1", "Drums.1" becomes "Drums.2", and "Drums.2b" becomes "Drums.2b.1". Leading zeros are
// lost: "Drums.007" becomes "Drums.8".
SString SQVRCommandController::DuplicateTrackName(const SString& name)
{
    const std::u16string& text = name.GetStringRef();
    const size_t dot = text.rfind(u'.');
    // A name that ends in a dot has no tail to read, so it also gets the suffix: "Drums." becomes
    // "Drums..1".
    if (dot != std::u16string::npos && dot + 1 < text.size())
    {
        const std::u16string tail = text.substr(dot + 1);
        // At most nine digits are read as a number, so n stays at or below 999999999 and n + 1
        // fits even a 32-bit long. A longer run of digits is treated as plain text.
        bool digits = tail.size() <= 9;
        for (char16_t c : tail)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
        {
            long n = 0;
            for (char16_t c : tail)
                n = n * 10 + (c - u'0');
            // Zero is not counted as a copy number, so "Drums.0" becomes "Drums.0.1".
            if (n > 0)
                return SString(text.substr(0, dot + 1)) + SString(n + 1);
        }
    }
    return name + SString(u".1");
}

bool SQVRCommandController::DuplicateTrack()
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_DUPLICATE_TRACKS"));
    SSeqTrack::TrackList tracks;
    // The list is complete before the first copy is added, so new siblings are not duplicated in
    // turn.
    m_pProject->GetTracks(tracks, kQVRCommandControllerEditsGroupOrAudio, SSeqTrackBase::eTrackSearchSelected);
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
    return PostProjectUndo(action);
}

// ----- gaps and crossfades -----

bool SQVRCommandController::IsEnabledCloseGaps()
{
    return m_pProject != nullptr && m_pProject->GetSelectedElements().size() >= 2 &&
           !m_pProject->IsSelectedElementsInMultiTracks();
}

// Works on the track of the first selected element. The range runs from its first to its last
// selected element by index, so unselected elements lying between them fall within the range too.
bool SQVRCommandController::CloseGaps()
{
    const SElementPtr first = GetFirstSelectedElement();
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_CLOSE_GAPS"));
    if (first != nullptr && first->GetTrack() != nullptr)
    {
        SSeqTrackEdit* track = first->GetTrack();
        const SElementPtr last = track->GetLastSelectedElement();
        SRangeTime range;
        if (track->GetElementRange(range, track->GetElementIndex(track->GetFirstSelectedElement()),
                                   track->GetElementIndex(last)))
            track->CompactElements(range);
    }
    return PostProjectUndo(action);
}

// Finds the two elements to crossfade and hands them back with the earlier start first; equal
// starts keep the selection's order. Exactly two elements on different tracks are required. The
// outputs may be filled even when the answer is false, so use them only after true.
bool SQVRCommandController::CrossfadePair(SElementPtr& first, SElementPtr& second)
{
    if (m_pProject == nullptr)
        return false;
    const SElementList& selected = m_pProject->GetSelectedElements();
    if (selected.size() != 2 || selected[0]->GetTrack() == selected[1]->GetTrack())
        return false;
    first = selected[0];
    second = selected[1];
    if (first->GetStart() > second->GetStart())
        std::swap(first, second);
    // The earlier element must end first and overlap the later one by at least 0.2. Elements at 0
    // to 5 and 4 to 9 pass with an overlap of 1; 0 to 5 and 4.9 to 9 overlap too little; 0 to 10
    // and 4 to 8 fail because the second lies inside the first. A gap gives a negative overlap and
    // fails as well.
    return first->GetEnd() < second->GetEnd() &&
           !(first->GetEnd() - second->GetStart() < STime(kMinRecommendedCrossfadeLength));
}

bool SQVRCommandController::IsEnabledCrossfade()
{
    SElementPtr first;
    SElementPtr second;
    return CrossfadePair(first, second);
}

bool SQVRCommandController::Crossfade()
{
    SElementPtr first;
    SElementPtr second;
    if (!CrossfadePair(first, second))
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_CROSSFADE"));
    const STime overlap = first->GetEnd() - second->GetStart();
    // Both fades get the same length and are set before the results are combined; calling them
    // inside the "||" would skip the fade-in whenever the fade-out succeeded.
    const bool out = first->SetRightFadeLength(overlap);
    const bool in = second->SetLeftFadeLength(overlap);
    return (out || in) && PostProjectUndo(action);
}
