#pragma once
// The offer to copy a library's music from its disc right after the library was added.

#include <memory>

#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/** The question's input: the library's name. */
class SLibraryCopyCDDlgBase : public SCrossPlatformDlg
{
public:
    explicit SLibraryCopyCDDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Asks the user; true to copy the library's cues now. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    void SetLibraryName(const SString& name) { m_LibraryName = name; }
    const SString& GetLibraryName() const { return m_LibraryName; }

protected:
    SString m_LibraryName;
};

class SLibraryCopyCDDlg : public SLibraryCopyCDDlgBase
{
public:
    explicit SLibraryCopyCDDlg(juce::Component* parent) : SLibraryCopyCDDlgBase(parent) {}

    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the program icon, the news that the library was added, the offer, Don't Copy and Copy. */
class SQueryLibraryCopyCDDlg : public SQueryDlgBase
{
public:
    SQueryLibraryCopyCDDlg();
    ~SQueryLibraryCopyCDDlg() override;

    void SetLibraryName(const SString& name);
    /** The window title: the text of "TITLE_TEXT". */
    juce::String GetTitle() const;

    juce::Label& GetHeaderLabel() { return m_HeaderLabel; }
    juce::TextButton& GetCopyButton() { return m_Copy; }
    juce::TextButton& GetDontCopyButton() { return m_DontCopy; }

    /** Copy ends the dialog with 1, Don't Copy with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::ImageComponent m_Icon;
    juce::Label m_HeaderLabel;
    juce::Label m_BodyLabel;
    juce::Label m_SizesLabel;
    juce::TextButton m_Copy;
    juce::TextButton m_DontCopy;
};
