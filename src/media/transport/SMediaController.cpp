/*
 * Runs each user-level request in a fixed order: the super group is asked, then told, and last
 * this controller's own engine operation is called. That last call is needed because the group
 * leaves out the member that made the request when it drives the others. Without a super group the
 * request goes straight to the engine.
 */
#include "media/transport/SMediaController.h"

#include "foundation/messaging/SChanges.h"
#include "media/transport/SMediaGroup.h"
#include "media/transport/SMediaMgr.h"

SMediaController::SMediaController(eMediaControllerType type) : m_eType(type)
{
}

SMediaController::~SMediaController()
{
    SetSuperController(nullptr, true);
}

STime SMediaController::ClampTime(const STime& time)
{
    return time.GetSeconds() < -STime::kTolerance ? STime(0.0) : time;
}

SMediaGroup* SMediaController::GetSuperController() const
{
    return m_pSuperController;
}

void SMediaController::SetSuperController(SMediaGroup* group, bool relink)
{
    if (group == m_pSuperController)
        return;
    if (IsPlaying())
        Stop();
    SMediaGroup* const old = m_pSuperController;
    // Changed before either group is called, because both look back at this member. The old group
    // then no longer finds itself here, and the new group's call to SetSuperController returns at
    // the first test.
    m_pSuperController = group;
    // While the program ends other groups may be gone already; the manager is never destroyed,
    // and a member it kept after leaving would be stopped, freed, at the next play.
    const bool ending = SChanges::s_bDestructionInProgress;
    if (relink && old != nullptr && (!ending || old == static_cast<SMediaGroup*>(&SMediaMgr::Get())))
        old->RemoveSubController(this);
    if (relink && group != nullptr && !ending)
        group->AddSubController(this);
    if (IsDriftSync())
        DriftSync();
}

bool SMediaController::Finished(const STime& time)
{
    if (SMediaGroup* group = GetSuperController())
        group->WillFinish(this, time);
    return true;
}

bool SMediaController::Play()
{
    if (IsPlaying())
        return true;
    if (!PlayPrepare())
        return false;
    if (IsDriftSync())
        DriftSync();
    PlayEngine();
    return true;
}

bool SMediaController::Stop()
{
    if (!IsPlaying())
        return true;
    if (!StopPrepare())
        return false;
    StopEngine();
    if (IsDriftSync())
        DriftSync();
    return true;
}

bool SMediaController::PlayToggle()
{
    return IsPlaying() ? Stop() : Play();
}

bool SMediaController::SetTime(const STime& time, bool force)
{
    // Compared before clamping: at time 0 a request for -2 s is not the current time, so it goes
    // on and locates to 0 even without force.
    if (time == GetTime() && !force)
        return true;
    const STime clamped = ClampTime(time);
    if (!SetTimePrepare(clamped))
        return false;
    SetTimeEngine(clamped, force);
    return true;
}

bool SMediaController::PlayPrepare()
{
    SMediaGroup* group = GetSuperController();
    if (group == nullptr)
        return true;
    // A refusal returns before WillPlay, so no other member has been started by then.
    if (!group->ShouldPlay(this))
        return false;
    group->WillPlay(this);
    return true;
}

bool SMediaController::SetTimePrepare(const STime& time)
{
    SMediaGroup* group = GetSuperController();
    if (group == nullptr)
        return true;
    if (!group->ShouldSetTime(this, time))
        return false;
    group->WillSetTime(this, time);
    return true;
}

bool SMediaController::StopPrepare()
{
    SMediaGroup* group = GetSuperController();
    if (group == nullptr)
        return true;
    if (!group->ShouldStop(this))
        return false;
    group->WillStop(this);
    return true;
}
