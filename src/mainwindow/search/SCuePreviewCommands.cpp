// The preview controls' menus and actions: the options and Advanced menus built from their
// command rows, buying the previewed cue, and the insert, export and store action of the
// bottom row.

#include "mainwindow/search/SCuePreviewControls.h"

#include <iterator>

#include "app/host/SPluginManager.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorHost.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SUICueInfo.h"
#include "store/requests/SPurchaseBrowser.h"
#include "ui/controls/buttons/SMenuItemInfo.h"
#include "ui/dialogs/SModalAnswer.h"

namespace
{
using SCPC = SCuePreviewControls;

/** The type of the host plug-in waiting for music; 0 when none waits. */
long CuePreviewActivePlugin()
{
    // The manager may not exist; that counts as no host waiting, the same as an answer of 0.
    SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance();
    return plugins != nullptr ? plugins->ActivePlugin() : 0;
}

/** Adds the row as an item of the menu, as the row answers now. */
void CuePreviewAddRow(juce::PopupMenu& menu, const std::vector<SCPC::Row>& rows, int id, SCPC& controls)
{
    // An id without a row adds nothing. The text, enabled state and tick are read once, here, so a
    // menu that is kept shows these answers until it is rebuilt.
    if (const SCPC::Row* row = SCPC::Row::Find(rows, id))
        menu.addItem(row->id, row->Text(controls), row->IsActive(controls), row->IsTicked(controls));
}
} // namespace

// ----- the rows -----

const std::vector<SCuePreviewControls::Row>& SCuePreviewControls::OptionRows()
{
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    static const Row rows[] = {
        {.id = kOptionInsertAtLocator, .name = "Insert At Timeline Locator",
         .description = "Insert the previewed cue into the front document at its locator",
         .active = [](SCPC& c) { return c.IsInsertPossible(); },
         .perform = [](SCPC& c) { c.InsertIntoTimeline(); }},
        {.id = kOptionOpenInBin, .name = "Open In Bin",
         .description = "Open the previewed cue's sound file in the bin",
         .active = [](SCPC& c) { return c.IsInsertPossible(); },
         .perform = [](SCPC& c) { c.OpenInBin(); }},
        // The window's Cancel Plug-In Operation, offered here while a host waits.
        {.id = kOptionCancelPlugin, .name = "Cancel Plugin", .description = "Cancel plug-in operation",
         .perform = [](SCPC& c) { c.CancelPlugin(); }},
        {.id = kOptionPreviewWithTimeline, .name = "Preview With Timeline",
         .description = "Play the preview together with the front document",
         .ticked = [](SCPC& c) { return c.m_Curator.GetPreviewWithTimeline(); },
         .perform = [](SCPC& c) { c.m_Curator.SetPreviewWithTimeline(!c.m_Curator.GetPreviewWithTimeline()); }},
        {.id = kOptionJukebox, .name = "Jukebox Playback", .description = "Play the listed cues one after another",
         .ticked = [](SCPC& c) { return c.m_Curator.GetJukeboxMode(); },
         .perform = [](SCPC& c) { c.m_Curator.SetJukeboxMode(!c.m_Curator.GetJukeboxMode()); }},
        {.id = kOptionUseOriginalLength, .name = "Use Original Length",
         .description = "Preview the cue at the length it was recorded at",
         .active = [](SCPC& c) { return c.m_Curator.IsLengthChangeable(); },
         .ticked = [](SCPC& c) { return c.m_Curator.IsUseOriginalLength(); },
         .perform = [](SCPC& c) { c.UseOriginalLengthClicked(); }},
        {.id = kOptionLoopingVariations, .name = "Looping Variations", .description = "Loop the previewed variation",
         .ticked = [](SCPC& c) { return c.m_Curator.GetLooping(); },
         .perform = [](SCPC& c) { c.m_Curator.SetLooping(!c.m_Curator.GetLooping()); }},
    };
    // The table is built on the first call and shared by every instance of the controls, which is
    // why the rows hold no state and their lambdas take the controls as an argument.
    static const std::vector<Row> table(std::begin(rows), std::end(rows));
    return table;
}

