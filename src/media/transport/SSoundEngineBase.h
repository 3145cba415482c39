#pragma once
// The sound-engine node of the transport tree: the playhead and play state as broadcasts.

#include "foundation/messaging/SBroadcastMessage.h"
#include "media/transport/SMediaGroup.h"

class SMediaGauge;

/**
    A project's sound engine as a member of the transport tree. On the application's 25 ms
    tick it announces the playhead (message 19, when it moved more than 1e-5 s) and the play
    state (message 18, when it changed); every locate announces the playhead (message 20).
    Its members' end reports stop it only once its own media ended too. The engine bindings
    (SJuceSoundEngine) override the time, the play state and the engine operations.
*/
class SSoundEngineBase : public SMediaGroup
{
public:
    /** The sync period when none is given: 30 seconds. */
    static constexpr double kDefaultSyncPeriod = 30.0;

    /** A sync period below -1e-5 selects the default. */
    explicit SSoundEngineBase(double syncPeriod = -1.0);

    bool SetTime(const STime& time, bool force) override;
    void PlayEngine() override { PlayEngine(nullptr); }
    void SetTimeEngine(const STime& time, bool force) override { SetTimeEngine(time, nullptr, force); }
    void StopEngine() override { StopEngine(nullptr); }
    void WillFinish(SMediaController* member, const STime& time) override;
    void PlayEngine(SMediaController* except) override;
    void SetTimeEngine(const STime& time, SMediaController* except, bool force) override;
    void StopEngine(SMediaController* except) override { SMediaGroup::StopEngine(except); }

    /** The 25 ms tick of the active project, after the queued broadcasts were delivered. */
    virtual void OnPeriodicalAction();
    virtual void SetMasterLevel(float) {}
    virtual void SetLoopPlayback(bool loop) { m_bLoop = loop; }
    virtual void SetProjectLength(const STime& length) { m_ProjectLength = length; }
    virtual void SetMediaGauge(SMediaGauge*) {}
    virtual void Permit32bitFloatOutput(bool) {}
    virtual void GetMeter(long /*channel*/, float* /*peak*/, float* /*hold*/) {}
    virtual long GetFormat(long*, long*, long*) { return 0; }
    virtual void SetFormat(long, long, long) {}
    virtual long GetConverterCount() { return 0; }
    virtual long GetConversionQuality() { return 0; }
    virtual void SetConversionQuality(unsigned long) {}
    virtual void GetVideoSize(int&, int&) {}

    /** Where playback stops: the tick after the playhead reaches it stops and puts the playhead there. */
    void SetPlayStop(const STime& time)
    {
        m_PlayStop = time;
        m_bPlayStopSet = true;
    }
    void ClearPlayStop()
    {
        m_PlayStop = -1.0;
        m_bPlayStopSet = false;
    }
    const STime& GetPlayStop() const { return m_PlayStop; }
    bool IsPlayStopSet() const { return m_bPlayStopSet; }

    const STime& GetProjectLength() const { return m_ProjectLength; }
    bool IsLoopPlayback() const { return m_bLoop; }
    double GetSyncPeriod() const { return m_dSyncPeriod; }
    void SetLeftEdgeOffset(const STime& offset) { m_LeftEdgeOffset = offset; }
    const STime& GetLeftEdgeOffset() const { return m_LeftEdgeOffset; }
    /** The sender of messages 19 and 20. */
    void SetSenderId(SMessageId* id) { m_pSenderId = id; }
    SMessageId* GetSenderId() const { return m_pSenderId; }

protected:
    // Message 19 when the playhead moved more than 1e-5 s since it was last announced.
    void AnnouncePlayhead();
    // Message 20 with the current time.
    void AnnounceLocate();

    STime m_ProjectLength = 0.0;
    STime m_LastPlayhead = 0.0;
    STime m_LastSyncTime = 0.0;
    STime m_PlayStop = -1.0;
    bool m_bPlayStopSet = false;
    STime m_LeftEdgeOffset = 0.0;
    bool m_bLoop = false;
    bool m_bFinished = false;
    bool m_bLastPlaying = false;
    double m_dSyncPeriod;
    SMessageId* m_pSenderId = nullptr;
    STime m_LocateTime = 0.0; // the time message 20 points to
};
