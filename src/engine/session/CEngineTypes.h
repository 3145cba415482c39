#pragma once
// Units, error codes and accepted rates shared by every engine class.

namespace CEngine
{
/** The error codes beside an engine operation's bool result. */
enum Error : int
{
    noError = 0,
    fileUnreadable = 1, ///< the audio file cannot be read or is empty; nothing to render
    noFilePath = 2,     ///< a region without a file path; a file that cannot be deleted or created
    badXml = 3,         ///< XML text that cannot be parsed or is incomplete
    badSampleRate = 4,  ///< an unsupported or mismatching sample rate, or a session without channels
    noDevice = 5,       ///< no audio output device
    noVideo = 7         ///< writing into a video that was not provided
};

/**
    The name of the track that carries the reference video's own sound. The name only lets the
    mixer find the track; the files the engine may delete are marked otherwise
    (CAudioTrack::setVideoSoundtrack, CEngineTemporaryFiles).
*/
inline constexpr const char* kVideoSoundtrackName = "VideoSoundtrack_F8BC4960-D3A9-4C49-B89C-2CDF41F5677A";

/** The only rates the engine plays at. */
inline constexpr int kAcceptedSampleRates[] = {32000, 44100, 48000, 88200, 96000, 192000};

/** Whether the rate is one of kAcceptedSampleRates. */
constexpr bool isAcceptedSampleRate(int rate)
{
    for (const int accepted : kAcceptedSampleRates)
        if (rate == accepted)
            return true;
    return false;
}
} // namespace CEngine
