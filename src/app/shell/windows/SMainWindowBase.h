#pragma once

#include "JuceHeader.h"
#include "app/host/SHostLinkServices.h"
#include "app/shell/windows/SAppWindowHost.h"
#include "foundation/files/SFileSpec.h"

class SCommandChain;
class SJuceTimelineView;
class SProjectData;

/**
    The main window as the shell, the controllers and the timeline reach it: exactly the calls
    they make, which the product's main window answers. The shell hands it to the application
    controller (SQVRApplicationController::SetMainWindow), through which the controllers reach
    it as their window host. Main thread.
*/
class SMainWindowBase : public SHostLinkMainWindow, public SAppWindowHost
{
public:
    SMainWindowBase();
    ~SMainWindowBase() override;
    SMainWindowBase(const SMainWindowBase&) = delete;
    SMainWindowBase& operator=(const SMainWindowBase&) = delete;

    /** True while the main window shuts down. */
    static bool s_bShuttingDown;

    /** The window component (to bring to the front, to centre boxes around). */
    virtual juce::Component& GetWindowComponent() = 0;

    /**
        Whether this is the first start of the user interface for this user: the per-user
        preference "first_run_ui" was not 1 when the window was made. The base says no.
    */
    virtual bool IsFirstRun() const { return false; }

    /** Second start-up phase: shows the window, restores recent files, registers commands. */
    virtual void Initialize() = 0;
    /** The main window's tick (level meters, bin, control bar); skipped while shutting down. */
    virtual void OnPeriodicalAction() = 0;

    /** A new document tab for the data (a new project when null), shown and focused. */
    virtual bool AddDocument(SProjectData* data) = 0;
    /** Opens a project file in a new tab; false when it cannot be opened. */
    virtual bool OpenDocument(const SFileSpec& file) = 0;
    /** Opens a handed-over project file in a new tab. */
    virtual bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) = 0;
    /** The document tab in front, or null. */
    virtual SJuceTimelineView* GetCurrentDocument() = 0;
    /** Sets the tab name of a document tab. */
    virtual void SetDocumentTitle(SJuceTimelineView* tab, const juce::String& title) = 0;

    /** Focuses the panel with the id (ids above 10 focus nothing). */
    virtual void PanelBecameActive(int panelId) = 0;

    /**
        Closes every document (stops when one is cancelled), saves the recent files and the
        window layout (Shutdown) and quits the application; false when the quit was cancelled.
    */
    virtual bool RequestQuit() = 0;
    /** Stores the recent files and the layout and frees the image table. */
    virtual void Shutdown() = 0;
    /** Frees the timeline items' shared pictures. */
    virtual void StaticPurge() {}

    /** The command manager of the menus and keys. */
    virtual juce::ApplicationCommandManager& GetCommandManager() = 0;
    /** The recently used files. */
    virtual juce::RecentlyOpenedFilesList& GetRecentFiles() = 0;
    /**
        The order in which the command targets are asked, over the command manager: a document
        tab leads it as it takes the focus and leaves it as it goes, and asks it for the target
        after its own. Null where there is none (the base), and a tab passes nothing on.
    */
    virtual SCommandChain* GetCommandChain() { return nullptr; }
    /** The chain's first own target, after any document that leads it; null without a chain. */
    virtual juce::ApplicationCommandTarget* GetCommandTarget();
    /** The inspector panel, or null. */
    virtual juce::Component* GetInspector() { return nullptr; }
    /** Shows the inspector's page of the timeline selection; the base does nothing. */
    virtual void ShowInspectorTimeline() {}
};
