// The project document's summary of the selection and the element extent, rebuilt lazily after
// edits, its change handling, and the test whether the project is more than one plain cue.
#include "project/document/SProjectData.h"

#include <algorithm>
#include <cmath>

#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/STrackChange.h"

namespace
{
// In seconds, so times within 10 microseconds of each other count as equal throughout the summary
// and in IsComplex.
constexpr double kProjectDataSummaryEpsilon = 1e-5;
constexpr std::uint32_t kTrackDetached = STrackChange::kAnyDetached;
// Edits that can change what is selected or where elements lie; HandleChange drops the cached
// summary for them.
constexpr std::uint32_t kElementEdits = STrackChange::kElementContent | STrackChange::kElementSelection |
                                        STrackChange::kPointEdits | STrackChange::kPointSelection;
constexpr std::uint32_t kTrackEnabledOrSolo = STrackChange::kAnyEnabled;
constexpr auto kProjectDataSummaryGroupOrAudio =
    static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio);
constexpr auto kTimelineKinds = static_cast<SElementBase::eElementType>(15);

bool ProjectDataSummaryIsUnset(const STime& t)
{
    // Unset is the -1.0 that ResetSummaryCaches stores. A real time of -1.0 would look the same,
    // so the callers leave out elements and ranges that start clearly before zero.
    return std::fabs(t.GetSeconds() + 1.0) < kProjectDataSummaryEpsilon;
}

/** The earliest-start rule: an unset time or one later by more than the tolerance is replaced. */
void TakeEarlier(STime& current, const STime& candidate)
{
    // The unset test is needed here: with current at -1.0 and a candidate at 3.0 the difference is
    // -4.0, so the minimum would never leave -1.0. Once set, 5.0 gives way to 4.9 but not to
    // 4.999995.
    if (ProjectDataSummaryIsUnset(current) || current.GetSeconds() - candidate.GetSeconds() > kProjectDataSummaryEpsilon)
        current = candidate;
}

void TakeLater(STime& current, const STime& candidate)
{
    if (ProjectDataSummaryIsUnset(current) || candidate.GetSeconds() - current.GetSeconds() > kProjectDataSummaryEpsilon)
        current = candidate;
}

bool ProjectDataSummaryInProjectRange(const SElementBase& element)
{
    // No tolerance is applied at zero: an element starting at -0.000001 is left out of the
    // selection.
    return element.GetStart().GetSeconds() >= 0.0 && element.GetStart().GetSeconds() < kInfinityEnd;
}

/** The selected points of an automation track, in time order. */
void AppendSelectedPoints(const SParamTrackBase* track, std::vector<std::shared_ptr<const SParamBase>>& out)
{
    // Points are appended, so calls for several tracks collect into one list; a missing track adds
    // nothing.
    if (track == nullptr)
        return;
    for (unsigned long i = 0; i < track->GetNumParams(); ++i)
        if (const SParamPtr point = track->GetParam(i); point != nullptr && point->IsSelected())
            out.push_back(point);
}

/** A volume point's value; unity for a point that carries none. */
float ValueOf(const SParamPtr& point)
{
    const auto* value = dynamic_cast<const SParam*>(point.get());
    // The cast also yields null for a null point, so that too reads as 1.0.
    return value != nullptr ? value->GetValue() : 1.0f;
}

/** One point of value 1.0, or two of equal value. */
bool IsLevel(const SParamTrackBase* volume)
{
    if (volume == nullptr)
        return false;
    if (volume->GetNumParams() == 1)
        return ValueOf(volume->GetParam(0UL)) == 1.0f;
    // Two points at 0.5 are level, but a single point at 0.5 is not. No points, or three and more,
    // are never level.
    return volume->GetNumParams() == 2 && ValueOf(volume->GetParam(0UL)) == ValueOf(volume->GetParam(1UL));
}
} // namespace

// Only marks results as out of date; the next getter pays for the rebuild, so a burst of edits
// costs one.
void SProjectData::HandleChange()
{
    const std::uint32_t flags = GetChangeFlags();
    if ((flags & kTrackDetached) != 0)
    {
        // The cached selection tracks are raw pointers, so they are dropped at once when a track
        // is detached, not kept until the next rebuild. Both marks are then set and the remaining
        // tests have nothing to add.
        ClearSummary();
        m_bTrackSummaryStale = true;
        return;
    }
    if ((flags & kElementEdits) != 0)
        ClearSummary();
    // GenerateSummary does not look at enabled or solo state, so the cached selection stays valid
    // here.
    if ((flags & kTrackEnabledOrSolo) != 0)
        m_bTrackSummaryStale = true;
}

