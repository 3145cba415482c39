// The search panel's preview controls: the length field, the variation and mood combos, the
// mix dialog and the Advanced and options menus of the middle column.

#include "mainwindow/search/SStoreComponent.h"

#include <algorithm>
#include <cmath>

#include "app/host/SPluginManager.h"
#include "curator/controller/SCuratorHost.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SText.h"
#include "mainwindow/mixes/SMixControlDlg.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "ui/controls/SMenuItemInfo.h"
#include "ui/look/SColorMgr.h"

namespace
{
// In seconds. Used to treat a typed time as zero, to allow for rounding at the length limits and
// to treat two variation endings as equal.
constexpr double kPreviewTolerance = 1e-5;

/** The per-user default length of a preview. */
STime PreviewDefaultLength(const STime& fallback)
{
    // Read anew on each call, so a changed preference counts the next time a default length is
    // needed. The fallback serves while there are no preferences.
    SUserPrefs* prefs = SUserPrefs::Get();
    return prefs != nullptr ? STime(prefs->GetQFDefaultLength()) : fallback;
}

/** The type of the host plug-in waiting for music; 0 when none waits. */
long PreviewActivePlugin()
{
    // Only asks for an existing manager; none is created just to learn that no host waits.
    SPluginManagerSubBase* plugins = SPluginManagerSubBase::GetExistingInstance();
    return plugins != nullptr ? plugins->ActivePlugin() : 0;
}

void SetupPreviewLabel(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, kTextColor);
    // Together with the next line this keeps a click on the label from taking the keyboard focus
    // away from where the user is typing.
    label.setWantsKeyboardFocus(false);
    label.setMouseClickGrabsKeyboardFocus(false);
}

void SetupPreviewCombo(juce::ComboBox& combo, const juce::String& tooltip)
{
    combo.setTooltip(tooltip);
    combo.setWantsKeyboardFocus(false);
    // Starts disabled, as there is nothing to choose until a cue has filled the list.
    // UpdateInsertMenu, SetVariation and SetMoods enable it later.
    combo.setEnabled(false);
}
} // namespace

// ----- construction and layout -----

void SStoreComponent::SetupPreviewControls()
{
    SetupPreviewLabel(m_LengthLabel, "Duration (hh:mm:ss:ff)");
    addAndMakeVisible(m_LengthLabel);
    m_LengthField.setFont(juce::Font(21.0f));
    m_LengthField.setTooltip("Enter duration of music, hh:mm:ss:ff");
    m_LengthField.setColour(juce::TextEditor::backgroundColourId, kDarkBackgroundColor);
    m_LengthField.setColour(juce::TextEditor::textColourId, kTextColor);
    m_LengthField.setColour(juce::TextEditor::highlightedTextColourId, kTextColor);
    // The colour is ARGB: alpha 0x80 makes the highlight about half transparent, so the text stays
    // readable through it.
    m_LengthField.setColour(juce::TextEditor::highlightColourId, juce::Colour(0x804040e0u));
    m_LengthField.SetListener(this);
    addAndMakeVisible(m_LengthField);

    SetupPreviewLabel(m_VariationLabel, PanelText("TEXT_VARIATION", "Variation"));
    addAndMakeVisible(m_VariationLabel);
    SetupPreviewCombo(m_VariationCombo, "Select variation");
    m_VariationCombo.addListener(this);
    addAndMakeVisible(m_VariationCombo);
    SetupPreviewLabel(m_MoodLabel, "Mood");
    addAndMakeVisible(m_MoodLabel);
    SetupPreviewCombo(m_MoodCombo, "Select mood");
    m_MoodCombo.addListener(this);
    addAndMakeVisible(m_MoodCombo);

    m_AdvancedButton.setTooltip("Advanced settings and actions");
    m_AdvancedButton.setWantsKeyboardFocus(false);
    m_AdvancedButton.setMouseClickGrabsKeyboardFocus(false);
    m_AdvancedButton.addListener(this);
    addAndMakeVisible(m_AdvancedButton);
    m_OptionsButton.addListener(this);
    // Comes after the colours above because it sets the field's background again, to the dark one
    // of a disabled field.
    EnableLengthEntry(false);
}

