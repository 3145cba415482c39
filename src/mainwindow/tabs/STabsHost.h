#pragma once

class SJuceTimelineView;

/**
    What the two tab holders and a document tab's close button ask of the window that holds
    them: the focus for the tab brought to the front, a new document, a document closed. The
    main window answers. Main thread.
*/
class STabsHost
{
public:
    virtual ~STabsHost() = default;
    /** The panel the id names takes the application focus. */
    virtual void PanelBecameActive(int id) = 0;
    /** A new, empty document comes to the front. */
    virtual void NewDocumentTab() = 0;
    /** The document closes, asking about unsaved changes; nothing when it is no longer listed. */
    virtual void CloseDocumentTab(SJuceTimelineView* view) = 0;
};
