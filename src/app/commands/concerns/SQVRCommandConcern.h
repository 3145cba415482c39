#pragma once

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "sequence/tracks/SSeqTrack.h"

class SProjectData;
class SQVRCommandController;
class SQVRCommandServices;

/**
    What each concern of a timeline document's command set (edits, tracks, markers, volume,
    razors, selection, hit files, export, element settings) shares: the command controller it
    is a base of. A concern calls the controller's public members (the landing, selection and
    transport helpers of the base, the undo names, the other concerns' members, all called on
    the controller) and reaches the few insides of the controller a concern needs through the
    helpers here. Each concern is a base of the controller, so its members are called there.
*/
class SQVRCommandConcern
{
public:
    explicit SQVRCommandConcern(SQVRCommandController& commands) : m_Commands(commands) {}
    SQVRCommandConcern(const SQVRCommandConcern&) = delete;
    SQVRCommandConcern& operator=(const SQVRCommandConcern&) = delete;

protected:
    /** The controller's project, or null. */
    SProjectData* Project() const;
    /** The application's services the controller was given, or null. */
    SQVRCommandServices* Services() const;
    /** The touched mark of an insertion that may have to be rolled back (SCommandController::Touch). */
    void Touch() const;
    void ClearTouched() const;
    bool IsTouched() const;
    /** A new audio track at the position's index, with the project's next default name. */
    SSeqTrack* NewAudioTrack(SSeqTrack* position) const;

    SQVRCommandController& m_Commands;
};
