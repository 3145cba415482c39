#pragma once

#include "JuceHeader.h"
#include "curator/dialogs/SSoundStretchDlgBase.h"

class SSoundStretchDlg;

/**
    The content of the new-tempo dialog: the original and the stretched tempo and ratio, the
    range warning, the pitch change and the Cancel and "Save New Tempo" buttons. Typing a tempo
    or a ratio and pressing Return or leaving the field applies it through the model's limits
    and rewrites the other field; the ratio field undoes at once any text that is no number.
*/
class SNewTempoComponent : public SQueryDlgBase, public juce::TextEditor::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = 375;
    static constexpr int kHeight = 263;
    /** The pitch items' ids are the semitones plus this. */
    static constexpr int kPitchIdOffset = 7;

    explicit SNewTempoComponent(SSoundStretchDlg& model);
    ~SNewTempoComponent() override;

    /** Runs the dialog modally; true for "Save New Tempo". */
    bool ShowModal();

    /** Applies the BPM field through the model's limits and rewrites the fields. */
    void BPMChanged();
    /** Applies the ratio field through the model's limits and rewrites the fields. */
    void RatioChanged();
    /** Keeps the ratio field's text when it is a number being typed, else puts back the last one. */
    void RatioEdited();

    juce::TextEditor& GetBPMField() { return m_BPM; }
    juce::TextEditor& GetRatioField() { return m_Ratio; }
    juce::ComboBox& GetPitchBox() { return m_Pitch; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }
    juce::TextButton& GetSaveButton() { return m_Save; }
    juce::Label& GetOriginalTempoLabel() { return m_OriginalTempo; }

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;

private:
    void ShowTempo();
    void ShowRatio();

    SSoundStretchDlg& m_Model;
    juce::String m_LastValidRatio;
    juce::Label m_OriginalHeading;
    juce::Label m_StretchHeading;
    juce::Label m_BPMHeading;
    juce::Label m_RatioHeading;
    juce::Label m_OriginalTempo;
    juce::TextEditor m_BPM;
    juce::Label m_OriginalRatio;
    juce::TextEditor m_Ratio;
    juce::Label m_Warning;
    juce::Label m_PitchLabel;
    juce::ComboBox m_Pitch;
    juce::TextButton m_Cancel;
    juce::TextButton m_Save;
};

/** The tempo-version dialog: its Show runs the new-tempo content over this model. */
class SSoundStretchDlg : public SSoundStretchDlgBase
{
public:
    explicit SSoundStretchDlg(juce::Component* owner = nullptr) : SSoundStretchDlgBase(owner) {}

    bool Show() override;
};
