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
//
// The process the view starts is only that relay, a supervisor: the page itself runs in a process
// of the supervisor's own, a copy of it forked as it begins (so the program starts once, not
// twice, before the page can). When the page dies or is killed, the view's pipes stay open (an
// ended pipe would set the view's reader spinning for ever, and its destructor with it): the
// supervisor tells the view once that the page is gone, answers its quiet request, and ends at
// once when the view quits. So the view goes at once whatever became of its page.
//
// A view kept between uses asks before each use whether its page is still there: the supervisor
// answers the alive request at once, with the alive event while the page's end of its event pipe
// is open and with the gone event once it has closed, so the answer never waits on the page.

#include <functional>

#include <sys/types.h>

namespace platform
{

/** The first argument of a page process; the program's main hands such a start to RunWebPageProcess. */
inline constexpr const char* kWebPageProcessOption = "--juce-gtkwebkitfork-child";

/** The address that asks a page process to go quiet (it is never loaded). */
inline constexpr const char* kWebPageQuietAddress = "tw-page-process:quiet";

/** The address that asks whether the page is still there (it is never loaded); the answer is
    the page event pageFinishedLoading with this address, or the gone error. */
inline constexpr const char* kWebPageAliveAddress = "tw-page-process:alive";

/** The error of the one page event that says the page process is gone (it ended or was killed). */
inline constexpr const char* kWebPageGoneError = "tw-page-process:gone";

/** How a relay ended, for the supervisor. */
struct WebPageRelayEnd
{
    bool handleSent = false; ///< the page's window handle reached the view
    bool quiet = false;      ///< the view asked for quiet (and got its close request)
    bool quit = false;       ///< the view asked the page to quit (the relay then ends at once)
};

/** Runs the page process started with these arguments (the toolkit's: the option, the command
    pipe, the event pipe, a user agent) and returns its exit code. */
int RunWebPageProcess(int argc, const char** argv);

/** The relay between the view and the page, until the page's end of its event pipe closes: the
    view's commands go to the page, except the quiet request, which is answered with one
    window-close request, and the alive request, which is answered with the alive event unless the
    page's end has closed; the page's window handle, then its events go to the view, until the
    quiet request. Returns when either end closes, true when it was the view's; closes toView.
    With `end`, it also returns once it has passed the view's quit request on, and says how it ended. */
bool RunWebPageRelay(int fromView, int toPage, int fromPage, int toView, WebPageRelayEnd* end = nullptr);

/** Starts one page on the page's ends of two new pipes (it reads commands[0] and writes
    events[1]) and returns its process, or -1. */
using WebPageStart = std::function<pid_t(const int (&commands)[2], const int (&events)[2])>;

/** How long a page may take to send its window handle before another is started instead, and
    how many pages are started in all (the last is waited on however long it takes). */
inline constexpr int kWebPageStartLimitMs = 20000;
inline constexpr int kWebPageStarts = 4;

/** Starts a page until one sends its window handle: the page engine now and then spins for ever
    as it sets itself up, or ends, before it has a window, so a page that has sent nothing within
    `limitMs`, or has ended without sending anything, is killed (reaped) and another started, at
    most `starts` in all. The last is kept whatever it does (a view whose page ends before its
    window is left without a page, which the store window tells its user). Returns the page's
    process with the supervisor's ends of its pipes, or -1 when none started. */
pid_t StartWebPageUntilItAnswers(const WebPageStart& start, int limitMs, int starts, int& toPage, int& fromPage);

} // namespace platform
