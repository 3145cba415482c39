// Installing an update package against unpacking the same archive with `unzip -q` on the same
// disk. The package (400 files, 200 MB, every other entry stored, the rest deflated) is made by
// make_update_package --bench; the install includes checking every entry, unpacking, the queue
// and placing each file under its location.
//
//   bench_update_install MAKE_UPDATE_PACKAGE [WORK_FOLDER] [RUNS]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "store/update/SUpdateHost.h"
#include "store/update/SUpdateMgr.h"

namespace fs = std::filesystem;

namespace
{
// Every pass gets a new root folder, points the shared SLocation at folders inside it, times the
// install there, counts the placed files, times unzip on the same package and deletes the root.
// The package maker and unzip both run as child processes through Run, while the install runs
// inside this process. The install question is answered in code, so no one has to be present. The
// medians of the two lists of times give the printed speeds and ratio.
constexpr long kFiles = 400;
constexpr long kMegabytes = 200;

// Answers the install question at once, so no waiting for a person enters the measured time;
// messages reach the console by their key alone.
class InstallNowHost : public SUpdateHost
{
public:
    EChoice AskToInstall(const std::vector<SUpdateInfo>&, bool) override { return eChoiceInstallNow; }
    void ShowMessage(const char* key, const SString&) override { std::fprintf(stderr, "message %s\n", key); }
};

// Reports no library catalogue and makes the scan after an install do nothing, which keeps that
// work out of the measurement.
class BenchUpdateMgr : public SUpdateMgr
{
public:
    BenchUpdateMgr(SUserPrefs* prefs, fs::path root) : SUpdateMgr(prefs), m_Root(std::move(root)) {}
    bool HasLibraryCatalogue() const override { return false; }
    void ScanAfterInstall() override {}

protected:
    // Replaces whatever the list held with the one folder under this pass's root, whichever
    // location is asked for.
    void GetLibraryFolders(eFolderLocation, bool, std::vector<SFileSpec>& folders) const override
    {
        folders = {SFileSpec::FromNativePath((m_Root / "lib").string(), true)};
    }

private:
    fs::path m_Root;
};

// True only when the child was started, ended normally and returned 0; a failed fork, a signal or
// another exit code gives false. The program is looked up on PATH, so plain "unzip" works.
bool Run(const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child == 0)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and 127 makes Run return false there.
        _exit(127);
    }
    int status = 0;
    // The test for a positive id comes first because waitpid with -1 would wait for any child.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_update_install MAKE_UPDATE_PACKAGE [WORK_FOLDER] [RUNS]\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const fs::path work = fs::absolute(argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tw-bench-update");
    // Text that is not a number becomes 0 in atoi and is raised to 1, so the medians below have at
    // least one value.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // The work folder is emptied here and removed at the end, so one given on the command line
    // must hold nothing worth keeping.
    fs::remove_all(work);
    fs::create_directories(work / "pk");
    if (!Run({argv[1], "--out", (work / "pk").string(), "--bench", std::to_string(kFiles), std::to_string(kMegabytes)}))
        return 1;
    const fs::path package = work / "pk" / "bench.TWUP";
    // The inner division gives whole bytes per file: 200 * 1048576 / 400 = 524288, and 400 of
    // those make exactly 200 MB. With 300 files it would round down and the total fall slightly
    // short.
    const double megabytes = static_cast<double>(kFiles * (kMegabytes * 1048576 / kFiles)) / 1048576.0;

    // The queue is stored enciphered: a key of the benchmark's own.
    SCryptoBase::ConfigureContentPassPhrase(std::string(157, 'b'));
    SUpdateHost::Set(std::make_shared<InstallNowHost>());
    std::vector<double> installs;
    std::vector<double> unzips;
    for (int run = 0; run < runs; ++run)
    {
        const fs::path root = work / ("run" + std::to_string(run));
        for (const char* folder : {"packs", "previews", "common", "lib", "unzip"})
            fs::create_directories(root / folder);
        SLocation::Get()->SetFolder(eUpdatePacksFolder, SFileSpec::FromNativePath((root / "packs").string(), true));
        SLocation::Get()->SetFolder(ePreviewsFolder, SFileSpec::FromNativePath((root / "previews").string(), true));
        SLocation::Get()->SetFolder(eCommonFolder, SFileSpec::FromNativePath((root / "common").string(), true));
        // Declared before the manager, which takes a raw pointer to it, so the manager is
        // destroyed first.
        auto prefs = std::make_unique<SUserPrefs>(root / "prefs.plist", nullptr);
        BenchUpdateMgr manager(prefs.get(), root);

        auto start = std::chrono::steady_clock::now();
        const bool installed = manager.InstallFile(SFileSpec::FromNativePath(package.string()), SUpdateMgr::eHandlingNone, nullptr);
        installs.push_back(Seconds(start));
        long count = 0;
        // With the error code, a folder that cannot be opened yields no entries instead of an
        // exception, and the count of 0 fails the check below.
        std::error_code error;
        for (const auto& item : fs::directory_iterator(root / "previews" / "bench", error))
            count += item.is_regular_file() ? 1 : 0;
        if (!installed || count != kFiles)
        {
            std::fprintf(stderr, "the install failed (%ld files)\n", count);
            return 1;
        }
        // This time includes starting the unzip process.
        start = std::chrono::steady_clock::now();
        if (!Run({"unzip", "-q", "-o", package.string(), "-d", (root / "unzip").string()}))
            return 1;
        unzips.push_back(Seconds(start));
        fs::remove_all(root);
    }
    std::sort(installs.begin(), installs.end());
    std::sort(unzips.begin(), unzips.end());
    // The middle of the sorted times: index 1 of 3 runs, or index 2 of 4, the upper of the two
    // middle ones.
    const double install = installs[installs.size() / 2];
    const double unzip = unzips[unzips.size() / 2];
    std::printf("package: %ld files, %.0f MB; median of %d runs\n", kFiles, megabytes, runs);
    std::printf("install:  %.3f s  %.1f MB/s\n", install, megabytes / install);
    std::printf("unzip -q: %.3f s  %.1f MB/s\n", unzip, megabytes / unzip);
    // Above 1 the install is the slower: 3 s against 2 s prints 1.50x.
    std::printf("install / unzip: %.2fx\n", install / unzip);
    SUpdateHost::Set(nullptr);
    SUpdateMgr::Destroy();
    fs::remove_all(work);
    return 0;
}
