// The exports that write several files at once (each track, each layer, each selected block)
// and the words the export dialog shows for a choice.
#include <cmath>
#include <vector>

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SText.h"
#include "foundation/time/STimeParser.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportNaming.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportControllerBase.h"
#include "project/exporter/SSequenceExportList.h"
#include "foundation/files/SFolder.h"
#include "foundation/prefs/SAppPrefs.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrack.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
// Tolerance in seconds. Times closer together than this count as equal, and a track shorter than
// this counts as empty.
constexpr double kExportControllerMultiTolerance = 1e-5;
const auto kExportControllerMultiGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);

/** ".aiff" or ".wav" by the file type; other values add nothing. */
SString Extension(long fileType)
{
    if (fileType == SExportSettings::eFileAIFF)
        return SString(u".aiff");
    if (fileType == SExportSettings::eFileWAV)
        return SString(u".wav");
    return SString();
}

// Tests one bit, so a track whose usage combines the group bit with others still counts as a
// group. IsLayer, in contrast, compares the whole usage value.
bool IsGroup(const SSeqTrackBase& track)
{
    return (track.GetUsage() & SSeqTrackBase::eUsageGroup) != 0;
}

/** A layer track: exactly audio usage with a source file of its own. */
bool IsLayer(const SSeqTrack& track)
{
    return track.GetUsage() == SSeqTrackBase::eUsageAudio && track.GetSourceFile() != nullptr;
}

SString RateText(long quality)
{
    switch (quality)
    {
    case SExportSettings::eQuality22k: return SString(u"22k");
    case SExportSettings::eQuality32k: return SString(u"32k");
    case SExportSettings::eQuality44k: return SString(u"44k");
    case SExportSettings::eQuality48k: return SString(u"48k");
    case SExportSettings::eQuality96k: return SString(u"96k");
    default: return SString();
    }
}
} // namespace

