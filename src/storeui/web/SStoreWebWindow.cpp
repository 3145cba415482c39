#include "storeui/web/SStoreWebWindow.h"

#include <cctype>
#include <set>

#include "foundation/log/SLogFile.h"
#include "foundation/system/SLocation.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/FileText.h"
#include "platform/web/WebPageData.h"
#include "platform/web/WebPageProcess.h"
#include "storeui/web/SStoreNavigation.h"
#include "storeui/web/SStorePageRelay.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// The store address a relay address stands for; empty for any other address.
std::string StoreAddressOfRelay(const std::string& address, const std::string& prefix, const std::string& host)
{
    if (prefix.empty() || address.rfind(prefix, 0) != 0)
        return {};
    const std::string rest = address.substr(prefix.size());
    if (rest.rfind("_post/", 0) == 0)
        return {};
    return "https://" + host + "/" + rest;
}
} // namespace

/** The web view: every navigation is judged by the rule before it happens. */
class SStoreWebBrowser::Window::View : public juce::WebBrowserComponent
{
public:
    explicit View(Window& window)
        : juce::WebBrowserComponent(juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden()),
          m_Window(window)
    {
    }

    bool pageAboutToLoad(const juce::String& newURL) override
    {
        const std::string address = newURL.toStdString();
        // A closed window only clears its page.
        if (!m_Window.m_bActive && address != "about:blank")
            return false;
        const std::string prefix = m_Window.m_Relay->GetPrefix();
        switch (SStoreNavigation::Classify(address, prefix))
        {
        case SStoreNavigation::EAction::kShow:
            m_Window.m_Loaded.add("show " + newURL);
            if (address.rfind(prefix, 0) == 0)
            {
                m_Window.m_Relay->ApproveMainFrame(address);
                // A frame of the page comes this way too: the page's own address is the one
                // the view reports finished.
                if (m_bReported)
                    m_Pending.clear();
                m_Pending.insert(address);
                m_bReported = false;
                StartBusy();
            }
            return true;
        case SStoreNavigation::EAction::kOpenExternally:
            // A checkout or link on another host goes to the user's browser; the window stays.
            m_Window.m_Loaded.add("external " + newURL);
            SStoreNavigation::OpenExternally(address);
            return false;
        case SStoreNavigation::EAction::kDrop:
            m_Window.m_Loaded.add("dropped " + newURL);
            SStoreNavigation::OpenExternally(address); // logs the drop, opens nothing
            return false;
        }
        return false;
    }

    void newWindowAttemptingToLoad(const juce::String& newURL) override
    {
        // No second view: a relay address opens as its store address in the user's browser.
        const std::string address = newURL.toStdString();
        const std::string store = StoreAddressOfRelay(address, m_Window.m_Relay->GetPrefix(), HostOfStore());
        m_Window.m_Loaded.add("new window " + newURL);
        SStoreNavigation::OpenExternally(store.empty() ? address : store);
    }

    void pageFinishedLoading(const juce::String& url) override
    {
        const std::string address = url.toStdString();
        if (address == "about:blank")
            m_bBlankLoaded = true;
        else if (address == platform::kWebPageClearedAddress)
            m_bCleared = m_bBlankLoaded;
        else if (address == platform::kWebPageAliveAddress)
            m_bAlive = true;
        if (m_Pending.count(address) == 0)
            return;
        Report(address);
    }

    bool pageLoadHadNetworkError(const juce::String& errorInfo) override
    {
        if (errorInfo == platform::kWebPageGoneError)
        {
            PageGone();
            return false;
        }
        // A load this window stopped itself, or one after the window closed, shows no error page.
        if (m_bStopped || !m_Window.m_bActive)
        {
            m_bStopped = false;
            return false;
        }
        if (!m_Pending.empty() && !m_bReported)
        {
            m_bReported = true;
            StopBusy();
            long code = -1;
            std::string reason = errorInfo.toStdString();
            for (const std::string& address : m_Pending)
                if (auto error = m_Window.m_Relay->TakeMainFrameError(address))
                {
                    code = error->first;
                    reason = error->second;
                }
            m_Pending.clear();
            if (m_Window.m_bActive && m_Window.m_pOwner != nullptr)
                m_Window.m_pOwner->PageLoadFailed(code, FileText::FromUTF8(reason));
        }
        return true; // the toolkit's error page, so the window shows why and stays closable
    }

