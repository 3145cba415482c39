#pragma once

/**
    What a panel frame of the main window shows, for the application focus: the frames report
    it when they become active, the tab holders when their front tab changes, and the main
    window focuses the panel it names.
*/
enum EPanel_ID : int
{
    kPanelSearch = 0,       ///< the "Store & Bin" frame showing its Search tab
    kPanelBin = 1,          ///< the "Store & Bin" frame showing its Bin tab
    kPanelUpperMiddle = 2,  ///< the upper-middle frame (the video in the wide layout)
    kPanelInspector = 3,    ///< the inspector in the upper-right frame
    kPanelMarkers = 4,      ///< the markers in the upper-right frame
    kPanelVideo = 5,        ///< the video in the upper-right frame
    kPanelFCPX = 6,         ///< the FCPX import panel in the upper-right frame
    kPanelDocument = 7,     ///< the lower-left frame showing a document tab
    kPanelClipPreview = 8,  ///< the lower-left frame showing its Clip Preview tab
    kPanelMeters = 9,       ///< the level meters frame
    kPanelNone = 10         ///< nothing
};
