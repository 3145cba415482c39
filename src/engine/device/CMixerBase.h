#pragma once
// What the device side of the engine asks of the mixer that owns it.

#include "JuceHeader.h"

/**
    The mixer as the device callback and the device manager see it. The callback asks for the
    playback position and the end of the session on the audio thread (both read plain fields);
    the device manager, on the message thread, reads and writes the buffer size multiplier and
    stops and rebuilds the engine around a change of device.
*/
class CMixerBase
{
public:
    virtual ~CMixerBase() = default;

    /** The playback position in session samples: the start position plus what the device played. */
    virtual juce::int64 getPosition() = 0;
    /** The session sample where playback ends; 0 when there is nothing to play. */
    virtual juce::int64 getEndPosition() = 0;

    /** The multiplier of the device buffer size that sizes the engine's rings. */
    virtual int bufferSizeMultiplier() const = 0;
    /** Stores the multiplier and writes it into the engine settings; nothing is reallocated. */
    virtual void setMixerBufferSizeMultiplier(int multiplier) = 0;
    /** Stops the device and ends the engine's threads (the render thread too when asked). */
    virtual void clearEngine(bool deleteRenderThread) = 0;
    /** Rebuilds the rings and threads for the current device, keeping position and play state. */
    virtual bool reinit(bool force) = 0;
};
