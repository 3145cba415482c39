/*
 * Opens the update window for a front, either around a runner's passes or to offer entries the
 * caller passes in, and keeps the outcome in the front's members. A static flag, set through a
 * scoped object on both paths, refuses a second window. The window is a local object, so it is
 * gone when the call returns.
 */
#include "storeui/updates/SUpdateDlg.h"

#include "foundation/messaging/SBroadcast.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePassRunner.h"
#include "storeui/updates/MUpdateDlg.h"

namespace
{
bool& UpdateDlgShowing()
{
    static bool showing = false;
    return showing;
}

/** Marks the one update window as open while it lives. */
class SStUpdateDlgShowing
{
public:
    SStUpdateDlgShowing() { UpdateDlgShowing() = true; }
    ~SStUpdateDlgShowing() { UpdateDlgShowing() = false; }
    SStUpdateDlgShowing(const SStUpdateDlgShowing&) = delete;
    SStUpdateDlgShowing& operator=(const SStUpdateDlgShowing&) = delete;
};
} // namespace

SUpdateDlgBase::SUpdateDlgBase(juce::Component* parent) : m_pParent(parent)
{
    // The earlier state is kept, so a front made while another lives restores true and the pause
    // lasts until the outer one goes.
    m_bWasPaused = SBroadcast::Get()->m_bPauseBroadcast.exchange(true);
}

SUpdateDlgBase::~SUpdateDlgBase()
{
    SBroadcast::Get()->m_bPauseBroadcast = m_bWasPaused;
}

bool SUpdateDlg::IsOpen()
{
    return UpdateDlgShowing();
}

bool SUpdateDlg::Show(SUpdatePassRunner& runner)
{
    if (UpdateDlgShowing())
        return false;
    // Declared before the window and so destroyed after it: the flag clears only once the window
    // is gone.
    const SStUpdateDlgShowing showing;
    SUpdateMgr& manager = runner.GetManager();
    const SString title = m_Title.IsEmpty() ? manager.GetWindowTitle() : m_Title;
    const SString text = m_Text.IsEmpty() ? manager.GetWindowText() : m_Text;
    MUpdateDlg window(title, text, runner.GetCheckServer(), runner.GetInstallWithoutAsking(), false, &manager);
    runner.SetView(&window);
    const bool result = runner.Run(m_pParent);
    // The window is local, so the runner must let go of its pointer before this returns.
    runner.SetView(nullptr);
    m_bCheckFailed = runner.GetCheckFailed();
    m_Choice = runner.GetChoice();
    return result;
}

SUpdateHost::EChoice SUpdateDlg::ShowPending(const std::vector<SUpdateInfo>& entries, SUpdateMgr* manager)
{
    if (UpdateDlgShowing())
    {
        // The manager hears a choice on this path too, though no window was shown for it.
        if (manager != nullptr)
            manager->DisplayCallback(SUpdateHost::eChoiceLater);
        return SUpdateHost::eChoiceLater;
    }
    const SStUpdateDlgShowing showing;
    MUpdateDlg window(m_Title, m_Text, false, false, true, manager);
    window.ListRead(entries, true);
    m_Choice = entries.empty() ? SUpdateHost::eChoiceLater : window.AskToInstall(entries);
    // What the choice does (telling the store of a removal) reports in this window.
    if (manager != nullptr)
        manager->DisplayCallback(m_Choice);
    return m_Choice;
}
