#include "mainwindow/search/SStoreComponent.h"

#include <algorithm>
#include <cmath>

#include "curator/controller/SCuratorHost.h"
#include "curator/search/SCuratorSearch.h"
#include "mainwindow/window/SWindowCurator.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/SText.h"
#include "library/manager/SLibraryMgr.h"
#include "app/host/SPluginManager.h"
#include "store/SPurchaseBrowser.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
constexpr double kStoreMinimumLengthSeconds = 5.0;

void StoreComponentLog(const char* text)
{
    if (SLogFile* log = SLogFile::Get())
        log->LogDate(SString(juce::String(text)));
}

/**
    What the search box lets in: no control characters (a pasted tab or line break would only
    make a search that finds nothing), and at most the panel's length in all.
*/
class SearchBoxInputFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        juce::String kept;
        for (const juce::juce_wchar c : newInput)
            if (c >= 0x20 && c != 0x7f)
                kept += juce::String::charToString(c);
        const int room = SStoreComponent::kMaxSearchLength -
                         (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        return kept.substring(0, std::max(0, room));
    }
};

void SetupStoreCombo(juce::ComboBox& combo, const juce::String& tooltip)
{
    combo.addItem("Loading...", 1);
    combo.setSelectedId(1, juce::dontSendNotification);
    combo.setTooltip(tooltip);
    combo.setWantsKeyboardFocus(false);
}
} // namespace

// ----- the scope check box -----

SStoreComponent::SButtonLabelValue::SButtonLabelValue(const juce::String& text, long scopeId)
    : juce::DrawableButton("Button", juce::DrawableButton::ImageFitted), m_lScopeId(scopeId)
{
    SImage::SetupCheckboxImages(*this);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    m_Label.setText(text, juce::dontSendNotification);
    m_Label.setColour(juce::Label::textColourId, kTextColor);
    m_Label.setWantsKeyboardFocus(false);
    m_Label.setMouseClickGrabsKeyboardFocus(false);
}

juce::String SStoreComponent::PanelText(const char* id, const char* fallback)
{
    const SText* texts = SText::Get();
    const std::unique_ptr<SStringPak> pack = texts != nullptr ? texts->GetStringPak(__FILE__) : nullptr;
    const juce::String text = pack != nullptr ? pack->GetJuceString(id) : juce::String();
    return text.isEmpty() || text == id ? juce::String(fallback) : text;
}

// ----- construction -----

