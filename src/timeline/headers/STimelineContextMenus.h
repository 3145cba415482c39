#pragma once
// Where a timeline pane's host asks for a context menu: the document tab builds the menu of
// the id the pane chose and shows it at the event's place.

#include "JuceHeader.h"

class STimelineContextMenus
{
public:
    /** The header column's menus: over a track header, and below the headers. */
    enum eMenuId : long
    {
        kMenuTrackHeader = 0,
        kMenuBelowHeaders = 1
    };

    virtual ~STimelineContextMenus() = default;

    virtual void ShowContextMenu(long menuId, const juce::MouseEvent& event) = 0;
};