const std::vector<SCuePreviewControls::Row>& SCuePreviewControls::AdvancedRows()
{
    // The Tempo and Sensory Search submenus have no rows here: BuildAdvancedMenu adds them and
    // OnAdvancedMenuResult recognises their choices by id range.
    static const Row rows[] = {
        {.id = kAdvancedAdjustMix, .name = "Adjust Mix...", .description = "Adjust the previewed cue's layer mix",
         .active = [](SCPC& c) { return c.m_Curator.IsAdjustMixEnabled(); },
         .perform = [](SCPC& c) { c.ShowMixControl(); }},
        {.id = kAdvancedSortByEnding, .name = "Sort By Ending", .description = "List the variations by their ending length",
         .ticked = [](SCPC& c) { return c.m_bSortByEnding; },
         .perform =
             [](SCPC& c) {
                 c.m_bSortByEnding = !c.m_bSortByEnding;
                 // The flag is flipped first, so this call already runs under the new order.
                 c.SetVariation();
             }},
        {.id = kAdvancedShowTap, .name = "Show Tap A Beat", .description = "Show the button that taps a tempo to search for",
         .ticked = [](SCPC& c) { return c.m_bShowTap; },
         .perform =
             [](SCPC& c) {
                 c.m_bShowTap = !c.m_bShowTap;
                 // The button follows the flag, which is also what the row's tick reads, so the
                 // two stay in step.
                 c.m_TapButton.setVisible(c.m_bShowTap);
             }},
    };
    static const std::vector<Row> table(std::begin(rows), std::end(rows));
    return table;
}

// The selection is the one last passed to UpdateInsertMenu, while the controller is asked afresh,
// so the answer can change between two builds of the menu.
bool SCuePreviewControls::IsInsertPossible() const
{
    // Insert and Open In Bin: the selected cue, as the controller answers for it.
    return m_bCueSelected && m_Curator.IsInsertOpenEnabled();
}

void SCuePreviewControls::CancelPlugin()
{
    // The link's end refreshes the panel's buttons.
    if (m_pHost != nullptr)
        m_pHost->CancelPluginOperation();
}

void SCuePreviewControls::OpenInBin()
{
    // The file is opened first, and the bin comes forward only if that succeeded and there is a
    // host; a failure leaves the window as it was.
    if (m_Curator.OpenSoundFile() && m_pHost != nullptr)
        m_pHost->ShowBin();
}

// ----- the Advanced menu -----

juce::PopupMenu SCuePreviewControls::BuildTempoMenu(int firstId)
{
    std::vector<SMenuItemInfo> items;
    m_Curator.GetStretchMenuItems(items);
    juce::PopupMenu menu;
    for (const SMenuItemInfo& item : items)
    {
        // Values are shifted by firstId and shifted back in OnAdvancedMenuResult, so value 3
        // travels as firstId + 3. They must stay from 0 up to the start of the sensory range, or a
        // tempo choice would be taken for something else. Separators carry no id.
        if (item.m_bSeparator)
            menu.addSeparator();
        else
            menu.addItem(firstId + item.m_lValue, item.m_Text.GetJuceString(), item.m_bEnabled, item.m_bTicked);
    }
    return menu;
}

juce::PopupMenu SCuePreviewControls::BuildSensorySearchMenu(int firstId) const
{
    // A cue id of 0 or less means that no cue is shown; each rule then decides whether its item is
    // still offered.
    const bool cueShown = m_Curator.GetCueInfo().GetCueID() > 0;
    juce::PopupMenu menu;
    for (const SCuratorSearchState::SSensoryRule& rule : SCuratorSearchState::SensoryRules())
    {
        if (rule.m_bSeparatorBefore)
            menu.addSeparator();
        // Item numbers must start at 1, since OnAdvancedMenuResult accepts only ids above
        // kSensoryFirstId.
        menu.addItem(firstId + rule.m_Item, rule.m_Name, SCuratorSearchState::IsSensoryItemEnabled(rule.m_Item, cueShown));
    }
    return menu;
}

juce::PopupMenu SCuePreviewControls::BuildAdvancedMenu()
{
    juce::PopupMenu menu;
    CuePreviewAddRow(menu, AdvancedRows(), kAdvancedAdjustMix, *this);
    // Tempo is greyed out as a whole when the cue cannot be exported, whereas Sensory Search
    // always opens and enables its items one by one.
    menu.addSubMenu("Tempo", BuildTempoMenu(kTempoFirstId), m_Curator.IsExportEnabled());
    menu.addSubMenu("Sensory Search", BuildSensorySearchMenu(kSensoryFirstId), true);
    CuePreviewAddRow(menu, AdvancedRows(), kAdvancedSortByEnding, *this);
    CuePreviewAddRow(menu, AdvancedRows(), kAdvancedShowTap, *this);
    return menu;
}

void SCuePreviewControls::ShowAdvancedMenu()
{
    // The choice arrives later, when these controls may already be deleted; the pointer is null by
    // then and the choice is dropped.
    juce::Component::SafePointer<SCuePreviewControls> self(this);
    // Adjust Mix runs a modal dialog: the choice comes once the menu's round is over.
    SModalAnswer::ShowMenu(BuildAdvancedMenu(), juce::PopupMenu::Options().withTargetComponent(&m_AdvancedButton),
                           [self](int id) {
                               if (self != nullptr)
                                   self->OnAdvancedMenuResult(id);
                           });
}