void SStoreComponent::LayOutPreviewControls(bool wide)
{
    const int x = wide ? 220 : 210;
    const int field = wide ? 250 : 210;
    const int comboWidth = wide ? 150 : 120;
    // The consumer edition's "Show Pro Licenses" box opens the column; the controls move down.
    const bool pro = HasProLicensesBox();
    // The shift for the licenses box shrinks down the column: 60 pixels for the length, 37 for the
    // variation and 11 for the mood. The mood combo then ends at 211 + 25 = 236, still above the
    // rule painted at 260, so the Advanced button can stay in place.
    m_LengthLabel.setBounds(x, pro ? 70 : 10, wide ? 150 : 130, 18);
    m_LengthField.setBounds(field, pro ? 92 : 32, 120, 27);
    m_VariationLabel.setBounds(x, pro ? 137 : 100, 100, 18);
    m_VariationCombo.setBounds(field, pro ? 157 : 120, comboWidth, 25);
    m_MoodLabel.setBounds(x, pro ? 191 : 180, 55, 18);
    m_MoodCombo.setBounds(field, pro ? 211 : 200, comboWidth, 25);
    if (pro)
    {
        m_ProLicensesBox.setBounds(wide ? 219 : 209, 12, 16, 16);
        m_ProLicensesBox.GetLabel().setBounds(wide ? 235 : 225, 11, wide ? 160 : 114, 16);
    }
    m_AdvancedButton.setBounds(x, 266, wide ? 130 : 85, 25);
}

void SStoreComponent::PaintPreviewControls(juce::Graphics& g, bool wide) const
{
    g.setColour(kDarkBackgroundColor);
    // The band behind the length field must follow LayOutPreviewControls. The field covers 32 to
    // 59, or 92 to 119 with the licenses box, so the band leaves 5 pixels above it and 6 below.
    // Moving the field means changing these numbers too.
    const int top = HasProLicensesBox() ? 87 : 27;
    const int bottom = HasProLicensesBox() ? 125 : 65;
    if (wide)
    {
        g.fillRect(210, top, 417 - 210, bottom - top);
        g.fillRect(220, 260, 400 - 220, 1);
    }
    else
    {
        g.fillRect(200, top, 340 - 200, bottom - top);
        g.fillRect(210, 260, 330 - 210, 1);
    }
}

// ----- the length -----

void SStoreComponent::TimeChanged(STimeEdit* field, const STime& time, bool)
{
    if (field != &m_LengthField)
        return;
    // A time of zero asks for the default length. It is written into the field first, and the next
    // call reads the field rather than the time passed in, so the default is what gets applied.
    if (std::abs(time.GetSeconds()) < kPreviewTolerance)
        m_LengthField.SetTime(PreviewDefaultLength(m_DefaultLength));
    SetLength(m_LengthField.GetTime());
}

void SStoreComponent::SetLength(const STime& length)
{
    // The smallest change that counts is different while the original length is in use, so that a
    // time which merely comes back from the field does not end that mode.
    const double step = m_bUseOriginalLength ? kOriginalLengthStep : kLengthStep;
    if (std::abs(length.GetSeconds() - m_Curator.GetTargetLength().GetSeconds()) < step)
    {
        // The field keeps showing the length in use.
        m_LengthField.SetTime(m_Curator.GetTargetLength());
        return;
    }
    // Limits are applied only after the check for a change. A request of 0.2 s becomes the 1 s
    // minimum, and one of five hours becomes the four-hour maximum. A value beyond a limit by no
    // more than the tolerance is kept.
    double seconds = length.GetSeconds();
    const double longest = SProjectData::s_tMaxElementLength.GetSeconds();
    if (seconds < kMinimumLengthSeconds - kPreviewTolerance)
        seconds = kMinimumLengthSeconds;
    else if (seconds > longest + kPreviewTolerance)
        seconds = longest;
    const STime target(seconds);
    // The target is stored even when the present cue cannot change its length, because later cues
    // and searches use it as well.
    m_Curator.SetTargetLength(target);
    m_LengthField.SetTime(target);
    if (m_Curator.IsLengthChangeable(target))
    {
        juce::MouseCursor::showWaitCursor();
        m_Curator.SetLength(target);
        // The variations on offer belong to the length just set, so the list is read again after
        // SetLength, not before.
        SetVariation();
        juce::MouseCursor::hideWaitCursor();
    }
    // Setting a length by hand ends the use of the original one. The options menu is rebuilt
    // because its tick was fixed when it was built.
    if (m_bUseOriginalLength)
    {
        m_bUseOriginalLength = false;
        UpdateInsertMenu(GetCurrentCue().GetCueID() > 0);
    }
}

