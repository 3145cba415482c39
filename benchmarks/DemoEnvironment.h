/*
 * Builds one shared fixture on the first call to Env() and hands the same object to every later
 * caller. The constructor redirects the process's environment variables first, since the folder
 * set-up and library calls after it are meant to land in the private root. Each later step runs
 * only if those before it succeeded, so ready sums up the whole chain and callers test it before
 * using the cue or clip.
 */
#pragma once
// What the command benchmarks share: the full demo library made in a private folder (the user's
// folders pointed there, the Virtual device, so no sound card is opened), its longest cue, and
// a one-second clip's file on disk.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembly/sound/SStretchSettings.h"
#include "demo_library/SDemoLibrary.h"
#include "demo_library/SDemoScore.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/system/SLocation.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "sequence/sound/SSoundFile.h"
#include "support/AudioFixture.h"

namespace bench
{
namespace fs = std::filesystem;

/** The full demo library in a private folder, its longest cue and a short clip's file. */
struct Environment
{
    Environment()
    {
        // The process id in the name keeps two benchmark programs running at once out of each
        // other's folders.
        root = fs::temp_directory_path() / ("tw-bench-commands-" + std::to_string(::getpid()));
        for (const char* folder : {"common", "home", "config", "data", "applications"})
            fs::create_directories(root / folder);
        ::setenv("TW_COMMON_FOLDER", (root / "common").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("TW_APPLICATIONS_FOLDER", (root / "applications").c_str(), 1);
        ::setenv(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName, 1);
        CVirtualDeviceConfig device;
        device.name = "Bench Device";
        // Not paced by the clock; a benchmark that needs real-time playing sets its own device
        // list afterwards.
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
        SXMLDatabase::InitializeXMLFramework();
        SLocation::Get()->InitializeFolders();
        SString error;
        ready = SDemoLibrary::Make(SFileSpec::FromNativePath((root / "common").string(), true), error, nullptr, {},
                                   eDemoSet::kFull) &&
                SLibraryMgr::Get()->Initialize();
        const std::atomic<bool> run{true};
        ready = ready && SLibraryMgr::Get()->UpdatePathsForAllCues(run);
        double longest = 0.0;
        long id = 0;
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
            for (const SDemoCue& cue : library.cues)
                if (cue.Length() > longest)
                {
                    // The strict comparison keeps the first of equally long cues: lengths 60, 90,
                    // 90 select the second. With no cue longer than zero, id stays 0.
                    longest = cue.Length();
                    id = cue.id;
                }
        ready = ready && SLibraryMgr::Get()->GetCueFromID(id, cue);
        length = longest;
        const std::string clipPath = (root / "clip.wav").string();
        // 48000 frames at 48000 Hz make the one second.
        ready = ready && WriteAudioFile(clipPath, AudioFileKind::Wav, 48000.0, 2, 48000, SineSignal(48000.0, 440.0));
        ready = ready && clip.Open(SFileSpec::FromNativePath(clipPath)) == 0;
    }
    ~Environment()
    {
        // The error_code overload reports failure without throwing, which in a destructor would
        // end the program.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    bool ready = false;
    SCueInfo cue;
    double length = 0.0;
    SSoundFile clip;
};

inline Environment& Env()
{
    // Being static in an inline function, it is one object across all source files, destroyed at
    // normal exit.
    static Environment environment;
    return environment;
}
} // namespace bench
