#pragma once
// A media controller of media controllers: everything under it plays, stops and locates together.

#include <vector>

#include "media/transport/SMediaController.h"

/**
    A group answers its members' Should questions by asking its own super group, and turns
    their Will announcements into engine calls on every other member. Stopping leaves every
    member at the group's time. The members are not owned; the group forgets them when it
    is destroyed.
*/
class SMediaGroup : public SMediaController
{
public:
    explicit SMediaGroup(eMediaControllerType type);
    ~SMediaGroup() override;

    bool Finished(const STime& time) override;
    void Preroll() override;
    void PlayEngine() override { PlayEngine(nullptr); }
    void SetTimeEngine(const STime& time, bool force) override { SetTimeEngine(time, nullptr, force); }
    void StopEngine() override { StopEngine(nullptr); }

    /** Appends the member (stopping a playing group first) and locates it to the group's time. */
    virtual void AddSubController(SMediaController* member);
    /** Removes the member (stopping a playing group first). */
    void RemoveSubController(SMediaController* member);
    /** Forgets every member. */
    void RemoveAllSubControllers();
    const std::vector<SMediaController*>& SubControllers() const { return m_SubControllers; }

    virtual bool ShouldPlay(const SMediaController* member);
    virtual bool ShouldSetTime(const SMediaController* member, const STime& time);
    virtual bool ShouldStop(const SMediaController* member);
    /** A member's media ended: once the group's own time reached its length, it stops. */
    virtual void WillFinish(SMediaController* member, const STime& time);
    virtual void WillPlay(SMediaController* member);
    virtual void WillSetTime(SMediaController* member, const STime& time);
    virtual void WillStop(SMediaController* member);
    /** PlayEngine on every member but `except` that is not playing. */
    virtual void PlayEngine(SMediaController* except);
    /** Locates every member but `except`, in list order. */
    virtual void SetTimeEngine(const STime& time, SMediaController* except, bool force);
    /** Stops every playing member but `except`, then locates every member that drifted. */
    virtual void StopEngine(SMediaController* except);
    /** Brings the members into step; nothing to do in this design. */
    virtual void SyncSubControllers() {}

protected:
    std::vector<SMediaController*> m_SubControllers;
};