void SCuePreviewControls::OnAdvancedMenuResult(int id)
{
    // Rows are tried before the ranges, so row ids must lie outside both. An id of kTempoFirstId +
    // 2 performs stretch action 2 with the length now in the field, and kSensoryFirstId + 1
    // reports sensory item 1. An id of 0, which JUCE gives for a dismissed menu, must match
    // nothing, so rows and ranges have to start above it.
    if (const Row* row = Row::Find(AdvancedRows(), id))
        row->Perform(*this);
    else if (id >= kTempoFirstId && id < kSensoryFirstId)
        m_Curator.PerformStretchAction(id - kTempoFirstId, m_LengthField.GetTime());
    else if (id > kSensoryFirstId)
        m_Listener.SensorySearchChosen(id - kSensoryFirstId);
}

// ----- the options menu -----

void SCuePreviewControls::UpdateInsertMenu(bool cueSelected)
{
    // This is stored before the rows are added, because IsInsertPossible reads it when they are
    // asked whether they are active.
    m_bCueSelected = cueSelected;
    const bool exportPossible = cueSelected && m_Curator.IsExportEnabled();
    EnableLengthEntry(exportPossible);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_VariationLabel, &m_VariationCombo, &m_MoodLabel,
                                                                      &m_MoodCombo, &m_ExportButton})
        c->setEnabled(exportPossible);
    // A combo with nothing to offer stays disabled.
    m_VariationCombo.setEnabled(exportPossible && m_VariationCombo.getNumItems() > 0);
    // Both combo lines have to come after the loop, which enables the combos without looking at
    // their contents.
    m_MoodCombo.setEnabled(exportPossible && m_MoodCombo.getNumItems() > 0);
    // The menu starts empty each time, since its items hold the states read when they were added.
    // ShowOptionsMenu shows this stored menu, so a changed tick or enabled state appears only
    // after another call here.
    m_OptionsMenu = juce::PopupMenu();
    const std::vector<Row>& rows = OptionRows();
    // The host's items while a host waits for music; Open In Bin alone otherwise.
    if (CuePreviewActivePlugin() != 0)
        for (const int id : {kOptionInsertAtLocator, kOptionOpenInBin, kOptionCancelPlugin})
            CuePreviewAddRow(m_OptionsMenu, rows, id, *this);
    else
        CuePreviewAddRow(m_OptionsMenu, rows, kOptionOpenInBin, *this);
    m_OptionsMenu.addSeparator();
    for (const int id : {kOptionPreviewWithTimeline, kOptionJukebox, kOptionUseOriginalLength, kOptionLoopingVariations})
        CuePreviewAddRow(m_OptionsMenu, rows, id, *this);
    // This goes out on every call, whether or not anything changed, once the controls and the menu
    // are up to date.
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SCuePreviewControls::ShowOptionsMenu()
{
    juce::Component::SafePointer<SCuePreviewControls> self(this);
    // The menu is shown as UpdateInsertMenu last left it, unlike the Advanced menu, which is built
    // anew for each showing.
    SModalAnswer::ShowMenu(m_OptionsMenu, juce::PopupMenu::Options().withTargetComponent(&m_OptionsButton),
                           [self](int id) {
                               if (self != nullptr)
                                   self->OnOptionsMenuResult(id);
                           });
}

void SCuePreviewControls::OnOptionsMenuResult(int id)
{
    // An id without a row, such as 0 for a dismissed menu, does nothing.
    const Row* row = Row::Find(OptionRows(), id);
    if (row == nullptr)
        return;
    // The test below relies on the order of the ids: the toggles must be numbered from
    // kOptionPreviewWithTimeline upwards and the actions below it. The rebuild takes the selection
    // from the controller's current cue, not from m_bCueSelected.
    row->Perform(*this);
    // The toggles show their new state; the actions leave the menu to what they changed.
    if (id >= kOptionPreviewWithTimeline)
        UpdateInsertMenu(m_Curator.GetCueInfo().GetCueID() > 0);
}

// ----- buying -----

bool SCuePreviewControls::CanPurchaseCue() const
{
    // Three things rule out buying at once: no cue, a cue already owned, and a purchase window
    // that is still open.
    const SCueInfo& cue = m_Curator.GetCueInfo();
    if (cue.GetCueID() <= 0 || cue.IsOwned() || SPurchaseBrowserBase::IsVisibleWindowOpen())
        return false;
    const SUICueInfo* row = m_Listener.GetSelectedRow();
    if (row == nullptr)
        return true;
    // A selected row can also refuse the purchase, through icon 1 or 2; without a row the checks
    // on the cue decide alone.
    const int icon = row->GetIcon();
    return icon != 1 && icon != 2;
}

