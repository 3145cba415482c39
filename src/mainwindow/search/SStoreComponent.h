#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "curator/controller/SCuratorNotification.h"
#include "curator/controller/SQVRCuratorController.h"
#include "curator/search/SCuratorSearchState.h"
#include "foundation/time/STime.h"
#include "library/database/eQueryCueType.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/search/SCuePreviewControls.h"
#include "mainwindow/search/SSearchFilters.h"
#include "mainwindow/search/SSearchResultTable.h"
#include "mainwindow/search/SStoreSearchWorker.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"
#include "ui/components/SMultiTimer.h"

class SCuratorHost;
class SCueTextSearch;
class SWindowCurator;

/**
    The search panel: where the user finds music. It composes three parts over the main
    window's Curator controller: the filters (SSearchFilters: the scope boxes and two
    cascading category/value filters on the left), the cue preview controls
    (SCuePreviewControls: the middle column's length, variation, mood, Advanced and options,
    and the export and store action buttons) and the result table with its history buttons
    (SSearchResultTable). The panel itself holds the search box with the type-ahead, runs the
    searches and the history steps, shows the cue the controller previews, is the controller's
    notification target while it lives, and runs its periodic work. What it searches with is
    the window's SCuratorSearchState, which its parts show and which only the controller
    changes; every search goes through the controller to the library manager. The cue shown,
    its target length and its mix are the controller's, read from it. The panel reaches the
    main window only through SCuratorHost. The parts know the controller and the search state,
    not the panel: each tells the panel what the user did through its own listener, which the
    panel is, and tests and the window reach a part's controls through the part
    (GetFilters, GetPreview, GetResults).

    While the panel changes its own controls (the box, the selection, the rows) it is busy and
    the reactions to those changes are dropped. Main thread.

    A text search while the table is in the title order (sorted by name, or not sorted) shows
    its first page as soon as the title index has given it, and the whole result when its
    worker has found it; a later search, a history step or a reload cancels it. Any other
    order needs every row first: those searches run in one go. A history entry saved before
    the whole result came gets it when it comes; one whose search was cancelled runs its
    search again when a history step restores it.
*/
class SStoreComponent final : public juce::Component,
                              public juce::TextEditor::Listener,
                              public juce::KeyListener,
                              public SCuratorNotification,
                              public SFocusable,
                              public STransportInterface,
                              private SMultiTimer,
                              private SSearchFilters::Listener,
                              private SCuePreviewControls::Listener,
                              private SSearchResultTable::Listener
{
public:
    using SButtonLabelValue = SSearchFilters::SButtonLabelValue;
    using SVariationEndLength = SCuePreviewControls::SVariationEndLength;
    /** The sensory searches, item ids kSensoryFirstId + n. */
    using enum SCuratorSearchState::eSensorySearch;

    enum eTimer : unsigned
    {
        kTimerSearchText = 0, ///< reload 1,000 ms after the last edit of the search box
        kTimerTypeAhead = 1,  ///< forget the type-ahead letters 1,000 ms after the last
        kTimerReselect = 2,   ///< re-select the waiting cue 250 ms after a refresh
        kTimerCount = 3
    };
    static constexpr unsigned kSearchTextDelayMs = 1000;
    static constexpr unsigned kTypeAheadDelayMs = 1000;
    static constexpr unsigned kReselectDelayMs = 250;
    static constexpr int kMaxSearchLength = 100;
    static constexpr int kWideLayoutWidth = 850;
    /** The first item ids of the Advanced menu's two generated submenus. */
    static constexpr int kSensoryFirstId = SCuePreviewControls::kSensoryFirstId;
    static constexpr int kTempoFirstId = SCuePreviewControls::kTempoFirstId;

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
    void SetLength(const STime& length) { m_Preview.SetLength(length); }
    /** Stops the preview unless asked to leave it playing; the control bar hears of it. */
    void StopPlaying(bool leavePlaying);
    void StartPlaying(bool start);
    bool IsPlaying() const { return m_Curator.IsPlaying(); }
    /** Whether the cue on show can be put into the cart. */
    bool CanPurchaseCue() const { return m_Preview.CanPurchaseCue(); }
    void PurchaseCue() { m_Preview.PurchaseCue(); }
    void AddOrUpgradeSelectedCue() { m_Preview.AddOrUpgradeSelectedCue(); }
    void UpdatePurchaseButtons() { m_Preview.UpdatePurchaseButtons(m_Curator.GetCueInfo()); }
    /** Exports the previewed cue as the Curator exports, with its export settings; false without one to export. */
    bool ExportCue() { return m_Preview.ExportCue(); }
    /** The preview's levels and peaks (all 0 first). */
    void GetMeters(float& leftLevel, float& rightLevel, float& leftPeak, float& rightPeak) const;

    // ----- operations of the preview controls that the panel is named with -----
    void UseOriginalLengthClicked() { m_Preview.UseOriginalLengthClicked(); }
    void ShowMixControl() { m_Preview.ShowMixControl(); }

    /** Writes the scope boxes' states into the library's settings. */
    void SaveScopeSettings() const { m_Filters.SaveScopeSettings(); }
    /** The scopes changed: the filters refilled, then the markers' tempo search or a reload. */
    void ScopeValueChanged();
    /** Runs one sensory search (SCuratorSearchState::eSensorySearch) by its rule. */
    void RunSensorySearch(int item);
    /** Whether the sensory item is offered (the eleven cue-dependent ones while a cue is shown). */
    bool IsSensoryItemEnabled(int item) const;
    /** True while the panel changes its own controls (the box, the selection, the rows). */
    bool IsBusy() const override { return m_bBusy; }

    /** The window's Curator controller, whose cue, length and mix the panel shows. */
    SCuratorController& GetCurator() { return m_Curator; }
    const SCuratorController& GetCurator() const { return m_Curator; }
    /** The parts, and through them their controls. */
    SSearchFilters& GetFilters() { return m_Filters; }
    const SSearchFilters& GetFilters() const { return m_Filters; }
    SCuePreviewControls& GetPreview() { return m_Preview; }
    const SCuePreviewControls& GetPreview() const { return m_Preview; }
    SSearchResultTable& GetResults() { return m_Results; }
    const SSearchResultTable& GetResults() const { return m_Results; }

    // What tests and the window look at.
    juce::TextEditor& GetSearchBox() { return m_SearchBox; }
    /** What the panel searches with: text, scopes, filters, and how many searches it ran. */
    const SCuratorSearchState& GetSearchState() const { return m_Search; }
    bool IsWideLayout() const { return getWidth() >= kWideLayoutWidth; }
    /** Where the whole results of text searches are found from now on (a test's worker). */
    void SetSearchWorker(std::unique_ptr<SStoreSearchWorker> worker);
    /** The rows a text search finds first (0: as many as the table shows). */
    void SetFirstPageRows(size_t rows) { m_FirstPageRows = rows; }
    /** True while the table shows a text search's first page and its whole result is still being found. */
    bool IsSearchComing() const { return m_pComingSearch != nullptr; }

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
    void FramerateChanged() override { m_Preview.ShowLength(m_Preview.GetLengthField().GetTime()); }
    void DocumentOpened() override;
    void StartChanged(const STime& start) override { m_Preview.SetInsertPosition(start); }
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
    void CartChanged() override { m_Results.ShowCart(); }
    void LoginChanged() override {}

    // Toolkit
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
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

    // SSearchFilters::Listener
    void ScopesChanged() override { ScopeValueChanged(); }
    void FilterChosen() override;
    void ClearSearchText() override;
    void LayOutAgain() override { resized(); }
    // SCuePreviewControls::Listener
    void StopPreview() override { StopPlaying(false); }
    void TapPressed() override;
    void SensorySearchChosen(int item) override { RunSensorySearch(item); }
    const SUICueInfo* GetSelectedRow() const override;
    void SentToHost() override { AppModeChange(); }
    // SSearchResultTable::Listener
    void RowClicked(int row) override;
    void RowDoubleClicked() override { StartPlaying(true); }
    void PlayPressed(bool fromStart) override { OnPlayPressed(fromStart); }
    void RowsDragged() override;
    void SearchSaved() override { ShowCueProperties(m_Curator.GetCueInfo().GetCueID() > 0); }
    void HistoryStepped(bool back) override;

    /** The inspector shows or hides the cue's info; Back and Forward follow the history. */
    void ShowCueProperties(bool show);

    void SetupCueElements();
    /** Loads the list by the search state: by its text when it has one, else by its filters. */
    void LoadCueList();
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

    void SetupCueProperties(int row, bool force);
    void SetupCueProperties(bool force);
    /** Shows the cue (the controller's, or the row's about to be loaded into it). */
    void ShowCue(const SCueInfo& cue, bool force);
    void SetupCuePropertiesByID(long cueId);
    void ClearCueListSelection();
    /** Loads the cue into the controller at the target length (its original length when that is in use). */
    void SetCue(const SCueInfo& cue);

    SCuratorHost* m_pHost;
    /** The window's; they outlive the panel. */
    SQVRCuratorController& m_Curator;
    SCuratorSearchState& m_Search;

    /** The text search whose whole result is still being found; null when none. */
    std::shared_ptr<SCueTextSearch> m_pComingSearch;
    std::unique_ptr<SStoreSearchWorker> m_pSearchWorker = std::make_unique<SStoreSearchWorker>();
    size_t m_FirstPageRows = 0;
    /** The cue to show when the coming search's rest arrives, instead of the shown one; 0 for the shown one. */
    long m_lComingCueID = 0;
    juce::String m_TypeAhead;
    long m_lLastShownId = 0;
    long m_lWaitingId = 0;
    bool m_bBusy = false;

    juce::TextEditor m_SearchBox;
    SSearchFilters m_Filters;
    SCuePreviewControls m_Preview;
    SSearchResultTable m_Results;
};
