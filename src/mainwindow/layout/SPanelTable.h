#pragma once

#include <memory>
#include <span>

#include "mainwindow/layout/EPanelID.h"

struct SPanelContext;

namespace juce
{
class ApplicationCommandTarget;
class Component;
} // namespace juce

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
/** A step the window takes on a panel it made (its second-phase start-up). */
using SPanelStep = void (*)(juce::Component& panel);
/** The command target a panel answers the command manager with (itself or a part of it). */
using SPanelCommandTarget = juce::ApplicationCommandTarget* (*)(juce::Component& panel);

/**
    One face of a panel's control-bar toggle: the button's name, its picture file (the normal
    face; the hover, pressed and disabled faces are the same name with "Hover", "Pressed" and
    "Disabled" before ".svg"), and its place, counted back from the bar's right edge, and width.
*/
struct SPanelToggleFace
{
    const char* name = nullptr;
    const char* face = nullptr;
    int fromRight = 0;
    int width = 0;
};

/** A panel's toggle on the control bar, one face per layout; none without a tooltip. */
struct SPanelToggle
{
    const char* tooltip = nullptr;
    SPanelToggleFace narrow;
    SPanelToggleFace wide;

    constexpr bool Exists() const { return tooltip != nullptr; }
};

/**
    One panel of the main window as its frames, the panel layout, the control bar and the
    application focus see it, and how the window makes, starts, registers and logs it. The
    panel a frame id stands for is `panel` (the upper-middle frame stands for the video).
*/
struct SPanelRow
{
    EPanel_ID id;
    /** The title of the frame while it shows the panel. */
    const char* frameName;
    EPanelSlot slot;
    /** The control bar's toggle of the panel, or none. */
    SPanelToggle toggle = {};
    EPanelWidth width = EPanelWidth::kNone;
    /** In the narrow layout the docked video takes the one right slot from this panel. */
    bool yieldsToVideo = false;
    /** The panel the id stands for: its own id, but the upper-middle frame's is the video. */
    EPanel_ID panel = kPanelNone;
    /**
        Makes the panel; the window runs the rows' makers in the table's order and owns what
        they make, and lets them go in the reverse order. Null where the id's panel is made
        elsewhere: the upper-middle frame shows the video, a document tab is the documents' own.
    */
    SPanelFactory make = nullptr;
    /** The window's log step as the panel is made ("create store window"). */
    const char* madeStep = nullptr;
    /** The panel's name in the window's log line of the panels made ("search"). */
    const char* logName = nullptr;
    /**
        The panel's part of the window's second-phase start-up, logged as `initStep` ("init
        store window"); the window takes the steps in the order of `initPlace` (1 first), after
        the control bar's. No step without `initStep`; a null `initialize` logs the step only.
    */
    SPanelStep initialize = nullptr;
    const char* initStep = nullptr;
    int initPlace = 0;
    /**
        The panel's command target: the window registers its commands and puts it in the
        command chain, in the table's order, before the window's own; null for none.
    */
    SPanelCommandTarget commandTarget = nullptr;
    /**
        The panel's share of the window's 25 ms tick, in the order of `tickPlace` (1 first),
        before the control bar's; null for none.
    */
    SPanelStep tick = nullptr;
    int tickPlace = 0;
    /** What the panel lets go of before any panel goes (the window's teardown); null for nothing. */
    SPanelStep release = nullptr;

    constexpr EPanel_ID Panel() const { return panel == kPanelNone ? id : panel; }
};

/**
    The one table of the main window's panels, in id order. The panel layout asks it which
    panels may stand in the upper-right slot, the frames their titles and what they show, the
    frames their saved widths, the control bar which toggles to make and what each shows, and
    the window which panel takes the application focus for a frame's id; the window makes,
    starts, registers and lets go of the panels by their rows. This is the vocabulary only: the
    rows, which name every panel, are the main window's composition (window/SPanelTableRows.cpp).
*/
class SPanelTable
{
public:
    static std::span<const SPanelRow> Rows();
    /** The row of an id, or null (kPanelNone has none). */
    static const SPanelRow* Find(EPanel_ID id);
    /** Whether the panel stands in the upper-right slot. */
    static bool InRightSlot(EPanel_ID id);
    /** The saved width a frame of that id keeps. */
    static EPanelWidth WidthOf(EPanel_ID id);
};
