// The selection helpers, the transport and the plain element edits every project has.

#include "app/commands/SCommandController.h"

#include <algorithm>
#include <cmath>

#include "app/controllers/SSoundController.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
const auto kAudioAndMarkers = static_cast<SElementBase::eElementType>(15);
const auto kGroupOrAudio = static_cast<SSeqTrackBase::eTrackUsage>(3);

// The comparison is strict and ignores direction: an offset of exactly the tolerance, forward or
// back, still counts as a move.
bool IsNoOffset(const STime& offset) { return std::fabs(offset.GetSeconds()) < STime::kTolerance; }
} // namespace

// ----- selection -----

void SCommandController::SelectAllElements(const std::shared_ptr<SSeqTrackBase>& track, bool selected)
{
    // The cast turns both a null track and one that holds no element list of its own into null,
    // and either is skipped quietly.
    auto* edit = dynamic_cast<SSeqTrackEdit*>(track.get());
    if (edit == nullptr)
        return;
    const SElementList elements = edit->GetElementList();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        (*it)->SetSelected(selected);
}

bool SCommandController::SelectElementsToEnd(SSeqTrackBase* track, bool /*unused*/)
{
    if (track == nullptr)
        return true;
    SElementList elements;
    track->GetElements(elements, kAudioAndMarkers, SElementBase::eSearchAny);
    // For elements A, B, C and D with only B selected, the flag turns true after B, so C and D
    // become selected and A stays as it was. The flag is updated after the test, which keeps the
    // first selected element from being set again. With nothing selected, nothing changes.
    bool after = false;
    for (const SElementPtr& element : elements)
    {
        if (after && !element->IsSelected())
            element->SetSelected(true);
        after = after || element->IsSelected();
    }
    return true;
}

bool SCommandController::SelectElementsInVector(const SElementList& elements, bool selected)
{
    for (const SElementPtr& element : elements)
        element->SetSelected(selected);
    return !elements.empty();
}

SElementPtr SCommandController::GetFirstSelectedElement() const
{
    if (m_pProject == nullptr)
        return nullptr;
    const SElementList& selected = m_pProject->GetSelectedElements();
    return selected.empty() ? nullptr : selected.front();
}

namespace
{
// A null project gives an empty list, so the counting and finding methods need no project check of
// their own.
SSeqTrack::TrackList SelectedTracks(SProjectData* project, SSeqTrackBase::eTrackUsage usage)
{
    SSeqTrack::TrackList tracks;
    if (project != nullptr)
        project->GetTracks(tracks, usage, SSeqTrackBase::eTrackSearchSelected);
    return tracks;
}

// Looks at the front track alone and does not search the rest of the list for layer tracks. An
// empty list, or a front track that is no SSeqTrack, counts as not a layer.
bool FirstIsLayer(const SSeqTrack::TrackList& tracks)
{
    const auto* first = tracks.empty() ? nullptr : dynamic_cast<const SSeqTrack*>(tracks.front().get());
    return first != nullptr && first->IsLayerTrack();
}

// Hands out a raw pointer while the caller's list of shared pointers soon goes away, so the result
// is usable only as long as something else, such as the project, holds the track.
SSeqTrack* First(const SSeqTrack::TrackList& tracks)
{
    return tracks.empty() ? nullptr : dynamic_cast<SSeqTrack*>(tracks.front().get());
}
} // namespace

unsigned long SCommandController::GetNumSelectedMainAudioTracks() const
{
    const SSeqTrack::TrackList tracks = SelectedTracks(m_pProject, SSeqTrackBase::eUsageAudio);
    // The order in the list decides: a main track followed by a layer track counts as 2, but the
    // same two with the layer track in front count as 0.
    return FirstIsLayer(tracks) ? 0 : static_cast<unsigned long>(tracks.size());
}

SSeqTrack* SCommandController::GetFirstSelectedMainAudioTrack() const
{
    const SSeqTrack::TrackList tracks = SelectedTracks(m_pProject, SSeqTrackBase::eUsageAudio);
    return FirstIsLayer(tracks) ? nullptr : First(tracks);
}

unsigned long SCommandController::GetNumSelectedMainGroupOrAudioTracks() const
{
    const SSeqTrack::TrackList tracks = SelectedTracks(m_pProject, kGroupOrAudio);
    return FirstIsLayer(tracks) ? 0 : static_cast<unsigned long>(tracks.size());
}

