#pragma once
// One node of the transport tree: a thing that plays, stops and locates with its group.

#include "foundation/time/STime.h"

class SMediaGroup;

/** The kind of a media controller, given at construction. */
enum eMediaControllerType
{
    kMediaControllerMgr = 2,         ///< the process-wide root
    kMediaControllerSoundEngine = 8  ///< a project's sound engine
};

/**
    A media controller never plays, stops or locates on its own: it asks its super group
    whether it may (ShouldPlay, ShouldSetTime, ShouldStop), tells it that it will (WillPlay,
    WillSetTime, WillStop), and the group drives its other members through their engine
    operations, so that everything under one group moves together. Main thread.
*/
class SMediaController
{
public:
    explicit SMediaController(eMediaControllerType type);
    /** Leaves its super group (relinking, unless the program is ending). */
    virtual ~SMediaController();
    SMediaController(const SMediaController&) = delete;
    SMediaController& operator=(const SMediaController&) = delete;

    eMediaControllerType GetControllerType() const { return m_eType; }

    virtual SMediaGroup* GetSuperController() const;
    /**
        Joins another group: stops first when playing; with relink (and while the program is not
        ending) leaves the old group's list and joins the new one's.
    */
    virtual void SetSuperController(SMediaGroup* group, bool relink);
    /** Reports that the media ended at the time; true. */
    virtual bool Finished(const STime& time);
    virtual STime GetLength() = 0;
    virtual STime GetTime() = 0;
    virtual bool IsPlaying() { return false; }
    /** The user-level transport: true when it acted or had nothing to do, false when refused. */
    virtual bool Play();
    virtual bool PlayToggle();
    /** Locates (negative times beyond 1e-5 s become 0); the current time without force does nothing. */
    virtual bool SetTime(const STime& time, bool force);
    virtual bool Stop();
    virtual bool IsDriftSync() const { return false; }
    virtual void DriftSync() {}
    friend bool operator==(const SMediaController& a, const SMediaController& b) { return &a == &b; }
    friend bool operator<(const SMediaController& a, const SMediaController& b) { return &a < &b; }
    virtual bool PlayPrepare();
    virtual bool SetTimePrepare(const STime& time);
    virtual bool StopPrepare();
    virtual void PlayAfterPreroll() {}
    virtual void Preroll() {}
    virtual void PlayEngine() = 0;
    virtual void SetTimeEngine(const STime& time, bool force) = 0;
    virtual void StopEngine() = 0;

    /** A negative time whose magnitude exceeds 1e-5 s is 0; others stay. */
    static STime ClampTime(const STime& time);

protected:
    SMediaGroup* m_pSuperController = nullptr;

private:
    const eMediaControllerType m_eType;
};
