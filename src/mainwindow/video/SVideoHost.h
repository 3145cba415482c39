#pragma once

#include "JuceHeader.h"

class SJuceTimelineView;
class SQVRProjectController;

/**
    What the video panel asks of the window that holds it: the front document its transport
    drives, whether a project is still one of the window's documents, the video's audio imported
    or its sound file removed, the video brought into view, and the commands its menu offers.
    The main window answers. Main thread.
*/
class SVideoHost
{
public:
    virtual ~SVideoHost() = default;
    /** The document in front, or null. */
    virtual SJuceTimelineView* GetVideoDocument() = 0;
    /** Whether one of the window's documents holds the project. */
    virtual bool HoldsProject(const SQVRProjectController* project) const = 0;
    /** The front document imports its reference video's audio; false without one. */
    virtual bool ImportVideoAudio() = 0;
    /** The front document removes its reference video's sound file. */
    virtual void RemoveVideoSound() = 0;
    /** The video comes into view (docked, unless it is popped out). */
    virtual void ShowVideoPanel() = 0;
    /** The window's commands, which the video menu shows and runs. */
    virtual juce::ApplicationCommandManager& GetVideoCommands() = 0;
};