// Switches between the cue's original length and the default one. The menu's tick is not renewed
// here: OnOptionsMenuResult rebuilds the menu after this returns.
void SStoreComponent::UseOriginalLengthClicked()
{
    if (!m_Curator.IsLengthChangeable())
        return;
    juce::MouseCursor::showWaitCursor();
    // Switched before the target is worked out, since the choice below reads the new value.
    m_bUseOriginalLength = !m_bUseOriginalLength;
    StopPlaying(false);
    // The original length comes with the block it starts from. For the default length this stays
    // 0.
    long startBlock = 0;
    // Back to the default length without the original, which is then the length in use (an insert takes it).
    const STime target =
        m_bUseOriginalLength ? GetCurrentCue().GetOriginalLength(startBlock) : PreviewDefaultLength(m_DefaultLength);
    m_Curator.SetTargetLength(target);
    m_LengthField.SetTime(target);
    m_Curator.SetLength(m_LengthField.GetTime());
    // Follows SetLength, so that the variation is chosen among those of the new length.
    m_Curator.SetVariationUsingBlockNumber(startBlock);
    juce::MouseCursor::hideWaitCursor();
}

void SStoreComponent::EnableLengthEntry(bool on)
{
    m_LengthLabel.setEnabled(on);
    m_LengthField.setEnabled(on);
    // The lighter background shows that the field can be typed in; the dark one matches the band
    // painted behind it.
    m_LengthField.setColour(juce::TextEditor::backgroundColourId, on ? kLightBackgroundColor : kDarkBackgroundColor);
    m_LengthField.repaint();
}

// ----- variations -----

void SStoreComponent::SetVariation()
{
    // Refilled without notification, so that the combo's listener does not take the refill for a
    // choice by the user.
    m_VariationCombo.clear(juce::dontSendNotification);
    SSeqElementSmart* element = m_Curator.GetSmartElement();
    if (element != nullptr)
        for (const SVariationEndLength& v : GetVariations(element))
            m_VariationCombo.addItem(v.m_Name.GetJuceString(), static_cast<int>(v.m_lIndex) + 1);
    // Also covers a missing element, which adds no items, so the element is not null further down.
    if (m_VariationCombo.getNumItems() == 0)
    {
        m_VariationCombo.setEnabled(false);
        return;
    }
    m_VariationCombo.setEnabled(true);
    // Selected by version index, not by position, so the right item is chosen when the list is
    // sorted by ending as well.
    m_VariationCombo.setSelectedId(static_cast<int>(element->GetVersionIndex()) + 1, juce::dontSendNotification);
}

std::vector<SStoreComponent::SVariationEndLength> SStoreComponent::GetVariations(SSeqElementSmart* element) const
{
    std::vector<SVariationEndLength> variations;
    if (element == nullptr)
        return variations;
    const long count = element->GetNumOfVersions();
    for (long i = 0; i < count; ++i)
    {
        const auto n = static_cast<unsigned long>(i);
        // The version index travels with each entry, since sorting may separate it from its place
        // in the list.
        variations.push_back({i, element->GetNthVersionName(n), element->GetNthVersionEndLength(n)});
    }
    if (m_bSortByEnding)
        std::stable_sort(variations.begin(), variations.end(), &SStoreComponent::SortByEndingLength);
    return variations;
}

