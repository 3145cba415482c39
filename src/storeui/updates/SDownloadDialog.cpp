/*
 * Shows the downloads window and passes its buttons and its closing on to the monitor. Show
 * creates the window when there is none; Close only hides it, while closing by the user deletes
 * it. The button states are remembered in the dialog and applied to a new window, but texts go
 * straight to the labels and need a window to exist.
 */
#include "storeui/updates/SDownloadDialog.h"

#include "storeui/updates/SDownloadMonitor.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

class SDownloadDialog::Window : public juce::DocumentWindow
{
public:
    explicit Window(SDownloadDialog& owner)
        : juce::DocumentWindow("Downloads", kBackgroundColor, juce::DocumentWindow::closeButton), m_Owner(owner),
          m_Content(owner)
    {
        setUsingNativeTitleBar(true);
        setResizable(false, false);
        // The content stays a member of the window, and the true makes the window take its size
        // from it.
        setContentNonOwned(&m_Content, true);
        setIcon(SModalBox::ProgramIcon());
    }
    // Members are destroyed before the base class, so the base lets go of m_Content first.
    ~Window() override { clearContentComponent(); }

    void closeButtonPressed() override
    {
        // The owner deletes this window: leave the toolkit's call first.
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<Window>(this)] {
            // The pointer turns null if the window is deleted before the queued call runs; the
            // close is then not reported.
            if (safe != nullptr)
                safe->m_Owner.OnClose();
        });
        setVisible(false);
    }

    Content& GetContent() { return m_Content; }

private:
    SDownloadDialog& m_Owner;
    Content m_Content;
};

SDownloadDialog::Content::Content(SDownloadDialog& owner) : m_Owner(owner)
{
    for (juce::Label* label : {&welcome, &packName, &task, &progress})
    {
        label->setColour(juce::Label::textColourId, kBrightTextColor);
        addAndMakeVisible(*label);
    }
    packName.setFont(juce::Font(15.0f, juce::Font::bold));
    for (juce::TextButton* button : {&cancel, &resume})
    {
        button->addListener(this);
        // Both buttons start disabled until SetCanCancel or SetCanResume enables them.
        button->setEnabled(false);
        addAndMakeVisible(*button);
    }
    setSize(kWidth, kHeight);
}

SDownloadDialog::Content::~Content() = default;

void SDownloadDialog::Content::resized()
{
    const int w = getWidth() - 40;
    welcome.setBounds(20, 10, w, 18);
    packName.setBounds(20, 32, w, 20);
    task.setBounds(20, 56, w, 18);
    progress.setBounds(20, 78, w, 18);
    // The buttons hang from the bottom right corner: a margin of 20 beside Cancel, and 10 between
    // the two.
    resume.setBounds(getWidth() - 220, getHeight() - 38, 95, 25);
    cancel.setBounds(getWidth() - 115, getHeight() - 38, 95, 25);
}

void SDownloadDialog::Content::buttonClicked(juce::Button* button)
{
    if (button == &cancel)
        m_Owner.OnCancel();
    else if (button == &resume)
        m_Owner.OnResume();
}

SDownloadDialog::SDownloadDialog(SDownloadMonitor& monitor) : m_Monitor(monitor) {}

SDownloadDialog::~SDownloadDialog() = default;

// A window hidden by Close is reused with its texts. False means that no window exists and none
// can be shown now.
bool SDownloadDialog::Show(juce::Component* owner)
{
    if (!m_Window)
    {
        if (!SModalBox::CanShow())
            return false;
        m_Window = std::make_unique<Window>(*this);
        m_Window->centreAroundComponent(owner != nullptr ? owner : SModalBox::FrontWindow(), m_Window->getWidth(),
                                        m_Window->getHeight());
        // Applies the states that were set while there was no window, since new buttons start
        // disabled.
        SetCanCancel(m_bCanCancel);
        SetCanResume(m_bCanResume);
    }
    m_Window->setVisible(true);
    m_Window->toFront(true);
    return true;
}

void SDownloadDialog::Close()
{
    if (m_Window)
        m_Window->setVisible(false);
}

bool SDownloadDialog::IsVisible() const
{
    return m_Window && m_Window->isVisible();
}

bool SDownloadDialog::IsFocused() const
{
    return m_Window && m_Window->isActiveWindow();
}

// The state is stored even without a window, so that Show can apply it later.
void SDownloadDialog::SetCanCancel(bool canCancel)
{
    m_bCanCancel = canCancel;
    if (m_Window)
        m_Window->GetContent().cancel.setEnabled(canCancel);
}

void SDownloadDialog::SetCanResume(bool canResume)
{
    m_bCanResume = canResume;
    if (m_Window)
        m_Window->GetContent().resume.setEnabled(canResume);
}

void SDownloadDialog::OnClose()
{
    // The window goes first, so the monitor already finds GetWindow null and IsVisible false when
    // it is told.
    m_Window.reset();
    m_Monitor.OnClose();
}

void SDownloadDialog::OnCancel()
{
    m_Monitor.OnCancel();
}

void SDownloadDialog::OnResume()
{
    m_Monitor.OnResume();
}

// Without a window the text is dropped, not stored, so it has to be set again after Show creates
// one. The other three text setters work the same way.
void SDownloadDialog::SetWelcomeText(const SString& text)
{
    if (m_Window)
        m_Window->GetContent().welcome.setText(text.GetJuceString(), juce::dontSendNotification);
}

void SDownloadDialog::SetPackName(const SString& text)
{
    if (m_Window)
        m_Window->GetContent().packName.setText(text.GetJuceString(), juce::dontSendNotification);
}

void SDownloadDialog::SetTaskMessage(const SString& text)
{
    if (m_Window)
        m_Window->GetContent().task.setText(text.GetJuceString(), juce::dontSendNotification);
}

void SDownloadDialog::SetProgressMessage(const SString& text)
{
    if (m_Window)
        m_Window->GetContent().progress.setText(text.GetJuceString(), juce::dontSendNotification);
}

// The pointer is valid only until the window is deleted, by OnClose or with the dialog, so it
// should not be kept.
SDownloadDialog::Content* SDownloadDialog::GetContent() const
{
    return m_Window ? &m_Window->GetContent() : nullptr;
}

juce::DocumentWindow* SDownloadDialog::GetWindow() const
{
    return m_Window.get();
}
