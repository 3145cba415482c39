// What follows a written export file: the project embedded into it and its beat markers
// written into it or beside it.
#include "project/exporter/SExportControllerBase.h"

#include <unistd.h>

#include <algorithm>

#include "foundation/files/SFileErrors.h"
#include "foundation/log/SLog.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportMarkerWriters.h"
#include "project/export/SExportSettings.h"
#include "project/export/SFCPXLibrary.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrack.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
const auto kExportControllerDataGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);
constexpr double kMarkerSpacing = 0.1;
const SString kFinalCutProId(u"com.apple.FinalCut");

/** A sound file's length and the header that records its sizes, to put the file back as it was. */
struct SFileCheckpoint
{
    off_t size = 0;
    unsigned char header[12] = {};

    bool Take(int fd)
    {
        size = ::lseek(fd, 0, SEEK_END);
        return size >= static_cast<off_t>(sizeof header) && ::pread(fd, header, sizeof header, 0) == sizeof header;
    }
    bool Restore(int fd) const
    {
        return ::ftruncate(fd, size) == 0 && ::pwrite(fd, header, sizeof header, 0) == sizeof header;
    }
};
} // namespace

void SExportControllerBase::GetMarkerExportData(const SSeqTrack* track, const SExportSettings& settings,
                                                SExportMarkerSet& markers, const SRangeTime* fileRange) const
{
    if (track == nullptr)
        track = m_pProject->GetRootTrack();
    if (track == nullptr)
        return;
    // The beats are asked of a copy, so switching timing control on leaves the project alone.
    const auto copy = std::dynamic_pointer_cast<SSeqTrack>(track->MakeCopy());
    if (!copy)
        return;
    SSeqTrack::TrackList children;
    copy->GetChildTracks(children, kExportControllerDataGroupOrAudio, SSeqTrackBase::eTrackSearchAny, false);
    for (const auto& child : children)
    {
        SElementList elements;
        child->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        for (const SElementPtr& element : elements)
            if (auto* cue = dynamic_cast<SSeqElementSmart*>(element.get()))
                cue->SetTimingControlEnabled(true);
    }
    SBeatTimeSet beats;
    copy->GetBeatTimes(beats, SExportSettings::BeatMaskForMarkerKind(settings.m_lMarkerKind), true,
                       STime(kMarkerSpacing));
    // A file rendered from a later start (a selection, a block, a left edge) begins at that
    // start: its markers count from there, and beats the file does not hold are not its own.
    const double origin = fileRange != nullptr ? fileRange->GetStart().GetSeconds() : 0.0;
    const double length = fileRange != nullptr ? fileRange->GetEnd().GetSeconds() - origin : 0.0;
    for (const auto& [time, kind] : beats)
    {
        const double at = time.GetSeconds() - origin;
        if (fileRange != nullptr && (at < -STime::kTolerance || at > length + STime::kTolerance))
            continue;
        markers.insert({STime(std::max(0.0, at)), static_cast<unsigned long>(kind)});
    }
}

bool SExportControllerBase::EmbedXMPMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                                            const SRangeTime* fileRange)
{
    SExportMarkerSet markers;
    GetMarkerExportData(track, settings, markers, fileRange);
    return SExportMarkerWriters::EmbedXMPMarkers(file, markers, settings);
}

bool SExportControllerBase::EmbedChunkMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                                              const SRangeTime* fileRange)
{
    SExportMarkerSet markers;
    GetMarkerExportData(track, settings, markers, fileRange);
    return SExportMarkerWriters::EmbedChunkMarkers(file, markers, settings);
}

bool SExportControllerBase::ExportMarkersToFCPXXML(const SFileSpec& file, SSeqTrack* track,
                                                   const SExportSettings& settings, const SRangeTime* fileRange)
{
    SExportMarkerSet markers;
    GetMarkerExportData(track, settings, markers, fileRange);
    // The library Final Cut Pro X imports into is the one the FCPX link uses by default.
    SExportMarkerWriters::FCPXDocumentInfo info;
    info.libraryLocation = SFCPXLibrary::DefaultLibraryLocation();
    SFileSpec written;
    if (!SExportMarkerWriters::ExportMarkersToFCPXXML(file, markers, settings, info, &written))
        return false;
    ReportMarkerFileName(SExportMarkerWriters::FCPXFileFor(file), written, settings);
    return SProjectData::OpenFileWithApp(written, kFinalCutProId);
}

