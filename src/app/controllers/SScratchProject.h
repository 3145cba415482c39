#pragma once

#include <memory>

#include "project/document/SProjectData.h"

class SCommandController;
class SProjectController;

/**
 * A private project that lives as long as this object: the bin's and the Curator's one-cue
 * project, which play and export without being a document of the window.
 *
 * Construction makes the project and its controller, optionally makes it the broadcaster's
 * current document, and announces it opened. Destruction stops its playback, deletes its audio
 * tracks, announces the close at once (the controller that sends it goes right after), forgets it
 * as the current document, then destroys the project and its controller.
 */
class SScratchProject
{
public:
    /** Whether the project becomes the broadcaster's current document while it lives. */
    enum class eCurrent
    {
        eNotCurrent,
        eMakeCurrent
    };

    explicit SScratchProject(eCurrent current = eCurrent::eNotCurrent);
    SScratchProject(const SScratchProject&) = delete;
    SScratchProject& operator=(const SScratchProject&) = delete;
    ~SScratchProject();

    SProjectData& GetProject() { return m_Project; }
    const SProjectData& GetProject() const { return m_Project; }
    /** The project's controller, the id of its messages; never null while this object lives. */
    SProjectController* GetController() const { return m_pController.get(); }
    /** The project's editing commands. */
    SCommandController* GetCommands() const;
    /** Whether the controller is this project's own. */
    bool IsOwn(const SProjectController* controller) const { return controller != nullptr && controller == m_pController.get(); }

private:
    SProjectData m_Project{SProjectData::eScratchProject};
    std::unique_ptr<SProjectController> m_pController;
};
