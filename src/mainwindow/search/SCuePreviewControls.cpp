// The preview controls' construction and layout, the length, the variations and the moods.

#include "mainwindow/search/SCuePreviewControls.h"

#include <algorithm>
#include <cmath>

#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorHost.h"
#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/mixes/SMixControlDlg.h"
#include "mainwindow/search/SSearchPanelText.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
// Seconds by which two end lengths must differ before sorting by ending treats one as the shorter.
// Closer lengths count as equal.
constexpr double kCuePreviewTolerance = 1e-5;

void CuePreviewSetupLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, kTextColor);
    label.setWantsKeyboardFocus(false);
    label.setMouseClickGrabsKeyboardFocus(false);
}

// The combo starts disabled. SetVariation turns the variation combo on once it has items, and
// SetMoods sets the mood combo by the controller's Adjust Mix state.
void CuePreviewSetupCombo(juce::ComboBox& combo, const juce::String& tooltip)
{
    combo.setTooltip(tooltip);
    combo.setWantsKeyboardFocus(false);
    combo.setEnabled(false);
}
} // namespace

// ----- construction and layout -----

SCuePreviewControls::SCuePreviewControls(Listener& listener, SCuratorController& curator, SCuratorHost* host)
    : m_Listener(listener), m_Curator(curator), m_pHost(host)
{
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(false);

    // The default length, at least the general minimum.
    m_Curator.LoadDefaultLength();

    CuePreviewSetupLabel(m_LengthLabel, "Duration (hh:mm:ss:ff)");
    addAndMakeVisible(m_LengthLabel);
    m_LengthField.setFont(juce::Font(21.0f));
    m_LengthField.setTooltip("Enter duration of music, hh:mm:ss:ff");
    m_LengthField.setColour(juce::TextEditor::backgroundColourId, kDarkBackgroundColor);
    m_LengthField.setColour(juce::TextEditor::textColourId, kTextColor);
    m_LengthField.setColour(juce::TextEditor::highlightedTextColourId, kTextColor);
    m_LengthField.setColour(juce::TextEditor::highlightColourId, juce::Colour(0x804040e0u));
    m_LengthField.SetListener(this);
    addAndMakeVisible(m_LengthField);

    CuePreviewSetupLabel(m_VariationLabel, SSearchPanelText::Get("TEXT_VARIATION", "Variation"));
    addAndMakeVisible(m_VariationLabel);
    CuePreviewSetupCombo(m_VariationCombo, "Select variation");
    m_VariationCombo.addListener(this);
    addAndMakeVisible(m_VariationCombo);
    CuePreviewSetupLabel(m_MoodLabel, "Mood");
    addAndMakeVisible(m_MoodLabel);
    CuePreviewSetupCombo(m_MoodCombo, "Select mood");
    m_MoodCombo.addListener(this);
    addAndMakeVisible(m_MoodCombo);

    m_AdvancedButton.setTooltip("Advanced settings and actions");
    m_TapButton.setTooltip(SSearchPanelText::Get("TOOLTIP_TAP_TEMPO_BTN", "Tap the tempo to search for"));
    SImage::SetButtonImages(m_OptionsButton, SImage::GetButtonFace(kImageSettings, true).get(),
                            SImage::GetButtonFace(kImageSettingsHover, true).get(),
                            SImage::GetButtonFace(kImageSettingsPressed, true).get());
    m_OptionsButton.setEdgeIndent(0);
    m_OptionsButton.setTooltip("Additional actions and settings");
    m_ExportButton.setTooltip("Export selected cue");
    m_ActionButton.setTooltip("Insert selected cue to timeline");
    // The casts give the braced list one element type. The members are a mix of text and drawable
    // buttons, so without them the list's type could not be deduced.
    for (juce::Button* button :
         {static_cast<juce::Button*>(&m_AdvancedButton), static_cast<juce::Button*>(&m_TapButton),
          static_cast<juce::Button*>(&m_OptionsButton), static_cast<juce::Button*>(&m_ExportButton),
          static_cast<juce::Button*>(&m_ActionButton)})
    {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->addListener(this);
    }
    addAndMakeVisible(m_AdvancedButton);
    // Added as a child but left hidden, in step with m_bShowTap, which starts false.
    addChildComponent(m_TapButton);
    addAndMakeVisible(m_OptionsButton);
    addAndMakeVisible(m_ExportButton);
    addAndMakeVisible(m_ActionButton);
    // No cue is selected yet, so the length field starts disabled, on the dark background.
    EnableLengthEntry(false);
}

