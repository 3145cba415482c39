// The project document's lifetime, settings, track lookups, extent and reference-video markers.
#include "project/document/SProjectData.h"

#include <cmath>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SStSuspendChanges.h"
#include "platform/process/AppLauncher.h"
#include "project/document/SExternalSourceInfo.h"
#include "sequence/markers/SElementMarker.h"

namespace
{
// Tolerance in seconds for comparing times, a hundredth of a millisecond; two times closer than
// this count as equal.
constexpr double kEpsilon = 1e-5;
// This name and the next are the sole link between a marker and the reference video: clearing,
// sliding and the content-start search recognise the pair by exact name, not by marker type.
const SString kVideoStart(u"Video Start");
const SString kVideoEnd(u"Video End");

// An unset time is stored as -1 s, so -1.000001 still counts as unset while 0 is a real position.
bool IsUnset(const STime& t)
{
    return std::fabs(t.GetSeconds() + 1.0) < kEpsilon;
}

// Both ends are allowed: 0 is silence and 2 is twice the default of 1. NaN fails both comparisons
// and is therefore refused.
bool InVolumeRange(float volume)
{
    return volume >= 0.0f && volume <= 2.0f;
}

// Half-open test on the start alone: an element at 0 s counts, one before 0 or starting at
// kInfinityEnd or later does not.
bool InProjectRange(const SElementBase& element)
{
    return element.GetStart().GetSeconds() >= 0.0 && element.GetStart().GetSeconds() < kInfinityEnd;
}

// Combining two enumerators with | gives an integer, so the mask has to be cast back before it can
// be passed as a track usage.
constexpr auto kGroupOrAudio =
    static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);
} // namespace

// The root exists from here on, and most methods dereference m_pRoot without a check, so code that
// replaces the root must never leave it null while the document is in use.
SProjectData::SProjectData(ProjectType type) : m_Type(type)
{
    CreateDefaultTrack();
}

SProjectData::~SProjectData()
{
    if (m_pRoot != nullptr)
    {
        // Changes stay suspended while the tree is taken apart, so that detaching the tracks does
        // not report edits to a document that is being destroyed.
        const SStSuspendChanges suspend;
        m_pRoot->ClearChildTracks();
        // The root is shared through GetRootTrackSP and may outlive the document; clearing its
        // parent keeps it from pointing at a destroyed project.
        m_pRoot->SetParentProject(nullptr);
    }
    m_pRoot.reset();
    m_ProjectFile.ReleaseExclusiveUse();
}

void SProjectData::CreateDefaultTrack()
{
    const SStSuspendChanges suspend;
    if (m_pRoot != nullptr)
    {
        // The old root may still be held elsewhere, so it is emptied and cut off from this project
        // before the new one takes its place.
        m_pRoot->ClearChildTracks();
        m_pRoot->SetParentProject(nullptr);
    }
    m_pRoot = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    m_pRoot->SetParentProject(this);
    // The new root must carry the document's current message ID, because SetMessageID passes an ID
    // on only at the moment it is called.
    m_pRoot->SetMessageID(GetMessageID());
    CreateDefaultSupportTracks();
}

void SProjectData::CreateDefaultSupportTracks()
{
    const SStSuspendChanges suspend;
    m_pRoot->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers, SSeqTrack::kAppend);
    const std::shared_ptr<SSeqTrackBase> audio =
        m_pRoot->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
    // Track creation can yield null; the document then simply has no default audio track.
    if (audio != nullptr)
    {
        audio->SetSelected(true);
        audio->SetNameToDefault();
    }
}

// Keeps the root object and empties it, so pointers to the root stay valid. The project type, the
// additional-information text and the default-track counter are not touched.
void SProjectData::ResetDataToDefaults()
{
    m_fVideoVolume = 1.0f;
    m_fSoundTrackVolume = 1.0f;
    m_LeftEdge = STime(0.0);
    m_bSummaryStale = true;
    m_bTrackSummaryStale = true;
    // An empty range at 0, not the unset -1 s. Having no length, it adds nothing to the extent
    // methods, which require end minus start to exceed kEpsilon.
    m_RefVideoRange = SRangeTime(STime(0.0), STime(0.0));
    m_bSelectionInMultiTracks = false;
    m_RefVideo.Reset();
    m_ExportSpec.Reset();
    m_ProjectFile.Reset();
    // Emptied instead of deleted, so a pointer obtained earlier from GetExternalSourceInfo remains
    // usable.
    if (m_pExternalSource != nullptr)
        m_pExternalSource->Clear();
    ResetSummaryCaches();
    {
        // The suspension covers just the removal; CreateDefaultSupportTracks opens its own for the
        // new tracks.
        const SStSuspendChanges suspend;
        m_pRoot->ClearChildTracks();
    }
    CreateDefaultSupportTracks();
}

