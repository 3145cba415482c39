#pragma once

#include <memory>

#include "app/controllers/SProjectMessageListener.h"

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
*/
class SSoundController : public SProjectMessageListener
{
public:
    /** The document flags whose change reinitialises the mixer. */
    static constexpr std::uint32_t kReinitFlags = 0x6300F;

    /** The project must outlive the controller; its messages carry controller as their id. */
    SSoundController(SProjectController* controller, SProjectData* project);
    ~SSoundController() override;
    SSoundController(const SSoundController&) = delete;
    SSoundController& operator=(const SSoundController&) = delete;

    /** The engine; null when the project has no root track. */
    SJuceSoundEngine* GetSoundEngine() const { return m_pEngine.get(); }

    /**
        Plays from the playhead; with toPlayStop the engine's stop point is the project's end.
        A playhead at (within 50 samples at 44.1 kHz) or past the playable end first goes back
        to the left edge.
    */
    void Play(bool toPlayStop);
    void Stop();

    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnReinitSoundEngine(SProjectController* controller) override;
    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnFileClosed(SSoundFile* file) override;

private:
    bool IsSomethingSoloing() const;

    SProjectController* m_pController;
    SProjectData* m_pProject;
    std::unique_ptr<SJuceSoundEngine> m_pEngine;
};