SCuePreviewControls::~SCuePreviewControls() = default;

// The upper controls stand at fixed places from the left edge, while the bottom row is measured
// from the right and bottom edges, so the component needs its size first. At a width of 600 the
// options button covers 370 to 412, the export button 416 to 483 and the action button 485 to 589,
// which leaves a margin of 11.
void SCuePreviewControls::LayOut(bool wide, bool proBox)
{
    const int w = getWidth();
    const int h = getHeight();
    const int x = wide ? 220 : 210;
    const int field = wide ? 250 : 210;
    const int comboWidth = wide ? 150 : 120;
    // The consumer edition's "Show Pro Licenses" box opens the column; the controls move down.
    m_LengthLabel.setBounds(x, proBox ? 70 : 10, wide ? 150 : 130, 18);
    m_LengthField.setBounds(field, proBox ? 92 : 32, 120, 27);
    m_VariationLabel.setBounds(x, proBox ? 137 : 100, 100, 18);
    m_VariationCombo.setBounds(field, proBox ? 157 : 120, comboWidth, 25);
    m_MoodLabel.setBounds(x, proBox ? 191 : 180, 55, 18);
    m_MoodCombo.setBounds(field, proBox ? 211 : 200, comboWidth, 25);
    m_AdvancedButton.setBounds(x, 266, wide ? 130 : 85, 25);
    if (wide)
        m_TapButton.setBounds(360, 266, 40, 25);
    else
        m_TapButton.setBounds(298, 266, 35, 25);
    m_OptionsButton.setBounds(w - 230, h - 30, 42, 26);
    m_ExportButton.setBounds(w - 184, h - 30, 67, 26);
    m_ActionButton.setBounds(w - 115, h - 30, 104, 26);
}

// Its numbers mirror those in LayOut and have to change with them. Without the box the band runs
// from 27 to 65, around the length field at 32 to 59; with it both move down by 60.
void SCuePreviewControls::PaintBands(juce::Graphics& g, bool wide, bool proBox) const
{
    g.setColour(kDarkBackgroundColor);
    const int top = proBox ? 87 : 27;
    const int bottom = proBox ? 125 : 65;
    if (wide)
    {
        g.fillRect(210, top, 417 - 210, bottom - top);
        // A thin rule six pixels above the Advanced button. In the wide arrangement it ends at
        // 400, the right edge of the Tap button.
        g.fillRect(220, 260, 400 - 220, 1);
    }
    else
    {
        g.fillRect(200, top, 340 - 200, bottom - top);
        g.fillRect(210, 260, 330 - 210, 1);
    }
}

// ----- the length -----

void SCuePreviewControls::ResetLength()
{
    m_LengthField.SetTime(m_Curator.ResetTargetLength());
}

// A length entered in the field goes through TakeTypedLength, while SetLength uses
// TakeTargetLength; both finish in ShowAnswer. The unnamed flag says whether Return was pressed
// and has no effect here.
void SCuePreviewControls::TimeChanged(STimeEdit* field, const STime& time, bool)
{
    if (field != &m_LengthField)
        return;
    // Taking a length can make the controller arrange the cue again, hence the wait cursor until
    // it answers.
    juce::MouseCursor::showWaitCursor();
    const SCuratorController::LengthAnswer answer = m_Curator.TakeTypedLength(time);
    juce::MouseCursor::hideWaitCursor();
    ShowAnswer(answer);
}

void SCuePreviewControls::SetLength(const STime& length)
{
    juce::MouseCursor::showWaitCursor();
    const SCuratorController::LengthAnswer answer = m_Curator.TakeTargetLength(length);
    juce::MouseCursor::hideWaitCursor();
    ShowAnswer(answer);
}

// The field is rewritten on each answer, so a length the controller adjusted replaces what was
// entered. The two flags limit the rest: the variations are refilled only after a new arrangement,
// and the options menu is rebuilt only when the original length was switched off.
void SCuePreviewControls::ShowAnswer(const SCuratorController::LengthAnswer& answer)
{
    m_LengthField.SetTime(answer.m_Shown);
    if (answer.m_bArranged)
        SetVariation();
    if (answer.m_bOriginalLengthOff)
        UpdateInsertMenu(m_Curator.GetCueInfo().GetCueID() > 0);
}

