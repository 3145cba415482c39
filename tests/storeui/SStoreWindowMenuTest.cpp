// The store window's page shows no menu of the page engine on a right-click: the click is made
// on the screen as the user makes it (the X test extension), and the page's own event, which
// comes first, says when the click has been handled.
#include "storeui/StoreWebFixture.h"

#include "storeui/web/SStorePageRelay.h"
#include "storeui/web/SStoreWebWindow.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace
{
// The desktop libraries the web view opens stay loaded to the end (see the store window's tests).
[[maybe_unused]] void* const s_Gtk = dlopen("libgtk-3.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
[[maybe_unused]] void* const s_WebKit = dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

/** The X test extension, opened at run time: it comes with the desktop's accessibility libraries. */
struct FakeInput
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);

    FakeInput()
    {
        library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
        {
            motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
            button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
        }
        display = XOpenDisplay(nullptr);
    }
    ~FakeInput()
    {
        if (display != nullptr)
            XCloseDisplay(display);
        if (library != nullptr)
            dlclose(library);
    }
    bool IsReady() const { return display != nullptr && motion != nullptr && button != nullptr; }

    /** A press and release of the right button at a point of the screen. */
    void RightClick(juce::Point<int> at)
    {
        motion(display, -1, at.x, at.y, 0);
        button(display, 3, True, 0);
        button(display, 3, False, 0);
        XFlush(display);
    }

    /** The override-redirect windows on the screen now: menus and pop-ups of every program. */
    int PopUps()
    {
        XSync(display, False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
            return -1;
        int popUps = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                ++popUps;
        }
        if (children != nullptr)
            XFree(children);
        return popUps;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
};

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
