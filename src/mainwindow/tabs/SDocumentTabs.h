#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"

class SCommandChain;
class SFileSpec;
class SMainWindowBase;
class SProjectData;
class SQVRProjectController;
class SJuceTimelineView;
class SStorePreviewTimelineTabComponent;
class SStorePreviewTimelineTabs;
class STabsHost;

/**
    The main window's documents: one tab per open project after the lower tab holder's Clip
    Preview tab, in the order of the list; their numbers (each new document takes the next,
    a file that cannot be opened takes none), adding, opening, bringing one to the front and
    closing (asking about unsaved changes unless forced). The views are owned here; the tab
    holder shows them and each tab's close button asks the tabs' host to close its document.
    When a document goes, the window is told (the control bar's player, the focus), the document
    leaves the command chain (which its head leaves with it) and, with the last one, no project
    is active. Main thread.
*/
class SDocumentTabs final
{
public:
    /** What the window does as a closed document goes, before its view is deleted. */
    using GoneHook = std::function<void(SJuceTimelineView*)>;

    /** The views are made for the owner; their close buttons ask the tabs' host; they lead the chain. */
    SDocumentTabs(SMainWindowBase& owner, STabsHost& tabsHost, SCommandChain& chain, GoneHook gone);
    ~SDocumentTabs();
    SDocumentTabs(const SDocumentTabs&) = delete;
    SDocumentTabs& operator=(const SDocumentTabs&) = delete;

    /** The tab holder the documents are tabs of (not owned; it may go first). */
    void SetTabHolder(SStorePreviewTimelineTabComponent& holder);

    /** A new document, empty or a copy of the data, shown in front with the focus. */
    SJuceTimelineView* Add(const SProjectData* data);
    /** A document read from the file; null (and no number used) when it cannot be opened. */
    SJuceTimelineView* Open(const SFileSpec& file);
    /** Brings the document to the front, with the keyboard focus when asked. */
    void Show(int index, bool takeFocus);

    /** The document of the front tab; null while the Clip Preview tab is in front. */
    SJuceTimelineView* GetFront() const;
    /** Front tab − 1; 0 with Clip Preview in front and documents open; −1 without documents. */
    int GetFrontIndex() const;
    bool IsEmpty() const { return m_Views.empty(); }
    int GetCount() const { return static_cast<int>(m_Views.size()); }
    SJuceTimelineView* Get(int index) const;
    int IndexOf(const SJuceTimelineView* view) const;
    /** Whether one of the documents holds the project. */
    bool Holds(const SQVRProjectController* project) const;
    /** The text of a document's tab (empty for none). */
    juce::String GetTabText(const SJuceTimelineView* view) const;
    void SetTitle(SJuceTimelineView* view, const juce::String& title);
    /** The number the next document gets. */
    int GetNextNumber() const { return m_iNextNumber; }

    /**
        Closes the front document. Asking, with the Clip Preview tab in front the first document
        is closed; forced, only a document in front is closed (none with Clip Preview in front).
        False when cancelled or nothing was closed.
    */
    bool CloseFront(bool force);
    /** Closes document `index`, asking about unsaved changes unless forced; false when cancelled. */
    bool Close(int index, bool force);
    /** Closes the named document; false when absent or cancelled. */
    bool Close(SJuceTimelineView* view, bool force);
    /** Closes every document asking; false as soon as one is cancelled. */
    bool CloseAll();
    /** The window's teardown: every view lets go of its panes, leaves the list, then goes; no tab is touched. */
    void ReleaseAll();

    /** Each view in the list's order. */
    const std::vector<std::unique_ptr<SJuceTimelineView>>& GetViews() const { return m_Views; }

private:
    /** Steps 3 to 6 of adding a document: its tab, its close button, in front, the number advanced. */
    SJuceTimelineView* Place(std::unique_ptr<SJuceTimelineView> view);
    /** The holder's tabs, or null once it has gone. */
    SStorePreviewTimelineTabs* Tabs() const;

    SMainWindowBase& m_Owner;
    STabsHost& m_TabsHost;
    SCommandChain& m_Chain;
    GoneHook m_Gone;
    juce::Component::SafePointer<SStorePreviewTimelineTabComponent> m_pHolder;
    std::vector<std::unique_ptr<SJuceTimelineView>> m_Views;
    int m_iNextNumber = 1;
};