SStoreComponent::SStoreComponent(SCuratorHost* host, SWindowCurator& curator)
    : STransportInterface(kSearchPanel), SMultiTimer(4), m_pHost(host), m_Curator(curator.GetController()),
      m_Search(curator.GetSearchState())
{
    StoreComponentLog("Store window create...");
    setName("Search");
    setWantsKeyboardFocus(true);

    // The default length, at least the general minimum.
    if (SUserPrefs* prefs = SUserPrefs::Get())
    {
        double seconds = prefs->GetQFDefaultLength();
        if (seconds < kStoreMinimumLengthSeconds - 1e-5)
        {
            seconds = kStoreMinimumLengthSeconds;
            prefs->SetQFDefaultLength(seconds);
        }
        m_DefaultLength = STime(seconds);
        m_Curator.SetTargetLength(m_DefaultLength);
    }
    StoreComponentLog("Store window create controls");

    m_SearchBox.setTextToShowWhenEmpty("Search...", kDimTextColor);
    m_SearchBox.setInputFilter(new SearchBoxInputFilter(), true); // NOLINT: the box owns its filter
    m_SearchBox.setTooltip("Enter search criteria");
    m_SearchBox.addListener(this);
    addAndMakeVisible(m_SearchBox);

    const struct
    {
        juce::DrawableButton* button;
        int image;
        juce::String tip;
    } drawn[] = {{&m_SearchButton, 53, "Search using entered criteria"},
                 {&m_BackButton, 57, PanelText("TOOLTIP_BACK_BTN", "Go back to the previous search")},
                 {&m_ForwardButton, 61, PanelText("TOOLTIP_FORWARD_BTN", "Go forward to the next search")}};
    for (const auto& d : drawn)
    {
        SImage::SetupSVGButton(static_cast<UI_ImageEnum>(d.image), *d.button);
        d.button->setTooltip(d.tip);
        d.button->setWantsKeyboardFocus(false);
        d.button->setMouseClickGrabsKeyboardFocus(false);
        d.button->addListener(this);
        addAndMakeVisible(*d.button);
    }
    m_BackButton.setEnabled(false);
    m_ForwardButton.setEnabled(false);

    SetupStoreCombo(m_Search1Type, "Filter cues by");
    SetupStoreCombo(m_Search1Values, "Value for filter");
    SetupStoreCombo(m_Search2Type, "Filter cues by");
    SetupStoreCombo(m_Search2Values, "Value for filter");
    for (juce::ComboBox* combo : {&m_Search1Type, &m_Search1Values, &m_Search2Type, &m_Search2Values})
    {
        combo->addListener(this);
        addAndMakeVisible(*combo);
    }

    SetupPreviewControls();
    m_TapButton.setTooltip(PanelText("TOOLTIP_TAP_TEMPO_BTN", "Tap the tempo to search for"));

    // The consumer edition shows the cues under consumer licences; the box adds the pro ones.
    if (SAppPrefs* app = SAppPrefs::Get(); app != nullptr && app->GetConsumerApp())
        if (SUserPrefs* prefs = SUserPrefs::Get())
        {
            m_bProLicensesBox = true;
            prefs->SetShowConsumerCues(true);
            m_ProLicensesBox.setToggleState(!prefs->GetShowConsumerCues(), juce::dontSendNotification);
            const SString page = SLocation::Get() != nullptr ? SLocation::Get()->GetURL(eUrlProductPage) : SString();
            juce::String tip = PanelText("TOOLTIP_PRO_LICENSES", "Pro Licenses allow for professional and/or monetized use.");
            if (!page.IsEmpty())
                tip << " More details: " << page.GetJuceString();
            m_ProLicensesBox.setTooltip(tip);
            m_ProLicensesBox.GetLabel().setTooltip(tip);
            m_ProLicensesBox.addListener(this);
            addAndMakeVisible(m_ProLicensesBox);
            addAndMakeVisible(m_ProLicensesBox.GetLabel());
        }
    m_TapButton.addListener(this);
    addChildComponent(m_TapButton);
    m_OptionsButton.setImages(SImage::GetDrawable(static_cast<UI_ImageEnum>(18)).get(),
                              SImage::GetDrawable(static_cast<UI_ImageEnum>(19)).get(),
                              SImage::GetDrawable(static_cast<UI_ImageEnum>(20)).get());
    m_OptionsButton.setEdgeIndent(0);
    m_OptionsButton.setTooltip("Additional actions and settings");
    m_ExportButton.setTooltip("Export selected cue");
    m_ActionButton.setTooltip("Insert selected cue to timeline");
    for (juce::Button* button : {static_cast<juce::Button*>(&m_OptionsButton), static_cast<juce::Button*>(&m_ExportButton),
                                 static_cast<juce::Button*>(&m_ActionButton), static_cast<juce::Button*>(&m_TapButton)})
    {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
    }
    m_ExportButton.addListener(this);
    m_ActionButton.addListener(this);
    addAndMakeVisible(m_OptionsButton);
    addAndMakeVisible(m_ExportButton);
    addAndMakeVisible(m_ActionButton);

    m_StatusLabel.setText("xx Items", juce::dontSendNotification);
    m_StatusLabel.setColour(juce::Label::textColourId, kTextColor);
    m_StatusLabel.setFont(juce::Font(12.0f));
    addAndMakeVisible(m_StatusLabel);

    // The table.
    m_Table.setModel(&m_TableModel);
    m_Table.addKeyListener(this);
    // Space plays or stops the preview (Shift from the start); the table keeps it from the
    // control bar either way.
    m_Table.SetSpaceKeyAction([this](MTableViewSpaceKey&, juce::ModifierKeys keys) { OnPlayPressed(keys.isShiftDown()); });
    m_Table.onDragEnded = [this](MCueTableView&) { UpdateSelectedCue(); };
    m_Table.setOutlineThickness(0);
    m_Table.setColour(juce::ListBox::backgroundColourId, kBackgroundColor);
    SStoreTableModel::AddColumns(m_Table);
    m_Table.SetColumnsAutosaveName(kCueTableAutosaveName);
    addAndMakeVisible(m_Table);

    setSize(600, 400);
    StartTimer(kTimerCurator, kCuratorTickMs);
    StoreComponentLog("Store window create done");
}

