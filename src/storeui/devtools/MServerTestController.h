#pragma once

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "storeui/devtools/MWebViewController.h"

/**
    The developer's store-server test window: it drives the web-view window against the
    configured store and shows what the pages sent back. Its buttons open a sample page, a page
    whose address carries the JSON text, the login (a POST of the typed user name and password),
    the cart, and the add and remove pages of the typed cue id; Reset deletes the session cookie
    and puts the account's user name back. The display shows the last page's text, its cart data
    (the "tw-cart" meta tag, decoded) or its header fields; a page that fails empties it, and
    then every choice of the display says there is nothing. Hovering a button shows in the link
    field what it does. One window per process, made on first display. Main thread.
*/
class MServerTestController : private MWebViewController::Callback,
                              private juce::Button::Listener,
                              private juce::MouseListener
{
public:
    /** What the display shows. */
    enum class EDisplay
    {
        kPageText = 1,
        kCartData = 2,
        kHeaders = 3
    };

    static constexpr const char* kNoPageHTML = "No page HTML";
    static constexpr const char* kNoCartData = "No cart data found";
    static constexpr const char* kShowNoHTML = "No HTML";
    static constexpr const char* kShowNoCartMetadata = "No cart metadata";
    static constexpr const char* kShowNoHeaders = "No headers";
    static constexpr const char* kCookieName = "PHPSESSID";
    static constexpr const char* kSampleJSON = "{\"req\":\"test\",\"args\":{\"cueid\":5,\"libid\":2}}";

    /** Makes the window on first use and brings it to the front. */
    static void Display();
    /** The window's controller while it exists (for tests). */
    static MServerTestController* GetInstance();
    /** Closes the window and its web-view window (at quit, and between tests). */
    static void Destroy();

    /** The window's controller; the program's one is made by Display. */
    MServerTestController();
    ~MServerTestController() override;

    // ----- actions -----
    void OpenLink1();
    void OpenLink2();
    void LogIn();
    void ShowCart();
    void Reset();
    void AddItem();
    void RemoveItem();
    void UseSampleJSON();
    void UseLibraryList();
    void SetDisplay(EDisplay display);

    /** The addresses the buttons open. */
    static std::string SampleAddress();
    std::string JSONAddress() const;
    static std::string LoginAddress();
    static std::string CartAddress();
    std::string AddAddress() const;
    std::string RemoveAddress() const;
    /** The login's form body of the typed name and password, each value percent-encoded. */
    std::string LoginBody() const;
    /** What hovering each button shows in the link field. */
    juce::String HoverTextOf(const juce::Component* button) const;

    /** The session cookie's value in the cookie jar; empty when there is none. */
    static std::string SessionCookie();

    MWebViewController& GetWebViewController() { return m_WebViewController; }
    juce::DocumentWindow* GetWindow() const { return m_pWindow.get(); }
    juce::Component& GetContent();
    juce::TextEditor& GetLinkAddress() { return m_linkAddress; }
    juce::TextEditor& GetUsername() { return m_username; }
    juce::TextEditor& GetPassword() { return m_password; }
    juce::TextEditor& GetSessionID() { return m_sessionID; }
    juce::TextEditor& GetItemCueID() { return m_itemCueID; }
    juce::TextEditor& GetItemName() { return m_itemName; }
    juce::TextEditor& GetTextDisplay() { return m_textDisplay; }
    juce::TextEditor& GetJSONArgs() { return m_jsonArgs; }
    juce::ComboBox& GetDisplayType() { return m_displayType; }
    /** The buttons: 0 sample page, 1 JSON page, 2 log in, 3 cart, 4 reset, 5 add, 6 remove,
        7 sample JSON, 8 libraries. */
    juce::TextButton& GetButton(int which);
    /** The pages loaded and failed since the window opened. */
    int GetPagesLoaded() const { return m_nPagesLoaded; }
    int GetPagesFailed() const { return m_nPagesFailed; }
    const std::string& GetPageHTML() const { return m_pageHTML; }
    const std::string& GetCartMetadata() const { return m_cartMetadata; }
    const std::vector<std::string>& GetHeaders() const { return m_httpHeaders; }

private:
    class Content;

    void PageLoaded(MWebViewController& controller) override;
    void PageFailedToLoad(MWebViewController& controller, long code, const std::string& reason) override;
    void buttonClicked(juce::Button* button) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void ShowSelection();
    void ShowCookie();
    /** Every button, in the order GetButton numbers them. */
    std::vector<juce::TextButton*> Buttons();

    EDisplay m_displaySelection = EDisplay::kPageText;
    std::vector<std::string> m_httpHeaders;
    std::string m_pageHTML;
    std::string m_cartMetadata;
    MWebViewController m_WebViewController;
    juce::TextButton m_pLinkButton1{"Sample Page"}, m_pLinkButton2{"JSON Page"}, m_pLoginButton{"Log In"},
        m_pCartButton{"Cart"}, m_pResetButton{"Reset"}, m_pAddButton{"Add"}, m_pRemoveButton{"Remove"},
        m_pSampleButton{"Sample JSON"}, m_pLibrariesButton{"Libraries"};
    juce::TextEditor m_linkAddress, m_username, m_password{{}, 0x2022}, m_sessionID, m_itemCueID, m_itemName;
    juce::ComboBox m_displayType;
    juce::TextEditor m_textDisplay, m_jsonArgs;
    std::unique_ptr<Content> m_pContent;
    std::unique_ptr<juce::DocumentWindow> m_pWindow;
    juce::String m_LinkBeforeHover;
    int m_nPagesLoaded = 0;
    int m_nPagesFailed = 0;
};
