#include "ui/desktop/SDispatchLoopStop.h"

#include <fcntl.h>
#include <unistd.h>

#include "JuceHeader.h"

namespace
{
/** The descriptors of the pipe that wakes the message loop: read end, write end; -1 until made. */
int s_SDispatchLoopStopPipe[2] = {-1, -1};

/** Makes the pipe and gives its read end to the message loop; whether it is there. */
bool SDispatchLoopStopMakePipe()
{
    if (s_SDispatchLoopStopPipe[0] >= 0)
        return true;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    s_SDispatchLoopStopPipe[0] = ends[0];
    s_SDispatchLoopStopPipe[1] = ends[1];
    // The reader only empties the pipe: the pass that called it is what the loop needed. The
    // descriptors stay open until the process ends (the run loop holds the reader until then).
    juce::LinuxEventLoop::registerFdCallback(ends[0], [](int fd) {
        char bytes[64];
        while (::read(fd, bytes, sizeof(bytes)) > 0)
        {
        }
    });
    return true;
}
} // namespace

void SDispatchLoopStop::Request()
{
    juce::JUCEApplicationBase::quit();
    if (!SDispatchLoopStopMakePipe())
        return;
    const char wake = 1;
    // A full pipe wakes the loop as well.
    [[maybe_unused]] const ssize_t written = ::write(s_SDispatchLoopStopPipe[1], &wake, 1);
}