SStoreComponent::~SStoreComponent()
{
    CancelComingSearch();
    m_pSearchWorker->Wait();
    StopTimer(kTimerCurator);
    SaveScopeSettings();
    m_Curator.SetNotificationTarget(nullptr);
    m_Table.setModel(nullptr);
    m_Table.removeKeyListener(this);
    m_ScopeBoxes.clear();
    DeleteFocusedMessage();
}

void SStoreComponent::Initialize()
{
    StoreComponentLog("Store window initialize...");
    m_Curator.SetNotificationTarget(this);
    m_bUseOriginalLength = m_Curator.IsLengthChangeable();
    SetupCueElements();
    AppModeChange();
    UpdateInsertMenu(false);
    m_Curator.GetSearchHistory().ClearHistory();
    ClearCueListSelection();
    UpdatePurchaseButtons();
    resized();
}

// ----- layout -----

void SStoreComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_SearchBox.setBounds(14, 12, 104, 26);
    m_SearchButton.setBounds(123, 11, 27, 28);
    m_BackButton.setBounds(151, 11, 22, 28);
    m_ForwardButton.setBounds(171, 11, 23, 28);
    for (size_t i = 0; i < m_ScopeBoxes.size(); ++i)
    {
        const int y = 50 + 20 * static_cast<int>(i);
        m_ScopeBoxes[i]->setBounds(14, y, 16, 16);
        m_ScopeBoxes[i]->GetLabel().setBounds(30, y - 1, 175, 16);
    }
    m_Search1Type.setBounds(14, 157, 178, 25);
    m_Search1Values.setBounds(14, 188, 178, 25);
    m_Search2Type.setBounds(14, 235, 178, 25);
    m_Search2Values.setBounds(14, 266, 178, 25);

    const bool wide = IsWideLayout();
    const int tableX = wide ? 418 : 341;
    if (wide)
        m_TapButton.setBounds(360, 266, 40, 25);
    else
        m_TapButton.setBounds(298, 266, 35, 25);
    LayOutPreviewControls(wide);
    m_Table.setBounds(tableX, 0, std::max(0, w - tableX), std::max(0, h - 35));
    m_StatusLabel.setBounds(wide ? 420 : 345, h - 23, 100, 14);
    m_OptionsButton.setBounds(w - 230, h - 30, 42, 26);
    m_ExportButton.setBounds(w - 184, h - 30, 67, 26);
    m_ActionButton.setBounds(w - 115, h - 30, 104, 26);
}

void SStoreComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kDarkBackgroundColor);
    const bool wide = IsWideLayout();
    g.fillRect(14, 225, 178, 1);
    g.fillRect(wide ? 210 : 200, 0, 1, 305);
    g.fillRect(wide ? 417 : 340, 0, 1, getHeight());
    PaintPreviewControls(g, wide);
}

// ----- focus and the player -----

void SStoreComponent::GotFocused()
{
    if (m_pHost != nullptr)
        m_pHost->ShowInspectorStore();
    m_Curator.Focused();
    PlayerFocused();
}

