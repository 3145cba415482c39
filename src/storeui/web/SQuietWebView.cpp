#include "storeui/web/SQuietWebView.h"

#include "foundation/system/SNestedLoop.h"
#include "platform/web/WebPageProcess.h"

SQuietWebView::SQuietWebView()
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden())
{
}

SQuietWebView::~SQuietWebView() = default;

void SQuietWebView::pageFinishedLoading(const juce::String& url)
{
    if (url == "about:blank")
        m_bBlankLoaded = true;
}

bool SQuietWebView::pageLoadHadNetworkError(const juce::String& errorInfo)
{
    if (errorInfo != platform::kWebPageGoneError)
        return true;
    m_bPageGone = true;
    return false;
}

void SQuietWebView::Load(const juce::String& address)
{
    if (address == "about:blank")
        m_bBlankLoaded = false;
    goToURL(address);
}

void SQuietWebView::Drain()
{
    constexpr double kDrainLimitMillis = 10000.0;
    const double end = juce::Time::getMillisecondCounterHiRes() + kDrainLimitMillis;
    if (!m_bBlankLoaded && !m_bPageGone)
        Load("about:blank");
    // Once the message loop has ended no page event comes: its turns return at once.
    while (!m_bBlankLoaded && !m_bPageGone && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(10))
            break;
    // The view has a page process when the page's window is embedded in it.
    if (getNumChildComponents() == 0)
        return;
    goToURL(platform::kWebPageQuietAddress);
    while (!m_bQuiet && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(10))
            break;
}
