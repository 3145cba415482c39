#include "store/requests/SPurchaseBrowser.h"

#include "JuceHeader.h"
#include "foundation/text/FileText.h"
#include "foundation/time/STimer.h"
#include "store/transport/SStoreTransport.h"

namespace
{
constexpr int kSliceMillis = 100;

// Runs the toolkit's events for up to the given time while the network waits.
void RunEventsFor(int millis)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
        manager->runDispatchLoopUntil(millis);
}
} // namespace

/**
    The page of one store browser: its transport, and the timer that moves it on whenever the
    message loop turns, so that a window that opens meanwhile (a loop of its own) never leaves
    the connection waiting half-open until the store gives it up.
*/
struct SPurchaseBrowser::Page : private juce::Timer
{
    explicit Page(SPurchaseBrowser& o) : owner(o) {}
    ~Page() override { stopTimer(); }

    void StartStepping() { startTimer(20); }
    void StopStepping() { stopTimer(); }

    // Moves the transfer on; reports the page once when it ends.
    void Step(int waitMillis)
    {
        if (reported)
            return;
        if (transport.Step(waitMillis))
            return;
        Report();
    }

    void Report()
    {
        if (reported)
            return;
        reported = true;
        stopTimer();
        owner.PageFinished();
    }

    SPurchaseBrowser& owner;
    SStoreTransport transport;
    bool active = false;
    bool reported = true;

private:
    void timerCallback() override { Step(0); }
};

SPurchaseBrowser::SPurchaseBrowser() = default;
SPurchaseBrowser::~SPurchaseBrowser() = default;

bool SPurchaseBrowser::InitBrowser(juce::Component*)
{
    if (IsVisible())
    {
        SetErrorMaybe(-1, SString(u"Store windows are not available in this version."));
        SetResult(SOnlineResult::kPageFailed);
        return false;
    }
    if (!m_Page)
        m_Page = std::make_unique<Page>(*this);
    m_Page->active = true;
    return true;
}

bool SPurchaseBrowser::OpenURL(const SString& url, const SString& post)
{
    if (!m_Page)
        return false;
    m_Page->reported = false;
    if (!m_Page->transport.Start(FileText::ToUTF8(url), FileText::ToUTF8(post)))
    {
        // The failure is a page event of its own, reported from the loop or the timer.
        if (IsAsynchronous())
            return false;
        return true;
    }
    // Synchronous pages too: their run loop steps them, and so does any other loop that runs.
    m_Page->StartStepping();
    return true;
}

int SPurchaseBrowser::LoopSetup()
{
    return m_Page ? 0 : 3;
}

int SPurchaseBrowser::Loop()
{
    // One 0.1 s slice: the network and the toolkit's events take turns.
    const double end = STimer().GetTime() + kSliceMillis / 1000.0;
    while (!m_Page->reported)
    {
        m_Page->Step(10);
        if (m_Page->reported)
            break;
        RunEventsFor(1);
        if (STimer().GetTime() >= end)
            break;
    }
    return 0;
}

bool SPurchaseBrowser::Close(ELoopContinue, bool)
{
    if (m_Page)
    {
        m_Page->active = false;
        m_Page->StopStepping();
    }
    return true;
}

void SPurchaseBrowser::PlatformCancel()
{
    if (!m_Page || m_Page->reported)
        return;
    m_Page->transport.Cancel();
    // A cancelled page still ends with a page event, so an asynchronous request completes.
    m_Page->Report();
}

void SPurchaseBrowser::PageFinished()
{
    const SStoreTransport& transport = m_Page->transport;
    bool found = false;
    const SString reply = GetPageMetaTag(SString(juce::String(kMetaResponse)), found);
    if (transport.Succeeded())
    {
        SetPageStatus(transport.GetStatus());
        HandlePageLoad(reply, kPageLoaded);
    }
    else
    {
        SetError(transport.GetErrorCode(), FileText::FromUTF8(transport.GetErrorText()));
        HandlePageLoad(reply, kPageLoadFailed);
    }
}

SString SPurchaseBrowser::GetPageMetaTag(const SString& name, bool& found)
{
    found = false;
    if (!m_Page || !m_Page->transport.Succeeded())
        return SString();
    const std::string content = SStoreTransport::MetaContent(m_Page->transport.GetBody(), FileText::ToUTF8(name), found);
    return found ? URLDecode(content) : SString();
}

void SPurchaseBrowser::DelayWhileHandlingEvents(double seconds)
{
    const double end = STimer().GetTime() + seconds;
    while (STimer().GetTime() < end)
    {
        const double left = end - STimer().GetTime();
        RunEventsFor(static_cast<int>(std::min(0.1, std::max(0.0, left)) * 1000.0) + 1);
    }
}

SString SPurchaseBrowser::GetPageURL() const
{
    return m_Page ? FileText::FromUTF8(m_Page->transport.GetPageURL()) : SString();
}
