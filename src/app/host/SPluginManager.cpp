/*
 * Opens, tracks and ends the link with a host editor. Host notifications and the editor importers
 * both end up in CreateCommunication and CloseConnection, the latter through m_ImportControl. The
 * controller type, the plug-in type and the two link pointers together form the link's state, and
 * CloseConnection clears them all. An operation during which its own link may close holds a
 * LinkCall, which keeps the link object alive until the running count is back at zero.
 */
#include "app/host/SPluginManager.h"

#include "app/comm/MLocalNotificationCenter.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"
#include "app/host/SHostLinkServices.h"
#include "foundation/log/SLog.h"
#include "ui/dialogs/SMessageDialog.h"

SPluginManagerSubBase* SPluginManagerSubBase::s_pInstance = nullptr;

namespace
{
std::unique_ptr<SPluginManager> s_pManager;
} // namespace

SPluginManagerSubBase* SPluginManagerSubBase::GetExistingInstance()
{
    return s_pInstance;
}

SPluginManagerBase::SPluginManagerBase()
{
    s_pInstance = this;
}

SPluginManagerBase::~SPluginManagerBase()
{
    // Clears only its own registration, so a manager registered later stays reachable.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

SPluginManager& SPluginManager::Get()
{
    if (!s_pManager)
        s_pManager = std::make_unique<SPluginManager>();
    return *s_pManager;
}

void SPluginManager::Destroy()
{
    // A later Get would build a fresh manager, without application or channel until they are set
    // again.
    s_pManager.reset();
}

SPluginManager::SPluginManager()
{
    SHostLinkControl::SetInstance(&m_ImportControl);
}

SPluginManager::~SPluginManager()
{
    // A control that someone else has installed since is left in place.
    if (SHostLinkControl::GetExistingInstance() == &m_ImportControl)
        SHostLinkControl::SetInstance(nullptr);
    // The links were built with a reference to this manager, so they go while its other members
    // still exist.
    m_pAdobe.reset();
    m_pFCPX.reset();
    m_ClosedAdobe.clear();
    m_ClosedFCPX.clear();
}

bool SPluginManager::PostToHost(const SString& name, const MUserInfo& info)
{
    return m_pDispatch != nullptr && m_pDispatch->SendGlobalNotification(name, info);
}

bool SPluginManager::CreateCommunication(ePluginControllerType type)
{
    // Closing must come before the new type is stored, because CloseConnection resets it. With an
    // Adobe link open, a request for FCPX drops the Adobe object, sets the plug-in type to
    // ePlugInNone and only then creates the FCPX link. The same type again keeps the existing
    // object.
    if (type != m_eControllerType)
        CloseConnection(type);
    m_eControllerType = type;
    m_bUsingTimeline = false;
    if (type == ePluginControllerFCPX && !m_pFCPX)
        m_pFCPX = std::make_unique<MFCPXPluginController>(*this);
    else if (type == ePluginControllerAdobe && !m_pAdobe)
        m_pAdobe = std::make_unique<SAdobePluginController>(*this);
    return true;
}

// The type is not looked at: whichever link is open ends, and the answer is true even when there
// was none.
bool SPluginManager::CloseConnection(ePluginControllerType)
{
    // Must be read before the resets below, after which HasLink would answer false.
    const bool linked = HasLink();
    m_eControllerType = ePluginControllerNone;
    SetPluginType(ePlugInNone);
    // A link whose operation is still running is deleted once that operation has returned.
    if (m_iRunningCalls > 0)
    {
        // The getter for the link returns null from here on, though the object itself lives until
        // the last LinkCall ends.
        if (m_pAdobe)
            m_ClosedAdobe.push_back(std::move(m_pAdobe));
        if (m_pFCPX)
            m_ClosedFCPX.push_back(std::move(m_pFCPX));
    }
    // These delete a link only when no operation runs; otherwise both pointers were emptied above.
    m_pAdobe.reset();
    m_pFCPX.reset();
    // Every end of a link comes here (a cancel, a delivery, an import that gave up, the host's
    // own cancel): the search panel's action button, "Send" while a host waits, follows once.
    if (linked)
        RefreshStorePanel();
    return true;
}

bool SPluginManager::HasLink() const
{
    return m_eControllerType != ePluginControllerNone || m_ePlugInType != ePlugInNone || m_pAdobe || m_pFCPX;
}

void SPluginManager::RefreshStorePanel()
{
    if (m_pApplication != nullptr)
        if (SHostLinkMainWindow* window = m_pApplication->GetMainWindow())
            window->StoreAppModeChange();
}

bool SPluginManager::IsPluginActive()
{
    // Both parts are needed: a link just opened by CreateCommunication does not count as active
    // until its plug-in type is set.
    return m_ePlugInType != ePlugInNone &&
           (m_eControllerType == ePluginControllerAdobe || m_eControllerType == ePluginControllerFCPX);
}

bool SPluginManager::IsPluginActiveForQF()
{
    return !IsUsingTimeline() && IsPluginActive();
}

long SPluginManager::ActivePlugin()
{
    // The host's number is given only while the matching link object exists: ePlugInAfterEffects
    // yields 5 with an Adobe link and 0 without one.
    switch (m_ePlugInType)
    {
    case ePlugInFCPX:
        return m_pFCPX ? ePlugInFCPX : 0;
    case ePlugInPremierePro:
    case ePlugInPremiereElements:
    case ePlugInAfterEffects:
        return m_pAdobe ? m_ePlugInType : 0;
    default:
        return 0;
    }
}

bool SPluginManager::ExportPluginToCurator()
{
    // Keeps the link object alive through the CloseConnection below, until this method returns.
    LinkCall call(*this);
    bool delivered = false;
    switch (m_ePlugInType)
    {
    case ePlugInPremierePro:
    case ePlugInPremiereElements:
    case ePlugInAfterEffects:
        delivered = m_pAdobe && m_pAdobe->SendToAdobeCurator();
        break;
    case ePlugInFCPX:
        delivered = m_pFCPX && m_pFCPX->ExportTrack(true);
        if (delivered && m_pApplication != nullptr)
            if (SHostLinkMainWindow* window = m_pApplication->GetMainWindow())
                window->HideFCPX();
        break;
    default:
        break;
    }
    // A failed delivery does not close the link here.
    if (!delivered)
        return false;
    CloseConnection(ePluginControllerAny);
    return true;
}

void SPluginManager::CancelPluginOperation()
{
    if (IsPluginActive())
        CloseConnection(ePluginControllerAny);
    // Sent even when no link was active, unlike at quit.
    PostToHost(HostNotification::kExportCancelled);
}

void SPluginManager::OnApplicationQuit()
{
    if (!IsPluginActive())
        return;
    CloseConnection(ePluginControllerAny);
    PostToHost(HostNotification::kExportCancelled);
}

bool SPluginManager::OnSendToAdobe()
{
    ExportPluginToCurator();
    return true;
}

void SPluginManager::OnAdobeInit(const MNotification& notification)
{
    // The raw link pointer below stays valid through OpenProject even if the host cancels
    // meanwhile, since the closed link is only parked.
    LinkCall call(*this);
    CreateCommunication(ePluginControllerAdobe);
    SAdobePluginController* link = m_pAdobe.get();
    if (link == nullptr)
    {
        PostToHost(HostNotification::kExportCancelled);
        CloseConnection(ePluginControllerAny);
        ShowLinkError("ERR_PLUGIN_INIT");
        return;
    }
    link->SetInitInfo(notification.userInfo);
    if (!link->GetInitInfo())
        return;
    if (link->OpenProject())
        return;
    // The host gets its answer and the link is closed before the error box appears.
    PostToHost(HostNotification::kExportCancelled);
    CloseConnection(ePluginControllerAny);
    ShowLinkError("ERR_PLUGIN_PROJECT");
}

void SPluginManager::OnFCPXRequest(const MNotification& notification)
{
    LinkCall call(*this);
    CreateCommunication(ePluginControllerFCPX);
    SetUsingTimeline(false);
    if (m_pFCPX && m_pFCPX->InitWithData(notification.userInfo))
        m_pFCPX->Activate();
}

void SPluginManager::OnHostCancel(const MNotification&)
{
    // The host's cancel refreshes the search panel also when no link was open; an open link's
    // end does it itself.
    const bool linked = HasLink();
    CloseConnection(ePluginControllerAny);
    if (!linked)
        RefreshStorePanel();
    // Posted after the close, so receivers already find the link gone.
    MLocalNotificationCenter::Default().Post(MLocalNotificationCenter::kPremiereUnavailable,
                                             MLocalNotificationCenter::kPluginStatusObject);
}

void SPluginManager::ShowLinkError(const char* key)
{
    MHostNotificationDispatch::ScopedShowingDialog showing;
    SMessageDialog::Get()->ShowMessage(key, SMessageDialogBase::kErrTypeOk);
}

SPluginManager::LinkCall::LinkCall(SPluginManager& manager) : m_Manager(manager)
{
    ++m_Manager.m_iRunningCalls;
}

SPluginManager::LinkCall::~LinkCall()
{
    // Calls can nest: with OnAdobeInit running the count is 1, and an export inside it makes it 2.
    // The inner end brings it to 1 and deletes nothing; the outer end reaches 0 and frees the
    // parked links.
    if (--m_Manager.m_iRunningCalls == 0)
    {
        m_Manager.m_ClosedAdobe.clear();
        m_Manager.m_ClosedFCPX.clear();
    }
}

// The importers pass plain numbers, which must match the enum values: 2 opens the Adobe link, 3
// the FCPX link.
void SPluginManager::ImportLinkControl::CreateCommunication(int type)
{
    m_Manager.CreateCommunication(static_cast<ePluginControllerType>(type));
}

void SPluginManager::ImportLinkControl::CloseConnection(int type)
{
    m_Manager.CloseConnection(static_cast<ePluginControllerType>(type));
}

void SPluginManager::ImportLinkControl::SetPluginType(int type)
{
    m_Manager.SetPluginType(static_cast<ePlugInType>(type));
}

void SPluginManager::ImportLinkControl::SetUsingTimeline(bool usingTimeline)
{
    m_Manager.SetUsingTimeline(usingTimeline);
}