bool SExportControllerBase::ExportMarkersToAvid(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                                                const SRangeTime* fileRange)
{
    SExportMarkerSet markers;
    GetMarkerExportData(track, settings, markers, fileRange);
    SFileSpec written;
    if (!SExportMarkerWriters::ExportMarkersToAvid(file, markers, settings, &written))
        return false;
    if (written.IsValid())
        ReportMarkerFileName(SExportMarkerWriters::AvidFileFor(file), written, settings);
    return true;
}

void SExportControllerBase::ReportMarkerFileName(const SFileSpec& intended, const SFileSpec& written,
                                                 const SExportSettings& settings) const
{
    if (!written.IsValid() || written == intended)
        return;
    SLog::Get()->Log(SString(u"Markers written to ") + written.GetPath() + SString(u": ") + intended.GetPath() +
                         SString(u" is a file of the user's"),
                     eLogInformation);
    if (SRunModeInfo::AllowsMessages(settings.m_pRunModeInfo))
        SMessageDialog::Get()->ShowMessage("SM_MARKER_FILE_RENAMED", SMessageDialogBase::kErrTypeOk,
                                           intended.GetFileName(), written.GetFileName());
}

bool SExportControllerBase::WriteMarkers(const SFileSpec& file, SSeqTrack* track, const SExportSettings& settings,
                                         const SRangeTime* fileRange)
{
    switch (settings.m_lMarkerTarget)
    {
    case 0: return EmbedXMPMarkers(file, track, settings, fileRange);
    case 1: return ExportMarkersToFCPXXML(file, track, settings, fileRange);
    case 2: return ExportMarkersToAvid(file, track, settings, fileRange);
    case 3: return EmbedChunkMarkers(file, track, settings, fileRange);
    default: return false;
    }
}

int SExportControllerBase::AddIntoFile(const SFileSpec& file, int descriptor, SSeqTrack* track, const SRangeTime& range,
                                       SExportSettings& settings)
{
    // Each step appends a chunk and updates the size in the file's header. A step that fails
    // part way (each reports its own failure; the export goes on) is undone, so that no
    // half-written chunk stays in the file.
    SFileCheckpoint before;
    if (!before.Take(descriptor))
        return SFileError::kIOErr;
    if (settings.m_bEmbedProject &&
        EmbedProjectFile(file, settings.m_tEmbedOffset, settings.m_pRunModeInfo, settings.m_pResult) != 0 &&
        !before.Restore(descriptor))
        return SFileError::kIOErr;
    if (settings.m_bExportMarkers && (settings.m_lMarkerTarget == 0 || settings.m_lMarkerTarget == 3))
    {
        if (!before.Take(descriptor))
            return SFileError::kIOErr;
        if (!WriteMarkers(file, track, settings, &range) && !before.Restore(descriptor))
            return SFileError::kIOErr;
    }
    return 0;
}

void SExportControllerBase::AddBesideFile(const SFileSpec& file, SSeqTrack* track, const SRangeTime& range,
                                          SExportSettings& settings)
{
    // The files beside name the sound file: they follow it once it has its name.
    if (settings.m_bExportMarkers && (settings.m_lMarkerTarget == 1 || settings.m_lMarkerTarget == 2))
        WriteMarkers(file, track, settings, &range);
}

int SExportControllerBase::EmbedProjectFile(const SFileSpec& file, const STime& offset, const SRunModeInfo* runMode,
                                            SResult* result)
{
    if (m_pProject == nullptr)
        return 0;
    if (offset.GetSeconds() <= 1e-5)
        return m_pProject->SaveEmbeddedProj(file, runMode, result);

    // A copy whose music lies the offset later, as the file's receiver places it.
    SProjectData moved(m_pProject->GetProjectType());
    moved.Copy(*m_pProject);
    SSeqTrack::TrackList tracks;
    moved.GetTracks(tracks, kExportControllerDataGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
    const SStSuspendChanges suspend; // one bulk edit of a document nobody watches
    for (const auto& track : tracks)
    {
        const auto* elements = dynamic_cast<SSeqTrackEdit*>(track.get());
        if (elements == nullptr)
            continue;
        // Moving every element by the same amount keeps their order, so the list can be
        // walked as it is; later elements first, so none is ever pushed into its neighbour.
        const SElementList list = elements->GetElementList();
        for (auto element = list.rbegin(); element != list.rend(); ++element)
            (*element)->SlideRelative(offset);
    }
    moved.SetLeftEdgeOffset(offset);
    const int code = moved.SaveEmbeddedProj(file, runMode, result);
    moved.Destroy();
    return code;
}
