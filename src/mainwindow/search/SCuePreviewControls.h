#pragma once

#include <vector>

#include "JuceHeader.h"
#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearchState.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "library/records/SCueInfo.h"
#include "store/account/SAccountMgr.h"
#include "ui/commands/SCommandRow.h"
#include "ui/controls/text/STimeEdit.h"

class SCuratorHost;
class SSeqElementSmart;
class SUICueInfo;

/**
    The search panel's middle column and bottom row: what concerns the cue being previewed
    rather than the search. The length field with its bounds, the variation and mood choices
    with the custom mix, the Advanced and options menus (each item a row of a command table,
    the menus built from the rows), the Tap button, and the export and store action buttons
    (insert, or send to a waiting host). Everything it shows it reads from the Curator
    controller: the cue, the target length, the mix point and the custom mix. What concerns the
    search or the panel's player it asks of its listener, the panel.

    It covers the whole panel and takes no click itself, so its controls stand where the panel
    lays them out and a click beside them reaches the panel. Main thread.
*/
class SCuePreviewControls final : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener,
                                  public STimeEdit::Listener
{
public:
    using Row = SCommandRow<SCuePreviewControls>;

    static constexpr int kSensoryFirstId = 2000;
    static constexpr int kTempoFirstId = 1000;
    /** The mood combo's item of a custom mix; the presets are their position + 1. */
    static constexpr int kCustomMoodId = 1001;
    static constexpr long kCustomMoodIndex = 1000;
    /** The Curator's length rule: changes below a frame (original length) or 1 ms ignored, at least 1 s. */
    static constexpr double kOriginalLengthStep = SCuratorController::kOriginalLengthStep;
    static constexpr double kLengthStep = SCuratorController::kLengthStep;
    static constexpr double kMinimumLengthSeconds = SCuratorController::kMinimumLengthSeconds;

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

    /** The options menu's and the Advanced menu's own items, one row each. */
    static const std::vector<Row>& OptionRows();
    static const std::vector<Row>& AdvancedRows();

    /** What the controls ask of the panel that shows them. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The preview stops (before a buy, an export, a new length); the control bar hears of it. */
        virtual void StopPreview() = 0;
        /** The Tap button was pressed: a new tapped tempo searches for it. */
        virtual void TapPressed() = 0;
        /** The Advanced menu's sensory search item (SCuratorSearchState::eSensorySearch) was chosen. */
        virtual void SensorySearchChosen(int item) = 0;
        /** The row the result table has selected; null without one. */
        virtual const SUICueInfo* GetSelectedRow() const = 0;
        /** The action button sent the preview to the waiting host: the link's mode changes. */
        virtual void SentToHost() = 0;
    };

    SCuePreviewControls(Listener& listener, SCuratorController& curator, SCuratorHost* host);
    ~SCuePreviewControls() override;
    SCuePreviewControls(const SCuePreviewControls&) = delete;
    SCuePreviewControls& operator=(const SCuePreviewControls&) = delete;

    /** The target length back to the default, the field showing it. */
    void ResetLength();
    /** The field shows the time without changing the target length. */
    void ShowLength(const STime& length) { m_LengthField.SetTime(length); }
    /** The length handed to the Curator controller, which applies its rule; the field shows what it answers. */
    void SetLength(const STime& length);
    /** The default or the cue's original length, as the cue about to be loaded asks; the target length follows. */
    STime LengthForCue(const SCueInfo& cue, long& startBlock);
    /** The cue the controller changed is shown at its length once its track is built. */
    void TakeLengthNext() { m_bTakeLength = true; }
    /** The found cue that was previewed already: the length the field shows, or its natural one. */
    void TakeFieldLength();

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
    /** The mood of the preview's mix point: its preset's position, kCustomMoodIndex for a custom mix, -1 for none. */
    long GetMoodIndex() const;
    /** The modal "Mix Control" window over the preview's mix point. */
    void ShowMixControl();
    /** After the preview's track changed: length, volume, play state, variations and moods. */
    void SetPlayerUIElements();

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

    /** Whether the cue on show can be put into the cart: not owned, and the row's state allows it. */
    bool CanPurchaseCue() const;
    void PurchaseCue();
    void AddOrUpgradeSelectedCue();
    /** The action button as the store answers for the cue. */
    void UpdatePurchaseButtons(const SCueInfo& cue);
    void DisableAction() { m_ActionButton.setEnabled(false); }
    void InsertIntoTimeline();
    void OnActionButtonClick();
    /** Exports the previewed cue as the Curator exports, with its export settings; false without one to export. */
    bool ExportCue();
    /** Where an insert into the timeline goes. */
    void SetInsertPosition(const STime& at) { m_InsertPosition = at; }

    bool IsUseOriginalLength() const { return m_Curator.IsUseOriginalLength(); }
    void SetUseOriginalLength(bool on) { m_Curator.SetUseOriginalLength(on); }
    bool IsSortByEnding() const { return m_bSortByEnding; }
    bool IsShowTap() const { return m_bShowTap; }
    SAccountMgr::eCuratorAction GetStoreAction() const { return m_eStoreAction; }
    const STime& GetDefaultLength() const { return m_Curator.GetDefaultLength(); }

    STimeEdit& GetLengthField() { return m_LengthField; }
    juce::Label& GetLengthLabel() { return m_LengthLabel; }
    juce::ComboBox& GetVariationCombo() { return m_VariationCombo; }
    juce::ComboBox& GetMoodCombo() { return m_MoodCombo; }
    juce::TextButton& GetActionButton() { return m_ActionButton; }
    juce::TextButton& GetExportButton() { return m_ExportButton; }
    juce::TextButton& GetAdvancedButton() { return m_AdvancedButton; }
    juce::TextButton& GetTapButton() { return m_TapButton; }
    juce::DrawableButton& GetOptionsButton() { return m_OptionsButton; }

    /** Lays the controls out in the panel's wide or narrow arrangement; the pro licences box moves them down. */
    void LayOut(bool wide, bool proBox);
    void PaintBands(juce::Graphics& g, bool wide, bool proBox) const;

    // STimeEdit::Listener
    void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) override;
    // Toolkit
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;

private:
    /** The field shows the controller's answer; the variations and the options menu follow what it changed. */
    void ShowAnswer(const SCuratorController::LengthAnswer& answer);
    // What the rows' rules and actions reach.
    bool IsCueSelected() const { return m_bCueSelected; }
    bool IsInsertPossible() const;
    void CancelPlugin();
    void OpenInBin();

    Listener& m_Listener;
    SCuratorController& m_Curator;
    SCuratorHost* m_pHost;
    STime m_InsertPosition;
    SAccountMgr::eCuratorAction m_eStoreAction{};
    bool m_bCueSelected = false;
    bool m_bTakeLength = false;
    bool m_bShowTap = false;
    bool m_bSortByEnding = false;

    juce::Label m_LengthLabel;
    STimeEdit m_LengthField;
    juce::Label m_VariationLabel;
    juce::ComboBox m_VariationCombo;
    juce::Label m_MoodLabel;
    juce::ComboBox m_MoodCombo;
    juce::TextButton m_AdvancedButton{"Advanced..."};
    juce::PopupMenu m_OptionsMenu;
    juce::TextButton m_TapButton{"Tap"};
    juce::DrawableButton m_OptionsButton{"Options", juce::DrawableButton::ImageFitted};
    juce::TextButton m_ExportButton{"Export..."};
    juce::TextButton m_ActionButton{"Insert Clip"};
};
