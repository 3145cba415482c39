// Opening a legacy movie-based project: the project kept as atom containers in the user data of
// a movie file, read into the current model. Legacy projects are read, never written.
#include "project/document/SProjectData.h"

#include <vector>

#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/types/SDataBlock.h"
#include "media/movie/SAliasRecord.h"
#include "media/movie/SAtomContainer.h"
#include "media/movie/SMovieEdit.h"
#include "media/movie/SQuickTime.h"
#include "project/document/SProjectErrorBox.h"
#include "project/legacy/SLegacyElementFactory.h"
#include "project/legacy/SMarkersQVR3.h"
#include "project/locate/SLocator.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/elements/SLegacyAtomValues.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
using Values = SLegacyAtomValues;

// The first four codes name items in the movie's user data; the others name values inside those
// items' containers.
constexpr std::uint32_t kFileListItem = Values::Code("filL");
constexpr std::uint32_t kMarkersItem = Values::Code("marK");
constexpr std::uint32_t kVolumeItem = Values::Code("volU");
constexpr std::uint32_t kDocumentItem = Values::Code("sDoc");
constexpr std::uint32_t kFileValue = Values::Code("File");
constexpr std::uint32_t kVideoVolumeValue = Values::Code("xxx1");
constexpr std::uint32_t kSoundTrackVolumeValue = Values::Code("xxx5");
constexpr std::uint32_t kRefVideoValue = Values::Code("RefV");

/** A stored volume point's value is its gain × 256. */
constexpr float kVolumeScale = 0.00390625f;

bool ProjectDataLegacyInVolumeRange(float volume)
{
    return volume >= 0.0f && volume <= 2.0f;
}

/** The sound files one read registered anew, closed again when the read fails. */
class SOpenedFiles
{
public:
    explicit SOpenedFiles(const SSoundFileFlags& flags)
        : m_Flags(flags)
    {
    }
    // Not copyable, since a second copy would close the same files again.
    SOpenedFiles(const SOpenedFiles&) = delete;
    SOpenedFiles& operator=(const SOpenedFiles&) = delete;
    ~SOpenedFiles()
    {
        // Closing is the default: a read that returns early needs no clean-up of its own.
        if (m_bKeep)
            return;
        if (SSoundFileMgr* registry = SSoundFileMgr::GetIfExists())
            for (SSoundFile* file : m_Files)
                registry->CloseSoundFile(m_Flags, file, false, true);
    }
    void Add(SSoundFile* file) { m_Files.push_back(file); }
    void Keep() { m_bKeep = true; }

private:
    SSoundFileFlags m_Flags;
    std::vector<SSoundFile*> m_Files;
    bool m_bKeep = false;
};
} // namespace

// Opens the movie, has LoadSequenceFromMovie fill the project, then either names the first track
// or reports the error. The code is returned whether or not a message was shown.
int SProjectData::OpenOldSequenceFileFormat(const SFileSpec& file, const SRunModeInfo* runMode, SResult* result)
{
    // Stands as the result when QuickTime is not running, as the block below is then skipped.
    int code = kErrMediaNotStarted;
    if (SQuickTime::IsInitialized())
    {
        // Scoped to this block, so the movie is gone before any message appears.
        SMovieEdit movie;
        code = movie.Open(file, false);
        if (code == 0)
            code = LoadSequenceFromMovie(movie, file, runMode, result);
    }

    if (code == 0)
    {
        SSeqTrack::TrackList tracks;
        GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                  SSeqTrackBase::eTrackSearchAny);
        // A project without stored elements may have no such track; it still opens, just without a
        // name being set.
        if (!tracks.empty())
        {
            tracks.front()->SetName(file.GetFileNameNoExtension());
            m_ulDefaultTrackNum = 1;
        }
        return 0;
    }

    // Returned without a message, so the caller has to deal with a movie that holds no legacy
    // project.
    if (code == kErrNotALegacyProject)
        return code;
    if (SRunModeInfo::AllowsMessages(runMode))
    {
        // LoadSequenceFromMovie also gives kNotFound for a missing sound file, so this message
        // covers that case too.
        if (code == SFileError::kNotFound)
            SMessageDialog::Get()->ShowMessage("SM_CANT_OPEN_PROJECT", SMessageDialogBase::kErrTypeOk);
        else
            SProjectErrorBox::Show(code, "OpSq", file);
    }
    return code;
}