// The start block is passed on by reference, so what the controller writes there reaches the
// caller. A result of zero seconds leaves the field as it stands and is still returned.
STime SCuePreviewControls::LengthForCue(const SCueInfo& cue, long& startBlock)
{
    const STime original = m_Curator.TargetLengthForCue(cue, startBlock);
    if (original.GetSeconds() > 0.0)
        m_LengthField.SetTime(original);
    return original;
}

// A round trip: the time on show goes to the controller, and its answer is written back into the
// same field.
void SCuePreviewControls::TakeFieldLength()
{
    ShowAnswer(m_Curator.TakeShownLength(m_LengthField.GetTime()));
}

void SCuePreviewControls::UseOriginalLengthClicked()
{
    // When the length cannot be changed, neither the preview nor the original length setting is
    // touched.
    if (!m_Curator.IsLengthChangeable())
        return;
    juce::MouseCursor::showWaitCursor();
    // The preview is stopped before the toggle, so that it does not run on while its length
    // changes.
    m_Listener.StopPreview();
    m_LengthField.SetTime(m_Curator.ToggleOriginalLength());
    juce::MouseCursor::hideWaitCursor();
}

void SCuePreviewControls::EnableLengthEntry(bool on)
{
    m_LengthLabel.setEnabled(on);
    m_LengthField.setEnabled(on);
    m_LengthField.setColour(juce::TextEditor::backgroundColourId, on ? kLightBackgroundColor : kDarkBackgroundColor);
    m_LengthField.repaint();
}

// ----- variations -----

void SCuePreviewControls::SetVariation()
{
    // Cleared without a notification, since comboBoxChanged takes each report as the user's
    // choice.
    m_VariationCombo.clear(juce::dontSendNotification);
    SSeqElementSmart* element = m_Curator.GetSmartElement();
    // The item id is the version index + 1, because the combo uses id 0 for no selection. Version
    // 3 gets id 4, and comboBoxChanged subtracts the 1 again.
    if (element != nullptr)
        for (const SVariationEndLength& v : GetVariations(element))
            m_VariationCombo.addItem(v.m_Name.GetJuceString(), static_cast<int>(v.m_lIndex) + 1);
    // A null element adds no items, so this return also guards the use of element below.
    if (m_VariationCombo.getNumItems() == 0)
    {
        m_VariationCombo.setEnabled(false);
        return;
    }
    m_VariationCombo.setEnabled(true);
    // Selected by id and not by position, so the current version is found in either sort order.
    m_VariationCombo.setSelectedId(static_cast<int>(element->GetVersionIndex()) + 1, juce::dontSendNotification);
}

// Each entry stores its version index before sorting, so the index still names the right version
// after the order has changed. A null element gives an empty list.
std::vector<SCuePreviewControls::SVariationEndLength> SCuePreviewControls::GetVariations(SSeqElementSmart* element) const
{
    std::vector<SVariationEndLength> variations;
    if (element == nullptr)
        return variations;
    const long count = element->GetNumOfVersions();
    for (long i = 0; i < count; ++i)
    {
        const auto n = static_cast<unsigned long>(i);
        variations.push_back({i, element->GetNthVersionName(n), element->GetNthVersionEndLength(n)});
    }
    // The stable sort keeps variations with equal endings in version order.
    if (m_bSortByEnding)
        std::stable_sort(variations.begin(), variations.end(), &SCuePreviewControls::SortByEndingLength);
    return variations;
}

// Puts a first when b ends later by more than the tolerance. Endings of 2.0 and 5.5 seconds differ
// by 3.5, so the 2.0 one leads; 2.0 and 2.000001 rank as equal.
bool SCuePreviewControls::SortByEndingLength(const SVariationEndLength& a, const SVariationEndLength& b)
{
    return b.m_EndLength.GetSeconds() - a.m_EndLength.GetSeconds() > kCuePreviewTolerance;
}

// ----- moods and the mix -----

void SCuePreviewControls::SetMoods()
{
    m_MoodCombo.clear(juce::dontSendNotification);
    const SMixParam* point = m_Curator.GetMixParam();
    std::vector<SLayerMix> mixes;
    if (point != nullptr)
        point->GetMixes(mixes);
    // Presets count up from 1, so there may be at most 1000 of them before an id meets
    // kCustomMoodId.
    int id = 1;
    for (const SLayerMix& mix : mixes)
        m_MoodCombo.addItem(mix.GetName().GetJuceString(), id++);
    // The moods go with Adjust Mix: offered while the controller's mix point has some to choose.
    m_MoodCombo.setEnabled(m_Curator.IsAdjustMixEnabled());
    // Without a mix point the list is empty too, so past this return point is not null.
    if (mixes.empty())
        return;
    // The custom item is added here only while a custom mix is in use. Its id 1001 less 1 is
    // kCustomMoodIndex, which OnMoodChanged relies on.
    if (point->IsCustom())
    {
        m_MoodCombo.addItem(point->GetName().GetJuceString(), kCustomMoodId);
        m_MoodCombo.setSelectedId(kCustomMoodId, juce::dontSendNotification);
        return;
    }
    // The mix number counts from 0: number 2 selects id 3, the third preset.
    m_MoodCombo.setSelectedId(point->GetMixNumber() + 1, juce::dontSendNotification);
}

