#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"

class SStorePageRelay;

/**
    The developer's web-view window: an address field, a busy picture and a web view. The store
    server test window drives it and hears of each page it loads.

    The view loads the store's pages through a page relay of its own, so the pages' cookies go
    to the store's cookie jar and the window can read what the store sent: the page's HTML and
    its header fields. An address of another host is loaded as it is; its HTML is not known.
    Every navigation of the view is allowed. Main thread.
*/
class MWebViewController
{
public:
    /** Hears of the main frame's loads; not owned. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void PageLoaded(MWebViewController& controller) = 0;
        virtual void PageFailedToLoad(MWebViewController& controller, long code, const std::string& reason) = 0;
    };

    /** The window's title is this prefix and the page's title. */
    static constexpr const char* kTitlePrefix = "Test Browser - ";

    MWebViewController();
    ~MWebViewController();
    MWebViewController(const MWebViewController&) = delete;
    MWebViewController& operator=(const MWebViewController&) = delete;

    /** Makes the window (once) and brings it to the front. */
    void PostLoadInit();
    /** The address field's text, completed, opened (the log says "Opening <address>"). */
    void UrlEntered();
    /** An address without "//" gets "http://" in front; any other stays as it is. */
    static std::string CleanupURLString(const std::string& address);
    /** Opens an address with a plain request. */
    void OpenURLAddress(const std::string& address);
    /** Shows the window when it is hidden and loads the address, posting the body when there is one. */
    void OpenURL(const std::string& address, const std::string& post = {});
    void PageLoadCallbackRegister(Callback* callback) { m_pCallbackObject = callback; }
    /** Closes the window when it is shown. */
    void CloseWindow();

    /** What the last main frame gave: its HTML, its header fields and its address (the store's
        address for a relayed page); all empty when it came from elsewhere or failed. */
    const std::string& GetPageHTML() const { return m_PageHTML; }
    const std::vector<std::string>& GetPageHeaders() const { return m_PageHeaders; }
    const std::string& GetPageAddress() const { return m_PageAddress; }

    /** The window once made; null before. */
    juce::DocumentWindow* GetWindow() const;
    juce::TextEditor& GetURLText();
    juce::WebBrowserComponent& GetWebPageDisplay();
    bool IsLoading() const;
    /** How many times the view has shown the toolkit's error page after a failed load. That page
        is not reported as loaded: the callback hears of the failure only. */
    int GetErrorPagesShown() const;

private:
    class View;
    class Window;
    friend class View;

    void Loaded(const std::string& viewAddress);
    void Failed(long code, const std::string& reason);

    std::unique_ptr<SStorePageRelay> m_Relay;
    std::unique_ptr<Window> m_Window;
    Callback* m_pCallbackObject = nullptr;
    std::string m_PageHTML;
    std::vector<std::string> m_PageHeaders;
    std::string m_PageAddress;
};
