/*
 * Ties the commands to an owner's project and sound controller, and implements the playhead moves,
 * the bulk selection and the test for a file in use. SetOwner stores the project pointer, while
 * the sound controller is asked of the owner at each call; either may be null, and the methods
 * check before use. A relative move becomes an absolute one, so the left-edge limit and the stop
 * and restart of playback live in PlayheadLocateAbsolute alone.
 */
#include "app/commands/SCommandController.h"

#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "project/document/SProjectData.h"

SCommandController::~SCommandController() = default;

void SCommandController::SetOwner(SProjectController* owner)
{
    m_pOwner = owner;
    // The project is read once, here: a project the owner takes on later stays unknown until
    // SetOwner or SetProject is called. A null owner also clears a project given through
    // SetProject.
    m_pProject = owner != nullptr ? owner->GetProjectData() : nullptr;
}

SSoundController* SCommandController::GetSoundController() const
{
    return m_pOwner != nullptr ? m_pOwner->GetSoundController() : nullptr;
}

STime SCommandController::GetPlayheadTime() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr ? sound->GetTime() : STime(0.0);
}

bool SCommandController::StopPlaying() const
{
    const SSoundController* sound = GetSoundController();
    return sound != nullptr && sound->Stop();
}

// ----- selection and transport -----

bool SCommandController::SelectTracks(const std::vector<std::shared_ptr<SSeqTrackBase>>& tracks, bool trackSelected,
                                      bool setTracks, bool elementSelected, bool setElements)
{
    if (tracks.empty())
        return false;
    // Elements are gathered from every track before the first one is flagged, so no element's
    // selection changes while tracks are still being read.
    SElementList elements;
    for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (setTracks)
            track->SetSelected(trackSelected);
        if (setElements)
            track->GetElements(elements, static_cast<SElementBase::eElementType>(15), SElementBase::eSearchAny);
    }
    for (const SElementPtr& element : elements)
        element->SetSelected(elementSelected);
    return true;
}

void SCommandController::SelectAll(bool selected)
{
    if (m_pProject == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    m_pProject->GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(7), SSeqTrackBase::eTrackSearchAny);
    SelectTracks(tracks, selected, true, selected, true);
}

void SCommandController::SelectAllElements(bool selected)
{
    if (m_pProject == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    m_pProject->GetTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(7), SSeqTrackBase::eTrackSearchAny);
    SelectTracks(tracks, false, false, selected, true);
}

bool SCommandController::PlayheadLocateAbsolute(const STime& time, bool whilePlaying, bool bringIntoView) const
{
    SSoundController* sound = GetSoundController();
    const bool playing = sound != nullptr && sound->IsPlaying();
    if (playing && !whilePlaying)
        return false;
    // Playback has to be noted before this stop, because the restart below depends on it. The
    // restart uses Play(false), so a run that was limited to the play range continues without that
    // limit.
    if (playing)
        sound->Stop();
    STime t = time;
    // With the left edge at -2 s, a request for -5 s lands on -2 s, while 1 s is kept.
    if (m_pProject != nullptr && t < m_pProject->GetLeftEdgeOffset())
        t = m_pProject->GetLeftEdgeOffset();
    if (sound != nullptr)
    {
        sound->SetTime(t, true);
        if (playing)
            sound->Play(false);
    }
    if (bringIntoView)
        BringPtIntoView(t);
    return true;
}

bool SCommandController::PlayheadLocateRelative(const STime& offset, bool whilePlaying, bool bringIntoView) const
{
    return PlayheadLocateAbsolute(GetPlayheadTime() + offset, whilePlaying, bringIntoView);
}

void SCommandController::BringPtIntoView(const STime& /*time*/) const {}

bool SCommandController::OnIsSoundFileUsed(SSoundFile* file, unsigned long* used) const
{
    bool inUse = false;
    if (m_pProject != nullptr && file != nullptr)
    {
        SSeqTrack::TrackList groups;
        m_pProject->GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        for (const std::shared_ptr<SSeqTrackBase>& track : groups)
            if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()); group != nullptr && group->GetSourceFile() == file)
                inUse = true;
        // Elements are gathered only when no group track already stands for the file. Without a
        // project or a file the answer is unused.
        if (!inUse)
        {
            SElementList elements;
            m_pProject->GetAllAudioElementsInProject(elements);
            for (const SElementPtr& element : elements)
                if (element->GetSourceFile() == file)
                    inUse = true;
        }
    }
    if (used != nullptr)
        *used = inUse ? 1 : 0;
    return !inUse;
}
