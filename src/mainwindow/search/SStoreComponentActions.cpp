// The search panel's player operations and its actions on the previewed cue: insert, export,
// buy, add or upgrade, and the store action button (insert, or send to a waiting host).

#include "mainwindow/search/SStoreComponent.h"

#include "app/controllers/SProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/host/SPluginManager.h"
#include "curator/controller/SCuratorHost.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/manager/SLibraryMgr.h"
#include "store/SPurchaseBrowser.h"

namespace
{
/** Below this play time a rewind goes to the previous cue. */
constexpr double kRewindToPreviousSeconds = 1.0;
} // namespace

// ----- the player -----

void SStoreComponent::OnRewindPressed()
{
    // Early in the cue a rewind means the previous one, later it means the start of the same cue.
    // At 0.4 s the row above is taken; at exactly 1.0 s the comparison fails and the play position
    // goes back to 0.
    if (m_Curator.GetPlayTime().GetSeconds() < kRewindToPreviousSeconds)
    {
        int row = -1;
        {
            // The selection moves while the panel is busy, so the reaction to that change is
            // dropped. The scope closes before the row's cue is shown by the explicit call below.
            const BusyScope busy(*this);
            row = m_TableModel.SelectPreviousCue();
        }
        // A negative row means there was no cue to select, and the shown cue stays as it is.
        if (row >= 0)
            SetupCueProperties(row, false);
        return;
    }
    m_Curator.LocatePlayPos(0.0f);
}

void SStoreComponent::OnFastForwardPressed()
{
    SelectNextCue();
}

void SStoreComponent::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    playing = m_Curator.IsPlaying();
    // Playing needs a selected row, not merely a filled list.
    canPlay = !m_Rows.empty() && m_Table.getSelectedRow() >= 0;
    time = m_Curator.GetPlayTime();
}

SJuceSoundEngine* SStoreComponent::GetSoundEngine()
{
    SProjectController* controller = m_Curator.GetProjectController();
    // Each step may be null, and the caller then gets no engine.
    SSoundController* sound = controller != nullptr ? controller->GetSoundController() : nullptr;
    return sound != nullptr ? sound->GetSoundEngine() : nullptr;
}

void SStoreComponent::GetMeters(float& leftLevel, float& rightLevel, float& leftPeak, float& rightPeak) const
{
    leftLevel = rightLevel = leftPeak = rightPeak = 0.0f;
    m_Curator.GetMeter(0, &leftLevel, &leftPeak);
    m_Curator.GetMeter(1, &rightLevel, &rightPeak);
}

// ----- buying -----

bool SStoreComponent::CanPurchaseCue() const
{
    // The cue itself must have an id, not be owned, and have no purchase window open. The table
    // row can then only refuse, not allow.
    const SCueInfo& cue = GetCurrentCue();
    if (cue.GetCueID() <= 0 || cue.IsOwned() || SPurchaseBrowserBase::IsVisibleWindowOpen())
        return false;
    // With no usable selected row the cue's own answer stands, because the previewed cue need not
    // be a row of the list.
    const int row = m_Table.getSelectedRow();
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[static_cast<size_t>(row)] == nullptr)
        return true;
    const int icon = m_Rows[static_cast<size_t>(row)]->GetIcon();
    return icon != 1 && icon != 2;
}

void SStoreComponent::PurchaseCue()
{
    // A copy, so that the cue checked here is the one bought even if stopping the preview changes
    // the controller's cue.
    const SCueInfo cue = GetCurrentCue();
    if (cue.GetCueID() <= 0 || cue.IsOwned() || !cue.IsPurchasable())
        return;
    StopPlaying(false);
    SLibraryMgr::Get()->PurchaseCue(cue, nullptr);
    UpdatePurchaseButtons();
}

void SStoreComponent::AddOrUpgradeSelectedCue()
{
    const SCueInfo cue = GetCurrentCue();
    if (cue.GetCueID() <= 0)
        return;
    StopPlaying(false);
    // Unlike PurchaseCue this takes owned cues too, since an upgrade starts from one.
    SAccountMgr::Get()->AddOrUpgradeCue(cue);
    UpdatePurchaseButtons();
}

void SStoreComponent::UpdatePurchaseButtons()
{
    UpdatePurchaseButtons(GetCurrentCue());
}

void SStoreComponent::UpdatePurchaseButtons(const SCueInfo& cue)
{
    SString text(u"Insert Clip");
    SString tip(u"Insert selected cue to timeline");
    bool enabled = false;
    // Starts value-initialised, so the stored action is defined whatever the branch below does.
    SAccountMgr::eCuratorAction action{};
    // The account is asked without being made: the panel is built before the store starts.
    if (const SAccountMgr* account = SAccountMgr::GetExisting())
        account->GetStoreActionButtonState(cue, text, enabled, action, tip);
    else
    {
        // Without an account the button can only insert, under the default text and tip set above.
        enabled = m_Curator.IsInsertOpenEnabled();
        action = enabled ? SAccountMgr::kActionInsert : SAccountMgr::kActionNone;
    }
    // The action is stored together with the button's text and state, because OnActionButtonClick
    // acts on the stored value and does not ask the account again.
    m_eStoreAction = action;
    m_bActionEnabled = enabled;
    m_ActionButton.setButtonText(text.GetJuceString());
    m_ActionButton.setTooltip(tip.GetJuceString());
    m_ActionButton.setEnabled(enabled);
}

// ----- inserting, sending and exporting -----

void SStoreComponent::InsertIntoTimeline()
{
    if (!m_Curator.IsInsertOpenEnabled())
        return;
    juce::MouseCursor::showWaitCursor();
    m_Curator.InsertIntoTimeline(m_InsertPosition);
    juce::MouseCursor::hideWaitCursor();
    // The document is brought forward only when the host has one; without a host the insert itself
    // has still been made.
    if (m_pHost != nullptr && m_pHost->GetCurrentDocument() != nullptr)
        m_pHost->ShowCurrentDocument(true);
}

void SStoreComponent::OnActionButtonClick()
{
    if (m_eStoreAction == SAccountMgr::kActionInsert)
    {
        InsertIntoTimeline();
        return;
    }
    // Any action other than insert and send ends here without effect.
    if (m_eStoreAction != SAccountMgr::kActionSend)
        return;
    if (m_Curator.IsPlaying())
        m_Curator.StopPlaying();
    SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance();
    // With no plug-in manager the type is taken as 0, which reaches the default branch: nothing is
    // sent, but the application mode is still refreshed below.
    switch (plugins != nullptr ? plugins->ActivePlugin() : 0)
    {
    case ePlugInAvidStudio: SBroadcast::Get()->BroadcastGlobal(kMsgSendProjectToAvidStudio, nullptr, nullptr); break;
    case ePlugInFCPX: plugins->ExportPluginToCurator(); break;
    case ePlugInSonyVegas: SBroadcast::Get()->BroadcastGlobal(kMsgSendToVegas, nullptr, nullptr); break;
    case ePlugInPremierePro:
    case ePlugInPremiereElements:
    case ePlugInAfterEffects: SBroadcast::Get()->BroadcastGlobal(kMsgSendToAdobe, nullptr, nullptr); break;
    default: break;
    }
    AppModeChange();
}

bool SStoreComponent::ExportCue()
{
    if (GetCurrentCue().GetCueID() <= 0 || !m_Curator.IsExportEnabled())
        return false;
    // Stopped only after the checks, so a refused export leaves the preview playing.
    StopPlaying(false);
    // As the Curator's own export, with the Curator's export settings.
    return m_Curator.Export(eExportInteractive);
}
