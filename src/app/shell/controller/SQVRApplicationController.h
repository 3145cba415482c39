#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/host/SHostLinkServices.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"

class SFirstRunHelp;
class SShellStore;

namespace juce
{
class Component;
}

/**
    The product's application controller: the periodic timer's tick, the delayed start-up
    actions of the seventh tick, projects opened and created through the main window, and the
    application as the host links see it. Main thread.
*/
class SQVRApplicationController final : public SApplicationController
{
public:
    /** Makes the instance (the store: not owned, may be null), stores it in s_pInstance, then Init. */
    static SQVRApplicationController* Initialize(SShellStore* store);
    /** The instance when it is the product's controller, else null. */
    static SQVRApplicationController* Get();

    explicit SQVRApplicationController(SShellStore* store);
    ~SQVRApplicationController() override;

    /**
        One tick, in order: the delayed start-up actions while pending; queued broadcasts; the
        sound-file manager's, the library manager's, the download window's and the main
        window's periodic work; the active project's sound engine; the log's.
    */
    void OnPeriodicalTimerAction() override;
    /**
        Once started, counts the ticks; on the seventh the actions run, once: on the first run
        of the user interface (when the first-run help is on) the first-run help with its demo
        offer, then the updater's start-up pass, the automatic update check and the store
        connection. The pending flag is cleared first, so a tick nested in a dialog they open
        does not start them again. Once the message loop is told to quit, the steps not yet
        begun are left out.
    */
    void HandleDelayedStartupActions();
    bool IsDelayedStartupPending() const { return m_bDelayedStartupPending; }
    /** The first-run help, made at the delayed start-up of a first run; else null. */
    SFirstRunHelp* GetFirstRunHelp() const { return m_pFirstRun.get(); }
    std::uint32_t GetTickCounter() const { return m_ulTickCounter; }

    SShellProjectCalls* GetNewProject(SProjectData* data) override;
    SShellProjectCalls* OpenProject(const SFileSpec& file) override;
    /** Brings the store panel (the main window's) to the front. */
    void FocusStoreWindow() override;

    /** The main window stores itself here (not owned; null when it goes); it is the window host too. */
    void SetMainWindow(SMainWindowBase* window)
    {
        m_pMainWindow = window;
        SetWindowHost(window);
    }
    SMainWindowBase* GetMainWindow() const { return m_pMainWindow; }
    /** The main window's search panel, which works the window's Curator controller (not owned; null when it goes). */
    void SetSearchPanel(juce::Component* panel) { m_pSearchPanel = panel; }
    juce::Component* GetSearchPanel() const { return m_pSearchPanel; }

    /** The application as the host links reach it. */
    SHostLinkApplication& GetHostLinkApplication() { return m_HostLink; }
    /**
        Curator as the host links reach it (not owned; null clears it): whoever owns the Curator
        controller registers its link when it is made and clears it before it goes.
    */
    void SetCuratorLink(SHostLinkCurator* curator) { m_pCuratorLink = curator; }
    SHostLinkCurator* GetCuratorLink() const { return m_pCuratorLink; }

    /** Brings every visible window of the program to the front, keeping their order. */
    static void BringAllWindowsFront();

    /** Told the name of each tick step as it runs; for tests. */
    static void SetTickObserver(std::function<void(const char*)> observer);

private:
    class HostLink final : public SHostLinkApplication
    {
    public:
        explicit HostLink(SQVRApplicationController& controller) : m_Controller(controller) {}
        SHostLinkProject* GetActiveProject() override;
        SHostLinkCurator* GetCurator() override { return m_Controller.m_pCuratorLink; }
        SHostLinkMainWindow* GetMainWindow() override;
        void FocusStoreWindow() override { m_Controller.FocusStoreWindow(); }
        bool OpenProject(const SFileSpec& file) override { return m_Controller.OpenProject(file) != nullptr; }
        void BringToFront() override;
        void Hide() override;
        void SetFeatureReminder(bool on) override { m_bFeatureReminder = on; }

    private:
        SQVRApplicationController& m_Controller;
        bool m_bFeatureReminder = true;
    };

    SShellStore* m_pStore;
    juce::Component* m_pSearchPanel = nullptr;
    bool m_bDelayedStartupPending = true;
    std::uint32_t m_ulTickCounter = 0;
    SMainWindowBase* m_pMainWindow = nullptr;
    SHostLinkCurator* m_pCuratorLink = nullptr;
    HostLink m_HostLink{*this};
    std::unique_ptr<SFirstRunHelp> m_pFirstRun;
};
