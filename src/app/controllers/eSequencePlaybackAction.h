#pragma once

/** What message 23 asks of a project's playback. */
enum eSequencePlaybackAction : int
{
    kSequencePlaybackUpdatePosition = 0,   ///< move the playhead to the given time
    kSequencePlaybackStop = 1,             ///< stop playback
};
