#pragma once
// The video panel until its own part builds it: it answers the questions and offers the
// slots the window's commands use, and records every slot called.

#include "mainwindow/panels/SPanelPlaceholder.h"

/** The video panel: never a pop-out window, and every slot recorded ("SetVideoOffset 2.000"). */
class SVideoPanelPlaceholder final : public SPanelPlaceholder
{
public:
    SVideoPanelPlaceholder();

    bool externWindowExists() const { return false; }
    void AddOrReplaceVideo() { Record("AddOrReplaceVideo"); }
    void RemoveVideo() { Record("RemoveVideo"); }
    void ImportAudioFromVideo() { Record("ImportAudioFromVideo"); }
    void SetVideoOffset(const STime& offset);
};
