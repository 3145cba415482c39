#pragma once

class SCueInfo;

/** The store cue page of the inspector, as the Curator's panels reach it. */
class SCuratorInspectorStore
{
public:
    virtual ~SCuratorInspectorStore() = default;

    /** Shows the cue's properties (an id of 0 or below: no cue). */
    virtual void SetCue(const SCueInfo& cue) = 0;
    /** Shows or hides the cue's information. */
    virtual void ShowCueInfo(bool show) = 0;
};
