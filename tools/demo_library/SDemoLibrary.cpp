/*
 * Plays demo cues into sound buffers and writes them below a root folder, together with the
 * databases, blocking files and hit files that go with them. Make first creates the folders, then
 * writes library by library, then the master database and the hit files. Within a library the cues
 * are played in parallel but the files are written one after another, which keeps the shared
 * summary and error on the calling thread. The first failure ends the run with false and a
 * message; files written before it stay on disk.
 */
#include "demo_library/SDemoLibrary.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <future>
#include <vector>

#include "demo_library/SDemoBlocking.h"
#include "demo_library/SDemoCatalogue.h"
#include "demo_library/SDemoSoundFile.h"
#include "demo_library/SDemoSynth.h"
#include "foundation/files/SFolder.h"
#include "foundation/system/SLocation.h"
#include "library/database/SLibSQLDatabase.h"

namespace
{
/** The loudest sample of a cue's full mix: about -1 dB below full scale. */
constexpr float kPeakLevel = 0.89f;
/** The rate of the hit files. */
constexpr int kHitFileRate = 44100;

SFileSpec Below(const SFileSpec& root, eFolderLocation folder)
{
    SFileSpec spec = root;
    // AppendToPath reports success as 0. On failure the caller gets a default spec and has to test
    // IsValid before using it.
    if (spec.AppendToPath(SLocation::GetCommonSubFolderName(folder), true) != 0)
        return {};
    return spec;
}

SFileSpec FileIn(const SFileSpec& root, eFolderLocation folder, const std::string& name, const std::string& extension)
{
    SFileSpec spec = Below(root, folder);
    // The name is checked as one path element with its extension, so "DemoPulse" and "BLX" give
    // "DemoPulse.BLX". An invalid folder skips the append.
    if (!spec.IsValid() || spec.AppendToPath(FromUtf8(name + "." + extension), false) != 0)
        return {};
    return spec;
}

/** A cue played: its full mix and its layers. */
struct SPlayed
{
    // The sum of the layers after levelling, so its peak is kPeakLevel unless the cue is silent.
    SDemoTrack full;
    std::vector<SDemoTrack> layers;
};

/** Plays the cue and levels it: the layers keep their balance and add up to the full mix. */
std::vector<SDemoTrack> Perform(const SDemoCue& cue, SDemoTrack& full)
{
    // A cue without named layers still gets one buffer, because its player writes to layers[0].
    // The buffers share the cue's rate, length and channels, as the full mix does.
    std::vector<SDemoTrack> layers(std::max<size_t>(1, cue.layers.size()),
                                   SDemoTrack(cue.Rate(), cue.Length(), cue.channels));
    SDemoPerformance performance{cue, layers};
    cue.perform(performance);
    for (const SDemoTrack& layer : layers)
        full.Mix(layer);
    const float peak = full.Peak();
    // A silent cue has a peak of 0 and is left as it is, since the factor below would divide by
    // zero.
    if (peak > 0.0f)
    {
        // A mix peaking at 1.78 gives a factor of 0.5. The same factor goes to the full mix and
        // the layers; levelling a layer by its own peak would break the sum.
        const float factor = kPeakLevel / peak;
        full.Scale(factor);
        for (SDemoTrack& layer : layers)
            layer.Scale(factor);
    }
    return layers;
}

bool WriteSound(const SFileSpec& root, const std::string& name, const SDemoTrack& track, SDemoLibrarySummary& summary,
                SString& error)
{
    const SFileSpec file = SDemoLibrary::SoundFile(root, name);
    SString why;
    // Write runs only for a valid path. The counters below are touched after it succeeds, when the
    // file has its final size.
    if (!file.IsValid() || !SDemoSoundFile::Write(file, track.Channels(), track.GetSampleRate(), why))
    {
        error = FromUtf8("The sound file \"" + name + "\" cannot be written: ") + why;
        return false;
    }
    ++summary.soundFiles;
    summary.bytes += file.Size();
    return true;
}

bool DemoLibraryWriteLibrary(const SFileSpec& root, const SDemoLibraryInfo& library, SDemoLibrarySummary& summary, SString& error)
{
    // Each cue is played on a thread of its own; the files are written in order.
    std::vector<std::future<SPlayed>> played;
    // The lambda keeps a reference to the cue, so the library must outlive the threads. An early
    // return below still holds to this: destroying a future from std::async waits for its thread
    // to finish.
    for (const SDemoCue& cue : library.cues)
        played.push_back(std::async(std::launch::async, [&cue] {
            SDemoTrack full(cue.Rate(), cue.Length(), cue.channels);
            std::vector<SDemoTrack> layers = Perform(cue, full);
            return SPlayed{std::move(full), std::move(layers)};
        }));
    for (size_t c = 0; c < library.cues.size(); ++c)
    {
        const SDemoCue& cue = library.cues[c];
        // Waits for cue c, however many later ones are ready, so files appear in score order. A
        // future can be read only once, hence the local copy of the result.
        const SPlayed sound = played[c].get();
        if (!WriteSound(root, SDemoCatalogue::MainFileName(cue), sound.full, summary, error))
            return false;
        // Counts the named layers, not the buffers: a cue without names writes just its full mix,
        // while one with three names writes four files.
        for (size_t k = 0; k < cue.layers.size(); ++k)
            if (!WriteSound(root, SDemoCatalogue::LayerFileName(cue, k), sound.layers[k], summary, error))
                return false;
        ++summary.cues;
    }

    SString why;
    const SFileSpec blocking = SDemoLibrary::BlockingFile(root, library);
    if (!blocking.IsValid() || !SDemoBlocking::Write(library, blocking, SDemoLibrary::kSampleRate, why))
    {
        error = FromUtf8("The blocking file of \"" + library.name + "\" cannot be written: ") + why;
        return false;
    }
    summary.bytes += blocking.Size();

    // The catalogue goes last: a library that is listed has its files in place.
    const SFileSpec catalogue = SDemoLibrary::CatalogueFile(root, library);
    if (!catalogue.IsValid() || !SDemoCatalogue::Write(library, catalogue, why))
    {
        error = FromUtf8("The catalogue of \"" + library.name + "\" cannot be written: ") + why;
        return false;
    }
    summary.bytes += catalogue.Size();
    ++summary.libraries;
    return true;
}

bool WriteHitFiles(const SFileSpec& root, const std::vector<SDemoHitFile>& hits, SDemoLibrarySummary& summary,
                   SString& error)
{
    for (const SDemoHitFile& hit : hits)
    {
        const SFileSpec file = SDemoLibrary::HitFile(root, hit);
        // The set's folder is derived from the file's own path, so the two cannot disagree.
        SFileSpec folder = file.GetSpecNoFileName();
        SDemoTrack track(kHitFileRate, hit.length, 2);
        hit.perform(track, hit.length);
        // A hit is levelled alone, since it has no layers to stay in balance with; silence is
        // again left unscaled.
        if (const float peak = track.Peak(); peak > 0.0f)
            track.Scale(kPeakLevel / peak);
        SString why;
        // The order matters: the path is tested first, then the folder is made if missing, and
        // only then is the file written into it.
        if (!file.IsValid() || (!folder.Exists() && !SFolder(folder).CreatePathToFolder()) ||
            !SDemoSoundFile::Write(file, track.Channels(), kHitFileRate, why, false))
        {
            error = FromUtf8("The hit file \"" + hit.set + "/" + hit.name + "\" cannot be written: ") + why;
            return false;
        }
        ++summary.hitFiles;
        summary.bytes += file.Size();
    }
    return true;
}
/**
    Makes a folder and the folders above it that are missing; false with `error` naming the
    folder and the reason when it cannot be made (a file in the way, no permission, ...).
*/
bool MakeFolder(const std::filesystem::path& path, SString& error)
{
    // Returns false so that a failing step can set the error and leave in one statement.
    const auto cannot = [&](const std::string& why) {
        error = FromUtf8("The folder \"" + path.string() + "\" cannot be made: " + why + ".");
        return false;
    };
    std::error_code code;
    // The nearest part of the path that is there must be a folder.
    for (std::filesystem::path above = path; !above.empty(); above = above.parent_path())
    {
        // The overloads taking an error code report trouble there instead of throwing. A missing
        // part sends the search one level up: for a/b/c with a file at a/b, c is not found, then
        // a/b is named as the obstacle.
        const std::filesystem::file_status status = std::filesystem::status(above, code);
        if (std::filesystem::exists(status))
        {
            if (!std::filesystem::is_directory(status))
                return cannot(above == path ? "it is a file" : "\"" + above.string() + "\" is a file");
            break;
        }
        // A root directory is its own parent, so without this test the loop would never end.
        if (above == above.parent_path())
            break;
    }
    // The return value is ignored because it is also false when the folder was there already; only
    // the error code tells failure.
    std::filesystem::create_directories(path, code);
    if (code)
        return cannot(code.message());
    if (!std::filesystem::is_directory(path, code))
        return cannot("it is not a folder");
    return true;
}
} // namespace

