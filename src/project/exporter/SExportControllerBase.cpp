// The export entry, the single-file exports and the render of one range.
#include "project/exporter/SExportControllerBase.h"

#include "engine/export/CExportWriters.h"
#include "foundation/files/SFolder.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/text/SText.h"
#include "project/document/SEmbedProjectData.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportNaming.h"
#include "project/export/SExportSettings.h"
#include "project/export/SExportVideo.h"
#include "project/exporter/SExportEngine.h"
#include "project/exporter/SSequenceExportList.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// Slack in seconds for comparing times, so that rounding in the last digits does not push an
// element out of a range or turn an empty range into an inverted one.
constexpr double kTolerance = 1e-5;
// A start beyond real positions (about 115 days), so the first element that widens the bounds
// replaces it.
constexpr double kNoStart = 10000000.0;

const auto kExportControllerBaseGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);

// The single-file exports offer a save panel for these two formats only and refuse other types
// before a panel opens.
bool IsSavePanelType(long fileType)
{
    return fileType == SExportSettings::eFileWAV || fileType == SExportSettings::eFileAIFF;
}

/** The track or any of its group and audio descendants is soloed. */
bool IsSoloed(const SSeqTrack& track)
{
    if (track.IsSolo())
        return true;
    SSeqTrack::TrackList children;
    track.GetChildTracks(children, kExportControllerBaseGroupOrAudio, SSeqTrackBase::eTrackSearchAny, true);
    for (const auto& child : children)
        if (child->IsSolo())
            return true;
    return false;
}

/** The earliest start and latest end of the elements that widened it. */
struct SRenderBounds
{
    double start = kNoStart;
    double end = 0.0;
    void Widen(const SElementBase& element)
    {
        // Elements at 2 to 5 s and 4 to 9 s give 2 to 9 s. With no element at all the bounds stay
        // at 10000000 to 0, an inverted range that ExportRange refuses.
        start = std::min(start, element.GetStart().GetSeconds());
        end = std::max(end, element.GetEnd().GetSeconds());
    }
};

bool WithinRange(const SElementBase& inner, const SElementBase& outer)
{
    return inner.GetStart().GetSeconds() >= outer.GetStart().GetSeconds() - kTolerance &&
           inner.GetEnd().GetSeconds() <= outer.GetEnd().GetSeconds() + kTolerance;
}

SElementList AudioElements(const SSeqTrackBase& track)
{
    SElementList elements;
    track.GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
    return elements;
}
} // namespace

// The engine factory may be null; ExportRange then falls back to the installed one.
SExportControllerBase::SExportControllerBase(SProjectData* project, std::shared_ptr<SExportEngineFactory> engines)
    : m_pProject(project), m_pStringPak(SText::Get()->GetStringPak(__FILE__)), m_pEngines(std::move(engines))
{
}

SExportControllerBase::~SExportControllerBase() = default;

// Settles the options, makes the target's folder, then hands over to one kind of export and
// returns whether it finished. The list of exported files is emptied on both sides of the work, so
// it describes a single run.
bool SExportControllerBase::Export(SExportSettings& settings, bool showMarkerOptions)
{
    // An export to a given target runs unattended: the dialog is skipped, and the flag tells the
    // later steps so.
    if (settings.m_eOperation == eExportToTarget)
        settings.m_bNoDialog = true;
    else if (!settings.m_bNoDialog && !ShowExportDialog(settings, showMarkerOptions))
        return false;

    // A target given beforehand may lie in a folder that does not exist yet. It has to be there
    // before a temporary file can be written beside the target.
    if (settings.m_TargetFile.IsValid())
    {
        const SFileSpec folder = settings.m_TargetFile.GetSpecNoFileName();
        if (folder.IsValid() && !folder.Exists())
            SFolder(folder).CreatePathToFolder();
    }
    m_ExportedFiles.clear();

    bool done = false;
    // The operation outranks the export type: with a given target the type is not looked at. A
    // type without a case leaves the result false.
    if (settings.m_eOperation == eExportToTarget)
        done = ExportFullSoundTrack(settings);
    else
        switch (settings.m_lExportType)
        {
        case 1: done = ExportFullSoundTrack(settings); break;
        case 2: done = ExportSoundtrackAndVideo(settings); break;
        case 3: done = ExportCurrentSelection(settings); break;
        case 4:
        case 5:
        case 6: done = ExportIntoMultiFile(settings); break;
        default: break;
        }

    m_ExportedFiles.clear();
    // The user's choice not to embed stands for the next export through this record too.
    settings.m_bEmbedProject = SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles();
    return done;
}

