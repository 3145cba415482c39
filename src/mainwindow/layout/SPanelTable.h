#pragma once

#include <memory>
#include <span>

#include "mainwindow/layout/EPanelID.h"

struct SPanelContext;

namespace juce
{
class Component;
}

/** Where the frame of a panel stands in the main window's two strips. */
enum class EPanelSlot
{
    kUpperLeft,   ///< the "Store & Bin" frame of the upper strip
    kUpperMiddle, ///< the upper-middle frame (the video in the wide layout)
    kUpperRight,  ///< the upper-right frame, which shows one of its panels at a time
    kLowerLeft,   ///< the "Store Preview & Timeline" frame of the lower strip
    kLowerRight   ///< the level meters' frame of the lower strip
};

/** Which of the layout record's saved widths a frame keeps while it shows the panel. */
enum class EPanelWidth
{
    kNone,
    kUpperRight,
    kUpperMiddle
};

/** How a panel is made: its own object, wired to what it reaches through the context. */
using SPanelFactory = std::unique_ptr<juce::Component> (*)(const SPanelContext& context);

/**
    One panel of the main window as its frames, the panel layout, the control bar and the
    application focus see it, and how the window makes it. The panel a frame id stands for is
    `panel` (the upper-middle frame stands for the video).
*/
struct SPanelRow
{
    EPanel_ID id;
    /** The title of the frame while it shows the panel. */
    const char* frameName;
    EPanelSlot slot;
    /** The control bar's toggle of the panel (its panel button), or -1 for none. */
    int toggle = -1;
    EPanelWidth width = EPanelWidth::kNone;
    /** In the narrow layout the docked video takes the one right slot from this panel. */
    bool yieldsToVideo = false;
    /** The panel the id stands for: its own id, but the upper-middle frame's is the video. */
    EPanel_ID panel = kPanelNone;
    /**
        Makes the panel; the window runs the rows' makers in the table's order and owns what
        they make. Null where the id's panel is made elsewhere: the upper-middle frame shows
        the video, a document tab is the documents' own.
    */
    SPanelFactory make = nullptr;
    /** The window's log step as the panel is made ("create store window"). */
    const char* madeStep = nullptr;
    /** The panel's name in the window's log line of the panels made ("search"). */
    const char* logName = nullptr;

    EPanel_ID Panel() const { return panel == kPanelNone ? id : panel; }
};

/**
    The one table of the main window's panels, in id order. The panel layout asks it which
    panels may stand in the upper-right slot, the frames their titles and what they show, the
    frames their saved widths, the control bar which panel each toggle shows, and the window
    which panel takes the application focus for a frame's id; the window makes the panels its
    rows make, in the rows' order. A new panel is a row here (with its id in EPanelID.h).
*/
class SPanelTable
{
public:
    static std::span<const SPanelRow> Rows();
    /** The row of an id, or null (kPanelNone has none). */
    static const SPanelRow* Find(EPanel_ID id);
    /** Whether the panel stands in the upper-right slot. */
    static bool InRightSlot(EPanel_ID id);
    /** The panel the control bar's toggle shows, or kPanelNone. */
    static EPanel_ID ForToggle(int toggle);
    /** The saved width a frame of that id keeps. */
    static EPanelWidth WidthOf(EPanel_ID id);
};
