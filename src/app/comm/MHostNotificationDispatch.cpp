/*
 * Filters host notifications and routes them by name to a handler. Until CompleteStartup runs they
 * collect in m_Held; it then feeds them back through ProcessNotification, so held and live ones
 * pass the same checks. The dialog flag is shared by all instances and is tested only after
 * start-up, so notifications arriving earlier are held even while it is set.
 */
#include "app/comm/MHostNotificationDispatch.h"

#include <algorithm>

#include "app/comm/MApplicationModalMode.h"

namespace
{
bool s_bShowingDialog = false;

bool BeginsWith(const SString& text, const SString& start)
{
    return text.Length() >= start.Length() && text.Left(start.Length()) == start;
}
} // namespace

MHostNotificationDispatch::MHostNotificationDispatch(CommObj* channel) : m_Channel(channel)
{
    if (m_Channel != nullptr)
        m_Channel->SetDelegate(this);
}

MHostNotificationDispatch::~MHostNotificationDispatch()
{
    if (m_Channel != nullptr)
        m_Channel->SetDelegate(nullptr);
}

void MHostNotificationDispatch::ProcessNotification(const MNotification& notification)
{
    const SString& name = notification.name;
    if (BeginsWith(name, HostNotification::kSystemPrefix))
        return;
    if (!m_StartupCompleted)
    {
        // With two "FileInfo" notifications before start-up, only the first and its user
        // information are kept.
        const bool held = std::any_of(m_Held.begin(), m_Held.end(),
                                      [&name](const MNotification& waiting) { return waiting.name == name; });
        if (!held)
            m_Held.push_back(notification);
        return;
    }
    if (m_Handler == nullptr || s_bShowingDialog)
        return;
    if (name == HostNotification::kPremiereInitInfo || name == HostNotification::kFileInfo)
        m_Handler->OnAdobeInit(notification);
    else if (name.CompareIgnoreCase(HostNotification::kFCPXPlugin) == 0)
        m_Handler->OnFCPXRequest(notification);
    else if (name == HostNotification::kHostCancel)
    {
        // Only the abort depends on the mode; the handler hears of the cancel either way.
        if (MApplicationModalMode::Get() == MApplicationModalMode::kHostRun)
            MApplicationModalMode::AbortRunningModalLoop();
        m_Handler->OnHostCancel(notification);
    }
}

void MHostNotificationDispatch::CompleteStartup()
{
    // Must be set before the loop: otherwise ProcessNotification would put each notification back
    // into m_Held and the loop would not end.
    m_StartupCompleted = true;
    while (!m_Held.empty())
    {
        // Copied and erased before handling, so the list may change or be drained by a nested call
        // meanwhile.
        const MNotification next = m_Held.front();
        m_Held.erase(m_Held.begin());
        ProcessNotification(next);
    }
}

std::vector<SString> MHostNotificationDispatch::HeldNames() const
{
    std::vector<SString> names;
    for (const MNotification& held : m_Held)
        names.push_back(held.name);
    return names;
}

bool MHostNotificationDispatch::SendGlobalNotification(const SString& name, const MUserInfo& info)
{
    return m_Channel != nullptr && m_Channel->Post(name, info);
}

bool MHostNotificationDispatch::IsShowingDialog()
{
    return s_bShowingDialog;
}

MHostNotificationDispatch::ScopedShowingDialog::ScopedShowingDialog() : m_Previous(s_bShowingDialog)
{
    s_bShowingDialog = true;
}

MHostNotificationDispatch::ScopedShowingDialog::~ScopedShowingDialog()
{
    // Restoring the earlier value keeps the flag set when an inner scope ends inside an outer one.
    s_bShowingDialog = m_Previous;
}
