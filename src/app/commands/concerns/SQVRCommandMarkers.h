#pragma once

#include <functional>

#include "app/commands/concerns/SQVRCommandConcern.h"
#include "sequence/markers/SElementMarker.h"

/**
    The marker commands of a timeline document: adding, removing, renaming, moving and
    retyping the markers of the master marker track, each one undo step, and the marker
    selection. It keeps the view's test of where a marker may be added.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandMarkers : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /**
        Installed by the view: whether a marker may be added at the time, that is no marker's
        flag in the marker lane covers it (so the answer follows the zoom).
    */
    void SetMarkerPlaceTest(std::function<bool(const STime&)> test);
    /** True where no marker's flag covers the playhead; true without a marker lane. */
    bool IsEnabledAddMarkerAtPlayhead() const;
    bool AddMarkerAtPlayhead(SElementMarker::eMarkerType type);
    /** Always one step; the new marker is the only selection. */
    bool AddMarker(const STime& time, SElementMarker::eMarkerType type);
    bool RemoveMarker(const SElementPtr& marker);
    bool IsEnabledRenameMarker();
    /** Every selected marker takes the name; a step when any name changed. */
    bool RenameMarker(const SString& name);
    bool RenameMarker(const SElementPtr& marker, const SString& name);
    /** The selected markers slide together; a step when any is selected. */
    bool MoveMarkersBy(const STime& offset);
    bool MoveMarker(const SElementPtr& marker, const STime& time);
    bool ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type);
    /** The marker alone selected, or no marker selected; elements and points deselected in any case. */
    void SelectMarker(const SElementPtr& marker, bool selected);
    void AddToSelectionMarker(const SElementPtr& marker, bool selected);
    void ToggleSelectionMarker(const SElementPtr& marker);

private:
    /** Every element, mix point and volume point deselected. */
    void DeselectAllButMarkers();

    std::function<bool(const STime&)> m_MarkerPlaceTest;
};