SSeqTrack* SCommandController::GetFirstSelectedMainGroupOrAudioTrack() const
{
    const SSeqTrack::TrackList tracks = SelectedTracks(m_pProject, kGroupOrAudio);
    return FirstIsLayer(tracks) ? nullptr : First(tracks);
}

unsigned long SCommandController::GetNumSelectedGroupOrAudioTracks() const
{
    // The front track is not tested for being a layer here, so a selection starting with a layer
    // track still gives its full count.
    return static_cast<unsigned long>(SelectedTracks(m_pProject, kGroupOrAudio).size());
}

SSeqTrack* SCommandController::GetFirstSelectedGroupOrAudioTrack() const
{
    return First(SelectedTracks(m_pProject, kGroupOrAudio));
}

// ----- transport -----

bool SCommandController::IsPlaying() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr && sound->IsPlaying();
}

bool SCommandController::StartPlaying(bool toPlayStop) const
{
    SSoundController* sound = GetSoundController();
    return sound != nullptr && sound->Play(toPlayStop);
}

bool SCommandController::TogglePlaying() const
{
    SSoundController* sound = GetSoundController();
    if (sound == nullptr)
        return false;
    // The answer is that of the stop or play request, not whether the project is playing
    // afterwards.
    return sound->IsPlaying() ? sound->Stop() : sound->Play(false);
}

bool SCommandController::PlayFromStart() const
{
    // GotoStart has already stopped any playback, so this begins afresh from the left edge and is
    // not limited to the play range.
    if (!GotoStart())
        return false;
    return StartPlaying(false);
}

bool SCommandController::GotoStart() const
{
    // Stopping first leaves the transport at rest after the move. Without it the locate, called
    // with whilePlaying true, would find playback running and start it again at the new place.
    StopPlaying();
    return PlayheadLocateAbsolute(m_pProject != nullptr ? m_pProject->GetLeftEdgeOffset() : STime(0.0), true, true);
}

bool SCommandController::GotoEnd() const
{
    StopPlaying();
    // An empty project answers -1, which the locate raises to the left edge.
    return PlayheadLocateAbsolute(m_pProject != nullptr ? m_pProject->GetLatestElementEnd() : STime(0.0), true, true);
}

void SCommandController::SetPlayRange(const SRangeTime& range) const
{
    if (SSoundController* sound = GetSoundController())
        sound->SetPlayRange(range);
}

bool SCommandController::SetSoundTrackVolume(float volume)
{
    return m_pProject != nullptr && m_pProject->SetSoundTrackVolume(volume, true);
}

// ----- element edits -----

bool SCommandController::MoveElement(const SElementPtr& element, const STime& start)
{
    if (element == nullptr || element->GetTrack() == nullptr)
        return false;
    // The track works with offsets, so the wanted start is turned into a distance: an element at 4
    // s moved to 10 s slides by 6 s, and one moved to 1 s slides by -3 s.
    return element->GetTrack()->SlideElement(element, start - element->GetStart());
}

bool SCommandController::ElementExtendLeft(const SElementPtr& element, const STime& offset)
{
    if (element == nullptr || element->GetTrack() == nullptr)
        return false;
    return element->GetTrack()->ElementExtendLeft(element.get(), offset);
}

bool SCommandController::ElementExtendRight(const SElementPtr& element, const STime& offset)
{
    if (element == nullptr || element->GetTrack() == nullptr)
        return false;
    return element->GetTrack()->ElementExtendRight(element.get(), offset);
}

bool SCommandController::SlideElements(SSeqTrackBase* track, const STime& offset)
{
    auto* sequence = dynamic_cast<SSeqTrack*>(track);
    // Requires an SSeqTrack, whereas SlideSelectedElements accepts any SSeqTrackEdit. The offset
    // test comes first so that a negligible drag never reaches the track.
    if (IsNoOffset(offset) || sequence == nullptr)
        return false;
    SElementList selected;
    sequence->GetElements(selected, SElementBase::eElementAudio, SElementBase::eSearchSelected);
    return sequence->SlideElementGroup(selected, offset);
}

bool SCommandController::SlideSelectedElements(const STime& offset)
{
    if (IsNoOffset(offset) || m_pProject == nullptr)
        return false;
    // Sliding changes the summary the list belongs to: walk a copy.
    const std::vector<SSeqTrackBase*> tracks = m_pProject->GetSelectionTracks();
    bool any = false;
    for (SSeqTrackBase* track : tracks)
    {
        auto* edit = dynamic_cast<SSeqTrackEdit*>(track);
        if (edit == nullptr)
            continue;
        SElementList selected;
        edit->GetElements(selected, SElementBase::eElementAudio, SElementBase::eSearchSelected);
        // The slide stands to the left of the || on purpose: with the operands swapped, the first
        // success would short-circuit the rest and leave the later tracks' elements in place.
        any = edit->SlideElementGroup(selected, offset) || any;
    }
    return any;
}

