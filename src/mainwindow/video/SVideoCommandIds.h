#pragma once
// The ids of the commands the video panel answers and its menu shows, at their places in the
// File menu's block. The window's command table names them among its own and checks that no
// two commands share an id.

#include "JuceHeader.h"
#include "ui/commands/SCommandIds.h"

struct SVideoCommandIds
{
    static constexpr juce::CommandID kChooseVideo = SCommandIds::kFile + 0x1b;
    static constexpr juce::CommandID kCloseVideo = kChooseVideo + 1;
    static constexpr juce::CommandID kImportVideoAudio = kChooseVideo + 2;
};
