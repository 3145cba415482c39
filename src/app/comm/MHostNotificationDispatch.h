#pragma once

#include <vector>

#include "app/comm/CommObj.h"

/**
    What the host-link side (the plug-in manager and its links) does with the notifications
    that the dispatch lets through. Main thread.
*/
class MHostNotificationHandler
{
public:
    virtual ~MHostNotificationHandler() = default;
    /** "PremiereInitInfo" or "FileInfo": an Adobe host opens a link. */
    virtual void OnAdobeInit(const MNotification& notification) = 0;
    /** "QVR::FCPX_plugin", in any letter case: the FCPX extension opens a link. */
    virtual void OnFCPXRequest(const MNotification& notification) = 0;
    /** "HostCancel": the host gives up; a modal run it drove has already been aborted. */
    virtual void OnHostCancel(const MNotification& notification) = 0;
};

/**
    The application's handling of incoming host notifications, as the delegate of its channel.
    Names beginning "com.apple." are ignored. Until start-up has completed, notifications are
    held, at most one per name (the first that came wins), and handled in arrival order when
    start-up completes. Afterwards, with no handler or while the link-error box is showing,
    they are ignored; otherwise "PremiereInitInfo" and "FileInfo" (exact names),
    "QVR::FCPX_plugin" (any letter case) and "HostCancel" (exact name) go to the handler, and
    "HostCancel" first aborts the running modal loop when the application is in the host-driven
    modal mode 2. Other names are ignored. Main thread.
*/
class MHostNotificationDispatch : public CommObjDelegate
{
public:
    /** Becomes the channel's delegate (the channel may be null: nothing is then posted). */
    explicit MHostNotificationDispatch(CommObj* channel);
    ~MHostNotificationDispatch() override;
    MHostNotificationDispatch(const MHostNotificationDispatch&) = delete;
    MHostNotificationDispatch& operator=(const MHostNotificationDispatch&) = delete;

    /** The host-link side (not owned); null ignores every notification after start-up. */
    void SetHandler(MHostNotificationHandler* handler) { m_Handler = handler; }

    void ProcessNotification(const MNotification& notification) override;

    /** Marks start-up as complete, then handles the held notifications, oldest first. */
    void CompleteStartup();
    bool IsStartupCompleted() const { return m_StartupCompleted; }
    /** The names of the notifications held now, oldest first. */
    std::vector<SString> HeldNames() const;

    /** Posts a notification to the host plug-ins on the application's channel. */
    bool SendGlobalNotification(const SString& name, const MUserInfo& info = {});

    /** Whether the link-error box is showing (every notification is then ignored, not held). */
    static bool IsShowingDialog();
    /** Marks the link-error box as showing for one scope. */
    class ScopedShowingDialog
    {
    public:
        ScopedShowingDialog();
        ~ScopedShowingDialog();
        ScopedShowingDialog(const ScopedShowingDialog&) = delete;
        ScopedShowingDialog& operator=(const ScopedShowingDialog&) = delete;

    private:
        const bool m_Previous;
    };

private:
    CommObj* m_Channel;
    MHostNotificationHandler* m_Handler = nullptr;
    bool m_StartupCompleted = false;
    std::vector<MNotification> m_Held;
};
