#pragma once
// The blocks of application command ids: one block per menu of the menu bar, in the bar's
// order, each holding that menu's commands and plain items.

#include "JuceHeader.h"

struct SCommandIds
{
    static constexpr juce::CommandID kBlockSize = 0x100;

    enum eBlock : juce::CommandID
    {
        kFile = 0x2000,
        kEdit = 0x2100,
        kView = 0x2200,
        kTracks = 0x2300,
        kTimeline = 0x2400,
        kPlayback = 0x2500,
        kTools = 0x2600,
        kStore = 0x2800,
        kHelp = 0x2a00,
        /** The application menu's own items (About, Preferences). */
        kApplication = 0x2b00
    };

    static constexpr bool InBlock(juce::CommandID id, juce::CommandID block)
    {
        return id >= block && id < block + kBlockSize;
    }
};
