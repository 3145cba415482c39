// libcurl opens at its first call, once, also when several threads make that call together.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/SCurlLibrary.h"

namespace
{
// The child process can report only through its exit code, so each kind of failure has a number of
// its own.
enum CurlLibraryExit
{
    kCurlLibraryOk = 0,
    kCurlLibraryOpenBefore = 1,
    kCurlLibraryWrongHost = 2,
    kCurlLibraryNotOpenAfter = 3
};

// Looks for the library in the process's own memory map, which checks IsLoaded against what the
// system really mapped. If the map cannot be opened, the answer is false.
bool CurlMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl") != std::string::npos)
            return true;
    return false;
}

// Parses the address without any network access and returns an empty string on failure. Both
// clean-up calls accept null, so they run on every path.
std::string HostOf(const std::string& url)
{
    CURLU* handle = curl_url();
    std::string host;
    char* part = nullptr;
    if (handle != nullptr && curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK && part != nullptr)
        host = part;
    curl_free(part);
    curl_url_cleanup(handle);
    return host;
}

[[noreturn]] void FirstCallsFromSeveralThreads()
{
    if (SCurlLibrary::IsLoaded() || CurlMapped())
        std::_Exit(kCurlLibraryOpenBefore);
    constexpr int kThreads = 8;
    // Holds each thread back until all eight have arrived, so that their first calls fall
    // together.
    std::latch start(kThreads);
    std::vector<std::string> hosts(kThreads);
    {
        // The inner block joins the threads at its end, so the hosts are complete when they are
        // read. Each thread writes only its own element.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                hosts[i] = HostOf("https://host" + std::to_string(i) + ".test/page");
            });
    }
    for (int i = 0; i < kThreads; ++i)
        if (hosts[i] != "host" + std::to_string(i) + ".test")
            std::_Exit(kCurlLibraryWrongHost);
    std::_Exit(SCurlLibrary::IsLoaded() && CurlMapped() ? kCurlLibraryOk : kCurlLibraryNotOpenAfter);
}
} // namespace

TEST(SCurlLibrary, OpensAtTheFirstCallOnceForThreadsThatMakeItTogether)
{
    // The child is a new start of this program that runs this test alone: nothing has called
    // libcurl in it yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstCallsFromSeveralThreads(), testing::ExitedWithCode(kCurlLibraryOk), "");
}
