// Copying cues from their library discs to the default location's "Sound Files" folder.
#include "library/manager/SLibraryMgr.h"

#include <sys/stat.h>

#include <cstdint>

#include "assembly/sound/SStretchSettings.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileOps.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/records/SCueInfo.h"
#include "library/dialogs/SRequestMediaDlg.h"
#include "ui/dialogs/SFileOpsUI.h"

namespace {

/** What a copied sound file without an extension is named with. */
const SString ksSoundFileExtension(u"sds");

/** Whether anything, a dangling link included, has the path. */
bool Occupied(const SFileSpec& item)
{
    // lstat looks at the link itself, where stat would follow it and report a dangling link as
    // missing. Any lstat error counts as not occupied.
    struct stat st {};
    const std::string path = item.GetNativePath();
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

/** Among a cue's disc files that exist, the first of the highest sample-rate class; invalid when none exists. */
SFileSpec BestDiscFile(const std::vector<SCueFilePtr>& files)
{
    SFileSpec chosen;
    int chosenClass = -1;
    for (const SCueFilePtr& file : files)
    {
        if (file->m_CDPath.IsEmpty())
            continue;
        const SFileSpec candidate(file->m_CDPath, false);
        // The strict comparison keeps the first file on a tie: classes 0, 1, 1 choose the second
        // file. Starting from -1 lets a file of class 0 be chosen when there is no better one.
        if (candidate.IsValid() && candidate.Exists() && file->m_RateClass > chosenClass)
        {
            chosen = candidate;
            chosenClass = file->m_RateClass;
        }
    }
    return chosen;
}

/** The disc file of a layer: the chosen main file's folder with the layer's name and the main file's extension. */
SFileSpec LayerDiscFile(const SFileSpec& chosen, const SCueFile& layer)
{
    // With "/Disc/A/Rain.wav" chosen and a layer named "Rain_2", the result is
    // "/Disc/A/Rain_2.wav". The layer's own disc path is not consulted, so all layers come from
    // the same folder as the main file.
    SString name = SFileSpec::String2ValidFileName(layer.m_FileName);
    const SString extension = chosen.GetFileNameExtension();
    if (!extension.IsEmpty())
        name = name + SString(u".") + extension;
    SFileSpec file = chosen;
    // "." and ".." would name the folder or its parent instead of a file, so they are refused
    // along with an empty name.
    if (name.IsEmpty() || name == SString(u".") || name == SString(u"..") || file.SetFileName(name) != 0)
        return SFileSpec();
    return file;
}

} // namespace

// Runs the list version on a copy and writes it back only on success, so a cancelled or failed
// copy leaves the caller's record as it was. A cue without a valid ID counts as nothing to do.
short SLibraryMgr::CopyCue(SCueInfo& cue, juce::Component* window, const SRunModeInfo* runMode)
{
    if (cue.GetCueID() <= 0)
        return 0;
    std::vector<SCueInfo> cues{cue};
    const short result = CopyCues(cues, window, runMode);
    if (result == 0)
        cue = cues.front();
    return result;
}

// The cues are read from the library into a local list, so their refreshed records end with this
// call. Silent mode is reported as a cancellation.
short SLibraryMgr::CopyCues(const SLibraryInfo& library, juce::Component* window)
{
    if (library.GetLibraryID() == 0 || SAppInfo::Get()->GetRunModeInfo().m_bSilent)
        return SFileError::kUserCanceled;
    std::vector<SCueInfo> cues;
    library.GetCues(cues);
    return CopyCues(cues, window, nullptr);
}

// Works in two stages: first it gathers the disc files of all cues, asking for discs as needed,
// then it copies them in one operation. Cancelling a request therefore leaves nothing half copied.
short SLibraryMgr::CopyCues(std::vector<SCueInfo>& cues, juce::Component* window, const SRunModeInfo* runMode)
{
    const SStretchSettings recorded;
    std::vector<SFileSpec> sources;
    for (SCueInfo& cue : cues)
    {
        // The status is refreshed first because the test below relies on it to skip cues that are
        // already fully local.
        VerifyAndUpdateCueStatus(cue);
        if (cue.IsOnline() && cue.AreAllLayersLocal(recorded))
            continue;
        // Reached only for a cue that needs copying. Without permission for messages the whole
        // call is cancelled, even if the disc happens to be mounted.
        if (!SRunModeInfo::AllowsMessages(runMode))
            return SFileError::kUserCanceled;
        std::vector<SCueFilePtr> files;
        cue.GetFiles(files);
        if (files.empty())
            continue;
        SFileSpec chosen = BestDiscFile(files);
        // Asks again until one of the cue's files is found on a mounted disc; refusing the dialog
        // is the only other way out. The copy-at-mount choice is stored only when the dialog is
        // accepted.
        while (!chosen.IsValid())
        {
            SRequestMediaDlg request(window);
            request.SetCue(&cue);
            request.SetCopyAtMount(SUserPrefs::Get()->GetLibCopyAtMount());
            if (!request.Show(window, nullptr))
                return SFileError::kUserCanceled;
            SUserPrefs::Get()->SetLibCopyAtMount(request.GetCopyAtMount());
            chosen = BestDiscFile(files);
        }
        if (cue.IsMultiLayer())
        {
            std::vector<SCueFilePtr> layers;
            cue.GetLayers(layers);
            for (const SCueFilePtr& layer : layers)
                if (const SFileSpec file = LayerDiscFile(chosen, *layer); file.IsValid())
                    sources.push_back(file);
        }
        sources.push_back(chosen);
    }
    if (sources.empty())
        return 0;

    const SFileSpec folder = GetDefaultSubFolder(eSoundFilesFolder);
    std::vector<SFileSpec> destinations;
    // What the folder held before the copy is the user's and stays, whatever the copy does.
    std::vector<bool> existedBefore;
    for (const SFileSpec& source : sources)
    {
        SFileSpec destination = folder;
        destination.AppendToPath(source.GetFileName(), false);
        // sources, destinations and existedBefore run in parallel: the same index means the same
        // file in all three.
        destinations.push_back(destination);
        existedBefore.push_back(Occupied(destination));
    }

    SBroadcast::Get()->BroadcastGlobal(kMsgDisplayingModelessBox, reinterpret_cast<void*>(std::uintptr_t{1}), nullptr);
    SFileOpsUI copy(sources);
    const int result = copy.Copy(folder, GetStringPak().GetString("TXT_COPY_FILES"), window);
    // Sent before the result is examined, so the notice that the box is gone follows on failure
    // too.
    SBroadcast::Get()->BroadcastGlobal(kMsgDisplayingModelessBox, nullptr, nullptr);

    if (result != SFileError::kNoErr)
    {
        // After a failed or cancelled copy, only files that now exist and did not before are
        // deleted.
        std::vector<SFileSpec> made;
        for (size_t i = 0; i < destinations.size(); ++i)
            if (!existedBefore[i] && Occupied(destinations[i]))
                made.push_back(destinations[i]);
        if (!made.empty())
            SFileOps(made).Delete();
        return static_cast<short>(result);
    }

    // Discs may hold sound files without an extension: a copied "Rain" becomes "Rain.sds". Files
    // that have an extension keep their names.
    for (size_t i = 0; i < destinations.size(); ++i)
    {
        SFileSpec& destination = destinations[i];
        if (!destination.GetFileNameExtension().IsEmpty() || !destination.Exists())
            continue;
        SFileSpec renamed = destination;
        renamed.SetFileNameExtension(ksSoundFileExtension);
        // A sound file of that name already there stays as it is.
        if (!Occupied(renamed))
            destination.Rename(renamed.GetFileName());
    }
    // Runs after the renaming, so locations are updated against the final file names. Cues that
    // needed no copy are refreshed as well, and one no longer found by its ID keeps the record it
    // had.
    for (SCueInfo& cue : cues)
    {
        UpdateCueLocation(cue);
        SCueInfo updated;
        if (GetCueFromID(cue.GetCueID(), updated))
        {
            updated.SetStatusVerified(true);
            cue = updated;
        }
    }
    return 0;
}
