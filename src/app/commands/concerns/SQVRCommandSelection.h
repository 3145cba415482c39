#pragma once

#include <memory>

#include "app/commands/concerns/SQVRCommandConcern.h"

/**
    The element selection of a timeline document from the menus, keys and timeline, and the
    nudges that move the selection by a frame or a second as one undo step.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandSelection : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** Every element of every group, audio and mix track; tracks keep their state. */
    void SelectAll();
    bool IsEnabledDeselectAll() const;
    /** On each track, everything after its first selected element joins the selection. */
    void SelectToEnd();
    bool IsEnabledSelectToEnd() const;
    /** A change of the element's state makes it the whole element selection; no change keeps a multiple one. */
    void SelectElement(const SElementPtr& element, bool selected);
    void AddToSelectionElement(const SElementPtr& element, bool selected);
    void ToggleSelectionElement(const SElementPtr& element);
    /** Every element of the track joins the selection. */
    void SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track);
    /** Only the track's elements are selected. */
    void SelectAllElementsExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    bool IsNudgeEnabled() const;
    bool NudgeBackFrame();
    bool NudgeForwardFrame();
    /** A whole second back (the menu's name notwithstanding). */
    bool NudgeBackHalfSecond();
    bool NudgeForwardHalfSecond();
    /**
        Moves the selected elements, else the selected markers, else the selected volume points
        by the offset, never before time 0; one undo step.
    */
    bool NudgeElements(const STime& offset);

    /** One frame at the current frame rate (30 per second when none is chosen). */
    static STime FrameLength();

private:
    /** Deselects markers, mix points and volume points. */
    void DeselectOtherKinds();
};
