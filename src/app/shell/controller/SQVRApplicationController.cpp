/*
 * Runs the application's periodic work and opens, creates and raises its documents and windows.
 * Each timer tick goes through a fixed series of steps, naming them to an optional observer; until
 * the delayed start-up has run, the tick also counts towards it. New and opened projects go
 * through the main window, after which waiting broadcasts are sent and the active project is read
 * back. The host link object holds a reference to its controller and forwards to it. The store and
 * the main window may both be null, so they are tested before use.
 */
#include "app/shell/controller/SQVRApplicationController.h"

#include "JuceHeader.h"
#include "app/shell/firstrun/SFirstRunHelp.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "app/shell/store/SShellStore.h"
#include "foundation/log/SLog.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/system/SNestedLoop.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
std::function<void(const char*)>& TickObserver()
{
    static std::function<void(const char*)> observer;
    return observer;
}

void Tick(const char* step)
{
    // Calling an empty std::function throws, so without an observer the step name is simply
    // dropped.
    if (TickObserver())
        TickObserver()(step);
}

/**
    Whether the program is quitting: a quit waits for the loops of its own to end (the update
    window's among them), or the message loop has been told to end.
*/
bool QuitAsked()
{
    if (SNestedLoop::IsActionWaiting())
        return true;
    // Asks for the manager without creating one, so the test has no side effect; with no manager
    // the answer is no.
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->hasStopMessageBeenSent();
}
} // namespace

SQVRApplicationController* SQVRApplicationController::Initialize(SShellStore* store)
{
    // A second call replaces the controller: the earlier instance is deleted here, and pointers to
    // it must not be kept.
    Destroy();
    auto* controller = new SQVRApplicationController(store);
    s_pInstance = controller;
    Init();
    return controller;
}

SQVRApplicationController* SQVRApplicationController::Get()
{
    // A dynamic_cast of null gives null, so this may also be called while there is no instance.
    return dynamic_cast<SQVRApplicationController*>(s_pInstance);
}

SQVRApplicationController::SQVRApplicationController(SShellStore* store) : m_pStore(store) {}

// Defined here because the header only forward-declares SFirstRunHelp, and the unique_ptr needs
// the complete type to delete it.
SQVRApplicationController::~SQVRApplicationController() = default;

void SQVRApplicationController::SetTickObserver(std::function<void(const char*)> observer)
{
    TickObserver() = std::move(observer);
}

void SQVRApplicationController::OnPeriodicalTimerAction()
{
    if (m_bDelayedStartupPending)
        HandleDelayedStartupActions();
    if (m_pFirstRun != nullptr)
    {
        Tick("first run");
        m_pFirstRun->OnPeriodicalAction();
    }

    Tick("broadcasts");
    SBroadcast::Get()->BroadcastAllWaiting();

    Tick("sound files");
    SSoundFileMgr::Get()->OnPeriodicalAction();

    Tick("library");
    SLibraryMgr::Get()->OnPeriodicalAction();

    Tick("downloads");
    if (m_pStore != nullptr)
        m_pStore->OnDownloadMonitorPeriodicalAction();

    Tick("main window");
    if (m_pMainWindow != nullptr && !SMainWindowBase::s_bShuttingDown)
        m_pMainWindow->OnPeriodicalAction();

    // Named to the observer only when there is an engine, whereas the download and main window
    // steps are named even when their work is skipped.
    if (SShellProjectCalls* project = GetActiveProject())
        if (SJuceSoundEngine* engine = project->GetSoundEngine())
        {
            Tick("sound engine");
            engine->OnPeriodicalAction();
        }

    Tick("log");
    SLog::Get()->DoPeriodicAction();
}

void SQVRApplicationController::HandleDelayedStartupActions()
{
    if (!IsStarted())
        return;
    // Ticks before the start are not counted. n holds the value before the increment: 0 to 5
    // return, the seventh tick sees 6 and goes on, leaving the counter at 7.
    const std::uint32_t n = m_ulTickCounter++;
    if (n < 6)
        return;
    m_bDelayedStartupPending = false;
    if (SFirstRunHelp::IsEnabled() && m_pMainWindow != nullptr && m_pMainWindow->IsFirstRun())
    {
        Tick("first run help");
        // Stored before Run, because a box shown by Run can let ticks through, and those reach a
        // running demo build by way of m_pFirstRun.
        m_pFirstRun = std::make_unique<SFirstRunHelp>(&m_pMainWindow->GetWindowComponent());
        m_pFirstRun->Run();
    }
    Tick("update check");
    if (m_pStore != nullptr && !QuitAsked())
        m_pStore->StartupUpdateCheck();
    // A quit asked for during a step ends the program: no later step reaches the network.
    Tick("automatic update");
    if (m_pStore != nullptr && !QuitAsked())
        m_pStore->PerformUpdateIfRequired();
    Tick("store connection");
    if (m_pStore != nullptr && !QuitAsked())
        m_pStore->StartupStoreConnect();
}

SShellProjectCalls* SQVRApplicationController::GetNewProject(SProjectData* data)
{
    if (m_pMainWindow == nullptr)
        return nullptr;
    m_pMainWindow->AddDocument(data);
    SBroadcast::Get()->BroadcastAllWaiting();
    return GetActiveProject();
}

SShellProjectCalls* SQVRApplicationController::OpenProject(const SFileSpec& file)
{
    if (m_pMainWindow == nullptr || !m_pMainWindow->OpenDocument(file))
        return nullptr;
    SBroadcast::Get()->BroadcastAllWaiting();
    return GetActiveProject();
}

void SQVRApplicationController::FocusStoreWindow()
{
    if (m_pMainWindow != nullptr)
        m_pMainWindow->GetWindowComponent().toFront(true);
}

void SQVRApplicationController::BringAllWindowsFront()
{
    // The desktop lists its windows from the back-most to the front-most.
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // The windows are collected first because toFront reorders the desktop's own list, which would
    // upset a loop running over it by index.
    std::vector<juce::Component*> windows;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* window = desktop.getComponent(i); window != nullptr && window->isVisible())
            windows.push_back(window);
    // Raising A, B, C in that order leaves C on top again; only this last one also takes the
    // keyboard focus.
    for (juce::Component* window : windows)
        window->toFront(window == windows.back());
}

SHostLinkProject* SQVRApplicationController::HostLink::GetActiveProject()
{
    SShellProjectCalls* project = m_Controller.GetActiveProject();
    return project != nullptr ? project->GetHostLink() : nullptr;
}

SHostLinkMainWindow* SQVRApplicationController::HostLink::GetMainWindow()
{
    return m_Controller.GetMainWindow();
}

void SQVRApplicationController::HostLink::BringToFront()
{
    BringAllWindowsFront();
}

void SQVRApplicationController::HostLink::Hide()
{
    // The window is minimised, not made invisible. A component that is on no desktop window has no
    // peer, and then nothing happens.
    if (SMainWindowBase* window = m_Controller.GetMainWindow())
        if (juce::ComponentPeer* peer = window->GetWindowComponent().getPeer())
            peer->setMinimised(true);
}