void SProjectData::ContentRebuilt()
{
    SSeqTrack::TrackList tracks;
    m_pRoot->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, true);
    // The usage mask can also match tracks that are not edit tracks; these hold no clip list and
    // the cast skips them.
    for (const auto& track : tracks)
        if (auto* edit = dynamic_cast<SSeqTrackEdit*>(track.get()))
            edit->BuildSoundClipVector();
    ClearSummary();
    m_bTrackSummaryStale = true;
    // Announced last, once the clip lists are rebuilt and the summaries marked stale, so that a
    // listener does not read results from before the import.
    DocumentChanged();
}

// The root itself stays, now without children. The selection lists share ownership of elements and
// volume or mix parameters, so they are emptied too; otherwise they would keep detached content
// alive.
void SProjectData::Destroy()
{
    const SStSuspendChanges suspend;
    m_pRoot->ClearChildTracks();
    m_pExternalSource.reset();
    m_SelectedElements.clear();
    m_SelectedMarkers.clear();
    m_SelectedVolumes.clear();
    m_SelectedMixes.clear();
}

// Settings come first, then the tree, then the summary, which is derived from the tree and must be
// built from the copied tracks. This document keeps its own root object and fills it from the
// other's.
void SProjectData::Copy(const SProjectData& other)
{
    m_LeftEdge = other.m_LeftEdge;
    m_RefVideo = other.m_RefVideo;
    m_ExportSpec = other.m_ExportSpec;
    m_fVideoVolume = other.m_fVideoVolume;
    m_RefVideoRange = other.m_RefVideoRange;
    // The stale flag and the cached solo answer travel together; copying one without the other
    // could make IsAnyTrackSolo trust a value that does not belong to it.
    m_bTrackSummaryStale = other.m_bTrackSummaryStale;
    m_bAnyTrackSolo = other.m_bAnyTrackSolo;
    m_ulDefaultTrackNum = other.m_ulDefaultTrackNum;
    m_fSoundTrackVolume = other.m_fSoundTrackVolume;
    m_ProjectFile = other.m_ProjectFile; // the lock stays with the other document
    // Each document owns its record outright, so a deep copy is made; a null record stays null.
    // Pointers to the previous record become invalid here.
    m_pExternalSource = other.m_pExternalSource != nullptr
                            ? std::make_unique<SExternalSourceInfo>(other.m_pExternalSource.get())
                            : nullptr;
    m_AdditionalInfo = other.m_AdditionalInfo;
    if (m_pRoot != nullptr && other.m_pRoot != nullptr)
        m_pRoot->CopyInternally(other.m_pRoot.get());
    ClearSummary();
    GenerateSummary();
}

void SProjectData::SetMessageID(SMessageId* id)
{
    // The base class stores the ID first, then the root receives the same one, so document and
    // tree report under one ID.
    SProjectDataBase::SetMessageID(id);
    if (m_pRoot != nullptr)
        m_pRoot->SetMessageID(id);
}

