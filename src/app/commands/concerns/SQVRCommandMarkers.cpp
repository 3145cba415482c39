// A timeline document's marker commands: adding, removing, renaming, moving and retyping the
// markers of the master marker track, each one undo step, and the marker selection.

#include "app/commands/concerns/SQVRCommandMarkers.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "project/document/SProjectData.h"

namespace
{
// Null comes back both for a null element and for one of another class, so callers need a single
// test.
SElementMarker* AsMarker(const SElementPtr& element)
{
    return dynamic_cast<SElementMarker*>(element.get());
}
} // namespace

// ----- adding and removing -----

void SQVRCommandMarkers::SetMarkerPlaceTest(std::function<bool(const STime&)> test)
{
    // Replaces the earlier test; an empty function removes it, and adding is then enabled
    // everywhere.
    m_MarkerPlaceTest = std::move(test);
}

// The emptiness check must come first, because calling an empty std::function throws.
bool SQVRCommandMarkers::IsEnabledAddMarkerAtPlayhead() const
{
    // Without a marker lane no flag covers the playhead.
    return !m_MarkerPlaceTest || m_MarkerPlaceTest(m_Commands.GetPlayheadTime());
}

bool SQVRCommandMarkers::AddMarkerAtPlayhead(SElementMarker::eMarkerType type)
{
    return AddMarker(m_Commands.GetPlayheadTime(), type);
}

bool SQVRCommandMarkers::AddMarker(const STime& time, SElementMarker::eMarkerType type)
{
    SSeqTrackEdit* markers = Project() != nullptr ? Project()->GetMasterMarkerTrack() : nullptr;
    if (markers == nullptr)
        return false;
    // Before the snapshot, so that undoing the add leaves nothing selected.
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
    SUndoStep step(m_Commands, "UNDO_MARKER_ADD");
    const SElementPtr marker = markers->CreateElement(SElementBase::eElementMarker, time);
    if (marker != nullptr)
    {
        marker->SetSelected(true);
        // The type is set before the commit, so creating the marker and giving it its type belong
        // to the same undo step.
        if (SElementMarker* typed = AsMarker(marker))
            typed->SetMarkerType(type);
    }
    step.Commit();
    return marker != nullptr;
}

bool SQVRCommandMarkers::RemoveMarker(const SElementPtr& marker)
{
    // The marker's own track does the removal, so a marker that is on no track is refused before a
    // step is opened.
    if (marker == nullptr || marker->GetTrack() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_DELETE");
    const bool detached = marker->GetTrack()->DetachElement(marker);
    // The outcome goes to the step, so a failed detach leaves nothing to undo.
    step.Commit(detached);
    return detached;
}

// ----- names, places and types -----

bool SQVRCommandMarkers::IsEnabledRenameMarker()
{
    return Project() != nullptr && !Project()->GetSelectedMarkers().empty();
}

bool SQVRCommandMarkers::RenameMarker(const SString& name)
{
    if (Project() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_RENAME");
    // The loop runs over a local copy of the list, which stays the same whatever renaming does to
    // the project.
    const SElementList selected = Project()->GetSelectedMarkers();
    bool changed = false;
    // SetName stands to the left of the "or" so that it runs for every marker. With the operands
    // swapped, the first successful rename would short-circuit the rest: of three selected markers
    // only the first would get the name.
    for (const SElementPtr& marker : selected)
        changed = marker->SetName(name) || changed;
    step.Commit(changed);
    return changed;
}

bool SQVRCommandMarkers::RenameMarker(const SElementPtr& marker, const SString& name)
{
    if (marker == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_RENAME");
    const bool changed = marker->SetName(name);
    step.Commit(changed);
    return changed;
}

bool SQVRCommandMarkers::MoveMarkersBy(const STime& offset)
{
    SSeqTrackEdit* markers = Project() != nullptr ? Project()->GetMasterMarkerTrack() : nullptr;
    if (markers == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_MOVE");
    SElementList selected;
    markers->GetElements(selected, SElementBase::eElementMarker, SElementBase::eSearchSelected);
    // Leaving without a commit stores no step, so a move with nothing selected does not show up in
    // the undo history.
    if (selected.empty())
        return false;
    // The whole group goes over in one call with one shared offset, rather than marker by marker.
    markers->SlideElementGroup(selected, offset);
    step.Commit();
    return true;
}

bool SQVRCommandMarkers::MoveMarker(const SElementPtr& marker, const STime& time)
{
    if (marker == nullptr || marker->GetTrack() == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_MOVE");
    // SlideElement takes a distance, not a place, so the target time is converted first: a marker
    // at 12 moved to 15 slides by 3, and moved to 10 by -2.
    const bool moved = marker->GetTrack()->SlideElement(marker, time - marker->GetStart());
    step.Commit(moved);
    return moved;
}

bool SQVRCommandMarkers::ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type)
{
    // The cast comes before the step, so a null element or one that is not a marker is turned away
    // without touching the undo history.
    SElementMarker* typed = AsMarker(marker);
    if (typed == nullptr)
        return false;
    SUndoStep step(m_Commands, "UNDO_MARKER_CHANGE_TYPE");
    const bool changed = typed->SetMarkerType(type);
    step.Commit(changed);
    return changed;
}

// ----- selection -----

void SQVRCommandMarkers::DeselectAllButMarkers()
{
    m_Commands.DeselectAllElements();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
}

// Like the other selection methods below, this opens no undo step.
void SQVRCommandMarkers::SelectMarker(const SElementPtr& marker, bool selected)
{
    SSeqTrackEdit* markers = Project() != nullptr ? Project()->GetMasterMarkerTrack() : nullptr;
    if (marker != nullptr && markers != nullptr && marker->IsSelected() != selected)
    {
        const SElementList all = markers->GetElementList();
        // One pass covers both cases. With A selected and B requested, A goes off and B comes on;
        // when a selected B is to be deselected, every element of the track ends up off.
        for (const SElementPtr& other : all)
            other->SetSelected(other == marker ? selected : false);
    }
    DeselectAllButMarkers();
}

// The other markers keep their state, which is how a multiple selection is built up. A null marker
// still clears the selected elements, mix points and volume points.
void SQVRCommandMarkers::AddToSelectionMarker(const SElementPtr& marker, bool selected)
{
    if (marker != nullptr)
        marker->SetSelected(selected);
    DeselectAllButMarkers();
}

// Flips this marker only, so markers selected earlier remain selected.
void SQVRCommandMarkers::ToggleSelectionMarker(const SElementPtr& marker)
{
    if (marker != nullptr)
        marker->SetSelected(!marker->IsSelected());
    DeselectAllButMarkers();
}
