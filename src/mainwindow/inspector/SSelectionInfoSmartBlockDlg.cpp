/*
 * Fills the page from one assembled cue and turns edits in its lists and boxes into calls on the
 * project's command controller. Populate stores the element and the controller, fills the
 * variation and mood lists and leaves the timing area to CustomizedChanged. The juce callbacks
 * find which control fired and pass on to the On... methods, which lock the weak element afresh
 * and do nothing without it or the command controller. Lists are filled without notification, so
 * showing a cue sends no commands. List ids start at one because juce keeps 0 for no selection, so
 * an id is an index plus one.
 */
#include "mainwindow/inspector/SSelectionInfoSmartBlockDlg.h"

#include <algorithm>
#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/look/SColorMgr.h"
#include "mainwindow/panels/SInspectorCaption.h"
#include "ui/look/SImage.h"

namespace
{
constexpr int kSmartMoodIconImage = 207;

// Gives null for a null controller and also when its command controller is of another type, so
// callers need a single test before they send an edit.
SQVRCommandController* SmartCommands(SQVRProjectController* controller)
{
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}
} // namespace

SSelectionInfoSmartBlockDlg::SSelectionInfoSmartBlockDlg()
    : m_pStrings(SText::Get()->GetStringPak(__FILE__))
{
    // The page may take the keyboard focus while the lists and check boxes below refuse it, so a
    // click on one of them does not move the focus.
    setWantsKeyboardFocus(true);
    for (juce::Label* label : {&m_Caption, &m_CueName, &m_VariationLabel, &m_MoodLabel, &m_TimingLabel, &m_SectionLabel,
                               &m_ProtectLabel})
    {
        label->setColour(juce::Label::textColourId, label == &m_CueName ? kTextColor : kBrightTextColor);
        addAndMakeVisible(*label);
    }
    for (juce::ComboBox* box : {&m_Variation, &m_Mood, &m_Section})
    {
        // The placeholder lasts until the list is first cleared for filling.
        box->addItem("---", 1);
        box->setWantsKeyboardFocus(false);
        box->setMouseClickGrabsKeyboardFocus(false);
        box->addListener(this);
        addAndMakeVisible(*box);
    }
    m_pMoodIcon = SImage::GetDrawable(static_cast<UI_ImageEnum>(kSmartMoodIconImage));
    if (m_pMoodIcon != nullptr)
        addAndMakeVisible(*m_pMoodIcon);
    for (juce::DrawableButton* box : {&m_Timing, &m_Protect})
    {
        SImage::SetupCheckboxImages(*box);
        box->setWantsKeyboardFocus(false);
        box->setMouseClickGrabsKeyboardFocus(false);
        box->addListener(this);
        addAndMakeVisible(*box);
    }
    // Starts hidden; Populate shows it in place of the variation and mood controls for a cue
    // without a source file.
    m_SelectMusic.addListener(this);
    addChildComponent(m_SelectMusic);
}

SSelectionInfoSmartBlockDlg::~SSelectionInfoSmartBlockDlg() = default;

// The returned pointer keeps the element alive while a command runs on it. Null means that the
// element has gone or that the page was given none.
std::shared_ptr<SSeqElementSmart> SSelectionInfoSmartBlockDlg::Element() const
{
    return std::dynamic_pointer_cast<SSeqElementSmart>(m_pElement.lock());
}

