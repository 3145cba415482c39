// Giving up a library, and deleting cues' local files.
#include "library/manager/SLibraryMgr.h"

#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileOps.h"
#include "library/records/SCueInfo.h"
#include "library/dialogs/SLibraryRemoveDlg.h"
#include "ui/dialogs/SMessageDialog.h"

bool SLibraryMgr::AskRemoveLibrary(SLibraryInfo& library, juce::Component* window)
{
    if (library.GetLibraryID() == 0)
        return false;
    SLibraryRemoveDlg dialog(window);
    dialog.SetLibraryName(library.GetLibraryName());
    dialog.SetHasLocalCues(library.GetNumCuesLocal() != 0);
    if (!dialog.Show(window, nullptr))
        return false;

    bool removed = true;
    if (dialog.GetDeleteLocalFiles())
        removed = RemoveCues(library, SLibSQLDatabase::eScopeAll, nullptr);
    if (removed)
    {
        removed = library.GetLibraryID() != 0 && library.IsOwned();
        if (removed)
        {
            library.SetOwnedFlag(false);
            SetLibOwned(library.GetLibraryID(), false);
        }
    }
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
    return removed;
}

bool SLibraryMgr::RemoveCues(const SLibraryInfo& library, SLibSQLDatabase::eScope scope, juce::Component* window)
{
    if (library.GetLibraryID() == 0)
        return false;
    std::vector<SCueInfo> cues;
    library.GetCues(cues);
    return RemoveCues(cues, scope, window);
}

bool SLibraryMgr::RemoveCues(std::vector<SCueInfo>& cues, SLibSQLDatabase::eScope /*scope*/, juce::Component* window)
{
    const SStretchSettings recorded;
    std::vector<SFileSpec> files;
    // The cues the user chose to keep: a purchased single whose removal was cancelled.
    std::vector<bool> kept(cues.size(), false);
    bool singleConfirmed = false;
    for (size_t i = 0; i < cues.size(); ++i)
    {
        SCueInfo& cue = cues[i];
        VerifyAndUpdateCueStatus(cue);
        // The question is whether to delete a bought cue's files from this computer: a single
        // without files here is not asked about, and keeps its purchase and everything else.
        if (cue.IsSingle() && !cue.IsOnline())
        {
            kept[i] = true;
            continue;
        }
        if (cue.IsSingle())
        {
            if (!SMessageDialog::Get()->ShowMessage("LIBPROP_QUERY_REMOVE_PURCHASED_CUE",
                                                    SMessageDialogBase::kErrTypeOkCancel, cue.GetCueName()))
            {
                kept[i] = true;
                continue;
            }
            singleConfirmed = true;
        }
        if (cue.IsOnline())
        {
            if (cue.GetPath().Exists())
                files.push_back(cue.GetPath());
            if (cue.IsMultiLayer())
            {
                std::vector<SCueFilePtr> layers;
                cue.GetLayers(layers);
                for (const SCueFilePtr& layer : layers)
                {
                    const SFileSpec path = cue.GetLayerPathFromCueFile(*layer, recorded);
                    if (path.IsValid() && path.Exists())
                        files.push_back(path);
                }
            }
        }
        cue.DeleteStretchedFiles();
    }

    const bool deleted = files.empty() || SFileOps(files).Delete(window) == 0;
    if (singleConfirmed || (!files.empty() && deleted))
        for (size_t i = 0; i < cues.size(); ++i)
        {
            // A cue the user kept keeps its files, so it keeps its location too.
            if (kept[i])
                continue;
            SCueInfo& cue = cues[i];
            UpdateUserInfoForLocationIdAndPath(cue.GetCueID(), 0, SFileSpec(), cue.IsSingle());
            cue.SetLocationID(0);
            cue.SetPath(SFileSpec());
            cue.SetOnline(false);
        }
    return deleted;
}
