// The modal windows' stacking under a real window manager (openbox, started on the suite's own
// X server) that carries out the toolkit's requests only after the program has looked at the
// server's order: the manager is held still while the toolkit restacks the chain and the
// program sets it in order, then let go.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "JuceHeader.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SWindowStacking.h"

// Xlib last: its macros must not reach the toolkit's headers (the file is kept out of the unity
// batches, tests/CMakeLists.txt).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
/** Runs the message loop until the condition holds, 30 s at most; whether it held. */
bool SWindowStackingUnderAManagerWaitFor(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** A text property of a window, read on a connection of the test's own; empty when it has none. */
juce::String SWindowStackingUnderAManagerProperty(Display* display, Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    juce::String text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
    {
        text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        XFree(data);
    }
    return text;
}

/** openbox on the display, for the test's run; held still and let go on request. */
class SWindowStackingUnderAManagerOpenbox
{
public:
    bool Start(Display* display)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char program[] = "openbox";
        char option[] = "--sm-disable";
        char* arguments[] = {program, option, nullptr};
        const int failed = posix_spawnp(&m_Pid, program, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
        {
            m_Pid = 0;
            return false;
        }
        // Running once it names its check window on the root.
        return SWindowStackingUnderAManagerWaitFor([display] {
            return SWindowStackingUnderAManagerProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK")
                .isNotEmpty();
        });
    }
    void Hold() const { kill(m_Pid, SIGSTOP); }
    void LetGo() const { kill(m_Pid, SIGCONT); }
    ~SWindowStackingUnderAManagerOpenbox()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGCONT);
            kill(m_Pid, SIGTERM);
            waitpid(m_Pid, nullptr, 0);
        }
    }

private:
    pid_t m_Pid = 0;
};

Window SWindowStackingUnderAManagerHandle(juce::Component& c)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(c.getPeer()->getNativeHandle()));
}
} // namespace

TEST(SWindowStackingUnderAManager, TheBoxStaysOnTopWhenTheManagerCarriesOutTheToolkitsRestackingLate)
{
    // A window manager started here must not reach the windows of other tests.
    if (std::getenv("TW_OWN_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X server of its own (tests/support/display/OwnDisplay.sh)";
    if (!juce::File("/usr/bin/openbox").existsAsFile())
        GTEST_SKIP() << "openbox is not installed";
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(display, nullptr);
    SWindowStackingUnderAManagerOpenbox manager;
    ASSERT_TRUE(manager.Start(display.get()));

    // The main window, and over it a dialog with a box of its own over it: the chain of two.
    juce::DocumentWindow main("Main", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
    main.setUsingNativeTitleBar(true);
    main.setBounds(100, 100, 700, 500);
    main.setVisible(true);
    ASSERT_TRUE(SWindowStackingUnderAManagerWaitFor([&] { return SWindowStacking::StackingOrder().contains(&main); }));
    juce::Component dialogContent;
    dialogContent.setSize(400, 300);
    SDialogWindow dialog("Dialog", dialogContent, &main);
    dialog.enterModalState(true);
    juce::Component boxContent;
    boxContent.setSize(250, 120);
    SDialogWindow box("Box", boxContent, &dialog);
    box.enterModalState(true);
    // The manager has framed a window before it has shown it: each one on the screen too, so that
    // the manager is done with all three before it is held.
    const auto shownInOrder = [&] {
        const juce::Array<juce::Component*> order = SWindowStacking::StackingOrder();
        if (order.size() != 3 || order[0] != &main || order[1] != &dialog || order[2] != &box)
            return false;
        for (juce::Component* window : order)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display.get(), SWindowStackingUnderAManagerHandle(*window), &attributes) == 0 ||
                attributes.map_state != IsViewable)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(SWindowStackingUnderAManagerWaitFor(shownInOrder)) << "the box over the dialog over the main window";
    ASSERT_EQ(SWindowStacking::OwnerOf(box), &dialog);
    ASSERT_EQ(SWindowStacking::OwnerOf(dialog), &main);

    // A click on the main window has the toolkit bring the chain forward and the program set
    // it in order, while the manager has not yet carried out a request of either.
    manager.Hold();
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
    SWindowStacking::RestackNow();
    // The last request before the manager goes on: a new title, which it answers with the
    // name it shows. Once that answer is there it has carried out every request before it.
    main.setName("Main, renamed");
    manager.LetGo();
    ASSERT_TRUE(SWindowStackingUnderAManagerWaitFor([&] {
        return SWindowStackingUnderAManagerProperty(display.get(), SWindowStackingUnderAManagerHandle(main),
                                                    "_NET_WM_VISIBLE_NAME") == "Main, renamed";
    })) << "the manager answers";
    const juce::Array<juce::Component*> order = SWindowStacking::StackingOrder();
    ASSERT_EQ(order.size(), 3);
    EXPECT_EQ(order[2], &box) << "the box on top";
    EXPECT_EQ(order[1], &dialog) << "the dialog beneath it";
    EXPECT_EQ(order[0], &main) << "the main window at the bottom";

    box.exitModalState(0);
    dialog.exitModalState(0);
}