// Collects what the naming rules look at, lets SExportNaming build the name, then makes sure it
// has a file name and an extension. The naming element is the first selected one for a selection
// export, else the project's first; it may be null when there is none.
SFileSpec SExportControllerBase::SuggestedTarget(SExportSettings& settings, bool selection) const
{
    SExportNaming::SingleFileInputs inputs;
    inputs.noDialog = settings.m_bNoDialog;
    inputs.exportSpec = m_pProject->GetExportSpec();
    inputs.projectFile = m_pProject->GetProjectFile();
    SElementPtr element;
    if (selection)
    {
        const SElementList& selected = m_pProject->GetSelectedElements();
        if (!selected.empty())
            element = selected.front();
    }
    else
        element = m_pProject->GetFirstElement();
    inputs.element = element.get();
    // A negative version index means no version is chosen, and the name then goes without one.
    if (const auto* smart = dynamic_cast<const SSeqElementSmart*>(element.get()); smart && smart->GetVersionIndex() >= 0)
        inputs.versionName = smart->GetNthVersionName(static_cast<unsigned long>(smart->GetVersionIndex()));
    SFileSpec target = SExportNaming::SuggestedSingleFile(inputs);
    // A bare folder such as "/Music" becomes "/Music/Untitled" here and "/Music/Untitled.wav"
    // below.
    if (target.IsFolder() || target.GetFileName().IsEmpty())
        target.AppendToPath(SString(u"Untitled"));
    target.SetFileNameExtension(SString(settings.m_eFileType == SExportSettings::eFileAIFF ? u"aiff" : u"wav"));
    return target;
}

// Takes the target from the settings or from the save panel, then renders the whole root track
// into it. The project remembers the target in both cases, so the next suggestion can build on it.
bool SExportControllerBase::ExportFullSoundTrack(SExportSettings& settings)
{
    SSeqTrack* root = m_pProject->GetRootTrack();
    const SString prefix = SExportNaming::StrictNamingPrefixForFullSoundTrack(*root, SExportNaming::StrictNamingEnabled());

    SFileSpec target;
    if (settings.m_eOperation == eExportToTarget)
    {
        target = settings.m_TargetFile;
        if (!target.IsValid())
        {
            // This return bypasses FinishExport, so no message appears; the result record is the
            // only place that tells the caller why.
            if (settings.m_pResult != nullptr)
                settings.m_pResult->m_lErrorCode = kErrInvalidTarget;
            return false;
        }
        // Without a dialog nobody confirmed replacing a file this program did not write:
        // such a file stays, and the export takes a new name beside it.
        if (target.Exists() && !SEmbedProjectData::HasProject(target))
        {
            target.MakeUnique();
            // Written back so the caller can see which name was really used.
            settings.m_TargetFile = target;
        }
        m_pProject->SetExportSpec(target);
    }
    else
    {
        if (!IsSavePanelType(settings.m_eFileType))
            return false;
        target = ChooseSaveFile(SuggestedTarget(settings, false), settings.m_eFileType, prefix);
        // A cancelled panel leaves the remembered target as it was.
        if (target.IsValid())
            m_pProject->SetExportSpec(target);
    }
    if (!target.IsValid())
        return false;
    settings.m_sLastExportFolder = target.GetPathNoFileName();

    // The sound runs to the end of the latest element, whereas the movie export takes the
    // project's length as its end.
    const SRangeTime range(m_pProject->GetLeftEdgeOffset(), m_pProject->GetLatestElementEnd());
    const short code = RenderOneRange(range, root, target, settings);
    return FinishExport(code, "exFT", settings);
}

