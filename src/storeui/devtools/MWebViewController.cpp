/*
 * Runs a browser window whose page loads are tracked by address and reported to one callback.
 * OpenURL turns an address into a relay address where the relay gives one and hands it to the
 * view. The view notes each navigation as pending, and its finish or failure ends the load and
 * calls Loaded or Failed on the owner. Loaded then fetches the page's HTML and headers from the
 * relay before telling the callback. Window and relay are made on demand, and the view reaches the
 * relay through its owner.
 */
#include "storeui/devtools/MWebViewController.h"

#include <set>

#include "foundation/log/SLogFile.h"
#include "foundation/text/FileText.h"
#include "platform/web/WebPageProcess.h"
#include "storeui/web/SQuietWebView.h"
#include "storeui/web/SStorePageRelay.h"
#include "ui/components/SBusyIcon.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Works by positions, each step passing on -1 when its part is missing, so an unclosed title gives
// an empty string. For "<title>Cart</title>" the tag opens at 0, its '>' is at 6 and the end tag
// at 11, so characters 7 to 10 are taken.
std::string TitleOf(const std::string& html)
{
    const juce::String page = juce::String::fromUTF8(html.c_str());
    const int open = page.indexOfIgnoreCase("<title");
    const int start = open < 0 ? -1 : page.indexOfChar(open, '>');
    const int end = start < 0 ? -1 : page.indexOfIgnoreCase(start, "</title>");
    if (end < 0)
        return {};
    return page.substring(start + 1, end).trim().toStdString();
}

// The page the toolkit's web view shows the error in after a failed load.
constexpr const char* kWebViewControllerErrorPage = "data:text/plain,";
} // namespace

/** The view: every navigation goes ahead; the relay keeps the main frame of each. */
class MWebViewController::View : public SQuietWebView
{
public:
    explicit View(MWebViewController& owner) : m_Owner(owner) {}

    bool pageAboutToLoad(const juce::String& newURL) override
    {
        const std::string address = newURL.toStdString();
        // These addresses go ahead without becoming pending, so their finish is not reported and
        // the busy picture stays as it is.
        if (address == "about:blank" || address == platform::kWebPageQuietAddress)
            return true;
        // The toolkit's error page after a failed load is no page of its own: its load is not
        // reported, so the failure stays what the window heard last.
        if (m_bErrorPageNext && address.rfind(kWebViewControllerErrorPage, 0) == 0)
        {
            // The expectation is used up here and becomes the loading mark, by which
            // pageFinishedLoading knows this page's end from that of a requested one.
            m_bErrorPageNext = false;
            m_bErrorPageLoading = true;
            return true;
        }
        // The approval comes before the navigation is let through, so that the relay knows the
        // address as a main frame by the time the view requests it.
        if (m_Owner.m_Relay != nullptr && address.rfind(m_Owner.m_Relay->GetPrefix(), 0) == 0)
            m_Owner.m_Relay->ApproveMainFrame(address);
        m_Pending.insert(address);
        SetBusy(true);
        return true;
    }

    void pageFinishedLoading(const juce::String& url) override
    {
        SQuietWebView::pageFinishedLoading(url);
        const std::string address = url.toStdString();
        if (m_bErrorPageLoading && address.rfind(kWebViewControllerErrorPage, 0) == 0)
        {
            m_bErrorPageLoading = false;
            ++m_nErrorPagesShown;
            return;
        }
        // Only a noted address counts as a finished page. With A and B pending, the finish of B
        // reports B and empties the set, so a later finish of A is ignored and one load gives one
        // report.
        if (m_Pending.erase(address) == 0)
            return;
        m_Pending.clear();
        SetBusy(false);
        m_Owner.Loaded(address);
    }