bool SStoreComponent::SortByEndingLength(const SVariationEndLength& a, const SVariationEndLength& b)
{
    // True when a ends earlier than b by more than the tolerance, which puts short endings first:
    // 3.2 s comes before 4.0 s, while 10.0 s and 10.000005 s count as equal.
    return b.m_EndLength.GetSeconds() - a.m_EndLength.GetSeconds() > kPreviewTolerance;
}

// ----- moods and the mix -----

void SStoreComponent::SetMoods()
{
    m_MoodCombo.clear(juce::dontSendNotification);
    const SMixParam* point = m_Curator.GetMixParam();
    std::vector<SLayerMix> mixes;
    if (point != nullptr)
        point->GetMixes(mixes);
    // Ids run from 1 in the order of the mixes, so mix number 0 is item 1. The selection below and
    // OnMoodChanged rely on this offset of one.
    int id = 1;
    for (const SLayerMix& mix : mixes)
        m_MoodCombo.addItem(mix.GetName().GetJuceString(), id++);
    // The moods go with Adjust Mix: offered while the controller's mix point has some to choose.
    m_MoodCombo.setEnabled(m_Curator.IsAdjustMixEnabled());
    // No mixes also covers a missing mix point, so the point can be used below.
    if (mixes.empty())
        return;
    if (point->IsCustom())
    {
        // A custom mix is not in the list of mixes and gets an item of its own, under an id kept
        // apart for it. The item is there only while a custom mix is in use or after the mix
        // dialog has made one.
        m_MoodCombo.addItem(point->GetName().GetJuceString(), kCustomMoodId);
        m_MoodCombo.setSelectedId(kCustomMoodId, juce::dontSendNotification);
        return;
    }
    m_MoodCombo.setSelectedId(point->GetMixNumber() + 1, juce::dontSendNotification);
}

long SStoreComponent::GetMoodIndex() const
{
    const SMixParam* point = m_Curator.GetMixParam();
    std::vector<SLayerMix> mixes;
    if (point != nullptr)
        point->GetMixes(mixes);
    // Minus one stands for no mood at all, which is different from mix number 0.
    if (mixes.empty())
        return -1;
    return point->IsCustom() ? kCustomMoodIndex : point->GetMixNumber();
}

void SStoreComponent::OnMoodChanged()
{
    const long index = m_MoodCombo.getSelectedId() - 1;
    // With nothing selected the id is 0 and the index -1, which is ignored. Choosing the mood
    // already in use is ignored too, so its mix is not set again.
    if (index < 0 || index == GetMoodIndex())
        return;
    // Relies on kCustomMoodIndex being one less than kCustomMoodId. The custom mix is the one the
    // controller keeps, so it can be chosen again after another mood.
    if (index == kCustomMoodIndex)
        m_Curator.SetCustomMixInfo(m_Curator.GetCustomMix());
    else
        m_Curator.SetMixInfo(static_cast<unsigned long>(index));
}

void SStoreComponent::ShowMixControl()
{
    if (!m_Curator.IsAdjustMixEnabled())
        return;
    SMixControlDlg dialog(&m_Curator);
    dialog.Run(this);
    // A dialog left without changes keeps the present mix and mood selection.
    if (!dialog.GetControl().IsChanged())
        return;
    m_Curator.KeepCustomMix(dialog.GetControl().GetMix());
    const SMixParam* point = m_Curator.GetMixParam();
    const juce::String name = point != nullptr ? point->GetName().GetJuceString() : juce::String("Custom*");
    // The list holds one custom item at most: a second custom mix renames it, as JUCE expects the
    // ids in a combo box to be unique.
    if (m_MoodCombo.indexOfItemId(kCustomMoodId) >= 0)
        m_MoodCombo.changeItemText(kCustomMoodId, name);
    else
        m_MoodCombo.addItem(name, kCustomMoodId);
    // No notification, because the controller already has the mix and OnMoodChanged has nothing
    // left to do.
    m_MoodCombo.setSelectedId(kCustomMoodId, juce::dontSendNotification);
}

// ----- the Advanced menu -----