    /** The page process ended or was killed: the page fails, and the window closes at once. */
    void PageGone()
    {
        m_bPageGone = true;
        SLogFile::Get()->Log("Store window: the page process ended; the window closes.");
        if (!m_Pending.empty() && !m_bReported)
        {
            m_bReported = true;
            m_Pending.clear();
            StopBusy();
            if (m_Window.m_bActive && m_Window.m_pOwner != nullptr)
                m_Window.m_pOwner->PageLoadFailed(-1, SString(u"The store page stopped."));
        }
        if (m_Window.m_bActive)
            m_Window.closeButtonPressed();
    }

    /** The page process's last event after it was asked to go quiet (it sends no other). */
    void windowCloseRequest() override { m_bQuiet = true; }

    /** A cancelled load still ends with one page event. */
    void Cancelled()
    {
        m_bStopped = true;
        if (getNumChildComponents() != 0)
            stop();
        if (!m_Pending.empty() && !m_bReported)
        {
            m_bReported = true;
            m_Pending.clear();
            StopBusy();
            if (m_Window.m_bActive && m_Window.m_pOwner != nullptr)
                m_Window.m_pOwner->PageLoadFailed(-999, SString(u"The page was cancelled."));
        }
    }

private:
    static std::string HostOfStore();

    void StartBusy();
    void StopBusy();

    void Report(const std::string& address)
    {
        if (m_bReported)
            return;
        if (auto frame = m_Window.m_Relay->TakeMainFrame(address))
        {
            m_bReported = true;
            m_Pending.clear();
            StopBusy();
            m_Window.m_Reported.add(juce::String(address));
            if (m_Window.m_bActive && m_Window.m_pOwner != nullptr)
                m_Window.m_pOwner->PageLoadSucceeded(frame->html, frame->storeAddress);
        }
        else if (auto error = m_Window.m_Relay->TakeMainFrameError(address))
        {
            m_bReported = true;
            m_Pending.clear();
            StopBusy();
            if (m_Window.m_bActive && m_Window.m_pOwner != nullptr)
                m_Window.m_pOwner->PageLoadFailed(error->first, FileText::FromUTF8(error->second));
        }
    }

    Window& m_Window;
    std::set<std::string> m_Pending;
    bool m_bReported = true;

public:
    bool m_bBlankLoaded = false;
    /** The page engine has cleared what pages left, after the blank page loaded. */
    bool m_bCleared = false;
    /** The page process answered the last alive request. */
    bool m_bAlive = false;
    bool m_bStopped = false;
    bool m_bQuiet = false;
    bool m_bPageGone = false;
};

/** The window's inside: the view and the bottom strip. */
class SStoreWebBrowser::Window::Inside : public juce::Component
{
public:
    explicit Inside(Window& window) : view(window)
    {
        addAndMakeVisible(view);
        busy.setBounds(0, 0, 16, 16);
        addChildComponent(busy);
        setSize(kWidth, kHeight);
    }

    void resized() override
    {
        view.setBounds(0, 0, getWidth(), getHeight() - kStripHeight);
        busy.setTopLeftPosition(getWidth() - 24, getHeight() - kStripHeight + 4);
    }

    void paint(juce::Graphics& g) override { g.fillAll(kBackgroundColor); }

    View view;
    SBusyIcon busy;
};

void SStoreWebBrowser::Window::View::StartBusy()
{
    m_Window.m_Inside->busy.setVisible(true);
    m_Window.m_Inside->busy.Start();
}