void SSelectionInfoSmartBlockDlg::Populate(const std::shared_ptr<SElementBase>& element,
                                           SQVRProjectController* controller)
{
    const std::shared_ptr<SSeqElementSmart> smart = std::dynamic_pointer_cast<SSeqElementSmart>(element);
    // Stored before the test below, so after an element of another type or a null controller the
    // edit handlers do nothing, while the controls keep what they last showed.
    m_pElement = smart;
    m_pController = controller;
    if (smart == nullptr || controller == nullptr)
        return;

    const SSoundFile* file = smart->GetSourceFile();
    m_CueName.setText(file != nullptr ? file->GetDisplayName().GetJuceString() : smart->GetName(false).GetJuceString(),
                      juce::dontSendNotification);
    const auto showMood = [this](bool show) {
        if (m_pMoodIcon != nullptr)
            m_pMoodIcon->setVisible(show);
        m_MoodLabel.setVisible(show);
        m_Mood.setVisible(show);
    };
    if (file != nullptr)
    {
        m_SelectMusic.setVisible(false);
        m_VariationLabel.setVisible(true);
        m_Variation.setVisible(true);
        m_Variation.clear(juce::dontSendNotification);
        const long n = smart->GetNumOfVersions();
        if (n <= 0)
            m_Variation.setEnabled(false);
        else
        {
            // Version i gets id i + 1 and a custom variation follows the last one: with three
            // versions the ids are 1 to 3 and the custom one is 4, which OnVariationChanged sends
            // as index 3.
            for (long i = 0; i < n; ++i)
                m_Variation.addItem(smart->GetNthVersionName(static_cast<unsigned long>(i)).GetJuceString(),
                                    static_cast<int>(i + 1));
            m_Variation.setEnabled(true);
            SString custom;
            if (smart->HasCustomVariation() && smart->GetCustomVariationInfo(custom))
                m_Variation.addItem(custom.GetJuceString(), static_cast<int>(n + 1));
            m_Variation.setSelectedId(static_cast<int>(smart->GetVersionIndex() + 1), juce::dontSendNotification);
        }

        // The presets come from the first mix on the track. The mood controls are hidden when the
        // track is missing, is empty or begins with something other than an SMixParam.
        const SParamTrackBase* mixes = smart->GetMixTrack();
        const auto* first = mixes != nullptr && mixes->GetNumParams() > 0
                                ? dynamic_cast<const SMixParam*>(mixes->GetParam(0UL).get())
                                : nullptr;
        if (first != nullptr)
        {
            std::vector<SLayerMix> presets;
            first->GetMixes(presets);
            const int m = static_cast<int>(presets.size());
            m_Mood.clear(juce::dontSendNotification);
            for (int i = 0; i < m; ++i)
                m_Mood.addItem(presets[static_cast<size_t>(i)].GetName().GetJuceString(), i + 1);
            // A single mix has one mood to select. With three presets, mix number 1 selects id 2,
            // while a custom mix is added after the presets and selected as id 4.
            if (mixes->GetNumParams() == 1)
            {
                m_iExtraMoodId = -1;
                if (first->IsCustom())
                {
                    m_Mood.addItem(first->GetName().GetJuceString(), m + 1);
                    m_Mood.setSelectedId(m + 1, juce::dontSendNotification);
                }
                else
                    m_Mood.setSelectedId(static_cast<int>(first->GetMixNumber()) + 1, juce::dontSendNotification);
            }
            else
            {
                // Several mixes have no single mood, so an extra entry after the presets stands
                // for them, id 4 when there are three. Its id is kept so that OnMoodChanged can
                // tell it from a preset.
                m_iExtraMoodId = m + 1;
                m_Mood.addItem(m_pStrings != nullptr ? m_pStrings->GetJuceString("PROPERTIES_MULTI_MOOD")
                                                      : juce::String("PROPERTIES_MULTI_MOOD"),
                           m_iExtraMoodId);
                m_Mood.setSelectedId(m_iExtraMoodId, juce::dontSendNotification);
            }
            showMood(true);
            // Remembers the entry shown, so that choosing it again is not sent as an edit.
            m_iLastMoodId = m_Mood.getSelectedId();
        }
        else
            showMood(false);
    }
    else
    {
        m_VariationLabel.setVisible(false);
        m_Variation.setVisible(false);
        showMood(false);
        m_SelectMusic.setVisible(true);
    }

    m_bTimingAreaShown = smart->IsTimingControlAllowed();
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_Timing, &m_TimingLabel, &m_SectionLabel,
                                                                      &m_Section, &m_Protect, &m_ProtectLabel})
        c->setVisible(m_bTimingAreaShown);
    if (m_bTimingAreaShown)
        CustomizedChanged();
    repaint();
}

// Rebuilds the timing area from the cue's present state without notification, so it can follow an
// edit without causing another. With timing control off, the section list stays empty and the
// controls that depend on it are disabled.
void SSelectionInfoSmartBlockDlg::CustomizedChanged()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    if (smart == nullptr)
        return;
    m_Section.clear(juce::dontSendNotification);
    const bool on = smart->IsTimingControlEnabled();
    m_Timing.setToggleState(on, juce::dontSendNotification);
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_SectionLabel, &m_Section, &m_Protect,
                                                                      &m_ProtectLabel})
        c->setEnabled(on);
    if (!on)
    {
        m_Protect.setToggleState(false, juce::dontSendNotification);
        m_ProtectLabel.setText("Lock:", juce::dontSendNotification);
        return;
    }
    long current = -1;
    const std::vector<SBlockInfo*> choices = smart->GetSectionChoices(current);
    int id = 1;
    // The id advances for a null choice too, so it stays the index plus one and agrees with
    // current: index 2 is id 3. A negative current leaves the list without a selection.
    for (const SBlockInfo* choice : choices)
        m_Section.addItem(choice != nullptr ? choice->GetName().GetJuceString() : juce::String(), id++);
    if (current >= 0)
        m_Section.setSelectedId(static_cast<int>(current + 1), juce::dontSendNotification);
    SString text;
    // One call gives both the lock state and the text to show beside its box.
    const bool locked = smart->GetSectionLockInfo(text);
    m_Protect.setToggleState(locked, juce::dontSendNotification);
    m_ProtectLabel.setText(text.GetJuceString(), juce::dontSendNotification);
}

// Sends the chosen id less one as the variation index. An id of 0, which means that nothing is
// selected, is not sent.
void SSelectionInfoSmartBlockDlg::OnVariationChanged()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    SQVRCommandController* commands = SmartCommands(m_pController);
    if (smart != nullptr && commands != nullptr && m_Variation.getSelectedId() > 0)
        commands->SetVariationOnElement(*smart, m_Variation.getSelectedId() - 1);
}

