#include "ui/desktop/SXEventQueueDrain.h"

#include <memory>

#include "foundation/system/SNestedLoop.h"

// Last: Xlib's macros come with it (see there).
#include "ui/desktop/SToolkitX11.h"

namespace
{
/** Looks at the queue on the message thread while the drain is started. */
class SXEventQueueDrainTimer final : public juce::Timer
{
public:
    void timerCallback() override { SXEventQueueDrain::DispatchQueued(); }
};

std::unique_ptr<SXEventQueueDrainTimer> s_pSXEventQueueDrainTimer;
} // namespace

void SXEventQueueDrain::Start()
{
    if (s_pSXEventQueueDrainTimer == nullptr)
        s_pSXEventQueueDrainTimer = std::make_unique<SXEventQueueDrainTimer>();
    s_pSXEventQueueDrainTimer->startTimer(kIntervalMs);
}

void SXEventQueueDrain::Stop()
{
    s_pSXEventQueueDrainTimer.reset();
}

bool SXEventQueueDrain::IsStarted()
{
    return s_pSXEventQueueDrainTimer != nullptr;
}

int SXEventQueueDrain::QueuedEvents()
{
    Display* display = SToolkitDisplay();
    if (display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what Xlib holds already: no request, no read of the socket.
    return XEventsQueued(display, QueuedAlready);
}

int SXEventQueueDrain::DispatchQueued()
{
    const int queued = QueuedEvents();
    Display* display = SToolkitDisplay();
    if (queued > 0 && display != nullptr)
        // The toolkit's own reader of the socket: it reads every event Xlib has, then returns.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    return queued;
}

void SXEventQueueDrain::Settle()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return;
    if (Display* display = SToolkitDisplay())
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync(display, False);
        }
        DispatchQueued();
    }
    // Messages are delivered in the order they were posted: once this one has come, every one
    // posted before it has too.
    constexpr double kSettleLimitMillis = 2000.0;
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    const double end = juce::Time::getMillisecondCounterHiRes() + kSettleLimitMillis;
    while (!*delivered && juce::Time::getMillisecondCounterHiRes() < end)
        if (!SNestedLoop::RunMessageLoopFor(5))
            break;
}
