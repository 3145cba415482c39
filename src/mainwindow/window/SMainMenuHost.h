#pragma once

#include "JuceHeader.h"

class SFileSpec;

/**
    What the menu bar's plain items ask of the window: the recent files and opening one, the
    players stopped before a store window takes over, the search panel's cue bought, and the
    preferences shown. The main window answers. Main thread.
*/
class SMainMenuHost
{
public:
    virtual ~SMainMenuHost() = default;
    /** The recent files Open Recent lists and Clear Recent Files empties. */
    virtual juce::RecentlyOpenedFilesList& GetRecentFiles() = 0;
    /** Opens a file in the Curator (a search file) or in a new document; false when it cannot. */
    virtual bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) = 0;
    /** Stops the search panel's player and the front document's. */
    virtual void StopPlayersForStore() = 0;
    /** Whether the search panel's selected cue can be bought now. */
    virtual bool CanPurchaseSearchCue() = 0;
    /** The search panel's selected cue goes into the cart; nothing when it cannot. */
    virtual void PurchaseSearchCue() = 0;
    /** The preferences dialog comes up. */
    virtual void ShowPreferences() = 0;
};
