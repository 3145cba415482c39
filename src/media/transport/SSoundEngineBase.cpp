/*
 * Turns a polled playhead into broadcasts. The tick applies the stop point first, then compares
 * time and play state with the values last announced, and syncs the members at intervals during
 * playback. A locate announces at once, without waiting for a tick. Play and locate clear the
 * finished flag that WillFinish sets, so end reports count afresh.
 */
#include "media/transport/SSoundEngineBase.h"

#include "foundation/messaging/SBroadcast.h"

SSoundEngineBase::SSoundEngineBase(double syncPeriod)
    : SMediaGroup(kMediaControllerSoundEngine),
      m_dSyncPeriod(syncPeriod < -STime::kTolerance ? kDefaultSyncPeriod : syncPeriod)
{
}

void SSoundEngineBase::AnnouncePlayhead()
{
    const STime time = GetTime();
    if (time == m_LastPlayhead)
        return;
    // Stored before the broadcast, because the message carries a pointer to this member.
    m_LastPlayhead = time;
    SBroadcast::Get()->Broadcast(kMsgPlayheadPosChanged, m_pSenderId, &m_LastPlayhead, nullptr);
}

void SSoundEngineBase::AnnounceLocate()
{
    m_LocateTime = GetTime();
    SBroadcast::Get()->Broadcast(kMsgPlayheadLocate, m_pSenderId, &m_LocateTime, nullptr);
}

void SSoundEngineBase::OnPeriodicalAction()
{
    // Range playback and auditions end at the owner's stop point: the playhead is put on it.
    if (m_bPlayStopSet && IsPlaying() && GetTime() >= m_PlayStop)
    {
        Stop();
        SetTime(m_PlayStop, true);
    }
    AnnouncePlayhead();
    const bool playing = IsPlaying();
    if (playing != m_bLastPlaying)
    {
        m_bLastPlaying = playing;
        SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    }
    if (!playing)
        return;
    const STime time = GetTime();
    // With a period of 30 and the last sync at 0, the first tick past 30 syncs; a playhead that
    // moved back before the last sync does so at once.
    if (time < m_LastSyncTime || time > m_LastSyncTime + STime(m_dSyncPeriod))
    {
        m_LastSyncTime = time;
        SyncSubControllers();
    }
}

bool SSoundEngineBase::SetTime(const STime& time, bool force)
{
    // Locating to where the playhead already is announces the position again.
    if (time == GetTime() && !force)
        AnnounceLocate();
    return SMediaController::SetTime(time, force);
}

void SSoundEngineBase::SetTimeEngine(const STime& time, SMediaController* except, bool force)
{
    m_bFinished = false;
    SMediaGroup::SetTimeEngine(time, except, force);
    AnnouncePlayhead();
    AnnounceLocate();
}

void SSoundEngineBase::PlayEngine(SMediaController* except)
{
    m_bFinished = false;
    SMediaGroup::PlayEngine(except);
}

void SSoundEngineBase::WillFinish(SMediaController* member, const STime& time)
{
    if (member == nullptr || member == this)
        m_bFinished = true;
    else if (!m_bFinished)
        return; // a member's end counts only once the engine's own media ended
    // Another member still playing keeps the engine running; that member's own end report comes
    // through here again and finds the flag set.
    for (SMediaController* other : m_SubControllers)
        if (other != member && other->IsPlaying())
            return;
    if (SMediaGroup* super = GetSuperController())
        super->WillFinish(this, time);
    StopEngine();
}
