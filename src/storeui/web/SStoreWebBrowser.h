#pragma once

#include <memory>
#include <string>

#include "store/requests/SPurchaseBrowser.h"

class SStorePageRelay;

/**
    The store browser with its visible half: a visible request opens the store window, a web
    view (the toolkit's, WebKitGTK in a process of its own) fed through the page relay, and runs
    it as a modal session in 0.1 s slices until the user closes it (loop answer 1) or a reply ends
    it. Hidden requests load as the store client's browser does.

    The view is given relay addresses only. Its navigations follow SStoreNavigation: relay
    addresses, "about:blank" and the toolkit's error page show; https and mailto addresses (a
    checkout on another host among them) open in the user's programs while the window stays on
    its page; the rest is dropped. No second view is ever made.

    The first visible request of a run makes the window, its view and the view's page process;
    closing it hides it on a blank page, all the page engine kept of the page cleared, and the
    next visible request shows that window again with its page loaded afresh. A window whose page
    process has gone (or does not answer) is let go and the next request makes a new one.
    ReleaseKeptWindow lets the hidden window go at the end of the run.
*/
class SStoreWebBrowser : public SPurchaseBrowser
{
public:
    /** What closing the store window stops the modal run with. */
    static constexpr int kWindowClosed = 18;

    SStoreWebBrowser();
    ~SStoreWebBrowser() override;

    bool InitBrowser(juce::Component* parent) override;
    bool Show() override { return true; }
    bool OpenURL(const SString& url, const SString& post) override;
    int LoopSetup() override;
    int Loop() override;
    void LoopTeardown(ELoopContinue how, bool visible) override;
    bool Close(ELoopContinue how, bool visible) override;
    void PlatformCancel() override;
    SString GetPageMetaTag(const SString& name, bool& found) override;
    SString GetPageURL() const override;

    /** The main frame finished: its reply goes to the store client. */
    void PageLoadSucceeded(const std::string& html, const std::string& storeAddress);
    /** The main frame failed with the code and reason. */
    void PageLoadFailed(long code, const SString& reason);

    /** The store window while it exists (for tests). */
    class Window;
    Window* GetWindow() const { return m_Window.get(); }
    SStorePageRelay* GetRelay() const;

    /** Lets go the window kept hidden between requests, if any; false when its page process did
        not go quiet before the limit (the window is let go all the same). */
    static bool ReleaseKeptWindow();
    /** The window kept hidden between requests (for tests). */
    static Window* GetKeptWindow();

    /** Called by each store window as it opens (for tests: they act as the user). */
    static void SetWindowObserver(std::function<void(SStoreWebBrowser&)> observer);

private:
    /** Hands the window back to be kept for the next request, or lets it go when it cannot serve one. */
    void KeepWindow();

    std::unique_ptr<Window> m_Window;
    std::string m_PageHTML;
    std::string m_PageAddress;
    bool m_bModal = false;
    /** The visible request had no store page to show: the window does not open. */
    bool m_bNothingToShow = false;
};
