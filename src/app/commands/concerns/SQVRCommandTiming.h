#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"

class SSeqElementSmart;

/**
    Timing control of a timeline document's selected assembled cue: whether it is on and
    allowed, and switching it (through the base's operation, not undoable).
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandTiming : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** The selected element when it is the only one and an assembled cue; null otherwise. */
    SSeqElementSmart* GetSelectedSmartElement() const;
    void SetTimingControl(bool on);
    bool IsTimingControlOn() const;
    bool IsTimingControlAllowed() const;
};