// Empties the results without touching the stale mark, which lets GenerateSummary use it to start
// from nothing and ClearSummary add the mark itself.
void SProjectData::ResetSummaryCaches()
{
    m_SelectedElements.clear();
    m_SelectedMarkers.clear();
    m_SelectedVolumes.clear();
    m_SelectedMixes.clear();
    m_SelectionTracks.clear();
    m_SelectionStart = m_SelectionEnd = STime(-1.0);
    m_AudioSelectionStart = m_AudioSelectionEnd = STime(-1.0);
    m_ElementStart = m_ElementEnd = STime(-1.0);
    m_bSelectionInMultiTracks = false;
}

void SProjectData::ClearSummary()
{
    ResetSummaryCaches();
    m_bSummaryStale = true;
}

// Rebuilds everything in one go. The selected elements are gathered first because the selection
// bounds and the track list are derived from them.
void SProjectData::GenerateSummary()
{
    if (!m_bSummaryStale)
        return;
    ResetSummaryCaches();
    SSeqTrack::TrackList tracks;
    GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(0x7), SSeqTrackBase::eTrackSearchAny);

    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        SElementList selected;
        track->GetElements(selected, kTimelineKinds, SElementBase::eSearchSelected);
        for (const SElementPtr& element : selected)
            if (ProjectDataSummaryInProjectRange(*element))
                m_SelectedElements.push_back(element);
    }
    for (const SElementPtr& element : m_SelectedElements)
    {
        // Elements at 2.0 to 5.0 and 4.0 to 9.0 give a selection from 2.0 to 9.0; the gaps between
        // elements do not matter.
        TakeEarlier(m_SelectionStart, element->GetStart());
        TakeLater(m_SelectionEnd, element->GetEnd());
        TakeEarlier(m_AudioSelectionStart, element->GetStart());
        TakeLater(m_AudioSelectionEnd, element->GetEnd());
        SSeqTrackBase* track = element->GetTrack();
        // Each track is listed once, in the order its first selected element is met; an element
        // without a track still counts for the bounds.
        if (track != nullptr && std::find(m_SelectionTracks.begin(), m_SelectionTracks.end(), track) == m_SelectionTracks.end())
            m_SelectionTracks.push_back(track);
    }

    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
        // An empty track must be skipped before the range is asked for, as its last index would be
        // 0 - 1.
        if (edit == nullptr || !track->IsUsage(kProjectDataSummaryGroupOrAudio) || edit->GetNumElements() == 0)
            continue;
        SRangeTime range;
        // A track whose range starts before zero by more than the tolerance is left out whole, not
        // clipped to zero.
        if (!edit->GetElementRange(range, 0, edit->GetNumElements() - 1) || range.GetStart().GetSeconds() < -kProjectDataSummaryEpsilon)
            continue;
        TakeEarlier(m_ElementStart, range.GetStart());
        TakeLater(m_ElementEnd, range.GetEnd());
    }

    if (const SSeqTrackEdit* markers = GetMasterMarkerTrack())
        markers->GetElements(m_SelectedMarkers, SElementBase::eElementMarker, SElementBase::eSearchSelected);

    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        auto* sequence = dynamic_cast<SSeqTrack*>(track.get());
        if (sequence == nullptr || !track->IsUsage(kProjectDataSummaryGroupOrAudio))
            continue;
        AppendSelectedPoints(sequence->GetVolumeTrack(), m_SelectedVolumes);
        if (!track->IsUsage(SSeqTrackBase::eUsageGroup))
            continue;
        SElementList elements;
        // All elements are searched, not just selected ones, because a mix point can be selected
        // while its group is not.
        sequence->GetElements(elements, kTimelineKinds, SElementBase::eSearchAny);
        for (const SElementPtr& element : elements)
            if (const auto* group = dynamic_cast<const SElementGroup*>(element.get());
                group != nullptr && ProjectDataSummaryInProjectRange(*element) && element->GetTrack() != nullptr)
                AppendSelectedPoints(group->GetMixTrack(), m_SelectedMixes);
    }

    // Counts distinct tracks: three selected elements on one track leave this false.
    m_bSelectionInMultiTracks = m_SelectionTracks.size() > 1;
    m_bSummaryStale = false;
}

// The list returned is the cache itself, emptied by the next ClearSummary, so a caller that edits
// while walking it needs a copy.
const SElementList& SProjectData::GetSelectedElements()
{
    GenerateSummary();
    return m_SelectedElements;
}

