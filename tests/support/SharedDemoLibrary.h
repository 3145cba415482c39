#pragma once
// The demo library for tests that start from it: written once per build of the test program into
// the test run's cache and copied into each test's own folder, where the test may change it.
// Writing the small demo takes the sanitised test programs a second or two of synthesis; about a
// hundred window tests start from it.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "support/SharedTestFolder.h"

namespace test_support
{
/**
    Puts the demo of these libraries and hit files below `root`, as `SDemoLibrary::Make` writes it:
    the files are written once into a shared folder named after `name` (which tells variants of
    one set apart, since the libraries' music is code) and this program's build, then copied with
    their times. False with `error` set when the demo could not be written or copied.
*/
inline bool MakeSharedDemoLibrary(const SFileSpec& root, const std::string& name,
                                  const std::vector<SDemoLibraryInfo>& libraries,
                                  const std::vector<SDemoHitFile>& hits, SString& error)
{
    std::string recipe = TestProgramStamp() + "\n" + name;
    for (const SDemoLibraryInfo& library : libraries)
    {
        recipe += "\n" + library.blockingName;
        for (const SDemoCue& cue : library.cues)
            recipe += " " + std::to_string(cue.id);
    }
    for (const SDemoHitFile& hit : hits)
        recipe += "\n" + hit.set + "/" + hit.name;
    SString makeError;
    std::error_code failure;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", failure).filename().string();
    const std::string prefix = "demo-" + name + "-" + program;
    const std::filesystem::path shared = SharedTestFolder(prefix, recipe, [&](const std::string& folder) {
        return SDemoLibrary::Make(SFileSpec::FromNativePath(folder, true), libraries, hits, makeError);
    });
    // What an earlier build of this program wrote is not read again.
    for (const auto& entry : std::filesystem::directory_iterator(shared.parent_path(), failure))
    {
        const std::string entryName = entry.path().filename().string();
        if (entryName.rfind(prefix + "-", 0) == 0 && entry.path().stem() != shared.filename())
            std::filesystem::remove_all(entry.path(), failure);
    }
    failure.clear();
    if (!std::filesystem::is_directory(shared, failure))
    {
        if (makeError.IsEmpty())
            error = u"The shared demo library was not written.";
        else
            error = makeError;
        return false;
    }
    const std::filesystem::path target(root.GetNativePath());
    for (auto it = std::filesystem::recursive_directory_iterator(shared, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure))
    {
        const std::filesystem::path to = target / std::filesystem::relative(it->path(), shared, failure);
        if (it->is_directory(failure))
            std::filesystem::create_directories(to, failure);
        else if (std::filesystem::copy_file(it->path(), to, std::filesystem::copy_options::overwrite_existing,
                                            failure))
            std::filesystem::last_write_time(to, std::filesystem::last_write_time(it->path(), failure), failure);
    }
    if (failure)
    {
        error = juce::String("The shared demo library was not copied: ") + juce::String(failure.message());
        return false;
    }
    return true;
}

/** The same for a demo set as its libraries and hit files. */
inline bool MakeSharedDemoLibrary(const SFileSpec& root, eDemoSet set, SString& error)
{
    return MakeSharedDemoLibrary(root, set == eDemoSet::kSmall ? "small" : "full", GetDemoLibraries(set),
                                 GetDemoHitFiles(set), error);
}
} // namespace test_support
