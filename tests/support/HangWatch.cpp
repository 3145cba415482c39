/*
 * A background thread sleeps on a condition variable until the destructor wakes it or the time
 * runs out. On a timeout it walks the process's threads and sends each a signal whose handler
 * prints that thread's own stack, one after another, then ends the process. The handler and the
 * watch share only the flag g_Printed.
 */
#include "support/HangWatch.h"

#include <dirent.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// Being weak, the symbol is null when no sanitizer is linked in, and the handler then falls back
// to backtrace.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace
{
std::atomic<bool> g_Printed{false};

/** Prints the stack of the thread it runs on; the watch waits for it before the next thread. */
void PrintStack(int)
{
    char title[64];
    const int length = std::snprintf(title, sizeof title, "\n-- thread %ld\n", static_cast<long>(::syscall(SYS_gettid)));
    if (length > 0)
        (void)!::write(STDERR_FILENO, title, static_cast<size_t>(length));
    if (__sanitizer_print_stack_trace != nullptr)
    {
        __sanitizer_print_stack_trace();
    }
    else
    {
        void* frames[64];
        ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    }
    g_Printed = true;
}

int StackSignal()
{
    return SIGRTMAX - 2;
}
} // namespace

HangWatch::HangWatch()
{
    const char* given = std::getenv("TW_TEST_HANG_SECONDS");
    const double seconds = given != nullptr ? std::atof(given) : 600.0;
    // Text that is no number reads as 0 and so starts no thread either; the destructor then finds
    // nothing to join.
    if (seconds <= 0.0)
        return;
    struct sigaction action = {};
    action.sa_handler = PrintStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(StackSignal(), &action, nullptr);
    m_Thread = std::thread([this, seconds] { Watch(seconds); });
}

HangWatch::~HangWatch()
{
    {
        const std::lock_guard<std::mutex> guard(m_Lock);
        m_bEnded = true;
    }
    m_Ended.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void HangWatch::Watch(double seconds)
{
    {
        std::unique_lock<std::mutex> guard(m_Lock);
        if (m_Ended.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return m_bEnded; }))
            return;
    }
    std::fprintf(stderr, "\nThe test program has run for %.0f s and hangs; the stacks of its threads:\n", seconds);
    const long self = static_cast<long>(::syscall(SYS_gettid));
    if (DIR* tasks = ::opendir("/proc/self/task"))
    {
        while (const dirent* entry = ::readdir(tasks))
        {
            const long thread = std::atol(entry->d_name);
            if (thread <= 0 || thread == self)
                continue;
            // Cleared before the signal goes out, or the handler's answer could be wiped and the
            // wait below run its full length.
            g_Printed = false;
            if (::syscall(SYS_tgkill, static_cast<long>(::getpid()), thread, StackSignal()) != 0)
            {
                std::fprintf(stderr, "\n-- thread %ld ended\n", thread);
                continue;
            }
            // Waits at most 200 times 10 ms, 2 s, so a thread that blocks the signal cannot stop
            // the report.
            for (int wait = 0; wait < 200 && !g_Printed; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::closedir(tasks);
    }
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could wait on the very threads that hang.
    std::_Exit(124);
}
