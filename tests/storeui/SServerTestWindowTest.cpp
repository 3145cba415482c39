// The developer's store-server test window and its web-view window against the stand-in store:
// the addresses its buttons open, the meta reader, and a session as the developer runs it
// (log in, add and remove a cue, the cart data, the headers, the cookie, a failed page).
#include "storeui/StoreWebFixture.h"

#include "store/transport/SBrowserCookie.h"
#include "storeui/devtools/MServerTestController.h"
#include "storeui/devtools/MTestHelperFuncs.h"
#include "storeui/devtools/MWebViewController.h"
#include "support/FakeInput.h"

namespace
{
TEST(MWebViewController, AnAddressWithoutTwoSlashesIsOpenedOverHttp)
{
    const std::pair<const char*, const char*> cases[] = {
        {"store.test/cart", "http://store.test/cart"},
        {"localhost:8080", "http://localhost:8080"},
        {"", "http://"},
        {"https://store.test/", "https://store.test/"},
        {"http://store.test", "http://store.test"},
        {"//store.test/x", "//store.test/x"},
        {"about:blank", "http://about:blank"},
    };
    for (const auto& [typed, opened] : cases)
        EXPECT_EQ(opened, MWebViewController::CleanupURLString(typed)) << typed;
}

TEST(MTestHelperFuncs, TheFirstMetaTagOfTheNameInAnyLetterCaseGivesItsContent)
{
    struct Case
    {
        const char* html;
        const char* name;
        const char* content;
    };
    const Case cases[] = {
        {"<head><meta name='tw-cart' content='a%20b'></head>", "tw-cart", "a%20b"},
        {"<head><meta NAME='TW-Cart' content='upper'></head>", "tw-cart", "upper"},
        {"<head><meta name='tw-cart' content='one'><meta name='tw-cart' content='two'></head>", "TW-CART", "one"},
        {"<head><meta name='tw-resp' content='r'></head>", "tw-cart", ""},
        {"<head><meta name='tw-cart'></head>", "tw-cart", ""},
        {"<body><p>late</p><meta name='tw-cart' content='in the body'></body>", "tw-cart", "in the body"},
        {"<head><meta http-equiv='tw-cart' content='not a name'></head>", "tw-cart", ""},
        {"", "tw-cart", ""},
        {"<head><!-- <meta name='tw-cart' content='commented out'> --></head>", "tw-cart", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.content, MTestHelperFuncs::GetMetaContent(c.html, c.name)) << c.html;
}

class ServerTestWindowTest : public StoreWebTest
{
protected:
    void TearDown() override
    {
        MServerTestController::Destroy();
        StoreWebTest::TearDown();
    }

    /** Presses a button and waits for the page it opens (loaded or failed). */
    static bool Press(MServerTestController& window, int button)
    {
        const int before = window.GetPagesLoaded() + window.GetPagesFailed();
        window.GetButton(button).triggerClick();
        return WaitFor([&] { return window.GetPagesLoaded() + window.GetPagesFailed() > before; });
    }

    static std::string Shown(MServerTestController& window, MServerTestController::EDisplay display)
    {
        window.GetDisplayType().setSelectedId(static_cast<int>(display), juce::sendNotificationSync);
        return window.GetTextDisplay().getText().toStdString();
    }
};

enum Button
{
    kSamplePage,
    kJSONPage,
    kLogIn,
    kCart,
    kReset,
    kAdd,
    kRemove,
    kSampleJSON,
    kLibraries
};

TEST_F(ServerTestWindowTest, TheAddressesCarryTheTypedValuesEncoded)
{
    SKIP_WITHOUT_DISPLAY();
    MServerTestController::Display();
    MServerTestController& window = *MServerTestController::GetInstance();
    const std::string store = "https://" + m_Host;
    EXPECT_EQ(store + "/store/qvr/musicowned", MServerTestController::SampleAddress());
    window.GetJSONArgs().setText(juce::String::fromUTF8("!*'();:@&=+$,/?%#[] \xC3\xA9"));
    EXPECT_EQ(store + "/store/qvr/musicowned?json=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20%C3%A9",
              window.JSONAddress());
    window.GetUsername().setText("ann@example.test");
    window.GetPassword().setText("p&ss=1 +");
    EXPECT_EQ("email=ann%40example.test&pwd=p%26ss%3D1%20%2B", window.LoginBody());
    EXPECT_EQ("", window.AddAddress()) << "nothing without a cue id";
    EXPECT_EQ("", window.RemoveAddress());
    window.GetItemCueID().setText("42");
    EXPECT_EQ(store + "/store/qvr/add/?cueid=42&libid=0", window.AddAddress());
    EXPECT_EQ(store + "/store/qvr/remove/?sku=42", window.RemoveAddress());
    window.GetButton(kLibraries).triggerClick();
    EXPECT_TRUE(WaitFor([&] { return window.GetJSONArgs().getText() == "{\"library\":[],\"count\":0}"; }))
        << window.GetJSONArgs().getText();
    window.GetButton(kSampleJSON).triggerClick();
    EXPECT_TRUE(WaitFor([&] { return window.GetJSONArgs().getText() == MServerTestController::kSampleJSON; }));
    EXPECT_TRUE(juce::JSON::parse(window.GetJSONArgs().getText()).isObject());
}

TEST_F(ServerTestWindowTest, ASessionLogsInFillsAndEmptiesTheCartAndShowsWhatThePagesSent)
{
    SKIP_WITHOUT_DISPLAY();
    using D = MServerTestController::EDisplay;
    MServerTestController::Display();
    MServerTestController& window = *MServerTestController::GetInstance();
    ASSERT_TRUE(window.GetWindow()->isVisible());
    EXPECT_EQ("No HTML", window.GetTextDisplay().getText().toStdString());
    EXPECT_EQ("No session cookie", window.GetSessionID().getText().toStdString());

    // The login posts the typed name and password; the session cookie lands in the store's jar.
    window.GetUsername().setText("bob@example.test");
    window.GetPassword().setText("bob");
    ASSERT_TRUE(Press(window, kLogIn));
    EXPECT_NE(std::string::npos, ServerLog().find("POST /store/qvr/login cookie=none login=bob@example.test")) << ServerLog();
    EXPECT_NE(std::string::npos, ServerLog().find("pwd=match"));
    EXPECT_TRUE(SBrowserCookie::IsCookiePresent());
    EXPECT_FALSE(MServerTestController::SessionCookie().empty());
    EXPECT_EQ(MServerTestController::SessionCookie(), window.GetSessionID().getText().toStdString());
    const std::string headers = Shown(window, D::kHeaders);
    EXPECT_NE(std::string::npos, headers.find("Set-Cookie: PHPSESSID=")) << headers;
    EXPECT_NE(std::string::npos, headers.find("Content-Type: text/html")) << headers;
    EXPECT_NE(std::string::npos, Shown(window, D::kPageText).find("<meta name=\"tw-resp\""));
    EXPECT_EQ("[]", Shown(window, D::kCartData));

    // Add and remove the typed cue: the cart data is the page's "tw-cart" tag, decoded.
    window.GetItemCueID().setText("5");
    ASSERT_TRUE(Press(window, kAdd));
    EXPECT_NE(std::string::npos, ServerLog().find("GET /store/qvr/add/ cookie=ok"));
    EXPECT_EQ("[{\"product\":{\"type\":\"single\",\"name\":\"Cue 5\",\"cueid\":5}}]", Shown(window, D::kCartData));
    ASSERT_TRUE(Press(window, kCart));
    EXPECT_NE(std::string::npos, Shown(window, D::kPageText).find("<li>Cue 5</li>"));
    EXPECT_EQ("https://" + m_Host + "/store/qvr/cart", window.GetLinkAddress().getText().toStdString());
    MWebViewController& web = window.GetWebViewController();
    EXPECT_EQ("https://" + m_Host + "/store/qvr/cart", web.GetURLText().getText().toStdString());
    EXPECT_EQ(std::string(MWebViewController::kTitlePrefix) + "Store", web.GetWindow()->getName().toStdString());
    const bool webShot = ScreenShot(*web.GetWindow(), "storeui_dev_web_view.png");
    Save(Snapshot(window.GetContent()), "storeui_dev_server_test.png");
    ASSERT_TRUE(Press(window, kRemove));
    EXPECT_EQ("[]", Shown(window, D::kCartData));
    EXPECT_TRUE(webShot) << "no picture of the web-view window";

    // A page without cart data says so.
    ASSERT_TRUE(Press(window, kSamplePage));
    EXPECT_EQ(MServerTestController::kNoCartData, Shown(window, D::kCartData));

    // Hovering Reset says what it does; Reset deletes the session cookie and empties the password.
    juce::TextButton& reset = window.GetButton(kReset);
    // The web-view window, which lies over this one, closes.
    web.CloseWindow();
    EXPECT_FALSE(web.GetWindow()->isVisible());
    const juce::String before = window.GetLinkAddress().getText();
    FakeInput input;
    if (input.IsReady())
    {
        // The pointer moves once the server no longer shows the web-view window.
        const auto webWindow = reinterpret_cast<unsigned long>(web.GetWindow()->getWindowHandle());
        EXPECT_TRUE(WaitFor([&] { return !input.IsShown(webWindow); }));
        input.MoveTo(reset.getScreenBounds().getCentre());
        EXPECT_TRUE(WaitFor([&] { return window.GetLinkAddress().getText() == "Delete session cookie"; }))
            << window.GetLinkAddress().getText();
        input.MoveTo(window.GetWindow()->getScreenBounds().getBottomRight() + juce::Point<int>(40, 40));
        EXPECT_TRUE(WaitFor([&] { return window.GetLinkAddress().getText() == before; }));
    }
    reset.triggerClick();
    EXPECT_TRUE(WaitFor([] { return !SBrowserCookie::IsCookiePresent(); }));
    EXPECT_EQ("", window.GetPassword().getText().toStdString());
    EXPECT_EQ("No session cookie", window.GetSessionID().getText().toStdString());

    // A page that fails clears the headers and the display. The failure waits for the cart page:
    // the web view may still ask the store for something of the page before.
    Fetch(m_Host, "/__inject?next=reset&at=/store/qvr/cart");
    const int failed = window.GetPagesFailed();
    const int loaded = window.GetPagesLoaded();
    const int errorPages = web.GetErrorPagesShown();
    ASSERT_TRUE(Press(window, kCart));
    EXPECT_EQ(failed + 1, window.GetPagesFailed());
    EXPECT_TRUE(window.GetHeaders().empty());
    EXPECT_EQ("", window.GetTextDisplay().getText().toStdString());
    // The web view then shows why in its error page, which is no page of the store's: the
    // display stays empty and nothing of the page before comes back.
    EXPECT_TRUE(WaitFor([&] { return web.GetErrorPagesShown() > errorPages; }));
    EXPECT_EQ(loaded, window.GetPagesLoaded());
    EXPECT_EQ(failed + 1, window.GetPagesFailed());
    EXPECT_EQ("", window.GetTextDisplay().getText().toStdString());
    // The cart data is chosen now, so it comes last: each choice is a change of the display.
    const std::pair<D, const char*> nothing[] = {{D::kPageText, MServerTestController::kShowNoHTML},
                                                 {D::kHeaders, MServerTestController::kShowNoHeaders},
                                                 {D::kCartData, MServerTestController::kShowNoCartMetadata}};
    for (const auto& [display, text] : nothing)
        EXPECT_EQ(text, Shown(window, display)) << static_cast<int>(display);
}
} // namespace
