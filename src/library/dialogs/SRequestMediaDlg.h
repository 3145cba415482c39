#pragma once
// The request to insert a cue's disc when the cue must be copied from a disc that is not mounted.

#include <memory>

#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

class SCueInfo;

/** The question's inputs and outputs: the cue to copy and whether to copy it once its disc is mounted. */
class SRequestMediaDlgBase : public SCrossPlatformDlg
{
public:
    explicit SRequestMediaDlgBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

    /** Asks the user; true to look for the disc again, false to stop copying. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    /** The cue to copy; not owned. */
    void SetCue(SCueInfo* cue) { m_pCue = cue; }
    SCueInfo* GetCue() const { return m_pCue; }
    void SetCopyAtMount(bool copy) { m_bCopyAtMount = copy; }
    bool GetCopyAtMount() const { return m_bCopyAtMount; }

protected:
    SCueInfo* m_pCue = nullptr;
    bool m_bCopyAtMount = false;
};

/**
    The request-media question. It is a message listener while it exists; nothing it shows
    reacts to a disc being mounted: the user dismisses it and the caller looks again.
*/
class SRequestMediaDlg : public SRequestMediaDlgBase, public SMessageListener
{
public:
    explicit SRequestMediaDlg(juce::Component* parent);

    /**
        Shows the question; stores the check box's state in the copy-at-mount flag (also when
        the window was closed) and returns true when the dialog ended with the box ticked.
    */
    bool Show(juce::Component* parent, juce::Component** sheet) override;
};

/** The content: the program icon, the request, the copy-at-mount check box and one button. */
class SQueryRequestMediaDlg : public SQueryDlgBase
{
public:
    SQueryRequestMediaDlg();
    ~SQueryRequestMediaDlg() override;

    /** Fills the request with the cue's library name and the check box's label with the cue's name. */
    void SetNames(const SString& libraryName, const SString& cueName);

    juce::Label& GetMainLabel() { return m_MainLabel; }
    juce::Label& GetSecondaryLabel() { return m_SecondaryLabel; }
    juce::DrawableButton& GetCheckbox() { return m_Checkbox; }
    juce::TextButton& GetButton() { return m_Button; }

    /** The button ends the dialog with the check box's state: 1 ticked, 0 not. */
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStringPak> m_StringPak;
    juce::ImageComponent m_Icon;
    juce::Label m_MainLabel;
    juce::DrawableButton m_Checkbox{"Copy At Mount", juce::DrawableButton::ImageFitted};
    juce::Label m_SecondaryLabel;
    juce::TextButton m_Button;
};
