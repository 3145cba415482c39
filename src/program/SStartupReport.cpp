/*
 * Times the start of the process by comparing the kernel's record of it with the clock that runs
 * since boot. FirstPaint checks IsRequested, prints the figure from MillisecondsSinceExec and
 * queues the quit.
 */
#include "program/SStartupReport.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "JuceHeader.h"

bool SStartupReport::IsRequested()
{
    const char* value = std::getenv("TW_REPORT_STARTUP");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

double SStartupReport::MillisecondsSinceExec()
{
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot.
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold spaces or
    // parentheses, so counting starts after the last one. Skipping ") " lands on field 3, where
    // the loop begins.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int index = 3; fields >> field; ++index)
        if (index == 22)
        {
            start = std::stoull(field);
            break;
        }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    // With 100 ticks a second, a start of 5000 ticks is 50000 ms; at 50250 ms after boot the
    // result is 250.
    return nowMs - static_cast<double>(start) * 1000.0 / ticks;
}

void SStartupReport::FirstPaint(const std::function<void()>& quit)
{
    static bool painted = false;
    if (painted || !IsRequested())
        return;
    painted = true;
    const auto epoch = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::printf("startup: first paint %.1f ms after exec (at %lld us)\n", MillisecondsSinceExec(),
                static_cast<long long>(epoch));
    std::fflush(stdout);
    if (quit)
        juce::MessageManager::callAsync(quit);
}
