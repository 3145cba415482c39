/*
 * Shows one reusable modal message box and returns the button pressed as a number. ShowMessage
 * fills in the texts, ShowInternal wraps the dialog in a temporary window and runs a modal loop,
 * and a button click ends that loop through EndWith. The run mode and an optional answerer are
 * shared by the whole program: the first can suppress boxes, the second can answer them without a
 * user. A table also maps numeric error codes to text keys.
 */
#include "ui/SMessageDialog.h"

#include "ui/SColorMgr.h"
#include "ui/SImage.h"

namespace
{
// Kept outside the instance, so both settings can be made before the dialog exists and survive
// Destroy.
bool s_bSilent = false;
SMessageDialog::Answerer s_Answerer;

/** Boxes can open only when the run mode allows them and there is a screen to show them on. */
bool CanShowBoxes()
{
    // The primary display is null when JUCE finds no screen, and opening a window would then be
    // pointless.
    return !s_bSilent && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The program icon, read without the missing-file warning (which would need this very box). */
juce::Image ProgramIcon()
{
    const juce::File file = SImage::GetImageFile(kImageIcon64, false);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

/** The front-most desktop window, to centre the box around; null when there is none. */
juce::Component* FrontWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    // JUCE lists desktop components from back to front, so the last index is the front-most.
    const int count = desktop.getNumComponents();
    return count > 0 ? desktop.getComponent(count - 1) : nullptr;
}
} // namespace

std::unique_ptr<SMessageDialog> SMessageDialog::s_pInstance;

// Several codes may share a key: -1429 and -34 both report a full disk. A code not listed gets the
// generic key.
SString SMessageDialogBase::GetErrorKey(long code)
{
    switch (code)
    {
    case -2048: return SString(u"ERR_NO_MOVIE_DATA_FOUND");
    case -2008: return SString(u"ERR_INVALID_MEDIA");
    case -2004: return SString(u"ERR_OPENING_HANDLER");
    case -1429: return SString(u"ERR_DISK_FULL");
    case -223: return SString(u"ERR_INVALID_COMPRESSION_TYPE");
    case -208: return SString(u"ERR_SOUND_FILE_BAD");
    case -192: return SString(u"ERR_APP_RESOURCE_MISSING");
    case -108: return SString(u"ERR_MEMORY_FULL_ERR");
    case -49: return SString(u"ERR_FILE_OPENED_FOR_WRITE");
    case -48: return SString(u"ERR_FILE_EXISTS");
    case -47: return SString(u"ERR_FILE_BUSY");
    case -46: return SString(u"ERR_VOLUME_LOCKED");
    case -45: return SString(u"ERR_FILE_LOCKED");
    case -43: return SString(u"ERR_FILE_NOT_FOUND");
    case -39: return SString(u"ERR_END_OF_FILE_UNEXPECTED");
    case -36: return SString(u"ERR_IO_ERROR");
    case -35: return SString(u"ERR_VOLUME_NOT_FOUND");
    case -34: return SString(u"ERR_DISK_FULL");
    case -20: return SString(u"ERR_CANT_WRITE_TO_FILE");
    case 200: return SString(u"ERR_NOT_AN_AUDIO_FILE");
    case 201: return SString(u"ERR_QUICKTIME_NOT_INSTALLED");
    case 202: return SString(u"ERR_QUICKTIME_NEEDS_UPDATING");
    case 203: return SString(u"ERR_QUICKTIME_INSTALLED_INCORRECTLY");
    case 204: return SString(u"ERR_ACTIVEMOVIE_CANT_OPEN_FILE");
    case 205: return SString(u"ERR_ACTIVEMOVIE_CANT_SAVE");
    case 206: return SString(u"ERR_ACTIVEMOVIE_CANT_COMBINE_AUDIO");
    case 207: return SString(u"ERR_CANT_OPEN_ONLINE_HELP");
    case 209: return SString(u"ERR_SYSTEM_TOO_OLD");
    case 210: return SString(u"ERR_MISSING_PURCHASE_COMPS");
    case 211: return SString(u"ERR_EXPORT_FAILED");
    case 212: return SString(u"ERR_APPLE_PROTECTED_TYPE");
    case 213: return SString(u"ERR_CANT_OPEN_FILE");
    // These three codes are listed so that they do not fall through to the generic error.
    case 300:
    case 301:
    case 302: return SString();
    default: return SString(u"ERR_GENERIC");
    }
}

SMessageDialog* SMessageDialog::Get()
{
    // Created on first use, so a program run that shows no message builds no component. After
    // Destroy the next call builds a new one.
    if (!s_pInstance)
        s_pInstance = std::make_unique<SMessageDialog>();
    return s_pInstance.get();
}

void SMessageDialog::Destroy()
{
    // Lets the program release the box while JUCE is still running; otherwise it would live until
    // static destruction.
    s_pInstance.reset();
}

void SMessageDialog::SetRunMode(const SRunModeInfo& mode)
{
    s_bSilent = mode.m_bSilent;
}

void SMessageDialog::SetAnswerer(Answerer answerer)
{
    s_Answerer = std::move(answerer);
}

SMessageDialog::SMessageDialog()
{
    m_Icon.setImage(ProgramIcon());
    m_Icon.setBounds(20, 20, 64, 64);
    addAndMakeVisible(m_Icon);

    // The layout keeps a 20-pixel margin in a width of 500: the message ends at 105 + 375 = 480,
    // as does OK at 380 + 100. Cancel ends at 360, which leaves 20 pixels before OK.
    m_Message.setBounds(105, 20, 375, 64);
    m_Message.setMinimumHorizontalScale(0.9f);
    m_Message.setText("Message goes here", juce::dontSendNotification);
    m_Message.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(m_Message);

    SImage::SetupCheckboxImages(m_DontShow);
    m_DontShow.setBounds(20, 105, 16, 16);
    m_DontShow.addListener(this);
    // Added without being made visible, as is its label; the check box stays hidden unless a
    // caller shows it.
    addChildComponent(m_DontShow);

    m_DontShowLabel.setBounds(36, 105, 200, 14);
    m_DontShowLabel.setFont(juce::Font(14.0f));
    addChildComponent(m_DontShowLabel);

    m_Ok.setBounds(380, 100, 100, 25);
    m_Ok.addListener(this);
    addAndMakeVisible(m_Ok);

    m_Cancel.setBounds(260, 100, 100, 25);
    m_Cancel.addListener(this);
    addAndMakeVisible(m_Cancel);

    // The buttons end at 100 + 25 = 125, and 20 pixels of margin make 145.
    setSize(500, 145);
}

SMessageDialog::~SMessageDialog() = default;

bool SMessageDialog::ShowMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText)
{
    // The instance is reused, so each call sets every text and visibility again rather than
    // inheriting those of the previous box.
    m_Message.setText(text, juce::dontSendNotification);
    m_Ok.setButtonText(okText);
    m_Cancel.setButtonText(cancelText);
    m_Cancel.setVisible(cancelText.isNotEmpty());
    m_DontShow.setVisible(false);
    m_DontShowLabel.setVisible(false);
    // OK ends with 1 and gives true; Cancel, or a box that could not be shown, gives 0 and so
    // false.
    return ShowInternal("Message") > 0;
}

