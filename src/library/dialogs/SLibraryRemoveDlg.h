#pragma once
// The question asked before a library is removed, with the offer to delete its local cue files.

#include <memory>

#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/** The question's inputs and output: the library's name, whether to offer file removal, the answer. */
class SLibraryRemoveDlgBase : public SCrossPlatformDlg
{
public:
    explicit SLibraryRemoveDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Asks the user; true when the removal was confirmed. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    void SetLibraryName(const SString& name) { m_LibraryName = name; }
    const SString& GetLibraryName() const { return m_LibraryName; }
    /** Whether the library has cues on this computer; without them no file removal is offered. */
    void SetHasLocalCues(bool hasLocalCues) { m_bHasLocalCues = hasLocalCues; }
    bool GetHasLocalCues() const { return m_bHasLocalCues; }
    /** Whether the user asked for the library's local cue files to be deleted too. */
    bool GetDeleteLocalFiles() const { return m_bDeleteLocalFiles; }

protected:
    SString m_LibraryName;
    bool m_bHasLocalCues = true;
    bool m_bDeleteLocalFiles = false;
};

class SLibraryRemoveDlg : public SLibraryRemoveDlgBase
{
public:
    explicit SLibraryRemoveDlg(juce::Component* parent) : SLibraryRemoveDlgBase(parent) {}

    /**
        Shows the question, with the file-removal check box only when the library has local
        cues. The delete-local-files answer is the box's state when the dialog closed (also
        after Cancel); a hidden box stays ticked, so the answer is then true.
    */
    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the program icon, the question, the file-removal check box, Cancel and Remove. */
class SQueryRemoveLibrary : public SQueryDlgBase
{
public:
    SQueryRemoveLibrary();
    ~SQueryRemoveLibrary() override;

    /** Sets both questions from their string ids with the name. */
    void SetLibraryName(const SString& name);
    /** Shows or hides the check box and its label. */
    void SetFileRemovalOffered(bool offered);
    /** Ticks the check box, runs the dialog titled "Remove Album" and returns true for Remove. */
    bool ShowModal(juce::Component* centreAround);

    juce::Label& GetMainLabel() { return m_MainLabel; }
    juce::Label& GetSecondaryLabel() { return m_SecondaryLabel; }
    juce::DrawableButton& GetCheckbox() { return m_Checkbox; }
    juce::TextButton& GetRemoveButton() { return m_Remove; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    /** Remove ends the dialog with 1, Cancel with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::ImageComponent m_Icon;
    juce::Label m_MainLabel;
    juce::DrawableButton m_Checkbox{"Also Remove", juce::DrawableButton::ImageFitted};
    juce::Label m_SecondaryLabel;
    juce::TextButton m_Remove;
    juce::TextButton m_Cancel;
};
