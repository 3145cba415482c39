#pragma once

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/**
    How the Curator controller tells its owner (the search panel) what happened. The controller
    holds the target without owning it; every call comes on the main thread.
*/
class SCuratorNotification
{
public:
    virtual ~SCuratorNotification() = default;

    /** The application or host-link mode changed (message 33). */
    virtual void AppModeChange() = 0;
    /** The catalogue changed; reloaded tells whether the previewed cue was loaded again. */
    virtual void DatabaseChanged(bool reloaded) = 0;
    /** The catalogue was refreshed; reloaded as above. */
    virtual void DatabaseRefresh(bool reloaded) = 0;
    virtual void FramerateChanged() = 0;
    /** A project was opened into the private project. */
    virtual void DocumentOpened() = 0;
    /** The start of the range the preview is for. */
    virtual void StartChanged(const STime& start) = 0;
    virtual void StartAndLengthChanged(const STime& start, const STime& length) = 0;
    /** The private project's playhead moved. */
    virtual void PlayheadPosChanged(const STime& time) = 0;
    /** The previewed element was (re)built. */
    virtual void TrackChanged() = 0;
    /** The controller changed the current cue itself. */
    virtual void CueChanged() = 0;
    /** List the cues like the cue. */
    virtual void SelectCueQueryLikeCue(long cueId) = 0;
    /** Run the tempo search text, select a cue of exactly the tempo and preview it over the range. */
    virtual void QueryTempoUsingString(long tempo, const SString& text, const STime& start, const STime& length) = 0;
    /** Jukebox: the cue played to its end, select the next one. */
    virtual void SelectNextCue() = 0;
    /** The controller is about to start the preview by itself. */
    virtual void PlayStarted() {}
    virtual void PlayStopped() = 0;
    /** Where the preview starts in the owner's timeline; 0 for the search panel. */
    virtual STime GetStartPos() const = 0;
    /** The length the owner asks for. */
    virtual STime GetLength() const = 0;
    virtual void CartChanged() = 0;
    virtual void LoginChanged() = 0;
};