const SElementList& SProjectData::GetSelectedMarkers()
{
    GenerateSummary();
    return m_SelectedMarkers;
}

const std::vector<std::shared_ptr<const SParamBase>>& SProjectData::GetSelectedVolumes()
{
    GenerateSummary();
    return m_SelectedVolumes;
}

const std::vector<std::shared_ptr<const SParamBase>>& SProjectData::GetSelectedMixes()
{
    GenerateSummary();
    return m_SelectedMixes;
}

// Gives -1.0 when no element is selected; callers must test for that before using it as a time.
STime SProjectData::GetSelectionStart()
{
    GenerateSummary();
    return m_SelectionStart;
}

STime SProjectData::GetSelectionEnd()
{
    GenerateSummary();
    return m_SelectionEnd;
}

STime SProjectData::GetAudioSelectionStart()
{
    GenerateSummary();
    return m_AudioSelectionStart;
}

STime SProjectData::GetAudioSelectionEnd()
{
    GenerateSummary();
    return m_AudioSelectionEnd;
}

// The pointers are not owned and hold only until the summary is next cleared.
const std::vector<SSeqTrackBase*>& SProjectData::GetSelectionTracks()
{
    GenerateSummary();
    return m_SelectionTracks;
}

bool SProjectData::IsSelectedElementsInMultiTracks()
{
    GenerateSummary();
    return m_bSelectionInMultiTracks;
}

// Covers group and audio tracks whether selected or not, and is -1.0 when none of them adds a
// range.
STime SProjectData::GetEarliestElementStart()
{
    GenerateSummary();
    return m_ElementStart;
}

STime SProjectData::GetLatestElementEnd()
{
    GenerateSummary();
    return m_ElementEnd;
}

// Reads the tracks directly instead of the cached summary, so the answer is current even while the
// summary is stale. The first departure from a plain cue decides.
bool SProjectData::IsComplex() const
{
    SSeqTrack::TrackList tracks;
    m_pRoot->GetChildTracks(tracks, kProjectDataSummaryGroupOrAudio, SSeqTrackBase::eTrackSearchAny, false);
    // No track at all counts as complex too, which also makes the front() below valid.
    if (tracks.size() != 1)
        return true;
    auto* track = dynamic_cast<SSeqTrack*>(tracks.front().get());
    // A single empty track is plain; this test must also come before element 0 is fetched.
    if (track == nullptr || track->GetNumElements() == 0)
        return false;
    if (track->GetNumElements() > 1)
        return true;
    const SElementPtr element = track->GetElement(0);
    if (element->GetStart().GetSeconds() > kProjectDataSummaryEpsilon)
        return true;
    const bool group = track->IsUsage(SSeqTrackBase::eUsageGroup);
    if (group)
        if (const auto* cue = dynamic_cast<const SElementGroup*>(element.get()))
            if (const SParamTrackBase* mix = cue->GetMixTrack(); mix != nullptr && mix->GetNumParams() != 1)
                return true;
    const SSoundFile* file = element->GetSourceFile();
    if (file == nullptr || !file->IsOpened() || !file->HasBlocking() || !track->IsEnabled())
        return true;
    if (const auto* smart = dynamic_cast<const SSeqElementSmart*>(element.get());
        smart != nullptr && smart->IsTimingControlEnabled())
        return true;
    // A lone track without volume points counts as complex: nothing says it plays at unity.
    const SParamTrackBase* volume = track->GetVolumeTrack();
    // Stricter than IsLevel, which the layers use: two equal points make the lone track complex.
    if (volume == nullptr || volume->GetNumParams() != 1 || ValueOf(volume->GetParam(0UL)) != 1.0f)
        return true;
    if (!group)
        return false;
    SSeqTrack::TrackList layers;
    track->GetChildTracks(layers, kProjectDataSummaryGroupOrAudio, SSeqTrackBase::eTrackSearchAny, false);
    for (const std::shared_ptr<SSeqTrackBase>& layer : layers)
    {
        auto* layerTrack = dynamic_cast<SSeqTrack*>(layer.get());
        // Solo is compared with the first layer, so all soloed or none soloed is plain, while one
        // soloed out of two is complex. A group without layers skips the loop and is plain.
        if (layerTrack == nullptr || !layer->IsEnabled() || layer->IsSolo() != layers.front()->IsSolo() ||
            !IsLevel(layerTrack->GetVolumeTrack()))
            return true;
    }
    return false;
}