// Uses the broadcaster only if it already exists, so a document closed late in shutdown does not
// create one; without it the message is dropped.
void SProjectData::PostMessage(eBroadcastMessage message, void* p1)
{
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->Broadcast(message, false, GetMessageID(), p1, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings

SSoundFileFlags SProjectData::GetSoundFileFlags() const
{
    switch (m_Type)
    {
    case eTimelineDocument: return SSoundFileFlags(SSoundFileFlags::eProjectFile);
    case eScratchProject: return SSoundFileFlags(SSoundFileFlags::eCuratorFile);
    case eHostedProject: return SSoundFileFlags(SSoundFileFlags::eTemporaryProject);
    default: return SSoundFileFlags();
    }
}

// Returns false and changes nothing for an equal or out-of-range volume: 2.5 is refused, not
// clamped to 2.
bool SProjectData::SetSoundTrackVolume(const float& volume, bool broadcast)
{
    if (volume == m_fSoundTrackVolume || !InVolumeRange(volume))
        return false;
    m_fSoundTrackVolume = volume;
    DocumentChanged();
    // The message carries a pointer to the member itself, so a receiver must treat p1 as a float
    // and not keep it beyond the document's life.
    if (broadcast)
        PostMessage(kMsgSoundtrackVolumeChanged, &m_fSoundTrackVolume);
    return true;
}

bool SProjectData::SetRefVideo(const SFileSpec& video)
{
    if (video == m_RefVideo)
        return false;
    // An invalid file is stored as an empty spec, so "no reference video" has a single form.
    m_RefVideo = video.IsValid() ? video : SFileSpec();
    DocumentChanged();
    return true;
}

// The new range is stored even when it differs by less than kEpsilon; the tolerance decides only
// whether a change is announced and returned. The markers are left alone: SetVideoInfo rebuilds
// them.
bool SProjectData::SetRefVideoRange(const SRangeTime& range)
{
    const bool changed = std::fabs(range.GetStart().GetSeconds() - m_RefVideoRange.GetStart().GetSeconds()) > kEpsilon ||
                         std::fabs(range.GetEnd().GetSeconds() - m_RefVideoRange.GetEnd().GetSeconds()) > kEpsilon;
    m_RefVideoRange = SRangeTime(range.GetStart(), range.GetEnd());
    if (changed)
        DocumentChanged();
    return changed;
}

bool SProjectData::ReadRefVideoRange(const SRangeTime& range)
{
    const bool changed = std::fabs(range.GetStart().GetSeconds() - m_RefVideoRange.GetStart().GetSeconds()) > kEpsilon ||
                         std::fabs(range.GetEnd().GetSeconds() - m_RefVideoRange.GetEnd().GetSeconds()) > kEpsilon;
    m_RefVideoRange = SRangeTime(range.GetStart(), range.GetEnd());
    // Without a reference video the range is still stored, but no markers are made for it.
    if (changed && m_RefVideo.IsValid())
        CreateVideoMarkers();
    return changed;
}

// Null arguments mean "leave as is", except that three nulls together reset the volume to 1 and
// remove video, range and markers. File and range changes are tracked apart from volume: a volume
// change alone marks the document changed and returns true, but neither rebuilds markers nor posts
// the message.
bool SProjectData::SetVideoInfo(const SFileSpec* file, const SRangeTime* range, const float* volume)
{
    bool changed = false;
    bool fileOrRange = false;
    if (file == nullptr && range == nullptr && volume == nullptr)
    {
        if (m_fVideoVolume != 1.0f)
        {
            m_fVideoVolume = 1.0f;
            DocumentChanged();
            changed = true;
        }
        fileOrRange = SetRefVideo(SFileSpec());
        // The setter stands left of || so that it runs even when the file has already changed; the
        // other way round, short-circuiting would skip the range.
        fileOrRange = SetRefVideoRange(SRangeTime(STime(-1.0), STime(-1.0))) || fileOrRange;
        ClearVideoMarkers();
    }
    else
    {
        if (volume != nullptr && *volume != m_fVideoVolume && InVolumeRange(*volume))
        {
            m_fVideoVolume = *volume;
            DocumentChanged();
            changed = true;
        }
        if (file != nullptr)
            fileOrRange = SetRefVideo(*file);
        if (range != nullptr)
            fileOrRange = SetRefVideoRange(*range) || fileOrRange;
        if (fileOrRange)
            CreateVideoMarkers();
    }
    if (fileOrRange)
        PostMessage(kMsgRefVideoChanged, nullptr);
    return changed || fileOrRange;
}

// Unlike the other settings here, a new export path does not mark the document as changed.
bool SProjectData::SetExportSpec(const SFileSpec& spec)
{
    if (spec == m_ExportSpec)
        return false;
    m_ExportSpec = spec;
    return true;
}

void SProjectData::SetExportSpecExcludeFileName()
{
    if (m_ExportSpec.IsValid())
        m_ExportSpec = SFileSpec(m_ExportSpec.GetPathNoFileName(), true);
}

// A move of less than kEpsilon is ignored, so rounding noise does not mark the project as changed.
void SProjectData::SetLeftEdgeOffset(const STime& offset)
{
    if (std::fabs(offset.GetSeconds() - m_LeftEdge.GetSeconds()) < kEpsilon)
        return;
    m_LeftEdge = offset;
    DocumentChanged();
}

void SProjectData::SetAdditionalInfo1(const SString& text)
{
    if (text == m_AdditionalInfo)
        return;
    m_AdditionalInfo = text;
    DocumentChanged();
}

// The document keeps ownership. The pointer is valid until Destroy, Copy or the document's
// destruction; use FindExternalSourceInfo to look without creating a record.
SExternalSourceInfo* SProjectData::GetExternalSourceInfo()
{
    if (m_pExternalSource == nullptr)
        m_pExternalSource = std::make_unique<SExternalSourceInfo>();
    return m_pExternalSource.get();
}

bool SProjectData::OpenFileWithApp(const SFileSpec& file, const SString& bundleId)
{
    if (!file.IsValid() || !file.IsLocal() || bundleId.IsEmpty())
        return false;
    return platform::GetAppLauncher().Open(Utf8(bundleId), file.GetNativePath());
}

// ---------------------------------------------------------------------------------------------
// Tracks

void SProjectData::GetTracks(SSeqTrack::TrackList& out, SSeqTrackBase::eTrackUsage mask,
                             SSeqTrackBase::eTrackSearchCriteria criteria) const
{
    out.clear();
    m_pRoot->GetChildTracks(out, mask, criteria, true);
}

std::shared_ptr<SSeqTrackBase> SProjectData::FindTrack(unsigned long index) const
{
    if (index == 0)
        return m_pRoot;
    // Index 0 is the root, answered above, so counting of the children starts at 1.
    unsigned long counter = 1;
    return m_pRoot->FindChildTrack(index, counter);
}

// Returns -1 for null or for a track that is not in this tree, so check the sign before handing
// the result to FindTrack, which takes an unsigned index.
long SProjectData::FindTrackIndex(const SSeqTrackBase* track) const
{
    unsigned long counter = 0;
    return track != nullptr && m_pRoot->FindTrackIndex(track, counter) ? static_cast<long>(counter) : -1;
}

// Looks at the root's direct children and stops at the first with marker usage; if that one is not
// an edit track the result is null. The tree owns the track.
SSeqTrackEdit* SProjectData::GetMasterMarkerTrack() const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_pRoot->GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsageMarkers) != 0)
            return dynamic_cast<SSeqTrackEdit*>(child.get());
    return nullptr;
}

