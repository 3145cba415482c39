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
        kMenuBelowHeaders = 1,
        /** The lanes' menus, by what a right click selected (the lanes host chooses). */
        kMenuLaneVolumePointsSelected = 4,
        kMenuLaneVolumePoints = 5,
        kMenuGroupMixArea = 6,
        kMenuLaneNothingSelected = 7,
        kMenuElementWithVolumePoints = 8,
        kMenuOneElement = 9,
        kMenuElementsOneTrack = 11,
        kMenuElementsSeveralTracks = 12
    };

    virtual ~STimelineContextMenus() = default;

    virtual void ShowContextMenu(long menuId, const juce::MouseEvent& event) = 0;
};
