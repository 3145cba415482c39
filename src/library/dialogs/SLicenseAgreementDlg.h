#pragma once
// The music licence agreement that a user accepts before a library is added.

#include <memory>

#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/** The question's inputs: the library's name and the agreement's text. */
class SLicenseAgreementDlgBase : public SCrossPlatformDlg
{
public:
    explicit SLicenseAgreementDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Shows the agreement; true when the user accepted it. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    void SetLibraryName(const SString& name) { m_LibraryName = name; }
    const SString& GetLibraryName() const { return m_LibraryName; }
    void SetAgreementText(const SString& text) { m_AgreementText = text; }
    const SString& GetAgreementText() const { return m_AgreementText; }

protected:
    SString m_LibraryName;
    SString m_AgreementText;
};

class SLicenseAgreementDlg : public SLicenseAgreementDlgBase
{
public:
    explicit SLicenseAgreementDlg(juce::Component* parent) : SLicenseAgreementDlgBase(parent) {}

    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the header naming the library, the agreement in a read-only editor, Decline and Accept. */
class SQueryLicenseAgreementDlg : public SQueryDlgBase
{
public:
    SQueryLicenseAgreementDlg();
    ~SQueryLicenseAgreementDlg() override;

    void SetLibraryName(const SString& name);
    void SetAgreementText(const SString& text);
    /** The window title: the text of "TITLE_TEXT". */
    juce::String GetTitle() const;

    juce::Label& GetHeaderLabel() { return m_HeaderLabel; }
    juce::TextEditor& GetAgreementEditor() { return m_Agreement; }
    juce::TextButton& GetDeclineButton() { return m_Decline; }
    juce::TextButton& GetAcceptButton() { return m_Accept; }

    /** Decline ends the dialog with 0, Accept with 1. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::Label m_HeaderLabel;
    juce::Label m_BodyLabel;
    juce::TextEditor m_Agreement;
    juce::Label m_BottomLabel;
    juce::TextButton m_Decline;
    juce::TextButton m_Accept;
};
