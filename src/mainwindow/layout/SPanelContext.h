#pragma once

#include <functional>

#include "mainwindow/layout/EPanelID.h"

class SBinHost;
class SControlBar;
class SCuratorHost;
class SPanelLayout;
class SVideoHost;
class SWindowCurator;

namespace juce
{
class Component;
}

/**
    What the making of a panel is given (a row's `make` in the panel table): the main window's
    narrow interfaces, its Curator, the panel layout and a way to the other panels. The window
    hands it to each row in the table's order, so a panel reaches only those made before it
    while it is made; the two lookups may be kept and asked later (they answer null for a panel
    that has gone, and for the control bar while there is none). Main thread.
*/
struct SPanelContext
{
    /** The main window, as a component (the video panel's pop-out and tips stand above it). */
    juce::Component& window;
    SCuratorHost& curatorHost;
    SWindowCurator& curator;
    SBinHost& binHost;
    SVideoHost& videoHost;
    SPanelLayout& layout;
    /** The panel the table made for an id while it lives, else null. */
    std::function<juce::Component*(EPanel_ID)> panel;
    /** The control bar, or null while there is none. */
    std::function<SControlBar*()> controlBar;

    /** The panel of an id as its own type, or null. */
    template <class Panel>
    Panel* PanelOf(EPanel_ID id) const
    {
        return dynamic_cast<Panel*>(panel(id));
    }
};
