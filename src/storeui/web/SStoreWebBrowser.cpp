/*
 * Runs a visible purchase in a web view window fed by the local page relay, and hands invisible
 * runs to SPurchaseBrowser. InitBrowser has to come first, because it supplies the window and
 * starts the relay that OpenURL asks for an address. A loaded page's HTML is stored here, its
 * reply tag is read from that copy, and the result goes to HandlePageLoad. Close stops the relay
 * and parks the window in one process-wide slot, where the next InitBrowser looks before building
 * a new one.
 */
#include "storeui/web/SStoreWebBrowser.h"

#include "JuceHeader.h"
#include "foundation/text/FileText.h"
#include "store/transport/SStoreTransport.h"
#include "storeui/web/SStorePageRelay.h"
#include "storeui/web/SStoreWebWindow.h"
#include "ui/desktop/SXEventQueueDrain.h"

namespace
{
// The longest Loop dispatches messages before control goes back to its caller.
constexpr int kWebSliceMillis = 100;

std::function<void(SStoreWebBrowser&)>& WindowObserver()
{
    static std::function<void(SStoreWebBrowser&)> observer;
    return observer;
}

/** The store window kept hidden between requests. */
std::unique_ptr<SStoreWebBrowser::Window>& StoreWebBrowserKeptWindow()
{
    static std::unique_ptr<SStoreWebBrowser::Window> window;
    return window;
}

/** Lets a window go once its page process has gone quiet; whether it went quiet in time. */
bool StoreWebBrowserLetGo(std::unique_ptr<SStoreWebBrowser::Window> window)
{
    // No window counts as quiet, so callers may pass an empty slot unchecked.
    if (!window)
        return true;
    window->Detach();
    window->setVisible(false);
    const bool quiet = window->Drain();
    // The view's embedded window answers a move or resize of its page's window with a message
    // that points at it: every such message is delivered while the view still exists.
    SXEventQueueDrain::Settle();
    // The window is destroyed even when Drain ran out of time; only the return value tells the
    // caller.
    window.reset();
    return quiet;
}
} // namespace

bool SStoreWebBrowser::ReleaseKeptWindow()
{
    return StoreWebBrowserLetGo(std::move(StoreWebBrowserKeptWindow()));
}

SStoreWebBrowser::Window* SStoreWebBrowser::GetKeptWindow()
{
    // The slot keeps ownership: the pointer dangles once the window is let go.
    return StoreWebBrowserKeptWindow().get();
}

void SStoreWebBrowser::SetWindowObserver(std::function<void(SStoreWebBrowser&)> observer)
{
    WindowObserver() = std::move(observer);
}

SStoreWebBrowser::SStoreWebBrowser() = default;

SStoreWebBrowser::~SStoreWebBrowser()
{
    // Ends the page's connections before the wait for its process to go quiet.
    if (m_Window)
        m_Window->GetRelay().Stop();
    StoreWebBrowserLetGo(std::move(m_Window));
}

SStorePageRelay* SStoreWebBrowser::GetRelay() const
{
    return m_Window ? &m_Window->GetRelay() : nullptr;
}

bool SStoreWebBrowser::InitBrowser(juce::Component* parent)
{
    if (!IsVisible())
        return SPurchaseBrowser::InitBrowser(parent);
    if (!m_Window)
    {
        // The window kept from the last request, when its page process still answers.
        std::unique_ptr<Window> kept = std::move(StoreWebBrowserKeptWindow());
        // The slot is already empty here, so a window that fails the test is destroyed and cannot
        // be picked up again.
        if (kept && kept->CanServeAgain())
            m_Window = std::move(kept);
        else
            StoreWebBrowserLetGo(std::move(kept));
    }
    if (!m_Window)
        m_Window = std::make_unique<Window>();
    // Needed on every run, since Close stops the relay even when the window is kept.
    if (!m_Window->GetRelay().Start())
    {
        SetErrorMaybe(-1, SString(u"The store window could not start."));
        SetResult(SOnlineResult::kPageFailed);
        return false;
    }
    m_Window->Attach(*this);
    m_Window->SetActive(true);
    return true;
}

void SStoreWebBrowser::KeepWindow()
{
    if (!m_Window)
        return;
    m_Window->Detach();
    std::unique_ptr<Window>& kept = StoreWebBrowserKeptWindow();
    // The slot holds one window. If two browsers are open, the first to close parks its window and
    // the second finds the slot full and destroys its own.
    if (m_Window->IsPageGone() || kept)
        StoreWebBrowserLetGo(std::move(m_Window));
    else
        kept = std::move(m_Window);
}

