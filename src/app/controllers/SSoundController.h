#pragma once

#include <cstdint>
#include <memory>

#include "app/controllers/SProjectMessageListener.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "sequence/tracks/STrackChange.h"

namespace juce
{
class Component;
}
class SJuceSoundEngine;
class SProjectData;

/**
    The owner of a project's sound engine. It makes the engine over the project's root track,
    joins it to the transport root, and turns the project's messages into the engine's model
    events: a track's change (message 5) copies that track into the engine again (a live edit
    first stopping and clearing the engine once), a changed point of a track's volume or pan
    automation copies that curve again, a document change with any flag of 0x6300F
    (message 6) and message 47 reinitialise the mixer, and an opened document (message 2)
    rebuilds the engine's session.

    Every transport request of the editing controllers ends here: play (from the end it starts
    again at the left edge), stop, locate, the play range and loop, the playback mode and the
    reference video, which plays through the engine's video player. An undo or redo is
    bracketed by message 31: status 1 stops playback and remembers time, loop and whether it
    ran; until status 0 the model's changes are not mirrored; status 0 rebuilds the engine
    once, restores time and loop and resumes. Without an engine (after DisposeSoundEngine, or
    a project without a root) every request does nothing and answers false or 0.
*/
class SSoundController : public SProjectMessageListener
{
public:
    /** The document flags whose change reinitialises the mixer. */
    static constexpr std::uint32_t kReinitFlags = STrackChange::kMixLayout;

    /** The project's sound-controller playback modes. */
    enum eMediaPlaybackMode : std::int32_t
    {
        kPlaybackInactive = 0, ///< a document that is not the active one
        kPlaybackCurator = 1,  ///< Curator's preview project
        kPlaybackActive = 2    ///< the active document
    };

    /** The project must outlive the controller; its messages carry controller as their id. */
    SSoundController(SProjectController* controller, SProjectData* project);
    ~SSoundController() override;
    SSoundController(const SSoundController&) = delete;
    SSoundController& operator=(const SSoundController&) = delete;

    /** The engine; null when the project has no root track or after DisposeSoundEngine. */
    SJuceSoundEngine* GetSoundEngine() const { return m_pEngine.get(); }
    SProjectController* GetOwner() const { return m_pController; }

    // ----- transport -----

    bool IsPlaying() const;
    /**
        Plays from the playhead; with toPlayStop only to the end of the play range. A playhead
        within 50 samples at 44.1 kHz of the playable end, or past it, first goes back to the
        left edge.
    */
    bool Play(bool toPlayStop);
    bool Stop() const;
    STime GetLength() const;
    STime GetTime() const;
    /** Locates the engine; without one the time is kept for the next engine (unless an undo bracket resumes). */
    bool SetTime(const STime& time, bool final);

    void SetPlayRange(const SRangeTime& range) { m_PlayRange = range; }
    const SRangeTime& GetPlayRange() const { return m_PlayRange; }
    /** Stores the loop flag and tells the engine, unless it is unchanged and force is false. */
    void SetLoopPlayback(bool loop, bool force);
    bool GetLoopPlayback() const { return m_bLoop; }
    void SetPlaybackMode(eMediaPlaybackMode mode) { m_ePlaybackMode = mode; }
    eMediaPlaybackMode GetPlaybackMode() const { return m_ePlaybackMode; }
    /** The engine's left-edge offset. */
    void SetProjectOffset(const STime& offset);
    /** Whether any group or audio track of the project is soloed. */
    bool IsSomethingSoloing() const;

    // ----- reference video, through the engine's video player -----

    /** Opens the video (an empty spec closes it); true without an engine. */
    bool SetVideoFile(const SFileSpec& file);
    const SFileSpec& GetVideoFile() const { return m_VideoFile; }
    /** The engine's video window shown (the stored video opened again) or hidden (closed). */
    void SetVideoWindowVisible(bool visible);
    /** Shows or hides the component that draws the video (the visor); nothing without one. */
    void SetVideoVisorVisible(bool visible);
    /** Keeps the visor in front of its siblings, or lets go; nothing without one. */
    void setVideoVisorAlwaysOnTop(bool onTop);
    void SetVideoVolume(float volume);
    /** The engine's video opened again when its player is closed, its view in the host's bounds. */
    void ResetVideoWindow();
    /** The component that draws the video, or null (no engine, no video, or no picture). */
    juce::Component* GetVlcComp() const;
    /** The video's length; 0 without an engine or a video. */
    STime GetVideoLength() const;
    /**
        Where the reference video starts on the project's time: its first picture shows at
        that time, and every later one as much later (the project's left edge at first).
    */
    void SetVideoOffset(const STime& start);
    const STime& GetVideoOffset() const { return m_VideoOffset; }
    /** The process-wide parent of the video view, given to every engine's player. */
    static void SetVideoComponent(juce::Component* parent);

    // ----- lifetime -----

    /** Stops and deletes the engine; every request afterwards does nothing. */
    void DisposeSoundEngine(bool unused = false);
    /** Whether an undo or redo is under way (between status 1 and 0). */
    bool IsInUndo() const { return m_bUndo; }

    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnSoundtrackVolumeChanged(SProjectController* controller, const float* volume) override;
    bool OnReinitSoundEngine(SProjectController* controller) override;
    bool OnClearSoundEngine(SProjectController* controller) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnUndoRedoStatus(SProjectController* controller, unsigned long status) override;
    bool OnFileClosed(SSoundFile* file) override;

private:
    SProjectController* m_pController;
    SProjectData* m_pProject;
    SRangeTime m_PlayRange;
    std::unique_ptr<SJuceSoundEngine> m_pEngine;
    bool m_bLoop = false;
    SFileSpec m_VideoFile;
    STime m_VideoOffset{0.0};
    bool m_bUndo = false;
    bool m_bResume = false;
    STime m_SavedTime{0.0};
    eMediaPlaybackMode m_ePlaybackMode = kPlaybackInactive;
    // The loop flag across an undo bracket; each controller keeps its own.
    bool m_bLoopAcrossUndo = false;
};

/** The sound controller of a timeline document; a type of its own, nothing added. */
class SQVRSoundController : public SSoundController
{
public:
    using SSoundController::SSoundController;
};