std::shared_ptr<SSeqTrackBase> SProjectData::GetPreviewTrack() const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_pRoot->GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsagePreview) != 0)
            return child;
    return nullptr;
}

void SProjectData::ClearPreviewTrack()
{
    // Iterates over a copy, because detaching a track alters the root's own list and would
    // invalidate the loop.
    const SSeqTrack::TrackList children = m_pRoot->GetChildTrackList();
    for (const std::shared_ptr<SSeqTrackBase>& child : children)
        if ((child->GetUsage() & SSeqTrackBase::eUsagePreview) != 0)
            m_pRoot->DetachChildTrack(child);
}

SSeqTrack* SProjectData::GetHitTrack() const
{
    for (const std::shared_ptr<SSeqTrackBase>& child : m_pRoot->GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsageAudio) != 0)
            if (auto* track = dynamic_cast<SSeqTrack*>(child.get()); track != nullptr && track->IsHitFileTrack())
                return track;
    return nullptr;
}

// Advances the counter until a name is free among the root's direct group and audio children,
// ignoring case. With the counter at 1 and "Track 2 (Stereo)" taken, it returns "Track 3 (Stereo)"
// and leaves the counter at 3. Numbers passed over are not reused unless the counter is set back.
SString SProjectData::NextDefaultTrackName()
{
    for (;;)
    {
        SString name;
        name.Format(SString(u"Track %d (Stereo)"), static_cast<long>(++m_ulDefaultTrackNum), 0L, 0L, 0L, 0L);
        bool taken = false;
        for (const std::shared_ptr<SSeqTrackBase>& child : m_pRoot->GetChildTrackList())
            if (child->IsUsage(kGroupOrAudio) && child->GetName().CompareIgnoreCase(name) == 0)
                taken = true;
        if (!taken)
            return name;
    }
}