bool SStoreWebBrowser::OpenURL(const SString& url, const SString& post)
{
    if (!IsVisible())
        return SPurchaseBrowser::OpenURL(url, post);
    if (!m_Window)
        return false;
    const std::string address = FileText::ToUTF8(url);
    SStorePageRelay& relay = m_Window->GetRelay();
    // The view is only given an address to load, so a post body waits in the relay under a
    // one-time address.
    const std::string relayed = post.IsEmpty() ? relay.RelayAddressOf(address)
                                               : relay.PostAddressOf(address, FileText::ToUTF8(post));
    if (relayed.empty())
    {
        // Only the store's own pages open in the store window; the run skips its window.
        m_bNothingToShow = true;
        PageLoadFailed(-1, SString(u"The address is not a store page."));
        return false;
    }
    if (!m_Window->HasPage())
    {
        // Every start of the page process ended before it had a window: nothing can show the page.
        m_bNothingToShow = true;
        PageLoadFailed(-1, SString(u"The store window could not start. Try again; if it keeps failing, restart the program."));
        return false;
    }
    m_Window->Load(relayed);
    return true;
}

int SStoreWebBrowser::LoopSetup()
{
    if (!IsVisible())
        return SPurchaseBrowser::LoopSetup();
    // Returns before the window turns modal, so m_bModal stays false and LoopTeardown has nothing
    // to undo.
    if (!m_Window || m_bNothingToShow)
        return 3;
    m_Window->setVisible(true);
    m_Window->toFront(true);
    m_Window->enterModalState(true);
    m_bModal = true;
    if (auto& observer = WindowObserver())
        observer(*this);
    return 0;
}

int SStoreWebBrowser::Loop()
{
    if (!IsVisible())
        return SPurchaseBrowser::Loop();
    // Tested before dispatching as well as after, so a window closed between two calls costs no
    // further slice.
    if (!m_Window || m_Window->WasClosed())
        return 1;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kWebSliceMillis);
    return m_Window->WasClosed() ? 1 : 0;
}

void SStoreWebBrowser::LoopTeardown(ELoopContinue how, bool visible)
{
    if (!visible)
    {
        SPurchaseBrowser::LoopTeardown(how, visible);
        return;
    }
    if (m_bModal && m_Window)
        m_Window->exitModalState(0);
    m_bModal = false;
}

bool SStoreWebBrowser::Close(ELoopContinue how, bool visible)
{
    if (!visible)
        return SPurchaseBrowser::Close(how, visible);
    if (m_Window)
    {
        m_Window->SetActive(false);
        m_Window->setVisible(false);
        // The window may be kept, so its store page is replaced before the relay behind it stops.
        m_Window->Load("about:blank");
        // The relay lives only while the window is open.
        m_Window->GetRelay().Stop();
    }
    KeepWindow();
    return true;
}

void SStoreWebBrowser::PlatformCancel()
{
    if (!IsVisible() || !m_Window)
    {
        SPurchaseBrowser::PlatformCancel();
        return;
    }
    m_Window->Stop();
}

void SStoreWebBrowser::PageLoadSucceeded(const std::string& html, const std::string& storeAddress)
{
    // Stored before the lookup, because GetPageMetaTag searches this copy.
    m_PageHTML = html;
    m_PageAddress = storeAddress;
    bool found = false;
    const SString reply = GetPageMetaTag(SString(juce::String(kMetaResponse)), found);
    HandlePageLoad(reply, kPageLoaded);
}

void SStoreWebBrowser::PageLoadFailed(long code, const SString& reason)
{
    // Keeps an earlier page's reply from being reported with this failure; a visible run then gets
    // an empty reply.
    m_PageHTML.clear();
    bool found = false;
    const SString reply = GetPageMetaTag(SString(juce::String(kMetaResponse)), found);
    SetError(code, reason);
    HandlePageLoad(reply, kPageLoadFailed);
}

SString SStoreWebBrowser::GetPageMetaTag(const SString& name, bool& found)
{
    // Stored HTML is searched even in an invisible run; the base class answers only when there is
    // none.
    if (!IsVisible() && m_PageHTML.empty())
        return SPurchaseBrowser::GetPageMetaTag(name, found);
    found = false;
    if (m_PageHTML.empty())
        return SString();
    const std::string content = SStoreTransport::MetaContent(m_PageHTML, FileText::ToUTF8(name), found);
    return found ? URLDecode(content) : SString();
}

SString SStoreWebBrowser::GetPageURL() const
{
    // Depends on the address, not the HTML: after a success followed by a failure, the earlier
    // page's address is still returned.
    if (!IsVisible() && m_PageAddress.empty())
        return SPurchaseBrowser::GetPageURL();
    return FileText::FromUTF8(m_PageAddress);
}
