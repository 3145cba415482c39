#pragma once

#include "JuceHeader.h"

class SCommandChain;
class SJuceTimelineView;
class SQVRProjectController;

/**
    What the video panel asks of the window that holds it: the front document its transport
    drives, whether any or a given project is one of the window's documents, the video
    brought into view, the command manager its menu is made of and the command chain the
    panel is a target of. The main window answers. Main thread.
*/
class SVideoHost
{
public:
    virtual ~SVideoHost() = default;
    /** The document in front, or null. */
    virtual SJuceTimelineView* GetVideoDocument() = 0;
    /** Whether one of the window's documents holds the project. */
    virtual bool HoldsProject(const SQVRProjectController* project) const = 0;
    /** Whether a document is open (in front or behind the Clip Preview tab). */
    virtual bool HasVideoDocuments() const = 0;
    /** The video comes into view (docked, unless it is popped out). */
    virtual void ShowVideoPanel() = 0;
    /** The command manager whose commands the video menu shows and runs. */
    virtual juce::ApplicationCommandManager& GetVideoCommands() = 0;
    /** The chain the panel asks for the target it passes the commands it does not answer to. */
    virtual SCommandChain& GetVideoCommandChain() = 0;
};