juce::PopupMenu SStoreComponent::BuildTempoMenu(int firstId)
{
    std::vector<SMenuItemInfo> items;
    m_Curator.GetStretchMenuItems(items);
    juce::PopupMenu menu;
    for (const SMenuItemInfo& item : items)
    {
        if (item.m_bSeparator)
            menu.addSeparator();
        else
            menu.addItem(firstId + item.m_lValue, item.m_Text.GetJuceString(), item.m_bEnabled, item.m_bTicked);
    }
    return menu;
}

juce::PopupMenu SStoreComponent::BuildSensorySearchMenu(int firstId) const
{
    juce::PopupMenu menu;
    for (const SCuratorSearchState::SSensoryRule& rule : SCuratorSearchState::SensoryRules())
    {
        if (rule.m_bSeparatorBefore)
            menu.addSeparator();
        // With item 3 the id is kSensoryFirstId + 3, which OnAdvancedMenuResult turns back into 3
        // for RunSensorySearch.
        menu.addItem(firstId + rule.m_Item, rule.m_Name, IsSensoryItemEnabled(rule.m_Item));
    }
    return menu;
}

juce::PopupMenu SStoreComponent::BuildAdvancedMenu()
{
    juce::PopupMenu menu;
    menu.addItem(kAdvancedAdjustMix, "Adjust Mix...", m_Curator.IsAdjustMixEnabled());
    // The whole tempo submenu is closed while the cue cannot be exported, whatever its single
    // items say. The sensory submenu stays open and disables its items one by one.
    menu.addSubMenu("Tempo", BuildTempoMenu(kTempoFirstId), m_Curator.IsExportEnabled());
    menu.addSubMenu("Sensory Search", BuildSensorySearchMenu(kSensoryFirstId), true);
    menu.addItem(kAdvancedSortByEnding, "Sort By Ending", true, m_bSortByEnding);
    menu.addItem(kAdvancedShowTap, "Show Tap A Beat", true, m_bShowTap);
    return menu;
}

void SStoreComponent::ShowAdvancedMenu()
{
    // The menu answers later, when the panel may have been deleted. The safe pointer is then null
    // and the answer is dropped.
    juce::Component::SafePointer<SStoreComponent> self(this);
    BuildAdvancedMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&m_AdvancedButton),
                                      [self](int id) {
                                          if (self != nullptr)
                                              self->OnAdvancedMenuResult(id);
                                      });
}

void SStoreComponent::OnAdvancedMenuResult(int id)
{
    if (id == kAdvancedAdjustMix)
        ShowMixControl();
    else if (id >= kTempoFirstId && id < kSensoryFirstId)
        m_Curator.PerformStretchAction(id - kTempoFirstId, m_LengthField.GetTime());
    else if (id > kSensoryFirstId)
        RunSensorySearch(id - kSensoryFirstId);
    else if (id == kAdvancedShowTap)
    {
        m_bShowTap = !m_bShowTap;
        m_TapButton.setVisible(m_bShowTap);
    }
    else if (id == kAdvancedSortByEnding)
    {
        m_bSortByEnding = !m_bSortByEnding;
        // Lists the variations again in the new order and selects the current one in it.
        SetVariation();
    }
}

// ----- the options menu -----