void SStoreWebBrowser::Window::View::StopBusy()
{
    m_Window.m_Inside->busy.Stop();
    m_Window.m_Inside->busy.setVisible(false);
}

std::string SStoreWebBrowser::Window::View::HostOfStore()
{
    std::string host = FileText::ToUTF8(SLocation::Get()->GetWebHost());
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

SStoreWebBrowser::Window::Window()
    : juce::DocumentWindow("Store", kBackgroundColor, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      m_Relay(std::make_unique<SStorePageRelay>())
{
    m_Inside = std::make_unique<Inside>(*this);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setContentNonOwned(m_Inside.get(), true);
    setIcon(SModalBox::ProgramIcon());
    centreAroundComponent(SModalBox::FrontWindow(), getWidth(), getHeight());
}

SStoreWebBrowser::Window::~Window()
{
    clearContentComponent();
    m_Inside.reset();
    m_Relay.reset();
}

void SStoreWebBrowser::Window::Attach(SStoreWebBrowser& owner)
{
    m_pOwner = &owner;
    m_Loaded.clear();
    m_Reported.clear();
    m_bClosed = false;
}

void SStoreWebBrowser::Window::Detach()
{
    m_bActive = false;
    m_pOwner = nullptr;
}

bool SStoreWebBrowser::Window::IsPageGone() const
{
    return m_Inside->view.m_bPageGone;
}

bool SStoreWebBrowser::Window::HasPage() const
{
    return m_Inside->view.getNumChildComponents() != 0;
}

bool SStoreWebBrowser::Window::CanServeAgain()
{
    constexpr double kAnswerLimitMillis = 10000.0;
    View& view = m_Inside->view;
    if (view.m_bPageGone || view.getNumChildComponents() == 0)
        return false;
    const double end = juce::Time::getMillisecondCounterHiRes() + kAnswerLimitMillis;
    view.m_bAlive = false;
    view.goToURL(platform::kWebPageAliveAddress);
    // Once the message loop ends no answer comes: its turns return at once.
    while (!view.m_bAlive && !view.m_bPageGone && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(1))
            break;
    // The blank page was asked for as the last request ended; its clearing is told just after it.
    while (view.m_bAlive && !view.m_bPageGone && !view.m_bCleared && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(1))
            break;
    return view.m_bAlive && view.m_bCleared && !view.m_bPageGone;
}

void SStoreWebBrowser::Window::closeButtonPressed()
{
    m_bClosed = true;
    if (isCurrentlyModal(false))
        exitModalState(kWindowClosed);
}

void SStoreWebBrowser::Window::Load(const std::string& address)
{
    if (!HasPage())
        return;
    m_Inside->view.m_bCleared = false;
    if (address == "about:blank")
        m_Inside->view.m_bBlankLoaded = false;
    m_Inside->view.goToURL(juce::String::fromUTF8(address.c_str()));
}

bool SStoreWebBrowser::Window::Drain()
{
    constexpr double kDrainLimitMillis = 10000.0;
    const double end = juce::Time::getMillisecondCounterHiRes() + kDrainLimitMillis;
    View& view = m_Inside->view;
    // The view may go only when no page event is on its way: the toolkit's view stops its
    // reader on the message thread, and a reader holding an event waits for the message thread.
    // The view has a page process when the page's window is embedded in it. Its supervisor
    // answers the quiet request itself, whatever the page is doing (or whether it is gone), and
    // passes no page event after the answer; so the view does not wait on the page.
    if (view.getNumChildComponents() == 0)
        return true;
    view.goToURL(platform::kWebPageQuietAddress);
    // Once the message loop has ended (the end of the run) no answer can come: its turns return
    // at once, and waiting for the limit would only spin.
    while (!view.m_bQuiet && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(10))
            break;
    return view.m_bQuiet;
}

void SStoreWebBrowser::Window::Stop()
{
    m_Inside->view.Cancelled();
}

juce::WebBrowserComponent& SStoreWebBrowser::Window::GetView()
{
    return m_Inside->view;
}
