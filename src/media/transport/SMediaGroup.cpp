/*
 * Sends transport requests up the tree and carries them out on the way back down. The Should
 * questions climb from group to group, and a group with none above it answers yes. The Will
 * notices climb first as well; then each group drives its members through their engine operations,
 * except the one the notice came from. Members are plain pointers that the group does not delete.
 */
#include "media/transport/SMediaGroup.h"

#include <algorithm>

SMediaGroup::SMediaGroup(eMediaControllerType type) : SMediaController(type)
{
}

SMediaGroup::~SMediaGroup()
{
    RemoveAllSubControllers();
}

bool SMediaGroup::Finished(const STime& time)
{
    WillFinish(nullptr, time);
    return true;
}

void SMediaGroup::Preroll()
{
    for (SMediaController* member : m_SubControllers)
        member->Preroll();
}

void SMediaGroup::AddSubController(SMediaController* member)
{
    if (member == nullptr)
        return;
    if (IsPlaying())
        Stop();
    // Listed once at most, so that one engine pass does not drive a member twice.
    if (std::find(m_SubControllers.begin(), m_SubControllers.end(), member) == m_SubControllers.end())
        m_SubControllers.push_back(member);
    member->SetSuperController(this, false);
    // Brings the newcomer to the group's time, so that it later plays from the same place as the
    // others.
    member->SetTimeEngine(GetTime(), false);
}

void SMediaGroup::RemoveSubController(SMediaController* member)
{
    const auto it = std::find(m_SubControllers.begin(), m_SubControllers.end(), member);
    if (it == m_SubControllers.end())
        return;
    if (IsPlaying())
        Stop();
    if (member->GetSuperController() == this)
        member->SetSuperController(nullptr, false);
    // Searched for again, because the calls above may have changed the list and left the first
    // iterator invalid.
    m_SubControllers.erase(std::find(m_SubControllers.begin(), m_SubControllers.end(), member));
}

void SMediaGroup::RemoveAllSubControllers()
{
    // The list is moved out first, so nothing the members do while leaving can disturb the loop.
    const std::vector<SMediaController*> members = std::move(m_SubControllers);
    m_SubControllers.clear();
    for (SMediaController* member : members)
        if (member->GetSuperController() == this)
            member->SetSuperController(nullptr, false);
}

bool SMediaGroup::ShouldPlay(const SMediaController* /*member*/)
{
    SMediaGroup* super = GetSuperController();
    return super == nullptr || super->ShouldPlay(this);
}

bool SMediaGroup::ShouldStop(const SMediaController* /*member*/)
{
    SMediaGroup* super = GetSuperController();
    return super == nullptr || super->ShouldStop(this);
}

bool SMediaGroup::ShouldSetTime(const SMediaController* member, const STime& time)
{
    SMediaGroup* super = GetSuperController();
    if (super == nullptr)
        return true;
    // Only a member in drift sync has its own time passed upwards; otherwise the question carries
    // this group's current time.
    return super->ShouldSetTime(this, member != nullptr && member->IsDriftSync() ? time : GetTime());
}

void SMediaGroup::WillPlay(SMediaController* member)
{
    if (IsPlaying())
        return;
    // The group above starts its other members and leaves this group out, so the call below is
    // what reaches the members here.
    if (SMediaGroup* super = GetSuperController())
        super->WillPlay(this);
    PlayEngine(member);
}

void SMediaGroup::WillSetTime(SMediaController* member, const STime& time)
{
    if (SMediaGroup* super = GetSuperController())
        super->WillSetTime(this, time);
    SetTimeEngine(time, member, false);
}

void SMediaGroup::WillStop(SMediaController* member)
{
    if (!IsPlaying())
        return;
    if (SMediaGroup* super = GetSuperController())
        super->WillStop(this);
    StopEngine(member);
}

void SMediaGroup::WillFinish(SMediaController* member, const STime& time)
{
    if (!IsPlaying())
        return;
    const STime at = member != nullptr && member->IsDriftSync() ? time : GetTime();
    // With a length of 10 s, a report at 6 s changes nothing and the rest play on; one at 10 s is
    // passed up and stops the group.
    if (at >= GetLength())
    {
        if (SMediaGroup* super = GetSuperController())
            super->WillFinish(this, at);
        StopEngine();
    }
}

void SMediaGroup::PlayEngine(SMediaController* except)
{
    // Walks a copy, since a member's engine operation might add or remove members and invalidate
    // the iterators.
    for (SMediaController* member : std::vector<SMediaController*>(m_SubControllers))
        if (member != except && !member->IsPlaying())
            member->PlayEngine();
}

void SMediaGroup::SetTimeEngine(const STime& time, SMediaController* except, bool force)
{
    const STime clamped = ClampTime(time);
    for (SMediaController* member : std::vector<SMediaController*>(m_SubControllers))
        if (member != except)
            member->SetTimeEngine(clamped, force);
}

void SMediaGroup::StopEngine(SMediaController* except)
{
    for (SMediaController* member : std::vector<SMediaController*>(m_SubControllers))
        if (member != except && member->IsPlaying())
            member->StopEngine();
    // Stopping leaves every member at the group's time.
    const STime time = GetTime();
    // Unlike the pass above, this one includes the excepted member and those that were not
    // playing.
    for (SMediaController* member : std::vector<SMediaController*>(m_SubControllers))
        if (member->GetTime() != time)
            member->SetTimeEngine(time, false);
}
