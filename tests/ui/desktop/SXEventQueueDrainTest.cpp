#include <gtest/gtest.h>

#include <functional>

#include "JuceHeader.h"
#include "ui/desktop/SXEventQueueDrain.h"

// Xlib last: its macros must not reach the toolkit's headers (the file is kept out of the unity
// batches, tests/CMakeLists.txt).
#include <X11/Xlib.h>

namespace
{
/** A window's surface that counts the presses and releases it gets. */
class SXEventQueueDrainTestPad final : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    void mouseUp(const juce::MouseEvent&) override { ++releases; }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::grey); }

    int presses = 0;
    int releases = 0;
};

/** Runs the message loop until the condition holds, 20 s at most; whether it held. */
bool SXEventQueueDrainTestWaitFor(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 20000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** The requests that wait for the server's answer on the toolkit's connection, as its timers and paints make them. */
struct SXEventQueueDrainTestRequest
{
    const char* name;
    std::function<void(juce::ComponentPeer&)> ask;
};

const SXEventQueueDrainTestRequest kSXEventQueueDrainTestRequests[] = {
    {"where the pointer is", [](juce::ComponentPeer&) { (void) juce::Desktop::getMousePosition(); }},
    {"which window has the focus", [](juce::ComponentPeer& peer) { (void) peer.isFocused(); }},
};

class SXEventQueueDrainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        m_pOther = XOpenDisplay(nullptr);
        ASSERT_NE(m_pOther, nullptr);
        SXEventQueueDrain::Start();
        m_Pad.setBounds(100, 100, 200, 100);
        m_Pad.addToDesktop(0);
        m_Pad.setVisible(true);
        ASSERT_TRUE(SXEventQueueDrainTestWaitFor([this] { return m_Pad.isShowing() && m_Pad.getPeer() != nullptr; }));
        // The window's own events of its showing are read before the test's.
        ASSERT_TRUE(SXEventQueueDrainTestWaitFor([] { return SXEventQueueDrain::QueuedEvents() == 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    void TearDown() override
    {
        m_Pad.removeFromDesktop();
        SXEventQueueDrain::Stop();
        if (m_pOther != nullptr)
            XCloseDisplay(m_pOther);
    }

    /**
        Another client's button event for the pad, at a point of it; once the server has sent it,
        the toolkit asks the server something and so reads the event into its queue.
    */
    void SendAndAsk(bool press, const SXEventQueueDrainTestRequest& request)
    {
        juce::ComponentPeer* peer = m_Pad.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto window = static_cast<Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(m_pOther);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = 50;
        event.xbutton.y = 40;
        event.xbutton.x_root = 150;
        event.xbutton.y_root = 140;
        event.xbutton.state = press ? 0 : Button1Mask;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        ASSERT_NE(XSendEvent(m_pOther, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event), 0);
        XSync(m_pOther, False);
        request.ask(*peer);
    }

    SXEventQueueDrainTestPad m_Pad;
    Display* m_pOther = nullptr;
};
} // namespace

// A click that arrives while the toolkit waits for an answer is in Xlib's queue and nowhere
// else; it reaches the window all the same, press and release, whatever the request was.
TEST_F(SXEventQueueDrainTest, AClickReadDuringARequestReachesTheWindow)
{
    for (const SXEventQueueDrainTestRequest& request : kSXEventQueueDrainTestRequests)
    {
        SCOPED_TRACE(request.name);
        const int presses = m_Pad.presses;
        const int releases = m_Pad.releases;

        SendAndAsk(true, request);
        EXPECT_GT(SXEventQueueDrain::QueuedEvents(), 0) << "the press is not waiting in the queue";
        EXPECT_EQ(m_Pad.presses, presses);
        EXPECT_TRUE(SXEventQueueDrainTestWaitFor([&] { return m_Pad.presses == presses + 1; }))
            << "the press never reached the window";

        SendAndAsk(false, request);
        EXPECT_TRUE(SXEventQueueDrainTestWaitFor([&] { return m_Pad.releases == releases + 1; }))
            << "the release never reached the window";
        EXPECT_EQ(SXEventQueueDrain::QueuedEvents(), 0);
    }
}
