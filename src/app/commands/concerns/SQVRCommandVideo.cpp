// A timeline document's reference video set and removed, the player's reading of it, and the
// import of its sound onto a locked track of its own.

#include "app/commands/concerns/SQVRCommandVideo.h"

#include "app/commands/SImportAudioQuestion.h"
#include "app/commands/SQVRCommandController.h"
#include "app/commands/SUndoStep.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SSoundController.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/files/SFolder.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportVideo.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
const SString kAiff(u"aiff");
/** How many numbered names an untitled project's sound tries before it gives up. */
constexpr unsigned long kMaxNumberedNames = 9999;

SString WithExtension(const SString& base)
{
    return base + SString(u".") + kAiff;
}

/** The file of the name in the folder. */
SFileSpec InFolder(const SFileSpec& folder, const SString& name)
{
    SFileSpec file = folder;
    if (file.AppendToPath(name) != 0)
        return {};
    return file;
}

/** "name.aiff", else "name 2.aiff", "name 3.aiff" … : the first that is not in the folder. */
SFileSpec UniqueIn(const SFileSpec& folder, const SString& base)
{
    for (unsigned long n = 1; n <= kMaxNumberedNames; ++n)
    {
        const SString name = n == 1 ? base : base + SString(u" ") + SString(n);
        SFileSpec file = InFolder(folder, WithExtension(name));
        if (file.IsValid() && !file.Exists())
            return file;
    }
    return {};
}
} // namespace

// ----- a video's sound -----

SFileSpec SQVRCommandVideo::VideoAudioDestination(const SFileSpec& video, const SString& title) const
{
    SFileSpec folder = SLocation::Get()->GetFolder(eDocumentsFolder);
    if (!folder.IsValid() || folder.AppendToPath(SString(SQVRCommandController::ksVideoAudioFolder), true) != 0)
        return {};
    if (!folder.Exists() && !SFolder(folder).CreatePathToFolder())
        return {};
    const SFileSpec& project = Project() != nullptr ? Project()->GetProjectFile() : SFileSpec();
    if (project.IsValid())
        return InFolder(folder, WithExtension(SFileSpecBase::String2ValidFileName(project.GetFileNameNoExtension())));
    // An untitled project has no name of its own: the tab's, else the video's, and never the
    // name another untitled project's sound already has.
    SString base = !title.IsEmpty() ? title : video.GetFileNameNoExtension();
    if (base.IsEmpty())
        base = SString(u"Untitled");
    return UniqueIn(folder, SFileSpecBase::String2ValidFileName(base));
}

bool SQVRCommandVideo::ImportVideosAudioIntoCurrentProject(const SFileSpec& video, const SString& title)
{
    if (Project() == nullptr)
        return false;
    SFileSpec destination;
    bool useExisting = false;
    if (SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioLocation))
    {
        destination = VideoAudioDestination(video, title);
        if (!destination.IsValid())
            return false;
        if (destination.Exists())
        {
            SImportAudioQuestion question(destination.GetPath());
            switch (question.Ask())
            {
            case SImportAudioQuestion::kCancel: return false;
            case SImportAudioQuestion::kUseExisting: useExisting = true; break;
            case SImportAudioQuestion::kOverwrite: break;
            }
        }
    }
    else
    {
        // The panel never removes what is there: the extraction replaces it once complete.
        const SFileSpec& project = Project()->GetProjectFile();
        SString proposed;
        if (project.IsValid())
            proposed = InFolder(project.GetSpecNoFileName(), WithExtension(project.GetFileNameNoExtension())).GetPath();
        else if (const SFileSpec suggested = VideoAudioDestination(video, title); suggested.IsValid())
            proposed = suggested.GetPath();
        SFileChooser chooser;
        destination = chooser.DesignateAIFFFile(nullptr, proposed, SString());
    }
    if (!destination.IsValid())
        return false;

    if (!useExisting)
    {
        const SRunModeInfo& runMode = SAppInfo::Get()->GetRunModeInfo();
        if (SExportVideo::ExtractAudioFromVideo(video, destination, &runMode) != 0)
        {
            SMessageDialog::Get()->ShowMessage("EXPORT_EXTRACT_AUDIO_FAILED", SMessageDialogBase::kErrTypeOk);
            return false;
        }
    }
    SSoundFileMgr* files = SSoundFileMgr::Get();
    files->ImportSpec(destination, true);
    SSoundFile* file = files->GetSoundFile(destination);
    SSeqTrack* master = m_Commands.GetTheMasterTrack();
    if (file == nullptr || master == nullptr)
        return false;

    auto track =
        std::make_shared<SSeqTrack>(static_cast<SSeqTrackBase::eTrackUsage>(SQVRCommandController::kVideoSoundUsage));
    if (!master->AddChildTrack(track, 0))
        return false;
    SSeqTrack* target = track.get();
    if (!m_Commands.SCommandController::InsertSoundFile(*file, true, &target, STime(0.0), file->GetFileLength(), false,
                                                        nullptr))
    {
        // No empty track of the video's sound is left behind.
        master->DetachChildTrack(track);
        return false;
    }
    SBinFiles::Add(*files, *file);
    m_Commands.DeselectAllElements();
    track->SetLocked(true);
    m_Commands.DeselectAllMarkers();
    m_Commands.DeselectAllMixes();
    m_Commands.DeselectAllVolumePoints();
    m_Commands.BringSelectionIntoView();
    return true;
}