void SStoreComponent::UpdateInsertMenu(bool cueSelected)
{
    // The length, variation, mood and export controls follow whether the cue can be exported; the
    // insert and bin items further down follow a separate answer from the controller.
    const bool exportPossible = cueSelected && m_Curator.IsExportEnabled();
    EnableLengthEntry(exportPossible);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_VariationLabel, &m_VariationCombo, &m_MoodLabel,
                                                                      &m_MoodCombo, &m_ExportButton})
        c->setEnabled(exportPossible);
    // A combo with nothing to offer stays disabled.
    m_VariationCombo.setEnabled(exportPossible && m_VariationCombo.getNumItems() > 0);
    m_MoodCombo.setEnabled(exportPossible && m_MoodCombo.getNumItems() > 0);
    // Insert and Open In Bin: the selected cue, as the controller answers for it.
    const bool insertPossible = cueSelected && m_Curator.IsInsertOpenEnabled();
    // Built afresh because ticks and enabled states are fixed when an item is added.
    // ShowOptionsMenu shows this stored menu as it stands, so a change to any of these settings
    // has to be followed by a call here.
    m_OptionsMenu = juce::PopupMenu();
    // Inserting at the locator and cancelling are offered only while a host plug-in waits for
    // music.
    if (PreviewActivePlugin() != 0)
    {
        m_OptionsMenu.addItem(kOptionInsertAtLocator, "Insert At Timeline Locator", insertPossible);
        m_OptionsMenu.addItem(kOptionOpenInBin, "Open In Bin", insertPossible);
        m_OptionsMenu.addItem(kOptionCancelPlugin, "Cancel Plugin", true);
    }
    else
        m_OptionsMenu.addItem(kOptionOpenInBin, "Open In Bin", insertPossible);
    m_OptionsMenu.addSeparator();
    m_OptionsMenu.addItem(kOptionPreviewWithTimeline, "Preview With Timeline", true, m_Curator.GetPreviewWithTimeline());
    m_OptionsMenu.addItem(kOptionJukebox, "Jukebox Playback", true, m_Curator.GetJukeboxMode());
    m_OptionsMenu.addItem(kOptionUseOriginalLength, "Use Original Length", m_Curator.IsLengthChangeable(),
                          m_bUseOriginalLength);
    m_OptionsMenu.addItem(kOptionLoopingVariations, "Looping Variations", true, m_Curator.GetLooping());
    SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
}

void SStoreComponent::ShowOptionsMenu()
{
    juce::Component::SafePointer<SStoreComponent> self(this);
    // The menu outlives this call, so its answer goes through the safe pointer, as in
    // ShowAdvancedMenu.
    m_OptionsMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&m_OptionsButton), [self](int id) {
        if (self != nullptr)
            self->OnOptionsMenuResult(id);
    });
}

void SStoreComponent::OnOptionsMenuResult(int id)
{
    // The branches that break have changed a ticked setting and need the menu rebuilt below. Those
    // that return have changed no tick.
    switch (id)
    {
    case kOptionInsertAtLocator: InsertIntoTimeline(); return;
    case kOptionOpenInBin:
        // The bin is shown only when the controller reports that the sound file was opened.
        if (m_Curator.OpenSoundFile() && m_pHost != nullptr)
            m_pHost->ShowBin();
        return;
    case kOptionCancelPlugin:
        if (m_pHost != nullptr)
            m_pHost->CancelPluginOperation();
        // Runs without a host as well, so the panel follows the mode in either case.
        AppModeChange();
        return;
    case kOptionPreviewWithTimeline: m_Curator.SetPreviewWithTimeline(!m_Curator.GetPreviewWithTimeline()); break;
    case kOptionJukebox: m_Curator.SetJukeboxMode(!m_Curator.GetJukeboxMode()); break;
    case kOptionUseOriginalLength: UseOriginalLengthClicked(); break;
    case kOptionLoopingVariations: m_Curator.SetLooping(!m_Curator.GetLooping()); break;
    default: return;
    }
    UpdateInsertMenu(GetCurrentCue().GetCueID() > 0);
}

void SStoreComponent::SetPlayerUIElements()
{
    // The flag works once: the controller's length is taken into the field and the flag cleared,
    // so later calls leave a length typed since then alone.
    if (m_bTakeLength)
    {
        m_LengthField.SetTime(m_Curator.GetLength());
        m_bTakeLength = false;
    }
    if (m_pHost != nullptr)
        m_pHost->SetVolumeDisplay(m_Curator.GetVolume());
    // While playing, the listeners are only told of the state. Otherwise the panel goes through
    // its full stop.
    if (m_Curator.IsPlaying())
        SBroadcast::Get()->BroadcastGlobal(kMsgPlayStateChanged, nullptr, nullptr);
    else
        StopPlaying(false);
    // Both lists are read again from the controller, whose cue may differ from the one they were
    // filled for.
    SetVariation();
    SetMoods();
}