// Trims a copy of the track tree down to what is selected, measures the earliest start and latest
// end of what remains, and renders that range from the copy. Groups are handled in two passes:
// first the group's own elements, then those of its layers.
bool SExportControllerBase::ExportCurrentSelection(SExportSettings& settings)
{
    if (m_pProject->GetSelectedElements().empty() || !IsSavePanelType(settings.m_eFileType))
        return false;
    // The panel comes before the copying, so a cancel costs no work.
    const SFileSpec target = ChooseSaveFile(SuggestedTarget(settings, true), settings.m_eFileType, SString());
    if (!target.IsValid())
        return false;
    settings.m_sLastExportFolder = target.GetPathNoFileName();

    // The render works on a copy: the project and its selection stay as they are.
    const auto copy = std::dynamic_pointer_cast<SSeqTrack>(m_pProject->GetRootTrack()->MakeCopy());
    if (!copy)
        return false;

    SRenderBounds bounds;
    SSeqTrack::TrackList children;
    copy->GetChildTracks(children, kExportControllerBaseGroupOrAudio, SSeqTrackBase::eTrackSearchAny, false);
    for (const auto& child : children)
    {
        auto* track = dynamic_cast<SSeqTrack*>(child.get());
        if (track == nullptr)
            continue;
        const bool isGroup = (track->GetUsage() & SSeqTrackBase::eUsageGroup) != 0;
        SSeqTrack::TrackList layers;
        if (isGroup)
            track->GetChildTracks(layers, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);

        bool groupSelected = false;
        // AudioElements returns a list of its own, so detaching elements from the track does not
        // disturb this loop.
        for (const SElementPtr& element : AudioElements(*track))
        {
            if (!element->IsSelected())
            {
                track->DetachElement(element);
                continue;
            }
            bounds.Widen(*element);
            groupSelected = true;
            // What the group's layers play under a selected cue goes with it.
            for (const auto& layer : layers)
                for (const SElementPtr& inner : AudioElements(*layer))
                    if (WithinRange(*inner, *element))
                        inner->SetSelected(true);
        }
        // A plain audio track has no layers, so it is finished once its clips are rebuilt from the
        // elements left on it.
        if (!isGroup)
        {
            track->BuildSoundClipVector();
            continue;
        }
        // This pass must follow the marking above, because it detaches whatever is not selected.
        // Under a selected group cue of 10 to 20 s, a layer element of 12 to 15 s stays, but one
        // of 18 to 25 s goes unless it was selected itself.
        for (const auto& layer : layers)
        {
            auto* layerTrack = dynamic_cast<SSeqTrackEdit*>(layer.get());
            if (layerTrack == nullptr)
                continue;
            bool layerSelected = false;
            for (const SElementPtr& element : AudioElements(*layerTrack))
            {
                if (element->IsSelected())
                {
                    bounds.Widen(*element);
                    layerSelected = true;
                }
                else
                    layerTrack->DetachElement(element);
            }
            if (groupSelected || layerSelected)
                layerTrack->BuildSoundClipVector();
        }
    }
    // Both ends at zero mean the selection has no length, and the export ends without a message. A
    // selection that found nothing does not match here, since its start is still 10000000.
    if (std::abs(bounds.start) < kTolerance && std::abs(bounds.end) < kTolerance)
        return false;

    // A selection that found nothing stays inverted and is refused as such (23).
    const short code = RenderOneRange(SRangeTime(bounds.start, bounds.end), copy.get(), target, settings);
    return FinishExport(code, "exCS", settings);
}

// Chooses the movie's file, then leaves the sequence of render and mux to
// SExportVideo::ExportMovie, which calls back into RenderOneRange for the sound.
bool SExportControllerBase::ExportSoundtrackAndVideo(SExportSettings& settings)
{
    const SFileSpec video = m_pProject->GetRefVideo();
    if (!video.IsValid() || !video.Exists())
        return false;
    // The soundtrack rendered for the movie is a temporary file: it carries no project.
    settings.m_bEmbedProject = false;

    // The suggestion takes the video's extension in place of the sound's, so "Song.wav" beside a
    // "mov" video becomes "Song.mov". MakeUnique then keeps the proposed name off an existing
    // file; the user may still pick one.
    SFileSpec suggested = SuggestedTarget(settings, false);
    suggested.SetFileNameExtension(video.GetFileNameExtension());
    suggested.MakeUnique();
    const SFileSpec target = ChooseMovieFile(suggested);
    if (!target.IsValid())
        return false;
    m_pProject->SetExportSpec(target);
    settings.m_sLastExportFolder = target.GetPathNoFileName();
    // Tested before the render, so a locked file is reported at once and not after a long wait.
    if (target.IsLocked())
    {
        if (SRunModeInfo::AllowsMessages(settings.m_pRunModeInfo))
            SMessageDialog::Get()->ShowMessage("SM_CANT_SAVE_FILE", SMessageDialogBase::kErrTypeOk);
        return false;
    }

    SSeqTrack* root = m_pProject->GetRootTrack();
    const SRangeTime range(m_pProject->GetLeftEdgeOffset(), m_pProject->GetProjectLength());
    // The lambda captures locals by reference, so it must not outlive this call. It renders with
    // the settings it is handed, which ExportMovie has changed for the temporary soundtrack.
    const auto render = [&](const SFileSpec& soundtrack, SExportSettings& renderSettings) {
        return RenderOneRange(range, root, soundtrack, renderSettings);
    };
    SFileSpec movie;
    const short code = SExportVideo::ExportMovie(target, video, settings, render, movie);
    // The movie's spec is filled in only on success, so it is listed only then.
    if (code == 0)
        m_ExportedFiles.assign(1, movie);
    return FinishExport(code, "exSV", settings);
}