SFileSpec SDemoLibrary::SoundFile(const SFileSpec& root, const std::string& name)
{
    return FileIn(root, eSoundFilesFolder, name, kSoundFileExtension);
}

// One level deeper than the other files: the set is a folder and the hit a file in it. Any failed
// step gives an invalid spec.
SFileSpec SDemoLibrary::HitFile(const SFileSpec& root, const SDemoHitFile& hit)
{
    SFileSpec spec = Below(root, eHitSoundFilesFolder);
    if (!spec.IsValid() || spec.AppendToPath(FromUtf8(hit.set), true) != 0 ||
        spec.AppendToPath(FromUtf8(hit.name + ".wav"), false) != 0)
        return {};
    return spec;
}

// Uses blockingName, not the display name, so "Demo Pulse" is stored under "DemoPulse", the same
// base name as its blocking file.
SFileSpec SDemoLibrary::CatalogueFile(const SFileSpec& root, const SDemoLibraryInfo& library)
{
    return FileIn(root, eLibrariesFolder, library.blockingName, Utf8(ksDatabaseExtension));
}

// Shares the folder and extension of the catalogues, so no library may take the master's name as
// its blockingName.
SFileSpec SDemoLibrary::MasterFile(const SFileSpec& root)
{
    return FileIn(root, eLibrariesFolder, Utf8(ksMasterDatabaseFileName), Utf8(ksDatabaseExtension));
}