bool SCommandController::IsElementLengthEditable(const SElementPtr& element, const STime& length)
{
    // Zero and negative lengths are refused here, which keeps the right edge from being asked to
    // reach or pass the left one.
    if (element == nullptr || element->GetTrack() == nullptr || !(length > STime(0.0)))
        return false;
    // An element without a source file cannot be playing a preview file, so it passes.
    return element->GetSourceFile() == nullptr || !element->GetSourceFile()->HasUsageFlag(SSoundFileFlags::eCuePreview);
}

bool SCommandController::SetElementLength(const SElementPtr& element, const STime& length)
{
    // Tested before the stop, so a refused length does not interrupt playback.
    if (!IsElementLengthEditable(element, length))
        return false;
    StopPlaying();
    return ChangeElementLength(element, length);
}

bool SCommandController::ChangeElementLength(const SElementPtr& element, const STime& length)
{
    // Repeated here because this method is also called directly, without the test in
    // SetElementLength.
    if (!IsElementLengthEditable(element, length))
        return false;
    // The track takes a change, not a length: an element of 8 s set to 5 s gets -3 s, and one set
    // to 12 s gets 4 s.
    element->GetTrack()->ElementExtendRight(element.get(), length - element->GetLength());
    return true;
}

bool SCommandController::SetBeginningOnElement(SElementBase* element, bool on)
{
    if (element == nullptr)
        return false;
    const bool changed = element->SetFlag(kBeginningFlag, on);
    // The three flag setters together keep one rule: a loopable element has its beginning and not
    // its ending. Taking the beginning from an element with 0x50 therefore leaves 0, while setting
    // the beginning does not touch looping.
    if (changed && !on)
        element->SetFlag(kLoopableFlag, false);
    return changed;
}

bool SCommandController::SetEndingOnElement(SElementBase* element, bool on)
{
    if (element == nullptr)
        return false;
    const bool changed = element->SetFlag(kEndingFlag, on);
    // Setting the ending on a looping element turns 0x50 into 0x30. Clearing the ending does not
    // bring looping back.
    if (changed && on)
        element->SetFlag(kLoopableFlag, false);
    return changed;
}

bool SCommandController::SetLoopableOnElement(SElementBase* element, bool on)
{
    if (element == nullptr)
        return false;
    const bool changed = element->SetFlag(kLoopableFlag, on);
    // An element with only the ending, 0x20, goes through 0x60 and 0x70 to 0x50. Switching looping
    // off leaves the beginning and ending as they are, and a request that changes nothing skips
    // this step.
    if (changed && on)
    {
        element->SetFlag(kBeginningFlag, true);
        element->SetFlag(kEndingFlag, false);
    }
    return changed;
}

bool SCommandController::SetVariationOnElement(SSeqElementSmart& element, long index)
{
    // The track makes the choice, not the element, so an element that is on no track answers
    // false.
    return element.GetTrack() != nullptr && element.GetTrack()->ChooseElementVersion(&element, index);
}

bool SCommandController::SetVariationOnElementUsingBlockNumber(SSeqElementSmart& element, long block)
{
    return element.GetTrack() != nullptr && element.GetTrack()->ChooseElementVersionUsingBlockNum(&element, block);
}

bool SCommandController::SetCustomizedOnElement(SSeqElementSmart& element, bool on)
{
    element.SetTimingControlEnabled(on);
    return true;
}

bool SCommandController::SetSectionLockOnElement(SSeqElementSmart& element, bool on)
{
    element.SetSectionLock(on, -1);
    return true;
}

bool SCommandController::SetSectionOnElement(SSeqElementSmart& element, const SString& section)
{
    return element.SetSectionRequest(section);
}

bool SCommandController::DeleteTrack(const std::shared_ptr<SSeqTrackBase>& track)
{
    // Removal goes through the parent, so a track without one, such as the top of the tree, cannot
    // be deleted this way.
    if (track == nullptr || track->GetParentTrack() == nullptr)
        return false;
    return track->GetParentTrack()->DetachChildTrack(track);
}
