#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/time/SRangeTime.h"

/**
    A timeline document's reference video set and removed (one undo step each), the player's
    reading of it, and the import of its sound onto a locked track of its own.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandVideo : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /**
        The video's sound extracted into an AIFF file and placed at 0 on a new locked track at the
        top (usage kVideoSoundUsage). Without the location question the file goes into the
        Documents folder's ksVideoAudioFolder under the project's name (an untitled project's:
        `title`, else the video's, made unique there), with the question whether an existing
        file is used or overwritten; otherwise the save panel names it. A file is replaced only
        once the new sound is complete. Not undoable.
    */
    bool ImportVideosAudioIntoCurrentProject(const SFileSpec& video, const SString& title = SString());
    /** The file a video's sound goes into without the save panel; invalid when the folder cannot be made. */
    SFileSpec VideoAudioDestination(const SFileSpec& video, const SString& title) const;
    /** Removes the first track of the video's sound under the master track and closes its file; true. */
    bool removeVideoSoundFile();
    /**
        The file becomes the project's reference video, starting at the project's offset, with
        its markers: one undo step, after the old video's sound track has gone (not undoably, as
        its file closes). False, and nothing changed (the player back on the video it had), when
        the player cannot open the file; true without a step (only the sound track gone) for the video it has.
    */
    bool SetReferenceVideo(const SFileSpec& video);
    /** The project loses its reference video and its markers (one undo step) and the video's sound track (not undoably); false without one. */
    bool RemoveReferenceVideo();
    /**
        The player's reading of the reference video becomes the project's video information
        (file, range and volume, and the markers made from them; with all three null the
        information is cleared): one undo step. False, with no step and nothing changed, when the
        project already holds it.
    */
    bool SetVideoInfo(const SFileSpec* video, const SRangeTime* range, const float* volume);
};