void SStoreComponent::StartPlaying(bool start)
{
    if (start)
        m_Curator.StartPlaying();
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::StopPlaying(bool leavePlaying)
{
    if (!leavePlaying)
        m_Curator.StopPlaying();
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::OnPlay(bool fromStart)
{
    if (fromStart)
        m_Curator.LocatePlayPos(0.0f);
    StartPlaying(true);
}

void SStoreComponent::OnPlayPressed(bool fromStart)
{
    if (m_Curator.IsPlaying())
        StopPlaying(false);
    else
        OnPlay(fromStart);
}

void SStoreComponent::OnVolumeChanged(float position)
{
    m_Curator.SetVolume(position);
}

float SStoreComponent::GetPlaybackVolume()
{
    return m_Curator.GetVolume();
}

// ----- toolkit callbacks -----

void SStoreComponent::buttonClicked(juce::Button* button)
{
    if (button == &m_SearchButton)
    {
        m_Curator.SaveSearch();
        ShowCueProperties(GetCurrentCue().GetCueID() > 0);
        return;
    }
    if (button == &m_BackButton || button == &m_ForwardButton)
    {
        const bool moved =
            button == &m_BackButton ? m_Curator.PreviousSearch(m_Search) : m_Curator.NextSearch(m_Search);
        if (moved)
            UpdateCurrentSearchParams();
        return;
    }
    if (button == &m_TapButton)
    {
        OnTapPressed();
        return;
    }
    if (button == &m_ProLicensesBox)
    {
        ProLicensesClicked();
        return;
    }
    if (button == &m_ExportButton)
    {
        ExportCue();
        return;
    }
    if (button == &m_AdvancedButton)
    {
        ShowAdvancedMenu();
        return;
    }
    if (button == &m_OptionsButton)
    {
        ShowOptionsMenu();
        return;
    }
    if (button == &m_ActionButton)
    {
        OnActionButtonClick();
        return;
    }
    for (const auto& box : m_ScopeBoxes)
        if (button == box.get())
        {
            ScopeValueChanged();
            return;
        }
}

void SStoreComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &m_SearchBox)
        m_Curator.SaveSearch();
}

void SStoreComponent::textEditorFocusLost(juce::TextEditor& editor)
{
    if (&editor == &m_SearchBox)
        m_Curator.SaveSearch();
}

void SStoreComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != &m_SearchBox || m_bBusy)
        return;
    // The box tells of a change after the event that made it: a text the panel put there
    // itself and has searched for already starts no second search.
    const juce::String typed = m_SearchBox.getText();
    if (typed == m_Search.GetText().GetJuceString() && !IsTimerRunning(kTimerSearchText))
        return;
    m_Curator.SetSearchText(m_Search, SString(typed));
    StartTimer(kTimerSearchText, kSearchTextDelayMs);
}

void SStoreComponent::OnTimerHit(unsigned index)
{
    switch (index)
    {
    case kTimerSearchText:
        StopTimer(kTimerSearchText);
        ReloadKeepingCue();
        break;
    case kTimerTypeAhead:
        StopTimer(kTimerTypeAhead);
        m_TypeAhead.clear();
        break;
    case kTimerCurator: m_Curator.OnPeriodicalAction(); break;
    case kTimerReselect:
        StopTimer(kTimerReselect);
        if (m_lWaitingId > 0)
        {
            const long id = m_lWaitingId;
            m_lWaitingId = 0;
            SetupCuePropertiesByID(id);
        }
        break;
    default: break;
    }
}

bool SStoreComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const int selected = m_Table.getSelectedRow();
    if (selected < 0)
        return false;
    if (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
    {
        int row = -1;
        {
            const BusyScope busy(*this);
            row = key.getKeyCode() == juce::KeyPress::upKey ? m_TableModel.SelectPreviousCue()
                                                            : m_TableModel.SelectNextCue();
        }
        if (row >= 0)
            SetupCueProperties(row, false);
        return true;
    }
    const juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    if (c < 'a' || c > 'z' || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;
    m_TypeAhead += juce::String::charToString(c);
    StartTimer(kTimerTypeAhead, kTypeAheadDelayMs);
    const int count = static_cast<int>(m_Rows.size());
    for (int step = 1; step < count; ++step)
    {
        const int row = (selected + step) % count;
        const SUICueInfoPtr& cue = m_Rows[static_cast<size_t>(row)];
        if (cue != nullptr && cue->GetName().GetJuceString().toLowerCase().startsWith(m_TypeAhead))
        {
            SelectRowBusy(row);
            SetupCueProperties(row, false);
            break;
        }
    }
    return true;
}

void SStoreComponent::SelectRowBusy(int row)
{
    const BusyScope busy(*this);
    m_Table.selectRow(row, false, true);
    m_Table.scrollToEnsureRowIsOnscreen(row);
}

// ----- the table's reports -----

void SStoreComponent::OnRowClicked(int row)
{
    if (m_bBusy)
        return;
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
    {
        ClearCueListSelection();
        return;
    }
    SetupCueProperties(row, false);
}

void SStoreComponent::OnCellDoubleClicked(int row, int columnId)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[static_cast<size_t>(row)] == nullptr)
        return;
    if (columnId != SStoreTableModel::kColumnFavorite)
    {
        StartPlaying(true);
        return;
    }
    SCueInfo cue;
    const long id = m_Rows[static_cast<size_t>(row)]->GetCueID();
    if (!SLibraryMgr::Get()->GetCueFromID(id, cue))
        return;
    if (!cue.SetFavorite(!cue.IsFavorite()))
    {
        // The write failed (the library said why): the row shows what is stored.
        SCueInfo stored;
        if (SLibraryMgr::Get()->GetCueFromID(id, stored))
            m_Rows[static_cast<size_t>(row)]->SetFavorite(stored.IsFavorite());
    }
    m_Table.updateContent();
    m_Table.repaint();
}