void SSelectionInfoSmartBlockDlg::OnMoodChanged()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    SQVRCommandController* commands = SmartCommands(m_pController);
    const int s = m_Mood.getSelectedId();
    if (smart == nullptr || commands == nullptr || s == m_iLastMoodId)
        return;
    m_iLastMoodId = s;
    // The extra entry only describes a cue with several moods and is no preset to apply.
    if (s == m_iExtraMoodId || s <= 0)
        return;
    // Id 3 asks for mix number 2. The last argument is true while the list still counts as showing
    // several moods.
    const bool ok = commands->SetEntireElementMix(*smart, static_cast<unsigned long>(s - 1), m_iExtraMoodId != -1);
    if (ok)
        m_iExtraMoodId = -1;
    else
    {
        // When the extra entry exists, a refused change selects it again. This is done silently so
        // that the handler does not run a second time, and the id is read back to keep
        // m_iLastMoodId equal to what the list shows.
        m_Mood.setSelectedId(m_iExtraMoodId, juce::dontSendNotification);
        m_iLastMoodId = m_Mood.getSelectedId();
    }
}

void SSelectionInfoSmartBlockDlg::OnKeyframeChanged()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    SQVRCommandController* commands = SmartCommands(m_pController);
    // A section goes out by its displayed text, unlike variations and moods, which go out by
    // index.
    if (smart != nullptr && commands != nullptr)
        commands->SetSectionOnElement(*smart, SString(m_Section.getText()));
}

void SSelectionInfoSmartBlockDlg::OnTimingClicked()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    SQVRCommandController* commands = SmartCommands(m_pController);
    if (smart != nullptr && commands != nullptr)
        commands->SetCustomizedOnElement(*smart, m_Timing.getToggleState());
}

void SSelectionInfoSmartBlockDlg::OnProtectClicked()
{
    const std::shared_ptr<SSeqElementSmart> smart = Element();
    SQVRCommandController* commands = SmartCommands(m_pController);
    if (smart != nullptr && commands != nullptr)
        commands->SetSectionLockOnElement(*smart, m_Protect.getToggleState());
}

void SSelectionInfoSmartBlockDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Timing)
        OnTimingClicked();
    else if (button == &m_Protect)
        OnProtectClicked();
    else if (button == &m_SelectMusic)
    {
        const std::shared_ptr<SSeqElementSmart> smart = Element();
        // Only the cue's start and length are handed over; the cue itself is not edited here.
        if (SQVRCommandController* commands = SmartCommands(m_pController); smart != nullptr && commands != nullptr)
            commands->SetCuratorStartAndLength(smart->GetStart(), smart->GetLength());
    }
}

void SSelectionInfoSmartBlockDlg::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &m_Variation)
        OnVariationChanged();
    else if (box == &m_Mood)
        OnMoodChanged();
    else if (box == &m_Section)
        OnKeyframeChanged();
}

// The band runs from y 85 to 155 behind the section and lock controls, 10 pixels in from either
// side. The timing box at y 63 lies above it.
void SSelectionInfoSmartBlockDlg::paint(juce::Graphics& g)
{
    if (!m_bTimingAreaShown)
        return;
    g.setColour(kLightBackgroundColor);
    g.fillRect(juce::Rectangle<int>(10, 85, getWidth() - 20, 70));
}

// Divides the page at half its width, with the variation on the left and the mood on the right. At
// a width of 400 the variation list ends at 195 and the mood list runs from 256 to 390.
void SSelectionInfoSmartBlockDlg::resized()
{
    const int w = getWidth();
    const int a = w / 2;
    PlaceInspectorCaptionAndName(m_Caption, m_CueName, w);
    m_VariationLabel.setBounds(10, 33, 60, 18);
    m_Variation.setBounds(70, 32, a - 75, 20);
    if (m_pMoodIcon != nullptr)
        m_pMoodIcon->setBounds(a + 5, 34, 18, 20);
    // The word begins a few pixels right of the picture and ends before the list.
    m_MoodLabel.setBorderSize(juce::BorderSize<int>(1, 2, 1, 2));
    m_MoodLabel.setBounds(a + 24, 32, 32, 18);
    m_Mood.setBounds(a + 56, 32, w - a - 66, 20);
    // Centred in the row of the two lists, which Populate hides whenever it shows this button.
    m_SelectMusic.setBounds(a - 75, 32, 150, 25);
    m_Timing.setBounds(10, 63, 16, 16);
    m_TimingLabel.setBounds(26, 62, 150, 18);
    m_SectionLabel.setBounds(20, 95, 160, 18);
    m_Section.setBounds(20, 118, a - 25, 20);
    m_Protect.setBounds(a + 5, 120, 16, 16);
    m_ProtectLabel.setBounds(a + 21, 118, w - a - 41, 18);
}