    bool pageLoadHadNetworkError(const juce::String& errorInfo) override
    {
        // When the base class refuses the error page, none will follow, so the flag for it stays
        // unset and the failure is reported at once.
        if (!SQuietWebView::pageLoadHadNetworkError(errorInfo))
        {
            m_Pending.clear();
            SetBusy(false);
            m_Owner.Failed(-1, "The page stopped.");
            return false;
        }
        // Returning true has the toolkit load its error page next.
        m_bErrorPageNext = true;
        // With nothing pending there is no load to report, but the error page still comes and has
        // to be recognised.
        if (m_Pending.empty())
            return true;
        // The toolkit's text with code -1 stands unless the relay recorded an error for a pending
        // address, which then replaces both.
        long code = -1;
        std::string reason = errorInfo.toStdString();
        if (m_Owner.m_Relay != nullptr)
            for (const std::string& address : m_Pending)
                if (auto error = m_Owner.m_Relay->TakeMainFrameError(address))
                {
                    code = error->first;
                    reason = error->second;
                }
        // The load is closed before the owner hears of it, so IsLoading is already false in the
        // callback and a page opened from there is not wiped from the set afterwards.
        m_Pending.clear();
        SetBusy(false);
        m_Owner.Failed(code, reason);
        return true;
    }

    bool IsLoading() const { return !m_Pending.empty(); }
    int ErrorPagesShown() const { return m_nErrorPagesShown; }

    std::function<void(bool)> onBusy;

private:
    void SetBusy(bool busy)
    {
        if (onBusy)
            onBusy(busy);
    }

    MWebViewController& m_Owner;
    // Addresses let through whose end has not been heard yet; the view counts as loading while
    // there are any.
    std::set<std::string> m_Pending;
    bool m_bErrorPageNext = false;
    bool m_bErrorPageLoading = false;
    int m_nErrorPagesShown = 0;
};

/** The window: the address field and the busy picture over the view. */
class MWebViewController::Window : public juce::DocumentWindow
{
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 680;
    static constexpr int kFieldHeight = 28;

    class Inside : public juce::Component
    {
    public:
        explicit Inside(MWebViewController& owner) : view(owner)
        {
            urlText.setTextToShowWhenEmpty("Address", kDimTextColor);
            urlText.setColour(juce::TextEditor::backgroundColourId, kTableDarkRowColor);
            urlText.setColour(juce::TextEditor::textColourId, kTextColor);
            addAndMakeVisible(urlText);
            // Added hidden, unlike its neighbours; onBusy shows it during a load.
            addChildComponent(progressIndicator);
            addAndMakeVisible(view);
            view.onBusy = [this](bool busy) {
                progressIndicator.setVisible(busy);
                busy ? progressIndicator.Start() : progressIndicator.Stop();
            };
            setSize(kWidth, kHeight);
        }

        void resized() override
        {
            // At a width of 900 the field spans 6 to 866 and the busy picture 874 to 890, so they
            // do not overlap; the view takes all below 28.
            urlText.setBounds(6, 4, getWidth() - 40, kFieldHeight - 6);
            progressIndicator.setBounds(getWidth() - 26, 6, 16, 16);
            view.setBounds(0, kFieldHeight, getWidth(), getHeight() - kFieldHeight);
        }

        void paint(juce::Graphics& g) override { g.fillAll(kBackgroundColor); }

        juce::TextEditor urlText;
        SBusyIcon progressIndicator;
        View view;
    };

    explicit Window(MWebViewController& owner)
        : juce::DocumentWindow(juce::String(kTitlePrefix), kBackgroundColor,
                               juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
          inside(owner)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, false);
        // The content is a member of this window, so the base class must not delete it.
        setContentNonOwned(&inside, true);
        setIcon(SModalBox::ProgramIcon());
        centreAroundComponent(SModalBox::FrontWindow(), getWidth(), getHeight());
        inside.urlText.onReturnKey = [&owner] { owner.UrlEntered(); };
    }

    ~Window() override
    {
        // The content is detached while it still exists: the member is destroyed after this body,
        // and the base class only after that.
        inside.view.Drain();
        clearContentComponent();
    }

    // Closing only hides the window, so the view and its page are still there when PostLoadInit
    // shows it again.
    void closeButtonPressed() override { setVisible(false); }

    Inside inside;
};

MWebViewController::MWebViewController() = default;

