#pragma once
// The request to mount the folder of a library location that is missing.

#include <memory>

#include "foundation/files/SFileSpec.h"
#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The question's input and output: the missing folder and whether the user cancelled. It is a
    message listener while it exists; nothing it shows reacts to a volume being mounted: the
    user dismisses it and the caller looks for the folder again.
*/
class SRequestSupportFolderDlgBase : public SCrossPlatformDlg, public SMessageListener
{
public:
    explicit SRequestSupportFolderDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Asks the user to mount the folder; false when the user dismissed the request. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    /** The missing folder; its path is shown when the reference is valid. */
    void SetFolder(const SFileSpec& folder) { m_Folder = folder; }
    const SFileSpec& GetFolder() const { return m_Folder; }
    bool IsCancelled() const { return m_bCancelled; }

protected:
    SFileSpec m_Folder;
    bool m_bCancelled = false;
};

class SRequestSupportFolderDlg : public SRequestSupportFolderDlgBase
{
public:
    explicit SRequestSupportFolderDlg(juce::Component* parent) : SRequestSupportFolderDlgBase(parent) {}

    /** Shows the request, copies the cancelled flag and returns true only for a positive result. */
    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the program icon, the request naming the folder and one button. */
class SQueryRequestSupportFolderDlg : public SQueryDlgBase
{
public:
    SQueryRequestSupportFolderDlg();
    ~SQueryRequestSupportFolderDlg() override;

    void SetFolderPath(const SString& path);
    bool IsCancelled() const { return m_bCancelled; }

    juce::Label& GetLabel() { return m_Label; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    /** The button sets the cancelled flag and ends the dialog with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::ImageComponent m_Icon;
    juce::Label m_Label;
    juce::TextButton m_Cancel;
    bool m_bCancelled = false;
};
