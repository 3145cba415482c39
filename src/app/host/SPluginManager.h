#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controllers/SProjectMessageListener.h"
#include "app/comm/MHostNotificationDispatch.h"
#include "project/import/SHostLinkControl.h"

class MFCPXPluginController;
class SAdobePluginController;
class SHostLinkApplication;

/** Which host a link serves. */
enum ePlugInType : std::int32_t
{
    ePlugInNone = 0,
    ePlugInAvidStudio = 2,
    ePlugInPremierePro = 3,
    ePlugInPremiereElements = 4,
    ePlugInAfterEffects = 5,
    ePlugInFCPX = 6,
    ePlugInSonyVegas = 7
};

/** Which link object is in use; "any" only closes whatever is open. */
enum ePluginControllerType : std::int32_t
{
    ePluginControllerNone = 0,
    ePluginControllerAdobe = 2,
    ePluginControllerFCPX = 3,
    ePluginControllerAny = 5
};

/**
    The narrow face of the plug-in manager that other subsystems reach through
    GetExistingInstance: the host link's state and its open and close operations.
*/
class SPluginManagerSubBase
{
public:
    /** The manager when it exists, else null; never creates it. */
    static SPluginManagerSubBase* GetExistingInstance();

    virtual bool CreateCommunication(ePluginControllerType type) = 0;
    virtual bool CloseConnection(ePluginControllerType type) = 0;
    virtual ePlugInType GetPluginType() const = 0;
    virtual void SetPluginType(ePlugInType type) = 0;
    virtual void SetRunningState(bool running) = 0;
    virtual bool IsRunning() const = 0;
    /** True while the link works on a timeline document, false while it works on a Curator cue. */
    virtual void SetUsingTimeline(bool usingTimeline) { m_bUsingTimeline = usingTimeline; }
    virtual bool IsUsingTimeline() const { return m_bUsingTimeline; }
    virtual long ActivePlugin() { return 0; }
    virtual bool IsPluginActive() { return false; }
    virtual bool IsPluginActiveForQF() { return false; }
    virtual bool ExportPluginToCurator() { return false; }
    virtual ~SPluginManagerSubBase() = default;

protected:
    SPluginManagerSubBase() = default;
    static SPluginManagerSubBase* s_pInstance;
    bool m_bUsingTimeline = false;
};

/** The host-independent state: plug-in type, controller type, running flag. */
class SPluginManagerBase : public SProjectMessageListener, public SPluginManagerSubBase
{
public:
    /** Registers the object as the process-wide instance. */
    SPluginManagerBase();
    /** Clears that registration. */
    ~SPluginManagerBase() override;

    ePlugInType GetPluginType() const override { return m_ePlugInType; }
    void SetPluginType(ePlugInType type) override { m_ePlugInType = type; }
    ePluginControllerType GetControllerType() const { return m_eControllerType; }
    void SetRunningState(bool running) override { m_bRunning = running; }
    bool IsRunning() const override { return m_bRunning; }

protected:
    ePlugInType m_ePlugInType = ePlugInNone;
    ePluginControllerType m_eControllerType = ePluginControllerNone;
    bool m_bRunning = false;
};

/**
    The one place that knows whether a link with a host editor is open, which host it serves
    and whether it works on a timeline or on a Curator cue. It owns the link object (the Adobe
    link or the FCPX link; opening one kind closes the other) and is the host-link side of the
    notification dispatch. Main thread only.

    A link may be closed while one of its own operations runs (the host's "HostCancel" arrives
    during the export's modal run, or the link disconnects itself); the link object is then
    deleted only when the outermost operation of a link has returned.
*/
class SPluginManager final : public SPluginManagerBase, public MHostNotificationHandler
{
public:
    /** The singleton, created on first call. */
    static SPluginManager& Get();
    /** Deletes the singleton (at shut-down). */
    static void Destroy();

    SPluginManager();
    ~SPluginManager() override;

    /** The application the links work in (not owned; null: nothing to open or export). */
    void SetApplication(SHostLinkApplication* application) { m_pApplication = application; }
    SHostLinkApplication* GetApplication() const { return m_pApplication; }
    /** The channel replies to the host go out on (not owned; null posts nothing). */
    void SetChannel(MHostNotificationDispatch* dispatch) { m_pDispatch = dispatch; }
    /** Posts a notification to the host plug-ins; false when there is no channel or it failed. */
    bool PostToHost(const SString& name, const MUserInfo& info = {});

    bool CreateCommunication(ePluginControllerType type) override;
    /** Ends the open link, if any; the main window's search panel then refreshes its buttons. */
    bool CloseConnection(ePluginControllerType type) override;
    bool IsPluginActive() override;
    bool IsPluginActiveForQF() override;
    long ActivePlugin() override;
    bool ExportPluginToCurator() override;

    /** The cancel-plug-in-operation command: closes an active link, then tells the host "ExportCancelled". */
    void CancelPluginOperation();
    /** At quit: with an active link, closes it and tells the host "ExportCancelled". */
    void OnApplicationQuit();

    /** Message 41: delivers the Curator cue to the host. */
    bool OnSendToAdobe() override;

    SAdobePluginController* GetAdobeLink() const { return m_pAdobe.get(); }
    MFCPXPluginController* GetFCPXLink() const { return m_pFCPX.get(); }

    void OnAdobeInit(const MNotification& notification) override;
    void OnFCPXRequest(const MNotification& notification) override;
    void OnHostCancel(const MNotification& notification) override;

    /** Marks a link operation as running; links closed meanwhile are deleted when the last ends. */
    class LinkCall
    {
    public:
        explicit LinkCall(SPluginManager& manager);
        ~LinkCall();
        LinkCall(const LinkCall&) = delete;
        LinkCall& operator=(const LinkCall&) = delete;

    private:
        SPluginManager& m_Manager;
    };

private:
    /** The manager's face to the editor importers, installed while the manager exists. */
    class ImportLinkControl final : public SHostLinkControl
    {
    public:
        explicit ImportLinkControl(SPluginManager& manager) : m_Manager(manager) {}
        void CreateCommunication(int type) override;
        void CloseConnection(int type) override;
        void SetPluginType(int type) override;
        void SetUsingTimeline(bool usingTimeline) override;

    private:
        SPluginManager& m_Manager;
    };

    /** Shows a host-link error box; host notifications are ignored while it shows. */
    void ShowLinkError(const char* key);
    /** Whether a link is open, or a host's type or link object left from one. */
    bool HasLink() const;
    /** The main window's search panel refreshes its buttons for the link's state. */
    void RefreshStorePanel();

    SHostLinkApplication* m_pApplication = nullptr;
    MHostNotificationDispatch* m_pDispatch = nullptr;
    std::unique_ptr<SAdobePluginController> m_pAdobe;
    std::unique_ptr<MFCPXPluginController> m_pFCPX;
    int m_iRunningCalls = 0;
    std::vector<std::unique_ptr<SAdobePluginController>> m_ClosedAdobe;
    std::vector<std::unique_ptr<MFCPXPluginController>> m_ClosedFCPX;
    ImportLinkControl m_ImportControl{*this};
};
