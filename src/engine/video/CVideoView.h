#pragma once
// What the video player needs of the view that shows (or merely times) the reference video.

#include "JuceHeader.h"

/**
    A loaded reference video as the player drives it: load, play, stop, play position, play
    speed, its own sound's volume and whether it is open. Positions are the video's seconds
    less the view's offset. The view that draws the picture is a component; a view without a
    picture (headless) answers null from component().
*/
class CVideoView
{
public:
    virtual ~CVideoView() = default;

    /** Loads the file; true when the video is open (it then stands at its start, stopped). */
    virtual bool load(const juce::File& file) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    /** Goes to the seconds (plus the offset). */
    virtual void setPlayPosition(double seconds) = 0;
    /** The position less the offset; -1 when no video is open. */
    virtual double getPlayPosition() const = 0;
    /** The play speed, 1.0 being real time. */
    virtual void setRate(float rate) = 0;
    virtual void setOffset(double seconds) = 0;
    /** The video's own sound stays silent whatever is asked: the mixer plays the soundtrack. */
    virtual void setVolume(float volume) = 0;
    /** The video's own sound volume; -1 when no video is open. */
    virtual float getVolume() const = 0;
    virtual void closeVideo() = 0;
    virtual bool isVideoOpen() const = 0;
    /** The container's duration in seconds; 0 when unknown. */
    virtual double getDuration() const = 0;
    /** The component that draws the picture; null for a view without one. */
    virtual juce::Component* component() { return nullptr; }
};
