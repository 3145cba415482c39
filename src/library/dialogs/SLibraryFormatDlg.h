#pragma once
// The choice of the format in which a library is installed from a hard-disk folder.

#include <memory>
#include <vector>

#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/** The question's inputs and output: the label prefix, the formats offered and the chosen one. */
class SLibraryFormatDlgBase : public SCrossPlatformDlg
{
public:
    explicit SLibraryFormatDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Asks the user; true when a format was chosen. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    /** The text before each format's name ("prefix: format"). */
    void SetLabelPrefix(const SString& prefix) { m_LabelPrefix = prefix; }
    const SString& GetLabelPrefix() const { return m_LabelPrefix; }
    /**
        The formats to offer. Of two or more, a "48k" one is offered alone, else a "44k" one,
        else all in their order; fewer than two are offered as they are.
    */
    void SetFormats(const std::vector<SString>& formats);
    const std::vector<SString>& GetFormats() const { return m_Formats; }
    /** The index of the chosen format among those offered; -1 before Show. */
    long GetChosenIndex() const { return m_lChosenIndex; }

protected:
    SString m_LabelPrefix;
    std::vector<SString> m_Formats;
    long m_lChosenIndex = -1;
};

class SLibraryFormatDlg : public SLibraryFormatDlgBase
{
public:
    explicit SLibraryFormatDlg(juce::Component* parent) : SLibraryFormatDlgBase(parent) {}

    /** Shows the choice; stores the chosen index whatever the answer; true unless cancelled. */
    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the request, up to four formats as radio-style check boxes, Cancel and Add. */
class SQueryLibraryFormatDlg : public SQueryDlgBase
{
public:
    static constexpr int kMaxEntries = 4;
    static constexpr int kRadioGroup = 1965;

    SQueryLibraryFormatDlg();
    ~SQueryLibraryFormatDlg() override;

    /** Labels entry i "prefix: format" and shows its check box; entries beyond the fourth are not shown. */
    void SetEntries(const SString& prefix, const std::vector<SString>& formats);
    /** The index of the ticked check box, 0 to 3. */
    long GetChosenIndex() const { return m_lChosenIndex; }
    /** The window title: the text of "TITLE_TEXT". */
    juce::String GetTitle() const;

    juce::DrawableButton& GetCheckbox(int i) { return m_Checkboxes[i]; }
    juce::Label& GetEntryLabel(int i) { return m_EntryLabels[i]; }
    juce::TextButton& GetAddButton() { return m_Add; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    /** Ticking a check box chooses its entry; Add ends the dialog with 1, Cancel with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::Label m_BodyLabel;
    juce::DrawableButton m_Checkboxes[kMaxEntries]{
        {"Format 1", juce::DrawableButton::ImageFitted},
        {"Format 2", juce::DrawableButton::ImageFitted},
        {"Format 3", juce::DrawableButton::ImageFitted},
        {"Format 4", juce::DrawableButton::ImageFitted},
    };
    juce::Label m_EntryLabels[kMaxEntries];
    juce::TextButton m_Add;
    juce::TextButton m_Cancel;
    long m_lChosenIndex = 0;
};
