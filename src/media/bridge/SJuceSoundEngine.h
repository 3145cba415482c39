#pragma once
// The sound engine of one project: the transport tree's engine node bound to its mixer.

#include <memory>

#include "media/transport/SSoundEngineBase.h"

class CMixer;

/**
    Binds the transport to the engine's mixer. Play makes the remembered locate time the
    mixer's start position (relocating the reader) and plays; locate moves the start position
    without relocating (the next play does, and the reference video follows at once while
    stopped); stop stops the mixer. While playing, the time is the mixer's position at the
    session rate.

    This is the transport half of the engine: the copy of the project into the engine's
    session lives beside it.
*/
class SJuceSoundEngine : public SSoundEngineBase
{
public:
    /** An engine with a mixer of its own (not yet initialised: init and the session are the owner's). */
    SJuceSoundEngine();
    ~SJuceSoundEngine() override;

    CMixer& GetMixer() { return *m_pMixer; }

    STime GetLength() override { return m_ProjectLength; }
    /** While playing, the mixer's position (which is also remembered); else the remembered time. */
    STime GetTime() override;
    bool IsPlaying() override;
    void PlayEngine() override { PlayEngine(nullptr); }
    void SetTimeEngine(const STime& time, bool force) override { SetTimeEngine(time, nullptr, force); }
    void StopEngine() override { StopEngine(nullptr); }
    void PlayEngine(SMediaController* except) override;
    void SetTimeEngine(const STime& time, SMediaController* except, bool force) override;
    void StopEngine(SMediaController* except) override;

    void SetMasterLevel(float level) override;
    void SetLoopPlayback(bool loop) override;
    /** A length that changed by more than 1e-5 s becomes the mixer's end. */
    void SetProjectLength(const STime& length) override;
    void SetMediaGauge(SMediaGauge*) override {}
    void Permit32bitFloatOutput(bool) override {}
    /** The mixer's peak and hold of the channel, each written only where a pointer is given. */
    void GetMeter(long channel, float* peak, float* hold) override;
    /** The reference video's picture size when one is open and drawn; else unchanged. */
    void GetVideoSize(int& width, int& height) override;

private:
    // The session's rate (48000 without a session).
    double SessionRate();
    long NearestSample(const STime& time);

    std::unique_ptr<CMixer> m_pMixer;
    STime m_LocateTime = 0.0;
};
