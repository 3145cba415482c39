// The main of every test program. A test program is not a JUCE application, so JUCE does
// not install its X error handlers; holding a GUI initialiser for the whole run does, and
// keeps Xlib's default handler from ending the process on a harmless error under Xvfb.
//
// A test program that opens a web view is started again as the view's page process; the main
// hands that run to the toolkit at once.
//
// The user's settings (the preferences file among them) live in a configuration folder of the
// process's own for the whole run. Settings are process-wide and read back from their file, so
// with the user's real folder every test program running at the same time (and the user's own
// copy of the program) would change each other's settings half way through a test. The data and
// cache folders (XDG_DATA_HOME, XDG_CACHE_HOME) are the process's own for the same reason: a test
// that asks for the program's common folder, or opens a web view, would otherwise make folders in
// the user's real home, and the window suite's monkey counts every such change as the program's.
//
// The temporary folder (TMPDIR, which JUCE and std::filesystem both read) is the process's own
// too: every test runs as a process of its own, many at once, and a test that looks at what lies
// in the temporary folder sees only what its own process made there.
//
// A run that hangs prints its threads' stacks and ends (support/HangWatch.h).
//
// A run given no display has none. The toolkit would otherwise open ":0", which in a test run is
// often the private X server of a window suite running beside this one (support/display); when
// that server ends, Xlib ends this program from inside with exit code 1, its tests passed. A run
// that is ended from inside like that, by whatever library, says so.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "JuceHeader.h"
#include "platform/web/WebPageProcess.h"
#include "support/HangWatch.h"

namespace
{
/** A fresh folder holding the run's configuration, data and cache folders (XDG_CONFIG_HOME,
    XDG_DATA_HOME, XDG_CACHE_HOME) and temporary folder (TMPDIR), removed with everything in it
    when the run ends. */
class ProcessFolders
{
public:
    ProcessFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tunewright-tests-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_Folder = pattern;
        const std::filesystem::path config = m_Folder / "config";
        const std::filesystem::path data = m_Folder / "data";
        const std::filesystem::path cache = m_Folder / "cache";
        const std::filesystem::path temporary = m_Folder / "tmp";
        std::error_code error;
        for (const std::filesystem::path& folder : {config, data, cache, temporary})
            if (!std::filesystem::create_directory(folder, error))
                return;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        m_Made = true;
    }
    ~ProcessFolders()
    {
        if (m_Folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    ProcessFolders(const ProcessFolders&) = delete;
    ProcessFolders& operator=(const ProcessFolders&) = delete;

    bool IsMade() const { return m_Made; }

private:
    std::filesystem::path m_Folder;
    bool m_Made = false;
};
// Set once the run has ended and everything it made is gone: an exit before then was called
// from inside the run.
std::atomic<bool> g_RunEnded{false};

void SayWhenEndedFromInside()
{
    if (g_RunEnded)
        return;
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    const testing::TestInfo* test = unit->current_test_info();
    const std::string during =
        test != nullptr ? std::string("during ") + test->test_suite_name() + "." + test->name()
                        : std::string("after ") + std::to_string(unit->test_to_run_count()) + " test(s) ran, " +
                              std::to_string(unit->failed_test_count()) + " of them failed";
    std::fprintf(stderr,
                 "\nThe test program was ended from inside by a call of exit() %s (Xlib does so when the "
                 "connection to its display breaks; the display was \"%s\").\n",
                 during.c_str(), std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
    std::fflush(stderr);
}

int RunTests(int argc, char** argv)
{
    const ProcessFolders folders;
    if (!folders.IsMade())
    {
        std::perror("a configuration and a temporary folder for the test run");
        return EXIT_FAILURE;
    }
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
        ::setenv("DISPLAY", ":", 1); // names no display
    std::atexit(SayWhenEndedFromInside);
    testing::InitGoogleTest(&argc, argv);
    const HangWatch watch;
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int result = RUN_ALL_TESTS();
    // A drag's image may still be fading out in a window of its own; it goes while the display
    // is open, not at the toolkit's shutdown, which closes the display first.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    // A web view's page runs in a copy of this program started with this option: it is the
    // page process, not a test run.
    // It ends without the process's exit handlers: the leak checker would report the desktop
    // libraries' caches of that process, which is not ours.
    // A test may have it end before it sends its page's window, as a page engine that fails
    // to set itself up does.
    if (argc >= 2 && std::string(argv[1]) == platform::kWebPageProcessOption)
        std::_Exit(std::getenv("TW_TEST_PAGE_PROCESS_ENDS") != nullptr
                       ? EXIT_FAILURE
                       : platform::RunWebPageProcess(argc, const_cast<const char**>(argv)));
    const int result = RunTests(argc, argv);
    g_RunEnded = true;
    return result;
}