// Answers on the same scale as the combo's selected id less 1, so that OnMoodChanged can compare
// the two directly.
long SCuePreviewControls::GetMoodIndex() const
{
    const SMixParam* point = m_Curator.GetMixParam();
    std::vector<SLayerMix> mixes;
    if (point != nullptr)
        point->GetMixes(mixes);
    if (mixes.empty())
        return -1;
    return point->IsCustom() ? kCustomMoodIndex : point->GetMixNumber();
}

// No selection has id 0 and so gives -1, which is ignored, as is choosing the mood already in use.
// That way the mix is not applied a second time.
void SCuePreviewControls::OnMoodChanged()
{
    const long index = m_MoodCombo.getSelectedId() - 1;
    if (index < 0 || index == GetMoodIndex())
        return;
    // The custom item brings back the mix kept in the controller, which ShowMixControl puts there.
    if (index == kCustomMoodIndex)
        m_Curator.SetCustomMixInfo(m_Curator.GetCustomMix());
    else
        m_Curator.SetMixInfo(static_cast<unsigned long>(index));
}

void SCuePreviewControls::ShowMixControl()
{
    if (!m_Curator.IsAdjustMixEnabled())
        return;
    SMixControlDlg dialog(&m_Curator);
    // The controls cover the panel: the dialog is centred around both.
    dialog.Run(this);
    // Closing the dialog without a change leaves the kept mix and the combo alone.
    if (!dialog.GetControl().IsChanged())
        return;
    // Kept in the controller so that the custom item can be chosen again after a preset.
    m_Curator.KeepCustomMix(dialog.GetControl().GetMix());
    const SMixParam* point = m_Curator.GetMixParam();
    const juce::String name = point != nullptr ? point->GetName().GetJuceString() : juce::String("Custom*");
    // Item ids must be unique in a combo, so an existing custom item is renamed and not added
    // twice.
    if (m_MoodCombo.indexOfItemId(kCustomMoodId) >= 0)
        m_MoodCombo.changeItemText(kCustomMoodId, name);
    else
        m_MoodCombo.addItem(name, kCustomMoodId);
    m_MoodCombo.setSelectedId(kCustomMoodId, juce::dontSendNotification);
}

void SCuePreviewControls::SetPlayerUIElements()
{
    // TakeLengthNext sets this flag for one track. It is cleared after use, so later track changes
    // leave the field's length alone.
    if (m_bTakeLength)
    {
        m_LengthField.SetTime(m_Curator.GetLength());
        m_bTakeLength = false;
    }
    if (m_pHost != nullptr)
        m_pHost->SetVolumeDisplay(m_Curator.GetVolume());
    // A playing track is announced by broadcast; otherwise the listener is told that the preview
    // stops.
    if (m_Curator.IsPlaying())
        SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    else
        m_Listener.StopPreview();
    SetVariation();
    SetMoods();
}

// ----- the toolkit's reports -----

void SCuePreviewControls::buttonClicked(juce::Button* button)
{
    if (button == &m_TapButton)
        m_Listener.TapPressed();
    else if (button == &m_ExportButton)
        ExportCue();
    else if (button == &m_AdvancedButton)
        ShowAdvancedMenu();
    else if (button == &m_OptionsButton)
        ShowOptionsMenu();
    else if (button == &m_ActionButton)
        OnActionButtonClick();
}

void SCuePreviewControls::comboBoxChanged(juce::ComboBox* combo)
{
    // The combos are set in code without a notification: a change is the user's.
    if (combo == &m_VariationCombo)
    {
        // Id 0 means that nothing is selected. Any other id less 1 is the version index, whatever
        // the order of the list.
        if (combo->getSelectedId() > 0)
            m_Curator.SetVariation(combo->getSelectedId() - 1);
    }
    else if (combo == &m_MoodCombo)
        OnMoodChanged();
}