MWebViewController::~MWebViewController()
{
    // The view goes before the relay because its handlers use the relay through the owner.
    m_Window.reset();
    m_Relay.reset();
}

void MWebViewController::PostLoadInit()
{
    if (!m_Window)
        m_Window = std::make_unique<Window>(*this);
    m_Window->setVisible(true);
    m_Window->toFront(true);
}

std::string MWebViewController::CleanupURLString(const std::string& address)
{
    if (address.find("//") == std::string::npos)
        return "http://" + address;
    return address;
}

void MWebViewController::UrlEntered()
{
    const std::string address = CleanupURLString(GetURLText().getText().trim().toStdString());
    SLogFile::Get()->Log(("Opening " + address).c_str());
    OpenURLAddress(address);
}

void MWebViewController::OpenURLAddress(const std::string& address)
{
    OpenURL(address);
}

void MWebViewController::OpenURL(const std::string& address, const std::string& post)
{
    // The window must exist before the lines below reach into it, so this comes first.
    PostLoadInit();
    if (!m_Relay)
        m_Relay = std::make_unique<SStorePageRelay>();
    // Checked at every open, so a relay that has stopped is started again before it is asked for
    // an address.
    if (!m_Relay->IsRunning())
        m_Relay->Start();
    // The store's pages go through the relay; any other address is loaded as it stands.
    std::string load = post.empty() ? m_Relay->RelayAddressOf(address) : m_Relay->PostAddressOf(address, post);
    if (load.empty())
        load = address;
    // The field shows the address asked for, not the relay's; no change message is sent for it.
    m_Window->inside.urlText.setText(juce::String::fromUTF8(address.c_str()), false);
    m_Window->inside.view.Load(juce::String::fromUTF8(load.c_str()));
}

void MWebViewController::CloseWindow()
{
    if (m_Window && m_Window->isVisible())
        m_Window->setVisible(false);
}

juce::TextEditor& MWebViewController::GetURLText()
{
    // Making the window first keeps the reference valid, at the price that asking for the field
    // also shows the window and brings it to the front.
    PostLoadInit();
    return m_Window->inside.urlText;
}

juce::WebBrowserComponent& MWebViewController::GetWebPageDisplay()
{
    PostLoadInit();
    return m_Window->inside.view;
}

juce::DocumentWindow* MWebViewController::GetWindow() const
{
    return m_Window.get();
}

bool MWebViewController::IsLoading() const
{
    return m_Window && m_Window->inside.view.IsLoading();
}

int MWebViewController::GetErrorPagesShown() const
{
    return m_Window ? m_Window->inside.view.ErrorPagesShown() : 0;
}

void MWebViewController::Loaded(const std::string& viewAddress)
{
    // Cleared first, so that a page the relay has no frame for does not keep the HTML and headers
    // of the one before.
    m_PageHTML.clear();
    m_PageHeaders.clear();
    m_PageAddress = viewAddress;
    if (m_Relay)
        if (auto frame = m_Relay->TakeMainFrame(viewAddress))
        {
            m_PageHTML = frame->html;
            m_PageHeaders = frame->headers;
            m_PageAddress = frame->storeAddress;
        }
    if (m_Window)
    {
        m_Window->inside.urlText.setText(m_PageAddress.empty() ? juce::String("Page loaded")
                                                               : juce::String::fromUTF8(m_PageAddress.c_str()),
                                         false);
        m_Window->setName(juce::String(kTitlePrefix) + juce::String::fromUTF8(TitleOf(m_PageHTML).c_str()));
    }
    // Called last, when the getters, the address field and the title already describe the new
    // page.
    if (m_pCallbackObject != nullptr)
        m_pCallbackObject->PageLoaded(*this);
}

void MWebViewController::Failed(long code, const std::string& reason)
{
    // Emptied before the callback, so that a listener reading the HTML or headers does not get the
    // previous page's.
    m_PageHTML.clear();
    m_PageHeaders.clear();
    if (m_pCallbackObject != nullptr)
        m_pCallbackObject->PageFailedToLoad(*this, code, reason);
}