juce::var SStoreComponent::GetDragDescription()
{
    SDragDropContainer::Ptr payload = m_Curator.GetDragDropContainer(nullptr);
    return payload != nullptr ? payload->ToDescription() : juce::var();
}

// ----- notifications from the controller -----

void SStoreComponent::AppModeChange()
{
    UpdatePurchaseButtons();
    UpdateInsertMenu(GetCurrentCue().GetCueID() > 0);
}

void SStoreComponent::DatabaseChanged(bool)
{
    ScopeValueChanged();
}

void SStoreComponent::DatabaseRefresh(bool)
{
    long id = 0;
    {
        const BusyScope busy(*this);
        id = GetCurrentCue().GetCueID();
        m_TableModel.RefreshList();
    }
    m_lWaitingId = id;
    StartTimer(kTimerReselect, kReselectDelayMs);
}

void SStoreComponent::DocumentOpened()
{
    if (SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance())
        if (plugins->ActivePlugin() == 6 && m_pHost != nullptr)
            m_pHost->ShowFCPXPanel();
}

void SStoreComponent::StartAndLengthChanged(const STime&, const STime& length)
{
    // The length shown follows; the current length is not changed.
    m_LengthField.SetTime(length);
}

void SStoreComponent::TrackChanged()
{
    AppModeChange();
    UpdateInsertMenu(true);
    SetPlayerUIElements();
}

void SStoreComponent::CueChanged()
{
    m_bTakeLength = true;
    if (GetCurrentCue().GetCueID() <= 0)
        return;
    const BusyScope busy(*this);
    const int row = m_TableModel.FindItem(GetCurrentCue().GetCueID());
    if (row >= 0)
    {
        m_Table.selectRow(row, false, true);
        m_Table.scrollToEnsureRowIsOnscreen(row);
        SetupCueProperties(true);
        return;
    }
    for (const auto& box : m_ScopeBoxes)
        box->setToggleState(true, juce::dontSendNotification);
    m_Curator.WidenSearchCategories(m_Search);
    ClearSearchText();
    ScopeValueChanged();
}

void SStoreComponent::SelectCueQueryLikeCue(long)
{
    m_bTakeLength = true;
    LoadCueListLikeCue(GetCurrentCue().GetCueID());
    if (m_pHost != nullptr)
        m_pHost->ShowStore(true);
}

void SStoreComponent::QueryTempoUsingString(long tempo, const SString& text, const STime&, const STime& length)
{
    m_Curator.SetTargetLength(length);
    m_LengthField.SetTime(length);
    SetupSearchUsingString(tempo, text);
}

void SStoreComponent::SelectNextCue()
{
    int row = -1;
    {
        const BusyScope busy(*this);
        row = m_TableModel.SelectNextCue();
    }
    if (row >= 0)
        SetupCueProperties(row, false);
}

void SStoreComponent::PlayStarted()
{
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::PlayStopped()
{
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::CartChanged()
{
    SUICueLibrary* list = SLibraryMgr::Get()->GetLibrary();
    const SAccountMgr* account = SAccountMgr::GetExisting();
    if (list == nullptr || account == nullptr)
        return;
    std::list<long> ids;
    account->GetShoppingCart().GetCueIDs(ids);
    list->SetCuesInCart(ids);
    m_Table.updateContent();
    m_Table.repaint();
}
