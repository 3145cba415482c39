#pragma once

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

class SCueInfo;
class SSeqTrack;
class SHostLinkProject;
class SJuceSoundEngine;
class SMessageId;
class SQVRProjectController;

/**
    What the application controller asks of one open project's controllers: the project
    controller as the sender of its messages, the sound controller's playback mode, time and
    engine, and the command controller's recommended element length. A document tab's project
    controller answers them. Main thread.
*/
class SShellProjectCalls
{
public:
    /** The sound controller's playback modes that the application controller sets. */
    static constexpr int kPlaybackInactive = 0;
    static constexpr int kPlaybackActive = 2;

    virtual ~SShellProjectCalls() = default;

    /** The project controller: the sender id of the project's messages. */
    virtual SMessageId* GetMessageId() = 0;
    /** Sets the sound controller's playback mode. */
    virtual void SetPlaybackMode(int mode) = 0;
    /** The sound controller's current time. */
    virtual STime GetTime() = 0;
    /** The command controller's recommended length of an element inserted at the time. */
    virtual STime GetRecommendedElementLength(const STime& time) = 0;
    /** The sound controller's engine, or null. */
    virtual SJuceSoundEngine* GetSoundEngine() = 0;
    /** The command controller inserts the cue at the range's start with its length; true when inserted. */
    virtual bool InsertCue(SCueInfo* /*cue*/, const SRangeTime& /*range*/) { return false; }
    /** The command controller inserts the track at the time (-1 s: no time); true when inserted. */
    virtual bool InsertTrack(SSeqTrack* /*track*/, const STime& /*time*/) { return false; }
    /** The product's project controller of a timeline document (its command and undo controllers), or null. */
    virtual SQVRProjectController* GetProjectController() { return nullptr; }
    /** The project as the host links see it, or null. */
    virtual SHostLinkProject* GetHostLink() { return nullptr; }
};