void SCuePreviewControls::PurchaseCue()
{
    // This is a copy, so if the controller's cue changes during the calls below, the cue bought is
    // still the one checked here. The buttons are then refreshed from whatever cue the controller
    // holds.
    const SCueInfo cue = m_Curator.GetCueInfo();
    if (cue.GetCueID() <= 0 || cue.IsOwned() || !cue.IsPurchasable())
        return;
    m_Listener.StopPreview();
    SLibraryMgr::Get()->PurchaseCue(cue, nullptr);
    UpdatePurchaseButtons(m_Curator.GetCueInfo());
}

void SCuePreviewControls::AddOrUpgradeSelectedCue()
{
    const SCueInfo cue = m_Curator.GetCueInfo();
    // Ownership does not stop this action, unlike PurchaseCue, because an owned cue may still be
    // upgraded.
    if (cue.GetCueID() <= 0)
        return;
    m_Listener.StopPreview();
    SAccountMgr::Get()->AddOrUpgradeCue(cue);
    UpdatePurchaseButtons(m_Curator.GetCueInfo());
}

// ----- the store action, inserting and exporting -----

void SCuePreviewControls::UpdatePurchaseButtons(const SCueInfo& cue)
{
    // These starting values describe a disabled insert button. They stay as the label and tip when
    // there is no account; otherwise the account is given them to fill in.
    SString text(u"Insert Clip");
    SString tip(u"Insert selected cue to timeline");
    bool enabled = false;
    SAccountMgr::eCuratorAction action{};
    // The account is asked without being made: the panel is built before the store starts.
    if (const SAccountMgr* account = SAccountMgr::GetExisting())
        account->GetStoreActionButtonState(cue, text, enabled, action, tip);
    else
    {
        // Without an account the button can only insert, and the controller alone decides whether
        // it may.
        enabled = m_Curator.IsInsertOpenEnabled();
        action = enabled ? SAccountMgr::kActionInsert : SAccountMgr::kActionNone;
    }
    // OnActionButtonClick acts on this value and not on the label, so the action, text and enabled
    // state are set together from one answer.
    m_eStoreAction = action;
    m_ActionButton.setButtonText(text.GetJuceString());
    m_ActionButton.setTooltip(tip.GetJuceString());
    m_ActionButton.setEnabled(enabled);
}

void SCuePreviewControls::InsertIntoTimeline()
{
    // The controller is asked again because the button or menu item was enabled earlier and its
    // answer may have changed since.
    if (!m_Curator.IsInsertOpenEnabled())
        return;
    juce::MouseCursor::showWaitCursor();
    m_Curator.InsertIntoTimeline(m_InsertPosition);
    juce::MouseCursor::hideWaitCursor();
    // The document is looked up after the insertion, so one that became current during it is the
    // one shown.
    if (m_pHost != nullptr && m_pHost->GetCurrentDocument() != nullptr)
        m_pHost->ShowCurrentDocument(true);
}

void SCuePreviewControls::OnActionButtonClick()
{
    // Insert and send are the only actions carried out here; any other, such as kActionNone, ends
    // at the second test.
    if (m_eStoreAction == SAccountMgr::kActionInsert)
    {
        InsertIntoTimeline();
        return;
    }
    if (m_eStoreAction != SAccountMgr::kActionSend)
        return;
    // The preview is stopped before the host is told, so it does not play on during the handover.
    if (m_Curator.IsPlaying())
        m_Curator.StopPlaying();
    SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance();
    // A missing manager counts as 0 and falls to the default, so the case that calls through the
    // pointer is reached only when there is a manager.
    switch (plugins != nullptr ? plugins->ActivePlugin() : 0)
    {
    case ePlugInAvidStudio: SBroadcast::Get()->BroadcastGlobal(kMsgSendProjectToAvidStudio, nullptr, nullptr); break;
    case ePlugInFCPX: plugins->ExportPluginToCurator(); break;
    case ePlugInSonyVegas: SBroadcast::Get()->BroadcastGlobal(kMsgSendToVegas, nullptr, nullptr); break;
    // These three hosts share one message.
    case ePlugInPremierePro:
    case ePlugInPremiereElements:
    case ePlugInAfterEffects: SBroadcast::Get()->BroadcastGlobal(kMsgSendToAdobe, nullptr, nullptr); break;
    default: break;
    }
    // The listener is told after whichever case ran, including the default.
    m_Listener.SentToHost();
}

bool SCuePreviewControls::ExportCue()
{
    // The controller's result is handed to the caller unchanged.
    return m_Curator.ExportPreviewedCue();
}
