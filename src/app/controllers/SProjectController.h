#pragma once

#include <memory>

#include "app/controllers/SProjectMessageListener.h"
#include "foundation/messaging/SBroadcastMessage.h"

class SCommandController;
class SExportController;
class SProjectData;
class SSoundController;

/**
 * The controller of one open project document. It derives first from SMessageId, so the
 * controller is the sender id that the document's messages carry and listeners can compare
 * a message's id with the controller they serve.
 *
 * Every controller is known, by address, from its construction to its destruction, so a
 * message's id can be told to be a live controller without touching the object it points to
 * (a queued message may outlive its sender). A controller being destroyed takes its queued
 * messages with it.
 *
 * It owns the project's command, sound and export controllers, made by Initialize; a private project
 * (Curator's, the bin's, a host link's) uses this class as it is, a timeline document the
 * product's SQVRProjectController. It listens to its project's messages: an opened document
 * rebuilds every audio track's clip list.
 */
class SProjectController : public SMessageId, public SProjectMessageListener
{
public:
    /** The project, when given, carries this controller as the id of its messages from now on. */
    explicit SProjectController(SProjectData* project = nullptr);
    SProjectController(const SProjectController&) = delete;
    SProjectController& operator=(const SProjectController&) = delete;
    ~SProjectController() override;

    /**
     * Makes the sound and export controllers, each step logged. Called once, right after
     * construction; a second call does nothing.
     */
    virtual void Initialize();

    SProjectData* GetProjectData() const { return m_pProject; }
    /** The project's editing commands; null until Initialize. */
    SCommandController* GetCommandController() const { return m_pCommand.get(); }
    SSoundController* GetSoundController() const { return m_pSound.get(); }
    SExportController* GetExportController() const { return m_pExport.get(); }
    bool IsInitialized() const { return m_bInitialized; }

    /**
     * The live controller whose identity is the id, or null for any other id (one that is no
     * controller, or a controller destroyed since). Compares addresses only: the id is never
     * read.
     */
    static SProjectController* FromId(const SMessageId* id);

    /** Whether the message's controller is this one's project or no project (addressed to all). */
    bool IsOwnOrAll(const SProjectController* controller) const { return controller == nullptr || controller == this; }

    bool OnDocumentOpened(SProjectController* controller) override;
    /** A question for this project or for every project: whether the project uses the file. */
    bool OnIsSoundFileUsed(SProjectController* controller, SSoundFile* file, unsigned long* used) override;

protected:
    /** Takes the controllers a subclass made in its own Initialize; the command controller gets this owner. */
    void AdoptControllers(std::unique_ptr<SCommandController> command, std::unique_ptr<SSoundController> sound,
                          std::unique_ptr<SExportController> exporter);
    /** Drops the command, sound and export controllers, in this order; the subclass's destructor may call it early. */
    void DeleteControllers();

    SProjectData* m_pProject;
    std::unique_ptr<SCommandController> m_pCommand;
    std::unique_ptr<SSoundController> m_pSound;
    std::unique_ptr<SExportController> m_pExport;
    bool m_bInitialized = false;
};
