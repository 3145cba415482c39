#pragma once
// The sound engine of one project: the transport tree's engine node bound to its mixer.

#include <memory>
#include <vector>

#include "engine/export/CExportFormat.h"
#include "foundation/files/SFileSpec.h"
#include "media/transport/SSoundEngineBase.h"

class CAudioGroupTrack;
class CAudioSession;
class CAudioTrack;
class CExportRenderer;
class CMixer;
class SBlacklistDriverBase;
class SSeqTrack;
class SSoundFile;

/**
    Binds the transport to the engine's mixer. Play makes the remembered locate time the
    mixer's start position (relocating the reader) and plays; locate moves the start position
    without relocating (the next play does, and the reference video follows at once while
    stopped); stop stops the mixer. While playing, the time is the mixer's position at the
    session rate.

    The engine of a master track (the project's root for playback, one track for an export)
    also keeps its one session a mirror of the model (SJuceSoundEngineCopy.cpp): each audio
    track becomes an engine track, a group's layer tracks the children of an engine group
    track, each playable clip a region with its fades and gains, the tracks' volume and layer
    mix automation their volume curves, their pan automation their pan curves, and cuts get
    1 ms smoothing fades. Model times become
    session frames as floor(48000 × seconds + 0.5). Every change of the session happens on the
    main thread under the session's lock; a live edit stops and clears the engine once, until
    ReinitSoundEngine starts it again. The renderer (GetRenderer) renders the session offline
    for the export writers.
*/
class SJuceSoundEngine : public SSoundEngineBase
{
public:
    /** An engine with a mixer of its own (not yet initialised: init and the session are the owner's). */
    SJuceSoundEngine();
    /**
        The engine of a master track: the mixer initialised on its device, one session at
        48000 Hz made the mixer's, edit smoothing on. Each step is logged before it runs.
    */
    explicit SJuceSoundEngine(SSeqTrack* master);
    ~SJuceSoundEngine() override;

    // ----- the model's events, on the main thread -----

    /** Rebuilds the session from the master track and reinitialises the mixer. */
    void OnDocumentOpened(bool somethingSoloing);
    /** Another project became current: the engine stops and lets its device go. */
    void OnDocumentSwitchCurrent();
    void OnDocumentClosed() {}
    void OnTrackAdded(SSeqTrack* track, bool live);
    void OnTrackDeleted(SSeqTrack* track);
    /** Mute and solo of the track's engine track follow the model. */
    void OnTrackPropChanged(SSeqTrack* track, bool somethingSoloing);
    /** Copies the track's clips again (a live edit clears the engine first, once). */
    void OnTrackElementsChanged(SSeqTrack* track, bool live);
    /** Copies the track's volume automation again. */
    void OnVolumeChanged(SSeqTrack* track);
    /**
        Copies the track's pan automation again; when that changes the session's channels (a
        mono track spread by its pan, or no longer), the mixer is reinitialised.
    */
    void OnPanChanged(SSeqTrack* track);
    /** Lets every session's shared reader of the file go. */
    void OnFileClosed(const SSoundFile* file);
    /** Clears the engine-cleared mark and reinitialises the mixer. */
    void ReinitSoundEngine();
    bool IsEngineCleared() const { return m_bEngineCleared; }

    /** Whether the engine can play the file, with its rate, length in frames and channels;
        error 2 for a missing file, 1 for an unreadable one. Library files are read as they are. */
    static bool canReadAudioFile(const SFileSpec& file, unsigned long& rate, unsigned long long& length,
                                 unsigned short& channels, unsigned short& bitsUnused, int& error);

    /** The offline renderer of the session: the export writers render each request through it. */
    CExportRenderer& GetRenderer();
    /**
        Exports through the engine's export writers: the left edge, the located time and the
        project length give the range. Their result (0 done, -47, -50, -128, a render error).
    */
    short ExportFile(const SFileSpec& target, const CExportOptions& options);