// Appends to out without clearing it, so the caller passes an empty list. The order is track by
// track, not by time across the project.
void SProjectData::GetAllAudioElementsInProject(SElementList& out) const
{
    SSeqTrack::TrackList tracks;
    GetTracks(tracks, kGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        SElementList elements;
        track->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        for (const SElementPtr& element : elements)
            if (InProjectRange(*element))
                out.push_back(element);
    }
}

// First in track order, which need not be the earliest in time; null for a project without audio
// elements in range.
SElementPtr SProjectData::GetFirstElement() const
{
    SElementList elements;
    GetAllAudioElementsInProject(elements);
    return elements.empty() ? nullptr : elements.front();
}

bool SProjectData::IsAnyTrackSolo()
{
    if (m_bTrackSummaryStale)
        GenerateTrackSummary();
    return m_bAnyTrackSolo;
}

// Considers the root's direct children alone and clears the stale flag, so whoever changes a solo
// state must have the flag raised again.
void SProjectData::GenerateTrackSummary()
{
    m_bAnyTrackSolo = false;
    for (const std::shared_ptr<SSeqTrackBase>& child : m_pRoot->GetChildTrackList())
        if (child->IsSolo())
            m_bAnyTrackSolo = true;
    m_bTrackSummaryStale = false;
}

// ---------------------------------------------------------------------------------------------
// Extent

SElementPtr SProjectData::GetFirstMarker() const
{
    const SSeqTrackEdit* markers = GetMasterMarkerTrack();
    return markers != nullptr && markers->GetNumElements() > 0 ? markers->GetElement(0) : nullptr;
}

SElementPtr SProjectData::GetLastMarker() const
{
    const SSeqTrackEdit* markers = GetMasterMarkerTrack();
    return markers != nullptr && markers->GetNumElements() > 0 ? markers->GetElement(markers->GetNumElements() - 1)
                                                               : nullptr;
}

// Like GetProjectLength but without markers: with elements ending at 30 s, a video range of 0 to
// 45 s and a marker at 50 s, this gives 45 s and GetProjectLength gives 50 s.
STime SProjectData::GetPlayableProjectLength()
{
    STime length = GetLatestElementEnd();
    if (m_RefVideoRange.GetEnd().GetSeconds() - m_RefVideoRange.GetStart().GetSeconds() > kEpsilon &&
        m_RefVideoRange.GetEnd().GetSeconds() > length.GetSeconds())
        length = m_RefVideoRange.GetEnd();
    return length;
}

STime SProjectData::GetProjectLength()
{
    STime length = GetLatestElementEnd();
    // A marker counts with its start, not its end.
    if (const SElementPtr last = GetLastMarker(); last != nullptr && last->GetStart().GetSeconds() > length.GetSeconds())
        length = last->GetStart();
    // The length test keeps an unset range (-1 to -1) or an empty one out of the result.
    if (m_RefVideoRange.GetEnd().GetSeconds() - m_RefVideoRange.GetStart().GetSeconds() > kEpsilon &&
        m_RefVideoRange.GetEnd().GetSeconds() > length.GetSeconds())
        length = m_RefVideoRange.GetEnd();
    return length;
}

STime SProjectData::GetProjectEnd() const
{
    // The summary may be stale here (a const caller); the length is then computed afresh.
    return const_cast<SProjectData*>(this)->GetProjectLength() + m_LeftEdge;
}

STime SProjectData::GetEarliestStart()
{
    STime start = GetEarliestElementStart();
    if (const SElementPtr first = GetFirstMarker(); first != nullptr && first->GetStart().GetSeconds() < start.GetSeconds())
        start = first->GetStart();
    if (m_RefVideoRange.GetEnd().GetSeconds() - m_RefVideoRange.GetStart().GetSeconds() > kEpsilon &&
        m_RefVideoRange.GetStart().GetSeconds() < start.GetSeconds())
        start = m_RefVideoRange.GetStart();
    return start;
}

