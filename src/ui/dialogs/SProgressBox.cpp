#include "ui/dialogs/SProgressBox.h"

#include <cmath>

#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SModalBox.h"

SJuceProgressBox::SJuceProgressBox()
{
    m_Task.setBounds(20, 15, 460, 20);
    m_Task.setText("Main text here", juce::dontSendNotification);
    addAndMakeVisible(m_Task);
    m_Progress.setBounds(20, 50, 460, 20);
    m_Progress.setText("Main text here", juce::dontSendNotification);
    // The progress line shows once a job gives it a text; before that it would read as above.
    addChildComponent(m_Progress);
    m_Bar.setBounds(20, 89, 340, 16);
    m_Bar.setColour(juce::ProgressBar::backgroundColourId, kDarkBackgroundColor);
    m_Bar.setColour(juce::ProgressBar::foregroundColourId, kTextColor);
    addAndMakeVisible(m_Bar);
    m_Cancel.setBounds(380, 85, 100, 25);
    m_Cancel.addListener(this);
    m_Keys.SetButtons(nullptr, &m_Cancel);
    setSize(500, 125);
}

SJuceProgressBox::~SJuceProgressBox()
{
    Finish();
}

void SJuceProgressBox::Begin(SProgressBoxBase* owner, bool canCancel)
{
    m_pOwner = owner;
    m_bCancelled = false;
    m_bCloseAsked = false;
    if (canCancel)
        addAndMakeVisible(m_Cancel);
    else
        removeChildComponent(&m_Cancel);
    if (m_Window != nullptr || !SModalBox::CanShow())
        return;
    // The box owns its window and closes it itself, so nothing is left for the message loop
    // to delete after the job ends.
    m_Window = std::make_unique<SDialogWindow>(m_Title, *this, nullptr);
    // The title bar's close button is the user's Cancel; a job that cannot be cancelled keeps
    // its box open, so it never runs on without one.
    // The request is taken up at the job's next progress update, as a press of Cancel is: the
    // window must not go while it is still handling its own close.
    m_Window->SetCloseHandler([this] {
        if (m_Cancel.isShowing())
            m_bCloseAsked = true;
    });
    m_Window->setIcon(juce::ImageCache::getFromFile(SImage::GetImageFile(kImageIcon64, false)));
    m_Window->enterModalState(true, nullptr, false);
    // A quit that comes meanwhile waits for the job, which it cancels where the user could.
    m_pRunning = std::make_unique<SModalBox::Running>([this] {
        if (m_Cancel.isShowing())
            m_bCloseAsked = true;
    });
}

void SJuceProgressBox::Finish()
{
    if (m_Window != nullptr)
    {
        // The window gives this box, its content, back when it goes.
        m_Window->exitModalState(1);
        m_Window.reset();
    }
    m_pRunning.reset();
}

void SJuceProgressBox::SetTaskMessage(const juce::String& text)
{
    m_Task.setText(text, juce::dontSendNotification);
}

void SJuceProgressBox::SetProgressMessage(const juce::String& text)
{
    m_Progress.setText(text, juce::dontSendNotification);
    m_Progress.setVisible(true);
}

void SJuceProgressBox::SetCurrentValue(double percent)
{
    m_dProgress = percent / 100.0;
    if (m_Window == nullptr)
        return;
    m_Bar.repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    if (m_Window != nullptr && m_Cancel.isShowing() && (m_Cancel.isDown() || m_bCloseAsked))
        CancelByUser();
}

void SJuceProgressBox::StepCurrentValue(short n)
{
    m_nSteps = static_cast<short>(m_nSteps + n);
    SetCurrentValue(m_nMaximum == 0 ? 0.0 : static_cast<double>(m_nSteps) / m_nMaximum * 100.0);
}

void SJuceProgressBox::SetMaximumValue(short maximum)
{
    m_nMaximum = maximum;
}

void SJuceProgressBox::buttonClicked(juce::Button* button)
{
    if (button == &m_Cancel)
        CancelByUser();
}

void SJuceProgressBox::CancelByUser()
{
    // Pressing Cancel must reach the job: close the box (unless the job closes it) and set the
    // owner's cancelled flag, once however long the button is held.
    if (m_bCancelled)
        return;
    m_bCancelled = true;
    if (m_bClosesOnCancel)
        Finish();
    if (m_pOwner != nullptr)
        m_pOwner->Cancel();
}

// ---------------------------------------------------------------------------------------

SProgressBox::SProgressBox(void* ownerWindow, bool canCancel) : SProgressBoxBase(ownerWindow, canCancel) {}

SProgressBox::~SProgressBox()
{
    m_Box.Finish();
}

void SProgressBox::SetTitle(const SString& title)
{
    m_Box.SetTitle(title.GetJuceString());
}

void SProgressBox::SetTaskMessage(const SString& text)
{
    m_Box.SetTaskMessage(text.GetJuceString());
}

void SProgressBox::SetProgressMessage(const SString& text)
{
    m_Box.SetProgressMessage(text.GetJuceString());
}

void SProgressBox::SetMaximumValue(long maximum)
{
    m_Box.SetMaximumValue(static_cast<short>(maximum));
    m_Box.ResetSteps();
    SetCurrentValue(0);
}

void SProgressBox::SetCurrentValue(long value)
{
    m_Box.SetCurrentValue(static_cast<double>(value));
}

void SProgressBox::StepCurrentValue()
{
    m_Box.StepCurrentValue(1);
}

long SProgressBox::GetCurrentValue()
{
    return std::lround(m_Box.GetCurrentValue() * 100.0);
}

void SProgressBox::SetBytesTransferred(double bytes)
{
    // Without a total a share is not a number: the value stays, the interface still gets its turn.
    if (m_dBytesToTransfer <= 0.0)
        m_Box.SetCurrentValue(m_Box.GetCurrentValue() * 100.0);
    else
        SetCurrentValue(static_cast<long>(bytes / m_dBytesToTransfer * 100.0));
}

void SProgressBox::Begin()
{
    m_Box.Begin(this, m_bCanCancel);
    m_bCancelled = false;
}

void SProgressBox::Finish()
{
    m_Box.SetCurrentValue(100.0);
    m_Box.Finish();
}
