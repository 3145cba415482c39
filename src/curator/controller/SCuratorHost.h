#pragma once

#include "foundation/time/STime.h"

class SCueInfo;
class SCuratorInspectorStore;
class SProjectController;

/**
    The one way the Curator's code reaches the main window: the control bar's length and
    transport, the status bar, the markers panel, the documents, the store panel and the
    inspector's store page. The main window implements it; tests put a double of their own in
    its place. Main thread.
*/
class SCuratorHost
{
public:
    virtual ~SCuratorHost() = default;

    // ----- the store panel and the control bar -----

    /** Brings the store panel's search forward, with the keyboard focus when asked. */
    virtual void ShowStore(bool focus) = 0;
    /** The store panel's target length. */
    virtual STime GetStoreLength() const = 0;
    virtual void SetStoreLength(const STime& length) = 0;
    /** Moves the control bar's volume display to the value without notifying anybody. */
    virtual void SetVolumeDisplay(float volume) = 0;
    /** The control bar shows the FCPX import panel. */
    virtual void ShowFCPXPanel() = 0;
    /** The control bar's transport buttons refresh themselves. */
    virtual void UpdateTransport() = 0;

    // ----- the status bar and the markers panel -----

    /** The status bar's add or upgrade button follows the cue. */
    virtual void UpdateAddUpgradeButton(const SCueInfo& cue) = 0;
    /** Whether the markers panel exists and its show-in-store toggle is on. */
    virtual bool MarkersAutoShow() const = 0;
    /**
        The markers panel's selected tempo with its scoring range; false (all three left
        unchanged) without a panel or without a selected tempo.
    */
    virtual bool GetMarkersTempoSearchParams(float& tempo, STime& start, STime& length) const = 0;

    // ----- documents and the bin -----

    /** The front document's project controller; null when no document is open. */
    virtual SProjectController* GetCurrentDocument() const = 0;
    /** Brings the front document forward, with the keyboard focus when asked. */
    virtual void ShowCurrentDocument(bool focus) = 0;
    /** Brings the sound-file bin forward. */
    virtual void ShowBin() = 0;
    /** Cancels the host plug-in operation that waits. */
    virtual void CancelPluginOperation() = 0;

    // ----- the inspector -----

    /** The inspector shows its store page. */
    virtual void ShowInspectorStore() = 0;
    /** The inspector's store page; null while there is none. */
    virtual SCuratorInspectorStore* GetInspectorStore() = 0;
};
