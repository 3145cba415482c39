#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"

/**
    What a timeline document asks of the Curator search, through the application's services:
    the selected assembled cue shown there, and the start and length to search for. Not undoable.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandCurator : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** Brings the search panel forward and hands the start and length to the Curator. */
    void SetCuratorStartAndLength(const STime& start, const STime& length) const;
    /** One selected assembled cue whose sound file names a library cue. */
    bool IsEnabledShowInCurator();
    /** Shows the selected element's cue in the Curator; nothing without a cue. Not undoable. */
    bool ShowInCurator();
};
