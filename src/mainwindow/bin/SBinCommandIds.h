#pragma once
// The ids of the commands the bin answers and its context menus show, at their places in the
// blocks of the menus of the bar: the File menu's, and the Edit menu's Select All. The window's
// command table names them among its own and checks that no two commands share an id.

#include "JuceHeader.h"
#include "ui/commands/SCommandIds.h"

struct SBinCommandIds
{
    static constexpr juce::CommandID kCloseFiles = SCommandIds::kFile + 0x18;
    static constexpr juce::CommandID kSelectUnused = kCloseFiles + 1;
    static constexpr juce::CommandID kShowFile = kCloseFiles + 2;
    /** Only the bin's context menus show these two. */
    static constexpr juce::CommandID kInsertToTimeline = SCommandIds::kFile + 0x20;
    static constexpr juce::CommandID kEditFile = kInsertToTimeline + 1;
    /** The Edit menu's Select All, which the bin answers while it has the focus. */
    static constexpr juce::CommandID kSelectAll = SCommandIds::kEdit + 0x0a;
    /** The File menu's Import Audio: the window answers it; the bin's menu of its empty area shows it. */
    static constexpr juce::CommandID kImportAudio = SCommandIds::kFile + 0x15;
};