SFileSpec SDemoLibrary::BlockingFile(const SFileSpec& root, const SDemoLibraryInfo& library)
{
    return FileIn(root, eEncodingFolder, library.blockingName, kBlockingExtension);
}

bool SDemoLibrary::Make(const SFileSpec& root, SString& error, SDemoLibrarySummary* summary,
                        const std::function<void(const SString&)>& progress, eDemoSet set)
{
    return Make(root, GetDemoLibraries(set), GetDemoHitFiles(set), error, summary, progress);
}

bool SDemoLibrary::Make(const SFileSpec& root, const std::vector<SDemoLibraryInfo>& libraries,
                        const std::vector<SDemoHitFile>& hits, SString& error, SDemoLibrarySummary* summary,
                        const std::function<void(const SString&)>& progress)
{
    // Collected locally and copied to the caller only at the end, so a failed run leaves the
    // caller's summary untouched.
    SDemoLibrarySummary written;
    if (!root.IsValid() || !root.IsLocal())
    {
        error = u"The demo library needs a local folder.";
        return false;
    }
    // The target first, so that a file in its way is named as the user gave it.
    const std::filesystem::path rootPath(root.GetNativePath());
    if (!MakeFolder(rootPath, error))
        return false;
    // The hit folder is not in this list: WriteHitFiles makes it on demand, so a run without hits
    // does not create it.
    for (eFolderLocation folder : {eLibrariesFolder, eSoundFilesFolder, eModifiedSoundFilesFolder, eEncodingFolder,
                                   ePreviewsFolder, eUpdatePacksFolder})
    {
        const std::filesystem::path path = rootPath / Utf8(SLocation::GetCommonSubFolderName(folder));
        if (!MakeFolder(path, error))
            return false;
    }

    for (const SDemoLibraryInfo& library : libraries)
    {
        // The counters run on across libraries. With 2 cues before and 4 after, the line for this
        // library says 2.
        const long before = written.cues;
        if (!DemoLibraryWriteLibrary(root, library, written, error))
            return false;
        if (progress)
            progress(FromUtf8(library.name + ": " + std::to_string(written.cues - before) + " cues"));
    }
    // The master database last: the folder it completes holds every library it stands for.
    const SFileSpec master = MasterFile(root);
    SString why;
    if (!master.IsValid() || !SDemoCatalogue::WriteMaster(master, why))
    {
        error = SString(u"The master database cannot be written: ") + why;
        return false;
    }
    written.bytes += master.Size();
    // Hits come after even the master database, so a failure here returns false with the libraries
    // already complete on disk.
    if (!WriteHitFiles(root, hits, written, error))
        return false;
    if (progress && written.hitFiles > 0)
        progress(FromUtf8("Hit files: " + std::to_string(written.hitFiles)));
    if (summary != nullptr)
        *summary = written;
    return true;
}