    SSeqTrack* GetMasterTrack() const { return m_pMaster; }
    /** The first session (the one edited); null without one. */
    CAudioSession* GetSession() const { return m_Sessions.empty() ? nullptr : m_Sessions.front().get(); }
    /** The engine track of a track: a session track keyed to it, else a group's child keyed to it. */
    CAudioTrack* trackFromQvrTrack(SSeqTrack* track);

    /** Cut points get 1 ms fades; every engine constructor switches it on. */
    static bool m_editSmoothingEnabled;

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

    /** The component the video player draws into (process-wide; none at first). */
    static void SetVideoComponent(juce::Component* host);
    static juce::Component* GetVideoComponent();
    /**
        Makes the file the reference video: the engine stops and is cleared, the player (given
        the host component) opens the file at the mixer's position, the mixer's end reaches at
        least the video's end, then the mixer starts again and plays on when it was playing.
        An empty file closes the player and answers false; else whether the file opened.
    */
    bool SetVideo(const SFileSpec& file);
    const SFileSpec& GetVideoFile() const { return m_VideoFile; }
    /**
        The video's window shown or hidden; playback stops for the change and goes on after it,
        else the mixer is located again where it stands. Shown: the stored video opens unless
        the player is open with a view its host needs (without a host the player is closed),
        and the player's view takes its place in the host. Hidden: the player is closed (the
        stored video stays, for the next showing).
    */
    void SetVideoWindowVisible(bool show);
    /**
        After the session was rebuilt or the host resized: the stored video opens again unless
        the player is open with a view its host needs, and the view takes the host's place;
        without a host the engine stops and the player is closed.
    */
    void ResetVideoWindow();
    /** Stored, and the gain of the video's soundtrack (the video's own sound stays silent). */
    void SetVideoVolume(float volume);
    float GetVideoVolume() const { return m_fVideoVolume; }

private:
    // The engine group track of a parent track, made in the first session when there is none.
    CAudioGroupTrack* getOrCreateGroupTrack(SSeqTrack* parent);
    bool copyTrack(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session);
    bool copyTrackVolume(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session);
    // The pan points of the track's pan automation (values outside -1 to +1 at the centre);
    // the caller recounts the engine track's channels.
    bool copyTrackPan(SSeqTrack* track, CAudioTrack* engineTrack, CAudioSession* session);
    void applyEditSmoothing(CAudioTrack* engineTrack);
    // Stops the engine and the mixer's threads, once per live edit until ReinitSoundEngine.
    void ClearForLiveEdit();
    void DeleteSessions();
    // The player stopped and closed with the engine cleared, the video's soundtrack deleted
    // when asked, and the mixer started again.
    void CloseVideoPlayer(bool deleteSoundtrack);
    // Whether the stored video should open now: one is stored, its last opening did not fail,
    // and the player is not open with a view its host needs.
    bool VideoNeedsOpening();
    // The player's view in the host component, over the host's bounds.
    void PlaceVideoView();

    // The session's rate (48000 without a session).
    double SessionRate();
    long NearestSample(const STime& time);

    // The record of drivers that crashed the program in their probe (only a master track's
    // engine has one); it outlives the mixer, whose device manager holds it.
    std::unique_ptr<SBlacklistDriverBase> m_pBlacklist;
    std::unique_ptr<CMixer> m_pMixer;
    STime m_LocateTime = 0.0;
    SSeqTrack* m_pMaster = nullptr;
    bool m_bSomethingSoloing = false;
    bool m_bEngineCleared = false;
    std::vector<std::unique_ptr<CAudioSession>> m_Sessions;
    std::unique_ptr<CExportRenderer> m_pRenderer;
    float m_fVideoVolume = 1.0f;
    SFileSpec m_VideoFile;
    // The stored video could not be opened the last time it was given: it is not tried again
    // on every showing or resize (each try stops and restarts the engine).
    bool m_bVideoFailed = false;
};
