#pragma once
// The progress box of long main-thread jobs. Each update runs the toolkit's message loop for
// 5 ms, so the interface stays alive and the Cancel button can be pressed.

#include <memory>

#include "JuceHeader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/text/SString.h"
#include "ui/dialogs/SDialogKeys.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SModalBox.h"

/**
    The toolkit box: task and progress lines, a bar and, when allowed, Cancel. Escape presses
    Cancel while the box has the keyboard, and so cancels the job and closes the box as Cancel
    does; a box without Cancel ignores it.
*/
class SJuceProgressBox : public juce::Component, public juce::Button::Listener
{
public:
    SJuceProgressBox();
    ~SJuceProgressBox() override;

    /** Opens the box without blocking (nothing opens when boxes may not be shown: silent run
        mode, no display, not the main thread). The window is exactly the box's size; its
        title bar's close button cancels as Cancel does, and does nothing for a box without
        Cancel. */
    void Begin(SProgressBoxBase* owner, bool canCancel);
    /** Closes the box. */
    void Finish();
    /** The title of the next Begin. */
    void SetTitle(const juce::String& title) { m_Title = title; }
    void SetTaskMessage(const juce::String& text);
    /** The progress line's text; the line shows from the first one on. */
    void SetProgressMessage(const juce::String& text);
    /** Shows percent, runs the message loop for 5 ms and checks Cancel. */
    void SetCurrentValue(double percent);
    /** The progress, 0 to 1. */
    double GetCurrentValue() const { return m_dProgress; }
    void StepCurrentValue(short n);
    void SetMaximumValue(short maximum);
    void ResetSteps() { m_nSteps = 0; }
    /** The text of the Cancel button ("Cancel" until changed). */
    void SetCancelText(const juce::String& text) { m_Cancel.setButtonText(text); }
    /**
        Whether Cancel also closes the box (so it does unless told otherwise). A job that shows
        its end for a moment after a cancel keeps the box open and closes it with Finish.
    */
    void SetClosesOnCancel(bool closes) { m_bClosesOnCancel = closes; }

    bool IsOpen() const { return m_Window != nullptr; }
    /** The window the box shows in; null while it is not open. */
    SDialogWindow* GetWindow() const { return m_Window.get(); }
    bool IsCancelShown() const { return m_Cancel.isShowing(); }
    juce::String GetTaskText() const { return m_Task.getText(); }
    juce::String GetProgressText() const { return m_Progress.getText(); }
    bool IsProgressLineShown() const { return m_Progress.isVisible(); }

    void buttonClicked(juce::Button* button) override;

private:
    void CancelByUser();

    SProgressBoxBase* m_pOwner = nullptr;
    juce::String m_Title;
    juce::Label m_Task;
    juce::Label m_Progress;
    double m_dProgress = 0.45;
    juce::ProgressBar m_Bar{m_dProgress};
    juce::TextButton m_Cancel{"Cancel"};
    /** Escape is Cancel while the box has it. */
    SDialogKeys m_Keys{*this};
    short m_nMaximum = 0;
    short m_nSteps = 0;
    bool m_bClosesOnCancel = true;
    bool m_bCancelled = false; ///< the user cancelled this run: tell the owner once
    bool m_bCloseAsked = false; ///< the title bar's close button was pressed: a Cancel at the next update
    std::unique_ptr<SDialogWindow> m_Window;
    /** While the window is open: a quit cancels the job as the close button does. */
    std::unique_ptr<SModalBox::Running> m_pRunning;
};

/** The modal progress box for a window. */
class SProgressBox : public SProgressBoxBase
{
public:
    explicit SProgressBox(void* ownerWindow = nullptr, bool canCancel = true);
    ~SProgressBox() override;

    void SetTitle(const SString& title) override;
    void SetTaskMessage(const SString& text) override;
    void SetProgressMessage(const SString& text) override;
    void SetMaximumValue(long maximum) override;
    void SetCurrentValue(long value) override;
    void StepCurrentValue() override;
    long GetCurrentValue() override;
    void SetBytesTransferred(double bytes) override;
    void Begin() override;
    void Finish() override;

    SJuceProgressBox& GetBox() { return m_Box; }

private:
    SJuceProgressBox m_Box;
};
