/*
 * Asks for a new tempo, as BPM or as a ratio, and for a pitch change in a modal window. The tempo
 * is held by the SSoundStretchDlg model: Return or a loss of focus offers a field's value to the
 * model, a refused value is replaced by the model's own, and the other field is refilled from the
 * model. Closing passes a number through EndWith to RunModal, which Show turns into true for Save.
 */
#include "curator/dialogs/SSoundStretchDlg.h"

#include "ui/look/SColorMgr.h"

namespace
{
const char* const kNewTempoWarning =
    "The Tempo Ratio must be within the range of 0.8 - 1.2. Changing the tempo beyond 80% - 120% of the original "
    "will severely downgrade the sound quality.";

/** Digits, a minus sign only first, at most one decimal point anywhere. */
bool NewTempoIsRatioText(const juce::String& text)
{
    // Checks the form only, not the range. Unfinished input has to pass, since it is checked while
    // the user types: an empty text, "-" and "-0." are accepted, while "1-" and "0.8.1" are not.
    bool point = false;
    for (int i = 0; i < text.length(); ++i)
    {
        const juce::juce_wchar c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && i == 0)
            continue;
        if (c == '.' && !point)
        {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}
} // namespace

bool SSoundStretchDlg::Show()
{
    SNewTempoComponent content(*this);
    return content.ShowModal();
}

SNewTempoComponent::SNewTempoComponent(SSoundStretchDlg& model) : m_Model(model)
{
    setSize(kWidth, kHeight);
    AddLabel(m_OriginalHeading, {150, 25, 60, 20}, "Original", juce::Justification::centredLeft);
    AddLabel(m_StretchHeading, {250, 25, 100, 20}, "Stretch", juce::Justification::centredLeft);
    AddLabel(m_BPMHeading, {68, 53, 100, 20}, "BPM", juce::Justification::centredLeft);
    AddLabel(m_RatioHeading, {68, 81, 100, 20}, "Ratio", juce::Justification::centredLeft);
    AddLabel(m_OriginalTempo, {174, 53, 36, 20}, juce::String(m_Model.GetTempoOriginal(), 0),
             juce::Justification::centredRight);
    m_BPM.setBounds(250, 52, 55, 24);
    m_BPM.setInputRestrictions(3, "0123456789");
    m_BPM.addListener(this);
    addAndMakeVisible(m_BPM);
    AddLabel(m_OriginalRatio, {160, 81, 50, 20}, juce::String(1.0, 3), juce::Justification::centredRight);
    m_Ratio.setBounds(250, 80, 55, 24);
    // This limits the characters but not their order, which RatioEdited checks.
    m_Ratio.setInputRestrictions(6, "0123456789.-");
    m_Ratio.addListener(this);
    addAndMakeVisible(m_Ratio);
    AddLabel(m_Warning, {22, 110, 332, 52}, kNewTempoWarning, juce::Justification::topLeft, 1.0f);
    m_Warning.setFont(juce::Font(14.0f));
    AddLabel(m_PitchLabel, {67, 183, 200, 20}, "Pitch Change Semitones:", juce::Justification::centredLeft);
    // The IDs run from kPitchIdOffset - 6 to kPitchIdOffset + 6. All must stay above 0, which a
    // combo box uses for no selection, so the offset must be at least 7.
    for (int semitones = -6; semitones <= 6; ++semitones)
        m_Pitch.addItem(juce::String(semitones), semitones + kPitchIdOffset);
    m_Pitch.setBounds(232, 182, 55, 25);
    // Added before the first selection, so that its synchronous notification reaches
    // comboBoxChanged and sets the model's pitch to 0.
    m_Pitch.addListener(this);
    addAndMakeVisible(m_Pitch);
    AddButton(m_Cancel, {122, 223, 80, 25}, "Cancel");
    AddButton(m_Save, {218, 223, 136, 25}, "Save New Tempo");
    SetKeyButtons(&m_Save, &m_Cancel);
    ShowTempo();
    ShowRatio();
    // The dialog always opens at no pitch change, whatever the model held.
    m_Pitch.setSelectedId(kPitchIdOffset, juce::sendNotificationSync);
}

SNewTempoComponent::~SNewTempoComponent()
{
    m_BPM.removeListener(this);
    m_Ratio.removeListener(this);
    m_Pitch.removeListener(this);
    m_Cancel.removeListener(this);
    m_Save.removeListener(this);
}

bool SNewTempoComponent::ShowModal()
{
    const juce::String title = "New Tempo - " + m_Model.GetTitle().GetJuceString();
    return SCrossPlatformDlg::RunModal(*this, title, nullptr) != 0;
}

void SNewTempoComponent::ShowTempo()
{
    m_BPM.setText(juce::String(m_Model.GetTempoStretch(), 0), true);
}

void SNewTempoComponent::ShowRatio()
{
    // Remembered before the field is set, so RatioEdited has the model's text to fall back on from
    // the start.
    m_LastValidRatio = juce::String(m_Model.GetRatioStretch(), 3);
    m_Ratio.setText(m_LastValidRatio, true);
}

// The ratio is shown again in either case, as it follows from the tempo the model now holds. An
// empty field counts as 0, and the model decides whether to take it.
void SNewTempoComponent::BPMChanged()
{
    if (!m_Model.SetTempoStretch(m_BPM.getText().getFloatValue()))
        ShowTempo();
    ShowRatio();
}

// The mirror of BPMChanged: an accepted ratio stays as typed, and the BPM field is refilled.
void SNewTempoComponent::RatioChanged()
{
    if (!m_Model.SetRatioStretch(m_Ratio.getText().getFloatValue()))
        ShowRatio();
    ShowTempo();
}

// Undoes a keystroke that breaks the form: after "1.1" another point gives "1.1.", and the field
// returns to "1.1". The text is put back without a change message, so this method is not entered
// again.
void SNewTempoComponent::RatioEdited()
{
    const juce::String text = m_Ratio.getText();
    if (NewTempoIsRatioText(text))
        m_LastValidRatio = text;
    else
        m_Ratio.setText(m_LastValidRatio, false);
}

void SNewTempoComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (&editor == &m_BPM)
        BPMChanged();
    else if (&editor == &m_Ratio)
        RatioChanged();
}

void SNewTempoComponent::textEditorFocusLost(juce::TextEditor& editor)
{
    // Commits a value typed without Return when the user moves on to another control.
    textEditorReturnKeyPressed(editor);
}

void SNewTempoComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor == &m_Ratio)
        RatioEdited();
}

void SNewTempoComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // A text field with the focus reports Escape through this callback, so it is handled here as
    // well as in keyPressed.
    EndWith(0);
}

void SNewTempoComponent::comboBoxChanged(juce::ComboBox* box)
{
    // An ID of 0 means nothing is selected and leaves the pitch alone; kPitchIdOffset + 3 sets 3
    // semitones.
    if (box == &m_Pitch && m_Pitch.getSelectedId() > 0)
        m_Model.SetPitch(m_Pitch.getSelectedId() - kPitchIdOffset);
}

void SNewTempoComponent::buttonClicked(juce::Button* button)
{
    // Cancel does not restore the model, which keeps the values already entered, so a caller
    // should read the settings only after Show returned true.
    if (button == &m_Cancel)
        EndWith(0);
    else if (button == &m_Save)
        EndWith(1);
}

bool SNewTempoComponent::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        EndWith(0);
        return true;
    }
    return false;
}

void SNewTempoComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kTextColor);
    // The line runs from 22 to 354, 332 wide: the width of the warning above and up to the right
    // edge of the Save button at 218 + 136.
    g.fillRect(22, 167, 354 - 22, 1);
}