int SMessageDialog::ShowInternal(const juce::String& title)
{
    // Silent runs take the same result as Cancel, so callers must treat 0 as the answer that needs
    // no consent.
    if (!CanShowBoxes())
        return 0;
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = kBackgroundColor;
    // The window must not delete its content, because the dialog belongs to the static instance or
    // to its caller.
    options.content.setNonOwned(this);
    options.componentToCentreAround = FrontWindow();
    // Escape does not dismiss the box.
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;
    std::unique_ptr<juce::DialogWindow> window(options.create());
    // The delayed calls below can fire after the window has closed; the safe pointer then reads
    // null and they do nothing.
    juce::Component::SafePointer<juce::DialogWindow> safeWindow(window.get());
    juce::Timer::callAfterDelay(100, [safeWindow] {
        if (safeWindow != nullptr)
            safeWindow->setIcon(ProgramIcon());
    });
    if (s_Answerer)
    {
        juce::Component::SafePointer<SMessageDialog> self(this);
        // Runs from within the modal loop, once the window is up. The answerer is tested again
        // because it may have been removed during the 150 ms, and the modal test skips a box
        // already answered. Its number becomes the result of the loop, just like a button's.
        juce::Timer::callAfterDelay(150, [self, safeWindow] {
            if (self != nullptr && safeWindow != nullptr && safeWindow->isCurrentlyModal() && s_Answerer)
                safeWindow->exitModalState(s_Answerer(*self));
        });
    }
    const int result = window->runModalLoop();
    // The dialog is detached before the window is destroyed at the end of this scope, ready to be
    // shown in another one.
    window->setContentNonOwned(nullptr, false);
    return result;
}

void SMessageDialog::EndWith(int result)
{
    // The window is looked up through the parents, so a click while the dialog sits in no window
    // has no effect. The result passed here is what runModalLoop returns.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}

void SMessageDialog::buttonClicked(juce::Button* button)
{
    // OK and Cancel are told apart by address, since both buttons and the check box share this
    // listener.
    if (button == &m_Ok)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
    // The check box is read after the box closes.
}
