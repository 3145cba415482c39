/*
 * Ties a project and its controller to one lifetime and reports both ends of it through
 * SBroadcast. The controller is built on m_Project's address, and the commands and the close
 * message need it, so it is released last.
 */
#include "app/controllers/SScratchProject.h"

#include "app/commands/SCommandController.h"
#include "app/controllers/SProjectController.h"
#include "foundation/messaging/SBroadcast.h"

SScratchProject::SScratchProject(eCurrent current) : m_pController(std::make_unique<SProjectController>(&m_Project))
{
    m_pController->Initialize();
    SBroadcast* broadcaster = SBroadcast::Get();
    // The current id is set before the opened message, so listeners already find it in place.
    if (current == eCurrent::eMakeCurrent)
        broadcaster->SetCurrentId(m_pController.get());
    broadcaster->Broadcast(kMsgDocumentOpened, m_pController.get(), nullptr, nullptr);
}

SScratchProject::~SScratchProject()
{
    if (SCommandController* commands = GetCommands())
    {
        commands->StopPlaying();
        commands->DeleteAllAudioTracks();
    }
    if (SBroadcast* broadcaster = SBroadcast::GetIfExists())
    {
        broadcaster->Broadcast(kMsgDocumentClosed, false, m_pController.get(), nullptr, nullptr);
        broadcaster->ForgetCurrentId(m_pController.get());
    }
    m_Project.Destroy();
    m_pController.reset();
}

SCommandController* SScratchProject::GetCommands() const
{
    return m_pController->GetCommandController();
}