// Wraps one range in a list with a single entry, so single-file exports run through
// SSequenceExportList too. The target is split because the list keeps the folder and each range
// its file name.
short SExportControllerBase::RenderOneRange(const SRangeTime& range, SSeqTrack* track, const SFileSpec& target,
                                            SExportSettings& settings)
{
    SSequenceExportList list(this);
    list.m_sFolder = target.GetPathNoFileName();
    list.AddAnExportRange(range, track, target.GetFileName());
    return list.ExportTheList(settings);
}

// Renders one range into a staged file, adds the project and markers to it, and commits it over
// the target last. Returns 0 or the code of the first step that failed; a return before the commit
// leaves the file under the target's name as it was.
short SExportControllerBase::ExportRange(SBitFlags, SRangeTime range, SFileSpec& target, SSeqTrack* track,
                                         SExportSettings& settings)
{
    // An end that falls short of the start by no more than the tolerance still passes, and the
    // length below is then clamped to zero.
    if (range.GetEnd().GetSeconds() < range.GetStart().GetSeconds() - kTolerance)
    {
        if (settings.m_pResult != nullptr)
            settings.m_pResult->m_lErrorCode = kErrRangeInverted;
        return kErrRangeInverted;
    }
    // A null track stands for the whole project. It has to be resolved before the solo test, which
    // needs a real track.
    if (track == nullptr)
        track = m_pProject->GetRootTrack();

    // The old file is never deleted first: the writer renders beside it and renames the
    // complete file over it. A target that could not be replaced is refused up front.
    if (!CExportWriters::canReplace(target))
        return kErrCannotReplace;

    SExportEngineSetup setup;
    setup.project = m_pProject;
    setup.track = track;
    setup.solo = IsSoloed(*track);
    setup.start = range.GetStart();
    setup.length = STime(std::max(0.0, range.GetEnd().GetSeconds() - range.GetStart().GetSeconds()));
    setup.masterLevel = m_pProject->GetSoundTrackVolume();
    setup.leftEdge = m_pProject->GetLeftEdgeOffset();

    // The controller's own factory wins over the installed one. Having neither, or a factory that
    // makes no engine, ends as a bad request.
    const std::shared_ptr<SExportEngineFactory> factory = m_pEngines ? m_pEngines : SExportEngineFactory::GetInstalled();
    std::unique_ptr<SExportEngine> engine = factory ? factory->MakeEngine(setup) : nullptr;
    if (!engine)
        return kErrBadRequest;
    // The render goes to a temporary file beside the target, which also takes in the project
    // and the embedded markers; only then does it replace the target, so a file under the
    // target's name is always whole.
    SReplacementFile staging(target);
    if (!staging.GetTemporary().IsValid())
        return kErrCannotReplace;
    // The progress box names the file the user asked for, not the temporary one.
    settings.m_sShownFileName = target.GetFileName();
    const short code = engine->ExportFile(staging.GetTemporary(), settings);
    // The engine is destroyed before the file is reopened, so whatever it holds is released before
    // the project is embedded.
    engine.reset();
    if (code != 0)
        return code;
    // The engine's writer renamed its complete file onto the temporary's name. It is not
    // locked again: embedding the project asks whether the file is in exclusive use, which on
    // a network volume would find that lock.
    if (const int taken = staging.Reopen(false); taken != 0)
        return static_cast<short>(taken);
    if (const int added = AddIntoFile(staging.GetTemporary(), staging.GetDescriptor(), track, range, settings); added != 0)
        return static_cast<short>(added);
    if (const int committed = staging.Commit(); committed != 0)
        return static_cast<short>(committed);
    // Added only after the commit, so the list names files that are in place under their final
    // names.
    AddToExportedFilesList(target);
    return 0;
}

short SExportControllerBase::ExportMuxedToDirectShow(const SFileSpec&, const SFileSpec&, const SFileSpec&)
{
    return 0;
}

// Without permission for messages the error stays silent here; the export still returns false.
void SExportControllerBase::ShowExportError(short code, const char* tag, const SRunModeInfo* runMode) const
{
    if (SRunModeInfo::AllowsMessages(runMode))
        SMessageDialog::Get()->ShowError(code, SString(tag));
}

// The common end of the single-file exports: a code other than 0 is shown under the export's tag
// and becomes false. The follow-up actions run only on success, and from here because Export
// empties the file list soon after.
bool SExportControllerBase::FinishExport(short code, const char* tag, const SExportSettings& settings)
{
    if (code != 0)
    {
        ShowExportError(code, tag, settings.m_pRunModeInfo);
        return false;
    }
    ExecutePostExportActions(settings, m_ExportedFiles);
    return true;
}
