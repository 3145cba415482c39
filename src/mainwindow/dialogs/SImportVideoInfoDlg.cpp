/*
 * Shows codec advice in a modal box unless the user has turned it off. Show checks the stored
 * flag, runs the box over this component and afterwards stores the flag if the box was ticked. The
 * clicks in between only update m_bDontShow, open the web page or end the modal state with 1, so
 * nothing is saved while the dialog is open.
 */
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"

#include "foundation/system/SLocation.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SOpenOrTell.h"
#include "ui/look/SImage.h"

SImportVideoInfoDlg::SImportVideoInfoDlg()
{
    m_Text.setText("Cuesmith Pro 6 supports a variety of common video codecs. The exact support will vary based on "
                   "your platform and installed software. If your video file cannot be opened or does not play "
                   "properly, please try recreating it using a different codec. For more information and "
                   "solutions, please visit the Tunewright website.",
                   juce::dontSendNotification);
    m_Text.setJustificationType(juce::Justification::topLeft);
    m_Text.setBounds(20, 15, 460, 80);
    addAndMakeVisible(m_Text);

    SImage::SetupCheckboxImages(m_DontShowBox);
    m_DontShowBox.setBounds(20, 120, 16, 16);
    m_DontShowBox.addListener(this);
    addAndMakeVisible(m_DontShowBox);
    m_DontShowLabel.setText("Don't show this again", juce::dontSendNotification);
    m_DontShowLabel.setBounds(36, 119, 160, 16);
    addAndMakeVisible(m_DontShowLabel);

    // A link-styled button that opens the page through the desktop's opener.
    m_Link.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    m_Link.setColour(juce::TextButton::textColourOffId, juce::Colour(0xff5aa0e6));
    m_Link.setBounds(310, 118, 170, 20);
    m_Link.addListener(this);
    addAndMakeVisible(m_Link);

    m_OK.setBounds(380, 155, 100, 25);
    m_OK.addListener(this);
    addAndMakeVisible(m_OK);
    m_Keys.SetButtons(&m_OK, &m_OK);

    setSize(500, 195);
}

SImportVideoInfoDlg::~SImportVideoInfoDlg() = default;

juce::String SImportVideoInfoDlg::WebsiteLink()
{
    return SLocation::Get()->BuildSecureLink(SString(u"/support/codecs")).GetJuceString();
}

bool SImportVideoInfoDlg::Show()
{
    // Both early exits give false, the same as a dialog closed without OK, so a caller can't tell
    // from the result whether the tips were shown.
    if (SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellImportVideoInfo))
        return false;
    if (!SModalBox::CanShow())
        return false;
    const int result = SModalBox::Run(*this, "Video Tips", SModalBox::FrontWindow(), SCrossPlatformDlg::AnswerFor(*this));
    // Stored however the dialog was closed, not just on OK. An unticked box writes nothing, so
    // this dialog can set the flag but not clear it.
    if (m_bDontShow)
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellImportVideoInfo, true);
    return result > 0;
}

void SImportVideoInfoDlg::buttonClicked(juce::Button* button)
{
    // Copies the box's current state, so ticking and then unticking it leaves the flag unset.
    if (button == &m_DontShowBox)
        m_bDontShow = m_DontShowBox.getToggleState();
    else if (button == &m_Link)
        SOpenOrTell::WebPage(SString(WebsiteLink()));
    else if (button == &m_OK)
        if (juce::DialogWindow* window = SModalBox::WindowOf(*this))
            window->exitModalState(1);
}
