// A timeline document's marker commands: adding, removing, renaming, moving and retyping the
// markers of the master marker track, each one undo step, and the marker selection.

#include "app/commands/SQVRCommandController.h"

#include "app/controllers/SUndoAction.h"
#include "project/document/SProjectData.h"

namespace
{
SElementMarker* AsMarker(const SElementPtr& element)
{
    // Gives null both for an empty handle and for an element of another kind, so callers need a
    // single check.
    return dynamic_cast<SElementMarker*>(element.get());
}
} // namespace

// ----- adding and removing -----

void SQVRCommandController::SetMarkerPlaceTest(std::function<bool(const STime&)> test)
{
    // The parameter is already a copy of its own and is not used again, so moving it saves copying
    // the captured state a second time.
    m_MarkerPlaceTest = std::move(test);
}

bool SQVRCommandController::IsEnabledAddMarkerAtPlayhead() const
{
    // Without a marker lane no flag covers the playhead.
    return !m_MarkerPlaceTest || m_MarkerPlaceTest(GetPlayheadTime());
}

bool SQVRCommandController::AddMarkerAtPlayhead(SElementMarker::eMarkerType type)
{
    return AddMarker(GetPlayheadTime(), type);
}

bool SQVRCommandController::AddMarker(const STime& time, SElementMarker::eMarkerType type)
{
    // Leaves before the selection is touched: without a project or a marker track, a refused add
    // must not deselect anything.
    SSeqTrackEdit* markers = m_pProject != nullptr ? m_pProject->GetMasterMarkerTrack() : nullptr;
    if (markers == nullptr)
        return false;
    // Before the snapshot, so that undoing the add leaves nothing selected.
    DeselectAllMarkers();
    DeselectAllElements();
    DeselectAllMixes();
    DeselectAllVolumePoints();
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_ADD"));
    const SElementPtr marker = markers->CreateElement(SElementBase::eElementMarker, time);
    if (marker != nullptr)
    {
        // Since all four kinds of selection were cleared above, the new marker ends up as the only
        // selected item.
        marker->SetSelected(true);
        if (SElementMarker* typed = AsMarker(marker))
            typed->SetMarkerType(type);
    }
    PostProjectUndo(action);
    return marker != nullptr;
}

bool SQVRCommandController::RemoveMarker(const SElementPtr& marker)
{
    if (marker == nullptr || marker->GetTrack() == nullptr)
        return false;
    // The snapshot must come before the detaching, or undo would have no marker to bring back. The
    // action is posted only on success, so a failed removal adds no undo entry.
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_DELETE"));
    const bool detached = marker->GetTrack()->DetachElement(marker);
    if (detached)
        PostProjectUndo(action);
    return detached;
}

// ----- names, places and types -----

bool SQVRCommandController::IsEnabledRenameMarker()
{
    return m_pProject != nullptr && !m_pProject->GetSelectedMarkers().empty();
}

bool SQVRCommandController::RenameMarker(const SString& name)
{
    if (m_pProject == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_RENAME"));
    const SElementList selected = m_pProject->GetSelectedMarkers();
    bool changed = false;
    // SetName stands before the || so that it runs for every selected marker; the other way round,
    // renaming would stop after the first change. One step covers them all.
    for (const SElementPtr& marker : selected)
        changed = marker->SetName(name) || changed;
    if (changed)
        PostProjectUndo(action);
    return changed;
}

bool SQVRCommandController::RenameMarker(const SElementPtr& marker, const SString& name)
{
    if (marker == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_RENAME"));
    const bool changed = marker->SetName(name);
    if (changed)
        PostProjectUndo(action);
    return changed;
}

bool SQVRCommandController::MoveMarkersBy(const STime& offset)
{
    SSeqTrackEdit* markers = m_pProject != nullptr ? m_pProject->GetMasterMarkerTrack() : nullptr;
    if (markers == nullptr)
        return false;
    // Prepared before the selection is known; when nothing is selected the action is just dropped
    // without being posted.
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_MOVE"));
    SElementList selected;
    markers->GetElements(selected, SElementBase::eElementMarker, SElementBase::eSearchSelected);
    if (selected.empty())
        return false;
    // The markers are handed over as a group instead of one at a time, so they keep their
    // distances and do not have to pass each other singly.
    markers->SlideElementGroup(selected, offset);
    PostProjectUndo(action);
    return true;
}

bool SQVRCommandController::MoveMarker(const SElementPtr& marker, const STime& time)
{
    if (marker == nullptr || marker->GetTrack() == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_MOVE"));
    // The track wants an offset, so the target time is made relative: a marker at 4 seconds moved
    // to 10 slides by 6, and one moved to 1 slides by -3.
    const bool moved = marker->GetTrack()->SlideElement(marker, time - marker->GetStart());
    if (moved)
        PostProjectUndo(action);
    return moved;
}

bool SQVRCommandController::ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type)
{
    // Covers the null handle and the wrong kind of element at once, before an undo action is
    // prepared.
    SElementMarker* typed = AsMarker(marker);
    if (typed == nullptr)
        return false;
    std::shared_ptr<SUndoAction> action = PrepareProjectUndo(GetUndoName("UNDO_MARKER_CHANGE_TYPE"));
    const bool changed = typed->SetMarkerType(type);
    if (changed)
        PostProjectUndo(action);
    return changed;
}

// ----- selection -----

void SQVRCommandController::DeselectAllButMarkers()
{
    DeselectAllElements();
    DeselectAllMixes();
    DeselectAllVolumePoints();
}

void SQVRCommandController::SelectMarker(const SElementPtr& marker, bool selected)
{
    SSeqTrackEdit* markers = m_pProject != nullptr ? m_pProject->GetMasterMarkerTrack() : nullptr;
    // A marker already in the wanted state leaves the other markers as they are: with A and B
    // selected, selecting A again keeps B. If the state differs, the others are cleared, so
    // deselecting A also deselects B.
    if (marker != nullptr && markers != nullptr && marker->IsSelected() != selected)
    {
        const SElementList all = markers->GetElementList();
        for (const SElementPtr& other : all)
            other->SetSelected(other == marker ? selected : false);
    }
    DeselectAllButMarkers();
}

void SQVRCommandController::AddToSelectionMarker(const SElementPtr& marker, bool selected)
{
    if (marker != nullptr)
        marker->SetSelected(selected);
    // Runs for a null marker too, so markers are never left selected alongside elements, mixes or
    // volume points after this call.
    DeselectAllButMarkers();
}

void SQVRCommandController::ToggleSelectionMarker(const SElementPtr& marker)
{
    // Flips this marker alone; the other markers keep their state, which allows a selection to be
    // built up step by step.
    if (marker != nullptr)
        marker->SetSelected(!marker->IsSelected());
    DeselectAllButMarkers();
}