// Tracks starting at 12 s and 8 s with a first user marker at 3 s give 3 s; the -1 start value is
// replaced by the first candidate found.
STime SProjectData::GetEarliestContentStart()
{
    // Read from the tracks as they are: the selection summary may wait for the change messages.
    STime start(-1.0);
    SSeqTrack::TrackList tracks;
    GetTracks(tracks, kGroupOrAudio, SSeqTrackBase::eTrackSearchAny);
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
        SRangeTime range;
        if (edit == nullptr || edit->GetNumElements() == 0 || !edit->GetElementRange(range, 0, edit->GetNumElements() - 1))
            continue;
        if (IsUnset(start) || range.GetStart().GetSeconds() < start.GetSeconds())
            start = range.GetStart();
    }
    if (const SSeqTrackEdit* markers = GetMasterMarkerTrack())
        for (const SElementPtr& marker : markers->GetElementList())
        {
            const SString name = marker->GetName(false);
            if (name == kVideoStart || name == kVideoEnd)
                continue;
            if (IsUnset(start) || marker->GetStart().GetSeconds() < start.GetSeconds())
                start = marker->GetStart();
            break; // the track is in start order
        }
    return start;
}

// ---------------------------------------------------------------------------------------------
// Reference-video markers

void SProjectData::CreateVideoMarkers()
{
    // Clearing comes before the checks, so repeated calls leave one pair and an unset range leaves
    // none.
    ClearVideoMarkers();
    SSeqTrackEdit* markers = GetMasterMarkerTrack();
    if (markers == nullptr || IsUnset(m_RefVideoRange.GetStart()) || IsUnset(m_RefVideoRange.GetEnd()))
        return;
    const struct
    {
        STime t;
        SElementMarker::eMarkerType type;
        const SString& name;
    } made[] = {{m_RefVideoRange.GetStart(), SElementMarker::eMarkerMusicIn, kVideoStart},
                {m_RefVideoRange.GetEnd(), SElementMarker::eMarkerMusicOut, kVideoEnd}};
    // The pointer returned by CreateElement is not kept, so the marker's lifetime rests on the
    // track that holds it.
    for (const auto& m : made)
        if (auto* marker = dynamic_cast<SElementMarker*>(markers->CreateElement(SElementBase::eElementMarker, m.t).get()))
        {
            marker->SetMarkerType(m.type);
            marker->SetName(m.name);
        }
}

void SProjectData::ClearVideoMarkers()
{
    SSeqTrackEdit* markers = GetMasterMarkerTrack();
    if (markers == nullptr)
        return;
    const SElementList elements = markers->GetElementList();
    for (const SElementPtr& element : elements)
    {
        const SString name = element->GetName(false);
        if (name == kVideoStart || name == kVideoEnd)
            markers->DetachElement(element);
    }
}

// Moves both markers by the same amount and keeps their spacing: 0 s and 45 s with a new start of
// 10 s become 10 s and 55 s. Does nothing without a start marker, and leaves m_RefVideoRange as it
// is.
void SProjectData::SlideVideoMarkers(const STime& newStart)
{
    SSeqTrackEdit* markers = GetMasterMarkerTrack();
    if (markers == nullptr)
        return;
    SElementPtr start;
    SElementPtr end;
    for (const SElementPtr& element : markers->GetElementList())
    {
        const SString name = element->GetName(false);
        if (name == kVideoStart)
            start = element;
        else if (name == kVideoEnd)
        {
            end = element;
            break;
        }
    }
    if (start == nullptr || std::fabs(newStart.GetSeconds() - start->GetStart().GetSeconds()) < kEpsilon)
        return;
    const STime delta = newStart - start->GetStart();
    for (const SElementPtr& marker : {start, end})
        if (marker != nullptr)
        {
            // The length is read before the start moves, since the end is then set from the new
            // start plus this length.
            const STime length = marker->GetLength();
            marker->SetStart(marker->GetStart() + delta);
            marker->SetEnd(marker->GetStart() + length);
            marker->Changed(0x4, true);
        }
}