// Appends to the list without rendering anything, so ExportInfoString can use it to describe
// exactly the ranges ExportIntoMultiFile will write. An export type other than 4, 5 or 6 adds
// nothing and gives 0.
long SExportControllerBase::ExportBuildSegmentList(SSequenceExportList& list, long exportType,
                                                   SExportSettings& settings)
{
    const SString extension = Extension(settings.m_eFileType);
    long added = 0;
    if (exportType == 4 || exportType == 5)
    {
        const bool anySolo = m_pProject->IsAnyTrackSolo();
        const bool strict = SExportNaming::StrictNamingEnabled();
        SSeqTrack::TrackList tracks;
        m_pProject->GetTracks(tracks, kExportControllerMultiGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
        for (const auto& each : tracks)
        {
            auto* track = dynamic_cast<SSeqTrack*>(each.get());
            if (track == nullptr || std::abs(track->GetLength().GetSeconds()) < kExportControllerMultiTolerance)
                continue;
            // Type 4 leaves out layers and keeps groups and audio tracks without a source file;
            // type 5 leaves out groups and keeps every audio track that is not one.
            if (exportType == 4 ? IsLayer(*track) : IsGroup(*track))
                continue;
            // The solo state must equal the project's. If one of three tracks is soloed, anySolo
            // is true and the other two are skipped; if none is, anySolo is false and all three
            // pass.
            if (!track->IsEnabled() || track->IsSolo() != anySolo)
                continue;
            SString name = SExportNaming::SuggestedTrackFileName(*track);
            const SString prefix = SExportNaming::StrictNamingPrefixForTrack(*track, strict);
            if (!prefix.IsEmpty())
                name = SFileChooser::AddPrefixToFileName(prefix, name);
            // The second value is an end time, not a duration. With a left edge of 2 s and a track
            // length of 30 s the range runs from 2 to 30, and the description shows 28 s.
            list.AddAnExportRange(SRangeTime(m_pProject->GetLeftEdgeOffset(), track->GetLength()), track, name + extension);
            ++added;
        }
    }
    else if (exportType == 6)
    {
        const SString format = SUserPrefs::Get()->GetExportTemplateString();
        const SSeqTrackEdit* markers = m_pProject->GetMasterMarkerTrack();
        for (const SElementPtr& element : m_pProject->GetSelectedElements())
        {
            if ((element->GetType() & SElementBase::eElementAudio) == 0)
                continue;
            auto* track = dynamic_cast<SSeqTrack*>(element->GetTrack());
            // Blocks that lie directly on a group track are passed over here, so a selection made
            // only of those yields a count of 0.
            if (track == nullptr || !track->IsEnabled() || IsGroup(*track))
                continue;
            const SString name = SExportNaming::SuggestedBlockFileName(element.get(), format, markers);
            list.AddAnExportRange(element->GetRange(), track, name + extension);
            ++added;
        }
    }
    return added;
}

// The ranges are collected before the folder panel opens. A cancelled panel returns before the
// last export folder is changed or anything is rendered.
bool SExportControllerBase::ExportIntoMultiFile(SExportSettings& settings)
{
    SSequenceExportList list(this);
    ExportBuildSegmentList(list, settings.m_lExportType, settings);

    SFileSpec folder;
    if (!ChooseSaveLocation(folder))
        return false;
    list.m_sFolder = folder.GetPath();
    settings.m_sLastExportFolder = folder.GetPath();

    const short code = list.ExportTheList(settings);
    return FinishExport(code, "exMF", settings);
}

SString SExportControllerBase::ExportInfoString(SExportSettings& settings)
{
    const SString rate = RateText(settings.m_eQuality);
    SString text;
    switch (settings.m_lExportType)
    {
    case 1: text.Format(m_pStringPak->GetString(SString(u"EXPORT_FULL_SOUNDTRACK_MESSAGE")), rate); break;
    case 2: text.Format(m_pStringPak->GetString(SString(u"EXPORT_SOUNDTRACK_AND_MOVIE_MESSAGE")), SString(), rate); break;
    case 3: text.Format(m_pStringPak->GetString(SString(u"EXPORT_CURRENT_SELECTION")), rate); break;
    case 4:
    case 5:
    case 6:
    {
        // This list serves only for the count and the description and is discarded at the end of
        // the case; nothing is rendered from it.
        SSequenceExportList list(this);
        const long count = ExportBuildSegmentList(list, settings.m_lExportType, settings);
        if (count == 0)
        {
            text = m_pStringPak->GetString(SString(u"EXPORT_INFO_NO_FILES_CREATED"));
            if (settings.m_lExportType == 6)
                text += SString(u".\nMulti-layered selections are not exportable under this option at this time.\n");
            break;
        }
        if (count == 1)
            text.Format(m_pStringPak->GetString(SString(u"EXPORT_INDIVIDUAL_ONE_BLOCK_MESSAGE")), rate);
        else
        {
            const char16_t* key = settings.m_lExportType == 6 ? u"EXPORT_INDIVIDUAL_BLOCKS_MESSAGE"
                                                              : u"EXPORT_INDIVIDUAL_BLOCK_MESSAGE";
            SString number;
            // The message below takes its values as strings, so the count is turned into text
            // first. The format has a single placeholder, which leaves the trailing zeros unused.
            number.Format(SString(u"%ld"), count, 0L, 0L, 0L, 0L);
            text.Format(m_pStringPak->GetString(SString(key)), number, rate);
        }
        text += SString(u"\n");
        text += list.GetDescriptionString();
        break;
    }
    default: break;
    }
    return text;
}

// Gives one line per range, each ended by a line break, with the file name and the playing time.
// The format is fetched once, ahead of the loop; an empty list gives an empty string.
SString SSequenceExportList::GetDescriptionString() const
{
    std::unique_ptr<SStringPak> pack = SText::Get()->GetStringPak("SExportControllerBase.cpp");
    const SString format = pack->GetString(SString(u"EXPORT_DESCRIPTION_STRING_MESSAGE"));
    SString all;
    for (const SSequenceExportRange& range : m_Ranges)
    {
        // The length is the distance between the two ends: a block from 12.5 s to 20 s is listed
        // as 7.5 s, wherever it lies in the project.
        const STime length(range.m_Range.GetEnd().GetSeconds() - range.m_Range.GetStart().GetSeconds());
        SString line;
        line.Format(format, range.m_sFileName,
                    STimeParser::GetString(length, eTimeParserConvActualFrameRate, false, false));
        all += line;
        all += SString(u"\n");
    }
    return all;
}

// Works in three stages: the dialog and save panel settle the target, a copy of the root track is
// trimmed to what should sound while its outer bounds are measured, and that span of the copy is
// rendered. Each early return comes before the render, so it leaves no file.
void SExportControllerBase::ExportCutVideo(SExportSettings& settings)
{
    if (!ShowExportCutVideoDialog(settings))
        return;
    // WriteMarkers handles targets 0 to 3. Any higher value ends the export here, before the save
    // panel appears.
    if (settings.m_lMarkerTarget >= 4)
        return;
    if (settings.m_eFileType != SExportSettings::eFileWAV && settings.m_eFileType != SExportSettings::eFileAIFF)
        return;
    const SFileSpec target = ChooseSaveFile(SuggestedTarget(settings, false), settings.m_eFileType, SString());
    if (!target.IsValid())
        return;
    // Stored before rendering, so the folder is remembered even when the render fails.
    settings.m_sLastExportFolder = target.GetPathNoFileName();

    // Everything below detaches elements and changes their timing control and selection, which
    // must not reach the user's project. The shared pointer has to live until the render returns,
    // because the render is given only the raw pointer.
    const auto copy = std::dynamic_pointer_cast<SSeqTrack>(m_pProject->GetRootTrack()->MakeCopy());
    if (!copy)
        return;
    const bool onlySelected = settings.m_lExportType == 3;
    // Starts far beyond the expected times so that the first element found lowers it. Elements at
    // 5 to 12 s and 9 to 20 s leave start at 5 and end at 20.
    double start = 10000000.0;
    double end = 0.0;
    // Moves a bound only when the element passes it by more than the tolerance, so rounding
    // differences between neighbouring elements do not shift the range.
    const auto widen = [&](const SElementBase& element) {
        if (element.GetStart().GetSeconds() < start - kExportControllerMultiTolerance)
            start = element.GetStart().GetSeconds();
        if (element.GetEnd().GetSeconds() > end + kExportControllerMultiTolerance)
            end = element.GetEnd().GetSeconds();
    };
    // Returns a list separate from the track's own, which lets the loops below detach elements
    // from the track while they walk it.
    const auto audioElements = [](const SSeqTrackBase& track) {
        SElementList elements;
        track.GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        return elements;
    };
    SSeqTrack::TrackList children;
    copy->GetChildTracks(children, kExportControllerMultiGroupOrAudio, SSeqTrackBase::eTrackSearchAny, false);
    for (const auto& child : children)
    {
        auto* track = dynamic_cast<SSeqTrack*>(child.get());
        if (track == nullptr)
            continue;
        // Stays empty for a track that is not a group, so the marking of layer elements below then
        // does nothing.
        SSeqTrack::TrackList layers;
        if (IsGroup(*track))
            track->GetChildTracks(layers, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
        for (const SElementPtr& element : audioElements(*track))
        {
            // Detaching comes before widen, so an unselected element neither sounds nor stretches
            // the range, and the layer elements under it are not marked on its account.
            if (onlySelected && !element->IsSelected())
            {
                track->DetachElement(element);
                continue;
            }
            // Timing control gives the cue its beats, which the markers are made of.
            if (auto* cue = dynamic_cast<SSeqElementSmart*>(element.get()))
                cue->SetTimingControlEnabled(true);
            widen(*element);
            // Selects the layer elements lying wholly within this group element, which the layer
            // pass below relies on to keep them. Under an element from 10 to 20 s, a piece from 12
            // to 18 s is marked; one from 18 to 22 s is kept only if it was already selected or
            // fits another kept element.
            for (const auto& layer : layers)
                for (const SElementPtr& inner : audioElements(*layer))
                    if (inner->GetStart().GetSeconds() >= element->GetStart().GetSeconds() - kExportControllerMultiTolerance &&
                        inner->GetEnd().GetSeconds() <= element->GetEnd().GetSeconds() + kExportControllerMultiTolerance)
                        inner->SetSelected(true);
        }
        // A plain track is finished once its clips are rebuilt from the elements that remain. For
        // a group, the rebuilding is done on its layers instead.
        if (!IsGroup(*track))
        {
            track->BuildSoundClipVector();
            continue;
        }
        for (const auto& layer : layers)
        {
            auto* layerTrack = dynamic_cast<SSeqTrackEdit*>(layer.get());
            if (layerTrack == nullptr)
                continue;
            bool kept = false;
            for (const SElementPtr& element : audioElements(*layerTrack))
            {
                // Must run after the loop over the group's own elements, since the selection read
                // here includes the marks set there.
                if (onlySelected && !element->IsSelected())
                {
                    layerTrack->DetachElement(element);
                    continue;
                }
                widen(*element);
                kept = true;
            }
            if (kept)
                layerTrack->BuildSoundClipVector();
        }
    }
    // Catches elements that span no time at zero. When no element was found, start is still
    // 10000000, so that case passes this test and goes on to the render.
    if (std::abs(start) < kExportControllerMultiTolerance && std::abs(end) < kExportControllerMultiTolerance)
        return;

    // Nothing found leaves the range inverted, which the render refuses (23).
    const short code = RenderOneRange(SRangeTime(start, end), copy.get(), target, settings);
    // A failure is shown but does not return, so the clean-up below runs either way.
    if (code != 0)
        ShowExportError(code, "exMV", settings.m_pRunModeInfo);
    m_ExportedFiles.clear();
    // As after every export, the embed flag follows the preference again.
    settings.m_bEmbedProject = SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles();
}

// Takes audio elements from the whole project, whatever their selection and whatever their track's
// enabled or solo state. Unlike type 6, it also accepts elements on group tracks; only those on
// layers are left out.
long SExportControllerBase::ExportBuildTimelineList(SSequenceExportList& list, SExportSettings& settings)
{
    const SString extension = Extension(settings.m_eFileType);
    long added = 0;
    SElementList elements;
    m_pProject->GetAllAudioElementsInProject(elements);
    for (const SElementPtr& element : elements)
    {
        auto* track = dynamic_cast<SSeqTrack*>(element->GetTrack());
        if (track == nullptr || IsLayer(*track))
            continue;
        SString version;
        // A negative index means no version name is looked up. The check has to precede the cast,
        // which would turn -1 into a huge unsigned index.
        if (const auto* smart = dynamic_cast<const SSeqElementSmart*>(element.get()); smart && smart->GetVersionIndex() >= 0)
            version = smart->GetNthVersionName(static_cast<unsigned long>(smart->GetVersionIndex()));
        list.AddAnExportRange(element->GetRange(), track, SExportNaming::SuggestedClipFileName(*element, version) + extension);
        ++added;
    }
    return added;
}

void SExportControllerBase::ExportTimeline(SExportSettings& settings)
{
    // Creates the target's folder if it is missing, before the panel asks for a location.
    if (settings.m_TargetFile.IsValid())
    {
        const SFileSpec folder = settings.m_TargetFile.GetSpecNoFileName();
        if (folder.IsValid() && !folder.Exists())
            SFolder(folder).CreatePathToFolder();
    }
    // Files are appended to this member, so it is emptied first; otherwise the actions after the
    // export would also receive files from an earlier one.
    m_ExportedFiles.clear();
    SSequenceExportList list(this);
    // Several elements can share a name, and here each needs a file of its own. Set before the
    // list is filled and exported.
    list.m_bMakeUnique = true;
    ExportBuildTimelineList(list, settings);
    SFileSpec folder;
    if (!ChooseSaveLocation(folder))
        return; // a cancelled panel ends the export without a word
    list.m_sFolder = folder.GetPath();
    settings.m_sLastExportFolder = folder.GetPath();
    list.ExportTheList(settings);
    // The member itself is passed by reference, so it may be cleared only after this call.
    ExecutePostExportActions(settings, m_ExportedFiles);
    m_ExportedFiles.clear();
    // As after every export, the embed flag follows the preference again.
    settings.m_bEmbedProject = SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles();
}
