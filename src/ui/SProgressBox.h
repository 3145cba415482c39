#pragma once

#include <memory>
// The progress box of long main-thread jobs. Each update runs the toolkit's message loop for
// 5 ms, so the interface stays alive and the Cancel button can be pressed.

#include "JuceHeader.h"
#include "foundation/SString.h"

/** What long jobs report their progress to. */
class SProgressBoxBase
{
public:
    using CancelCallback = void (*)(SProgressBoxBase*);

    SProgressBoxBase(void* ownerWindow, bool canCancel) : m_bCanCancel(canCancel), m_pOwnerWindow(ownerWindow) {}
    virtual ~SProgressBoxBase() = default;

    virtual void SetTitle(const SString& title) = 0;
    virtual void SetTaskMessage(const SString& text) = 0;
    virtual void SetProgressMessage(const SString& text) = 0;
    /** The maximum progress value; the current value starts again at 0. */
    virtual void SetMaximumValue(long maximum) = 0;
    /** The current value in percent (0 to the maximum). */
    virtual void SetCurrentValue(long value) = 0;
    virtual void SetIndeterminate(bool) {}
    /** One step further. */
    virtual void StepCurrentValue() = 0;
    virtual long GetCurrentValue() = 0;
    /** The total of a byte-counted job. */
    virtual void SetBytesToTransfer(double bytes) { m_dBytesToTransfer = bytes; }
    /** The current value as done ÷ total in percent, truncated; nothing while the total is 0. */
    virtual void SetBytesTransferred(double bytes) = 0;
    virtual void SetCanCancel(bool canCancel) { m_bCanCancel = canCancel; }
    /** Shows the box and clears the cancelled flag. */
    virtual void Begin() = 0;
    /** 100 percent, then closes the box. */
    virtual void Finish() = 0;

    /** Set when the user cancelled; the job reads it after each step and stops. */
    bool IsCancelled() const noexcept { return m_bCancelled; }
    /** Marks the job cancelled and calls the cancel callback. */
    void Cancel();
    void SetCancelCallback(CancelCallback callback) noexcept { m_pCancelCallback = callback; }

protected:
    bool m_bCanCancel = false;
    bool m_bCancelled = false;
    double m_dBytesToTransfer = 0.0;
    void* m_pOwnerWindow = nullptr;
    CancelCallback m_pCancelCallback = nullptr;
};

/** The toolkit box: task and progress lines, a bar and, when allowed, Cancel. */
class SJuceProgressBox : public juce::Component, public juce::Button::Listener
{
public:
    SJuceProgressBox();
    ~SJuceProgressBox() override;

    /** Opens the box without blocking (nothing opens when boxes may not be shown). */
    void Begin(SProgressBoxBase* owner, bool canCancel);
    /** Closes the box. */
    void Finish();
    /** The title of the next Begin. */
    void SetTitle(const juce::String& title) { m_Title = title; }
    void SetTaskMessage(const juce::String& text);
    void SetProgressMessage(const juce::String& text);
    /** Shows percent, runs the message loop for 5 ms and checks Cancel. */
    void SetCurrentValue(double percent);
    /** The progress, 0 to 1. */
    double GetCurrentValue() const { return m_dProgress; }
    void StepCurrentValue(short n);
    void SetMaximumValue(short maximum);
    void ResetSteps() { m_nSteps = 0; }

    bool IsOpen() const { return m_Window != nullptr; }
    bool IsCancelShown() const { return m_Cancel.isShowing(); }
    juce::String GetTaskText() const { return m_Task.getText(); }
    juce::String GetProgressText() const { return m_Progress.getText(); }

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
    short m_nMaximum = 0;
    short m_nSteps = 0;
    std::unique_ptr<juce::DialogWindow> m_Window;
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
