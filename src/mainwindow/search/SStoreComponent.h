#pragma once

#include <list>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorNotification.h"
#include "curator/controller/SQVRCuratorController.h"
#include "curator/search/SCuratorSearchState.h"
#include "assembly/blocking/SLayerMix.h"
#include "foundation/time/STime.h"
#include "library/database/eQueryCueType.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/search/SStoreSearchWorker.h"
#include "mainwindow/search/SStoreTableModel.h"
#include "store/SAccountMgr.h"
#include "ui/controls/MCueTableView.h"
#include "ui/controls/STimeEdit.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"
#include "ui/components/SMultiTimer.h"

class SCuratorHost;
class SCueTextSearch;
class SSeqElementSmart;
class SWindowCurator;

/**
    The search panel: where the user finds music. A text box with type-ahead searching, the
    scope check boxes and two cascading category/value filters on the left; the table of the
    cues found on the right. It works the main window's Curator controller (SWindowCurator
    owns it, with the link and the markers panel's tempo search), is the controller's
    notification target while it lives, and runs its periodic work. What it searches with
    (text, scopes, filters, the sensory searches' rules) is the window's SCuratorSearchState,
    which the panel's widgets show and which only the controller changes; every
    search goes through the controller to the library manager, and the preview options are the
    controller's own flags. The panel reaches the main window only through SCuratorHost.

    While the panel changes its own controls (the box, the selection, the rows) it is busy and
    the reactions to those changes are dropped. Main thread.

    A text search while the table is in the title order (sorted by name, or not sorted) shows
    its first page as soon as the title index has given it, and the whole result when its
    worker has found it; a later search, a history step or a reload cancels it. Any other
    order needs every row first: those searches run in one go. A history entry saved before
    the whole result came gets it when it comes; one whose search was cancelled runs its
    search again when a history step restores it.

    The middle column previews the selected cue: its length, variation and mood, the Advanced
    and options menus, and the insert, export, buy and host-send actions (the preview half,
    in SStoreComponentPreview.cpp).
*/
class SStoreComponent final : public juce::Component,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public juce::ComboBox::Listener,
                              public juce::KeyListener,
                              public STimeEdit::Listener,
                              public SCuratorNotification,
                              public SFocusable,
                              public STransportInterface,
                              public SStoreTableOwner,
                              private SMultiTimer
{
public:
    /** One scope check box with its label to the right. */
    class SButtonLabelValue final : public juce::DrawableButton
    {
    public:
        SButtonLabelValue(const juce::String& text, long scopeId);
        juce::Label& GetLabel() { return m_Label; }
        long GetScopeId() const { return m_lScopeId; }

    private:
        juce::Label m_Label;
        long m_lScopeId;
    };

    enum eTimer : unsigned
    {
        kTimerSearchText = 0, ///< reload 1,000 ms after the last edit of the search box
        kTimerTypeAhead = 1,  ///< forget the type-ahead letters 1,000 ms after the last
        kTimerCurator = 2,    ///< the controller's periodic work every 50 ms
        kTimerReselect = 3    ///< re-select the waiting cue 250 ms after a refresh
    };
    static constexpr unsigned kSearchTextDelayMs = 1000;
    static constexpr unsigned kTypeAheadDelayMs = 1000;
    static constexpr unsigned kCuratorTickMs = 50;
    static constexpr unsigned kReselectDelayMs = 250;
    static constexpr int kMaxSearchLength = 100;
    /** The name the cue table's column widths are kept under. */
    static constexpr const char* kCueTableAutosaveName = "StoreCueTable";
    static constexpr int kWideLayoutWidth = 850;
    static constexpr int kSensoryFirstId = 2000;
    static constexpr int kTempoFirstId = 1000;
    /** The mood combo's item of a custom mix; the presets are their position + 1. */
    static constexpr int kCustomMoodId = 1001;
    static constexpr long kCustomMoodIndex = 1000;
    /** Length changes smaller than these are ignored: a frame at 30 fps with the original length, else 1 ms. */
    static constexpr double kOriginalLengthStep = 0.0333;
    static constexpr double kLengthStep = 0.001;
    static constexpr double kMinimumLengthSeconds = 1.0;

    /** The options menu's items. */
    enum eOptionsItem : int
    {
        kOptionInsertAtLocator = 1,
        kOptionOpenInBin,
        kOptionCancelPlugin,
        kOptionPreviewWithTimeline,
        kOptionJukebox,
        kOptionUseOriginalLength,
        kOptionLoopingVariations
    };
    /** The Advanced menu's own items (the submenus add theirs from kTempoFirstId and kSensoryFirstId). */
    enum eAdvancedItem : int
    {
        kAdvancedAdjustMix = 1,
        kAdvancedSortByEnding = 4,
        kAdvancedShowTap = 5
    };

    /** One variation of the previewed cue: its version index, name and end length. */
    struct SVariationEndLength
    {
        long m_lIndex = 0;
        SString m_Name;
        STime m_EndLength;
    };

    /** The sensory searches, item ids kSensoryFirstId + n. */
    using enum SCuratorSearchState::eSensorySearch;

    /** Over the window's side of the Curator (not owned; may be null) and the window's Curator. */
    SStoreComponent(SCuratorHost* host, SWindowCurator& curator);
    ~SStoreComponent() override;
    SStoreComponent(const SStoreComponent&) = delete;
    SStoreComponent& operator=(const SStoreComponent&) = delete;

    /** The window's second start-up phase: the first search runs here. */
    void Initialize();
    /** The markers panel's search text; reloads at once. */
    void SetSearchText(const SString& text);
    /**
        The target length of the preview and the searches, brought into 1 s to 4 hours; a change
        below a frame (with the original length) or a millisecond is ignored.
    */
    void SetLength(const STime& length);
    /** The window's names for the same length. */
    void SetStoreLength(const STime& length) { SetLength(length); }
    STime GetStoreLength() const { return m_Curator.GetTargetLength(); }
    /** Stops the preview unless asked to leave it playing; the control bar hears of it. */
    void StopPlaying(bool leavePlaying);
    void StartPlaying(bool start);
    bool IsPlaying() const { return m_Curator.IsPlaying(); }
    /** Whether the cue on show can be put into the cart. */
    bool CanPurchaseCue() const;
    void PurchaseCue();
    void AddOrUpgradeSelectedCue();
    void UpdatePurchaseButtons();
    /** The buttons for the cue about to be shown. */
    void UpdatePurchaseButtons(const SCueInfo& cue);
    /** Exports the previewed cue as the Curator exports, with its export settings; false without one to export. */
    bool ExportCue();
    /** The preview's levels and peaks (all 0 first). */
    void GetMeters(float& leftLevel, float& rightLevel, float& leftPeak, float& rightPeak) const;

    // ----- the preview controls -----
    void UseOriginalLengthClicked();
    void EnableLengthEntry(bool on);
    /** Fills the variation combo from the previewed element. */
    void SetVariation();
    /** The element's variations, by ending length when sort by ending is on. */
    std::vector<SVariationEndLength> GetVariations(SSeqElementSmart* element) const;
    static bool SortByEndingLength(const SVariationEndLength& a, const SVariationEndLength& b);
    /** Fills the mood combo from the preview's mix point. */
    void SetMoods();
    void OnMoodChanged();
    /** The modal "Mix Control" window over the preview's mix point. */
    void ShowMixControl();
    /** The Advanced menu as it stands, and what choosing an item of it does. */
    juce::PopupMenu BuildAdvancedMenu();
    juce::PopupMenu BuildTempoMenu(int firstId);
    juce::PopupMenu BuildSensorySearchMenu(int firstId) const;
    void ShowAdvancedMenu();
    void OnAdvancedMenuResult(int id);
    /** Enables the preview controls for the cue and rebuilds the options menu. */
    void UpdateInsertMenu(bool cueSelected);
    const juce::PopupMenu& GetOptionsMenu() const { return m_OptionsMenu; }
    void ShowOptionsMenu();
    void OnOptionsMenuResult(int id);
    /** After the preview's track changed: length, volume, play state, variations and moods. */
    void SetPlayerUIElements();
    /** Writes the scope boxes' states into the library's settings. */
    void SaveScopeSettings() const;
    /** Runs one sensory search (SCuratorSearchState::eSensorySearch) by its rule. */
    void RunSensorySearch(int item);
    /** Whether the sensory item is offered (the eleven cue-dependent ones while a cue is shown). */
    bool IsSensoryItemEnabled(int item) const;
    /** The Tap button: a new tapped tempo searches for it. */
    void OnTapPressed();

    SCuratorController& GetCurator() { return m_Curator; }

    // What tests and the window look at.
    juce::TextEditor& GetSearchBox() { return m_SearchBox; }
    MCueTableView& GetTable() { return m_Table; }
    SStoreTableModel& GetTableModel() { return m_TableModel; }
    const std::vector<SUICueInfoPtr>& GetRows() const { return m_Rows; }
    juce::ComboBox& GetCategoryCombo(bool first) { return first ? m_Search1Type : m_Search2Type; }
    juce::ComboBox& GetValueCombo(bool first) { return first ? m_Search1Values : m_Search2Values; }
    juce::DrawableButton& GetSearchButton() { return m_SearchButton; }
    juce::DrawableButton& GetBackButton() { return m_BackButton; }
    juce::DrawableButton& GetForwardButton() { return m_ForwardButton; }
    juce::TextButton& GetActionButton() { return m_ActionButton; }
    juce::TextButton& GetExportButton() { return m_ExportButton; }
    juce::TextButton& GetAdvancedButton() { return m_AdvancedButton; }
    juce::TextButton& GetTapButton() { return m_TapButton; }
    juce::DrawableButton& GetOptionsButton() { return m_OptionsButton; }
    STimeEdit& GetLengthField() { return m_LengthField; }
    juce::Label& GetLengthLabel() { return m_LengthLabel; }
    juce::ComboBox& GetVariationCombo() { return m_VariationCombo; }
    juce::ComboBox& GetMoodCombo() { return m_MoodCombo; }
    /** The mood of the preview's mix point: its preset's position, kCustomMoodIndex for a custom mix, -1 for none. */
    long GetMoodIndex() const;
    const SLayerMix& GetCustomMix() const { return m_Curator.GetCustomMix(); }
    bool IsUseOriginalLength() const { return m_bUseOriginalLength; }
    bool IsSortByEnding() const { return m_bSortByEnding; }
    bool IsShowTap() const { return m_bShowTap; }
    SAccountMgr::eCuratorAction GetStoreAction() const { return m_eStoreAction; }
    const std::vector<std::unique_ptr<SButtonLabelValue>>& GetScopeBoxes() const { return m_ScopeBoxes; }
    const juce::Label& GetStatusLabel() const { return m_StatusLabel; }
    /** The cue the panel shows: the controller's. */
    const SCueInfo& GetCurrentCue() const { return m_Curator.GetCueInfo(); }
    /** What the panel searches with: text, scopes, filters, and how many searches it ran. */
    const SCuratorSearchState& GetSearchState() const { return m_Search; }
    bool IsWideLayout() const { return getWidth() >= kWideLayoutWidth; }
    /** The consumer edition's box that adds or removes the cues under pro licences. */
    SButtonLabelValue& GetProLicensesBox() { return m_ProLicensesBox; }
    bool HasProLicensesBox() const { return m_bProLicensesBox; }
    /** "Show Pro Licenses" clicked: the scopes again, keeping the chosen filter values that remain. */
    void ProLicensesClicked();
    /** Where the whole results of text searches are found from now on (a test's worker). */
    void SetSearchWorker(std::unique_ptr<SStoreSearchWorker> worker);
    /** The rows a text search finds first (0: as many as the table shows). */
    void SetFirstPageRows(size_t rows) { m_FirstPageRows = rows; }
    /** True while the table shows a text search's first page and its whole result is still being found. */
    bool IsSearchComing() const { return m_pComingSearch != nullptr; }

    // STimeEdit::Listener
    void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) override;

    // SFocusable
    void GotFocused() override;
    void GotUnfocused() override {}

    // STransportInterface
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override { StopPlaying(false); }
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    void OnVolumeChanged(float position) override;
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    float GetPlaybackVolume() override;
    SJuceSoundEngine* GetSoundEngine() override;

    // SCuratorNotification
    void AppModeChange() override;
    void DatabaseChanged(bool reloaded) override;
    void DatabaseRefresh(bool reloaded) override;
    /** The length field shows its time again, in the new frame rate. */
    void FramerateChanged() override { m_LengthField.SetTime(m_LengthField.GetTime()); }
    void DocumentOpened() override;
    void StartChanged(const STime& start) override { m_InsertPosition = start; }
    void StartAndLengthChanged(const STime& start, const STime& length) override;
    void PlayheadPosChanged(const STime&) override {}
    void TrackChanged() override;
    void CueChanged() override;
    void SelectCueQueryLikeCue(long cueId) override;
    void QueryTempoUsingString(long tempo, const SString& text, const STime& start, const STime& length) override;
    void SelectNextCue() override;
    void PlayStarted() override;
    void PlayStopped() override;
    STime GetStartPos() const override { return STime(0.0); }
    STime GetLength() const override { return m_Curator.GetTargetLength(); }
    void CartChanged() override;
    void LoginChanged() override {}

    // SStoreTableOwner
    long GetCurrentCueId() const override { return GetCurrentCue().GetCueID(); }
    void OnRowClicked(int row) override;
    void OnCellDoubleClicked(int row, int columnId) override;
    juce::var GetDragDescription() override;

    // Toolkit
    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    /** A text of the panel's string pack; the fallback while the pack has none. */
    static juce::String PanelText(const char* id, const char* fallback);
    /** Sets the busy flag for its life, as it was before afterwards. */
    class BusyScope
    {
    public:
        explicit BusyScope(SStoreComponent& owner) : m_Owner(owner), m_bWas(owner.m_bBusy) { owner.m_bBusy = true; }
        ~BusyScope() { m_Owner.m_bBusy = m_bWas; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        SStoreComponent& m_Owner;
        bool m_bWas;
    };

    void OnTimerHit(unsigned index) override;

    void SetupCueElements();
    void BuildScopeList();
    void RebuildScopesFromBoxes();
    void ScopeValueChanged();
    void SetupSearchButton(bool first);
    void DrawSearch1List(long wanted);
    void DrawSearch2List(long wanted);
    /** Both category combos, then the base and first-level queries with the value combos filled from them. */
    void RefillFilters();
    void SetupSearch1Items(eQueryCueType category, long value);
    /** Loads the list by the search state: by its text when it has one, else by its filters. */
    void LoadCueList();
    void ShowValuesOfTextSearch();
    void LoadCueListLikeCue(long cueId);
    /** True when the table's order is the text search's own (by name, or none). */
    bool TableTakesSearchOrder() const;
    /**
        The text search in two parts: the first page now, the rest from the worker. Again: the
        search of the partial entry the history step restored.
    */
    void StartTextSearch(bool again = false);
    /** The restored entry holds only its text search's first cues: the search runs again. */
    void SearchPartialEntryAgain();
    /** The whole result of a text search has been found. */
    void TextSearchFound(const std::shared_ptr<SCueTextSearch>& search);
    void CancelComingSearch();
    void RefreshCueList();
    void ReloadKeepingCue();
    void SetupSearchUsingString(long tempo, const SString& text);
    void UpdateCurrentSearchParams();
    void SetSearchBoxText(const SString& text, bool notify);
    void ClearSearchText();

    void SetupCueProperties(int row, bool force);
    void SetupCueProperties(bool force);
    /** Shows the cue (the controller's, or the row's about to be loaded into it). */
    void ShowCue(const SCueInfo& cue, bool force);
    void SetupCuePropertiesByID(long cueId);
    /** After a drag of the table's rows ended: the selected row's cue is shown again, wherever it went. */
    void UpdateSelectedCue();
    void ClearCueListSelection();
    /** Loads the cue into the controller at the target length (its original length when that is in use). */
    void SetCue(const SCueInfo& cue);
    void ShowCueProperties(bool show);
    void SelectRowBusy(int row);
    void InsertIntoTimeline();
    void OnActionButtonClick();
    void SetupPreviewControls();
    void LayOutPreviewControls(bool wide);
    void PaintPreviewControls(juce::Graphics& g, bool wide) const;

    SCuratorHost* m_pHost;
    /** The window's; they outlive the panel. */
    SQVRCuratorController& m_Curator;
    SCuratorSearchState& m_Search;

    std::vector<SUICueInfoPtr> m_Rows;
    /** The text search whose whole result is still being found; null when none. */
    std::shared_ptr<SCueTextSearch> m_pComingSearch;
    std::unique_ptr<SStoreSearchWorker> m_pSearchWorker = std::make_unique<SStoreSearchWorker>();
    size_t m_FirstPageRows = 0;
    /** The cue to show when the coming search's rest arrives, instead of the shown one; 0 for the shown one. */
    long m_lComingCueID = 0;
    juce::String m_TypeAhead;
    long m_lLastShownId = 0;
    long m_lWaitingId = 0;
    STime m_DefaultLength = STime(30.0);
    SAccountMgr::eCuratorAction m_eStoreAction{};
    bool m_bActionEnabled = false;
    STime m_InsertPosition;
    bool m_bBusy = false;
    bool m_bUseOriginalLength = false;
    bool m_bTakeLength = false;
    bool m_bShowTap = false;
    bool m_bSortByEnding = false;

    juce::TextEditor m_SearchBox;
    juce::DrawableButton m_SearchButton{"Search", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_BackButton{"Back", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_ForwardButton{"Forward", juce::DrawableButton::ImageFitted};
    juce::ComboBox m_Search1Type;
    juce::ComboBox m_Search1Values;
    juce::ComboBox m_Search2Type;
    juce::ComboBox m_Search2Values;
    juce::Label m_LengthLabel;
    STimeEdit m_LengthField;
    juce::Label m_VariationLabel;
    juce::ComboBox m_VariationCombo;
    juce::Label m_MoodLabel;
    juce::ComboBox m_MoodCombo;
    juce::TextButton m_AdvancedButton{"Advanced..."};
    juce::PopupMenu m_OptionsMenu;
    juce::TextButton m_TapButton{"Tap"};
    SButtonLabelValue m_ProLicensesBox{"Show Pro Licenses", 0};
    bool m_bProLicensesBox = false;
    juce::DrawableButton m_OptionsButton{"Options", juce::DrawableButton::ImageFitted};
    juce::TextButton m_ExportButton{"Export..."};
    juce::TextButton m_ActionButton{"Insert Clip"};
    juce::Label m_StatusLabel;
    SStoreTableModel m_TableModel;
    MCueTableView m_Table;
    std::vector<std::unique_ptr<SButtonLabelValue>> m_ScopeBoxes;
};