// Works in a fixed order: containers, sound files, markers, volume points, settings, elements. The
// sound files must precede the elements, which refer to them by number, and the volume track waits
// for the sequence that will hold it. The former child tracks go first, and an error return does
// not bring them back.
int SProjectData::LoadSequenceFromMovie(SMovieEdit& movie, const SFileSpec& projectFile, const SRunModeInfo* runMode,
                                        SResult* result)
{
    if (!SQuickTime::IsInitialized())
        return kErrLegacyMediaNotStarted;
    m_pRoot->ClearChildTracks();

    // Every item is read whole before anything is built from it: an item that is no
    // well-formed container makes the whole project unreadable.
    std::shared_ptr<SAtomContainer> fileList;
    std::shared_ptr<SAtomContainer> markers;
    std::shared_ptr<SAtomContainer> volumes;
    std::shared_ptr<SAtomContainer> document;
    // An absent item passes here with a null container and is dealt with in its own section below;
    // of these four, only an absent document item ends the read.
    for (const auto& [type, container] : {std::pair{kFileListItem, &fileList}, std::pair{kMarkersItem, &markers},
                                          std::pair{kVolumeItem, &volumes}, std::pair{kDocumentItem, &document}})
        if (const int code = SLegacyElementFactory::RetrieveItem(movie, type, *container); code != 0)
            return code;

    // The audio files, numbered from 1 as the elements name them.
    SSoundFileMap files;
    // Declared ahead of the first file opened, so each later error return closes the files added
    // to it.
    SOpenedFiles opened(GetSoundFileFlags());
    if (fileList != nullptr)
    {
        SAtomParams list;
        list.SetContainer(fileList, true);
        bool missing = false;
        long size = 0;
        // The list ends at the first number without a value: with entries 1, 2 and 4, only 1 and 2
        // are read.
        for (long n = 1; list.GetParamData(kFileValue, n, &size) != nullptr; ++n)
        {
            const std::unique_ptr<SDataBlock> alias = list.GetHandleParam(kFileValue, n);
            SFileSpec spec;
            SSoundFile* file = nullptr;
            SLocator locator;
            if (locator.ResolveAndLocateSoundFile(alias.get(), true, nullptr, spec, projectFile, runMode, result) == 0)
            {
                SSoundFileMgr* registry = SSoundFileMgr::Get();
                // Asked before OpenFile, because afterwards the file would be registered either
                // way. Files that were open already belong to other users and must stay open if
                // this read fails.
                const bool wasOpen = registry->GetSoundFile(spec) != nullptr;
                if (registry->OpenFile(nullptr, spec, &file, SSoundFileMgr::eLayerModeAll, GetSoundFileFlags(),
                                       SStretchSettings(), runMode, result) != 0)
                    file = nullptr;
                if (file != nullptr && !wasOpen)
                    opened.Add(file);
            }
            // One missing file decides the result, but the loop goes on, so the remaining files
            // are still looked for.
            missing = missing || file == nullptr;
            SSoundFileMgr::MapSoundFile(files, file, n);
        }
        if (missing)
            return SFileError::kNotFound;
    }

    if (markers != nullptr)
    {
        auto track = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageMarkers);
        SMarkersQVR3 list;
        list.SetContainer(markers, true);
        // Added together: a file may hold many markers at one time.
        std::vector<SSeqTrackEdit::Placement> placed;
        for (SAtomParams* atom = list.Next(); atom != nullptr; atom = list.Next())
        {
            // The list has one current element that moves from atom to atom, so name, length and
            // start are taken out before the next step.
            const SMarkerTypeQVR3& marker = list.GetCurrentMarker();
            const SElementPtr element = SElementFactory::Create_static(SElementBase::eElementMarker);
            element->SetName(marker.GetName());
            element->SetDuration(marker.GetLength());
            placed.push_back({element, marker.GetStart()});
        }
        track->AddElements(placed);
        m_pRoot->AddChildTrack(track, SSeqTrack::kAppend);
        track->Changed(0, true);
    }

    std::shared_ptr<SParamTrack> volume;
    if (volumes != nullptr)
    {
        volume = std::make_shared<SParamTrack>(
            static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume));
        SMarkersQVR3 list;
        list.SetContainer(volumes, true);
        for (SAtomParams* atom = list.Next(); atom != nullptr; atom = list.Next())
        {
            const SMarkerTypeQVR3& point = list.GetCurrentMarker();
            // A stored 256 gives a gain of 1.0, and 128 gives 0.5.
            const float value = static_cast<float>(point.GetStartValue()) * kVolumeScale;
            // A new volume track starts with its default point at 0: a stored point there
            // (or a second one at the same time) gives that point its value.
            if (volume->CreateParam(point.GetStart(), value, false) == nullptr)
                if (const auto same = std::dynamic_pointer_cast<SParam>(
                        volume->GetParam(point.GetStart(), SParamTrackBase::eParamAt, false)))
                    same->SetValue(value);
        }
        volume->Changed(0, true);
    }

    // Checked only now, so a missing sound file is reported ahead of this.
    if (document == nullptr)
        return kErrNotALegacyProject;
    {
        SAtomParams settings;
        settings.SetContainer(document, true);
        // A volume that is not stored keeps its value: absent is not silent.
        long size = 0;
        // Stored in percent: 150 gives 1.5. A stored 250 gives 2.5, which fails the range check
        // and leaves the old volume in place instead of being clamped to 2.0.
        const float videoVolume = static_cast<float>(settings.GetLongParam(kVideoVolumeValue, 1)) / 100.0f;
        if (settings.GetParamData(kVideoVolumeValue, 1, &size) != nullptr && videoVolume != m_fVideoVolume &&
            ProjectDataLegacyInVolumeRange(videoVolume))
            m_fVideoVolume = videoVolume;
        // Unlike the video volume, a soundtrack volume that is not stored goes back to 1.0.
        if (settings.GetParamData(kSoundTrackVolumeValue, 1, &size) != nullptr)
        {
            const float soundTrackVolume = static_cast<float>(settings.GetLongParam(kSoundTrackVolumeValue, 1)) / 100.0f;
            if (soundTrackVolume != m_fSoundTrackVolume && ProjectDataLegacyInVolumeRange(soundTrackVolume))
                m_fSoundTrackVolume = soundTrackVolume;
        }
        else if (m_fSoundTrackVolume != 1.0f)
            m_fSoundTrackVolume = 1.0f;

        if (const std::unique_ptr<SDataBlock> alias = settings.GetHandleParam(kRefVideoValue, 1))
        {
            SFileSpec video;
            // A resolved path is not enough: a folder, or a file that is gone, leads to the search
            // below.
            if (SQuickTime::SetAlias(video, alias.get()) == 0 && video.IsValid() && video.Exists() && video.IsFile())
                SetRefVideo(video);
            else
            {
                // The video of that name beside the project (named as the record's own search
                // names files), else wherever the locator finds it.
                SAliasRecord record;
                SAliasSearchPlaces besideProject;
                besideProject.referenceFile = projectFile;
                SFileSpec found;
                // Used only when the record cannot be parsed or finds nothing beside the project.
                // If this fails too, the reference video is left as it was and the project still
                // opens.
                SLocator locator;
                if ((SAliasRecord::Parse(alias.get(), record) == SAliasRecord::kNoErr &&
                     record.Locate(besideProject, found) == SAliasRecord::kNoErr) ||
                    locator.ResolveAndLocateSoundFile(alias.get(), false, nullptr, found, projectFile, runMode,
                                                      result) == 0)
                    SetRefVideo(found);
            }
        }
    }

    int elementsError = 0;
    const std::unique_ptr<SSeqTrackEdit> elements =
        SLegacyElementFactory::CreateSequenceFromMovieQVR3_static(movie, files, &elementsError);
    // The code is checked before the pointer, because a null track with code 0 only means that no
    // elements are stored.
    if (elementsError != 0)
        return elementsError;
    if (elements != nullptr)
    {
        auto sequence = std::make_shared<SSeqTrack>(*elements);
        // The stored volume track replaces the one the new sequence brings along, which is
        // detached first so that the sequence does not hold both. Without stored points the
        // sequence keeps its own, and without elements the stored volume is dropped.
        if (volume != nullptr && volume->GetNumParams() > 0)
        {
            sequence->DetachChildTrack(sequence->GetVolumeTrackSP());
            sequence->AddChildTrack(volume, SSeqTrack::kAppend);
        }
        m_pRoot->AddChildTrack(sequence, SSeqTrack::kAppend);
    }

    // Covers a movie without a marker item, for which no marker track was added above.
    if (GetMasterMarkerTrack() == nullptr)
        m_pRoot->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers, SSeqTrack::kAppend);
    // Done once the new tracks are in place, so no summary of the former ones remains.
    ClearSummary();
    m_bTrackSummaryStale = true;
    // Must stay behind the last error return: from here on the destructor of opened leaves the new
    // files open for the project.
    opened.Keep();
    return 0;
}
