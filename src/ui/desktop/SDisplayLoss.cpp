#include "ui/desktop/SDisplayLoss.h"

#include <cstdlib>
#include <unistd.h>

// Last: Xlib's macros come with it (see there).
#include "ui/desktop/SToolkitX11.h"

namespace
{
extern "C" int SDisplayLossHandler(::Display*)
{
    // Only what is safe wherever the error came: one write, then the end.
    static const char kLine[] = "tunewright: the connection to the X display was lost; the program ends.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof(kLine) - 1);
    std::_Exit(1);
}
} // namespace

void SDisplayLoss::Install()
{
    // The toolkit installs its own handler as it opens its display: this one goes over it.
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return;
    XSetIOErrorHandler(&SDisplayLossHandler);
}
