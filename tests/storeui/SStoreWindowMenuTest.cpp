// The store window's page shows no menu of the page engine on a right-click: the click is made
// on the screen as the user makes it (the X test extension), and the page's own event, which
// comes first, says when the click has been handled.
#include "storeui/StoreWebFixture.h"

#include "storeui/web/SStorePageRelay.h"
#include "storeui/web/SStoreWebWindow.h"

#include "support/FakeInput.h"

namespace
{
// The desktop libraries the web view opens stay loaded to the end (see the store window's tests).
[[maybe_unused]] void* const s_Gtk = dlopen("libgtk-3.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
[[maybe_unused]] void* const s_WebKit = dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

using StoreWindowMenuTest = StoreWebTest;

TEST_F(StoreWindowMenuTest, ARightClickOnTheStorePageReachesThePageAndOpensNoMenu)
{
    SKIP_WITHOUT_DISPLAY();
    FakeInput input;
    if (!input.IsReady())
        GTEST_SKIP() << "the X test extension is not available";
    LogIn();
    bool pageHadTheClick = false, shot = false;
    int popUpsBefore = -1, popUpsAfter = -1;
    std::string loaded;
    SStoreWebBrowser::SetWindowObserver([&](SStoreWebBrowser& browser) {
        juce::MessageManager::callAsync([&] {
            SStoreWebBrowser::Window& window = *browser.GetWindow();
            WaitFor([&] { return window.GetReported().size() >= 1; });
            popUpsBefore = input.PopUps();
            input.RightClick(window.GetView().getScreenBounds().getCentre());
            // The page goes on once its own event ran; the engine's menu, had it one, was
            // asked for before that.
            pageHadTheClick = WaitFor([&] { return window.GetLoaded().joinIntoString("\n").contains("contextmenu=1"); });
            popUpsAfter = input.PopUps();
            shot = ScreenShot(window, "storeui_store_window_right_click.png");
            loaded = window.GetLoaded().joinIntoString("\n").toStdString();
            window.closeButtonPressed();
        });
    });
    SPurchaseBrowserBase::Make()->RunBrowserInternal(true, nullptr, S(("https://" + m_Host + "/store/qvr/rightclick").c_str()),
                                                     SString());
    EXPECT_TRUE(pageHadTheClick) << loaded;
    EXPECT_TRUE(shot) << "no picture of the store window";
    EXPECT_GE(popUpsBefore, 0);
    EXPECT_EQ(popUpsBefore, popUpsAfter) << "a menu opened over the store page";
}
} // namespace
