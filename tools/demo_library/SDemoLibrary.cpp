#include "demo_library/SDemoLibrary.h"

#include <algorithm>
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

SFileSpec Below(const SFileSpec& root, eFolderLocation folder)
{
    SFileSpec spec = root;
    if (spec.AppendToPath(SLocation::GetCommonSubFolderName(folder), true) != 0)
        return {};
    return spec;
}

SFileSpec FileIn(const SFileSpec& root, eFolderLocation folder, const std::string& name, const std::string& extension)
{
    SFileSpec spec = Below(root, folder);
    if (!spec.IsValid() || spec.AppendToPath(FromUtf8(name + "." + extension), false) != 0)
        return {};
    return spec;
}

/** Plays the cue and levels it: the layers keep their balance and add up to the full mix. */
std::vector<SDemoTrack> Perform(const SDemoCue& cue, SDemoTrack& full)
{
    std::vector<SDemoTrack> layers(std::max<size_t>(1, cue.layers.size()),
                                   SDemoTrack(SDemoLibrary::kSampleRate, cue.Length()));
    SDemoPerformance performance{cue, layers};
    cue.perform(performance);
    for (const SDemoTrack& layer : layers)
        full.Mix(layer);
    const float peak = full.Peak();
    if (peak > 0.0f)
    {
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
    if (!file.IsValid() || !SDemoSoundFile::Write(file, track.Samples(), track.GetSampleRate(), why))
    {
        error = FromUtf8("The sound file \"" + name + "\" cannot be written: ") + why;
        return false;
    }
    ++summary.soundFiles;
    summary.bytes += file.Size();
    return true;
}

bool WriteLibrary(const SFileSpec& root, const SDemoLibraryInfo& library, SDemoLibrarySummary& summary, SString& error)
{
    for (const SDemoCue& cue : library.cues)
    {
        SDemoTrack full(SDemoLibrary::kSampleRate, cue.Length());
        const std::vector<SDemoTrack> layers = Perform(cue, full);
        if (!WriteSound(root, SDemoCatalogue::MainFileName(cue), full, summary, error))
            return false;
        for (size_t k = 0; k < cue.layers.size(); ++k)
            if (!WriteSound(root, SDemoCatalogue::LayerFileName(cue, k), layers[k], summary, error))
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
} // namespace

SFileSpec SDemoLibrary::SoundFile(const SFileSpec& root, const std::string& name)
{
    return FileIn(root, eSoundFilesFolder, name, kSoundFileExtension);
}

SFileSpec SDemoLibrary::CatalogueFile(const SFileSpec& root, const SDemoLibraryInfo& library)
{
    return FileIn(root, eLibrariesFolder, library.blockingName, Utf8(ksDatabaseExtension));
}

SFileSpec SDemoLibrary::BlockingFile(const SFileSpec& root, const SDemoLibraryInfo& library)
{
    return FileIn(root, eEncodingFolder, library.blockingName, kBlockingExtension);
}

bool SDemoLibrary::Make(const SFileSpec& root, SString& error, SDemoLibrarySummary* summary,
                        const std::function<void(const SString&)>& progress)
{
    SDemoLibrarySummary written;
    if (!root.IsValid() || !root.IsLocal())
    {
        error = u"The demo library needs a local folder.";
        return false;
    }
    for (eFolderLocation folder : {eLibrariesFolder, eSoundFilesFolder, eModifiedSoundFilesFolder, eEncodingFolder,
                                   ePreviewsFolder, eUpdatePacksFolder})
    {
        const SFileSpec spec = Below(root, folder);
        if (!spec.IsValid() || (!spec.Exists() && !SFolder(spec).CreatePathToFolder()) || !spec.IsFolder())
        {
            error = SString(u"The folder ") + spec.GetPath() + SString(u" cannot be made.");
            return false;
        }
    }

    for (const SDemoLibraryInfo& library : GetDemoLibraries())
    {
        const long before = written.cues;
        if (!WriteLibrary(root, library, written, error))
            return false;
        if (progress)
            progress(FromUtf8(library.name + ": " + std::to_string(written.cues - before) + " cues"));
    }
    if (summary != nullptr)
        *summary = written;
    return true;
}
