#pragma once
// The page process of the toolkit's web view. The view starts a copy of the program with the
// option below, which shows the page in a GTK window embedded in ours and talks to the view over
// two pipes: the view's commands one way, the page's events the other.
//
// The view's reader thread hands each event to the message thread and waits until it has been
// taken, and the view's destructor waits on the message thread for that reader thread to stop.
// An event that arrives while a view is being destroyed therefore holds both threads for ever.
// So the page process runs behind a relay of ours: when the view is sent the quiet address as its
// next page, the relay answers with one window-close request, the last event the view gets, and
// passes nothing more on. Once the view has taken that request it can be destroyed safely.

namespace platform
{

/** The first argument of a page process; the program's main hands such a start to RunWebPageProcess. */
inline constexpr const char* kWebPageProcessOption = "--juce-gtkwebkitfork-child";

/** The address that asks a page process to go quiet (it is never loaded). */
inline constexpr const char* kWebPageQuietAddress = "tw-page-process:quiet";

/** Runs the page process started with these arguments (the toolkit's: the option, the command
    pipe, the event pipe, a user agent) and returns its exit code. */
int RunWebPageProcess(int argc, const char** argv);

/** The relay between the view and the page, until the page's end of its event pipe closes: the
    view's commands go to the page, except the quiet request, which is answered with one
    window-close request; the page's window handle, then its events go to the view, until the
    quiet request. Returns when either end closes, true when it was the view's; closes toView. */
bool RunWebPageRelay(int fromView, int toPage, int fromPage, int toView);

} // namespace platform