bool SQVRCommandVideo::SetReferenceVideo(const SFileSpec& video)
{
    SQVRProjectController* owner = m_Commands.GetQVROwner();
    SSoundController* sound = m_Commands.GetSoundController();
    if (owner == nullptr || sound == nullptr || Project() == nullptr || !video.IsValid())
        return false;
    const SFileSpec previous = Project()->GetRefVideo();
    if (video == previous)
    {
        // The same video again: only its sound goes, for a new import.
        removeVideoSoundFile();
        return true;
    }
    // The player tries the file first: one it cannot open changes nothing.
    if (!sound->SetVideoFile(video))
    {
        sound->SetVideoFile(previous);
        return false;
    }
    const STime start = Project()->GetLeftEdgeOffset();
    const SRangeTime range(start, start + sound->GetVideoLength());
    const float volume = Project()->GetVideoVolume();
    // The old video's sound goes first, outside the step: its file is closed, so no step may bring it back.
    removeVideoSoundFile();
    SUndoStep step(m_Commands, "UNDO_VIDEO_SET", SUndoStep::eSnapshot::kVideo);
    Project()->SetVideoInfo(&video, &range, &volume);
    return step.Commit();
}

bool SQVRCommandVideo::RemoveReferenceVideo()
{
    SQVRProjectController* owner = m_Commands.GetQVROwner();
    if (owner == nullptr || Project() == nullptr || !Project()->GetRefVideo().IsValid())
        return false;
    m_Commands.StopPlaying();
    removeVideoSoundFile();
    SUndoStep step(m_Commands, "UNDO_VIDEO_REMOVE", SUndoStep::eSnapshot::kVideo);
    Project()->SetVideoInfo(nullptr, nullptr, nullptr);
    return step.Commit();
}

bool SQVRCommandVideo::SetVideoInfo(const SFileSpec* video, const SRangeTime* range, const float* volume)
{
    SQVRProjectController* owner = m_Commands.GetQVROwner();
    if (owner == nullptr || Project() == nullptr)
        return false;
    const bool clear = video == nullptr && range == nullptr && volume == nullptr;
    const SRangeTime& held = Project()->GetRefVideoRange();
    const bool same =
        clear ? !Project()->GetRefVideo().IsValid() && Project()->GetVideoVolume() == 1.0f
              : (video == nullptr || *video == Project()->GetRefVideo()) &&
                    (range == nullptr || (range->GetStart() == held.GetStart() && range->GetEnd() == held.GetEnd())) &&
                    (volume == nullptr || *volume == Project()->GetVideoVolume());
    if (same)
        return false;
    SUndoStep step(m_Commands, clear ? "UNDO_VIDEO_REMOVE" : "UNDO_VIDEO_SET", SUndoStep::eSnapshot::kVideo);
    Project()->SetVideoInfo(video, range, volume);
    return step.Commit();
}

bool SQVRCommandVideo::removeVideoSoundFile()
{
    SSeqTrack* master = m_Commands.GetTheMasterTrack();
    if (master == nullptr)
        return true;
    std::shared_ptr<SSeqTrackBase> track;
    {
        SSeqTrack::TrackList tracks;
        master->GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3), SSeqTrackBase::eTrackSearchAny,
                               false);
        for (const std::shared_ptr<SSeqTrackBase>& child : tracks)
            if (static_cast<unsigned long>(child->GetUsage()) == SQVRCommandController::kVideoSoundUsage)
            {
                track = child;
                break;
            }
    }
    if (track == nullptr)
        return true;
    m_Commands.StopPlaying();
    SSoundFile* file = nullptr;
    {
        SElementList elements;
        track->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        file = elements.empty() ? nullptr : elements.front()->GetSourceFile();
    }
    master->DetachChildTrack(track);
    // The track and its elements go before their file may.
    track.reset();
    // The bin lets the file go unless another project still plays it.
    if (file != nullptr)
        if (SSoundFileMgr* registry = SSoundFileMgr::GetIfExists())
            registry->CloseSoundFile(SSoundFileFlags(SSoundFileFlags::eProjectFile), file, false, false);
    return true;
}
