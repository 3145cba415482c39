#pragma once

#include <atomic>

#include "foundation/text/SString.h"

/**
    The progress box that long jobs report to: file jobs, downloads and renders. The toolkit's
    modal progress box implements it, and so do the monitors that watch jobs without a window.
    Callers read IsCancelled after each step and stop when it is set; a job on a thread of its
    own may read it while the message thread cancels.
*/
class SProgressBoxBase
{
public:
    /** Called after the user's cancel has set the cancelled flag. */
    using CancelCallback = void (*)(SProgressBoxBase*);

    SProgressBoxBase() = default;
    /** A box for a window (kept, not used by the boxes of this program) that may offer Cancel. */
    SProgressBoxBase(void* ownerWindow, bool canCancel) : m_bCanCancel(canCancel), m_pOwnerWindow(ownerWindow) {}
    virtual ~SProgressBoxBase() = default;

    /** The title of the box; taken when the box opens, so set it before Begin. */
    virtual void SetTitle(const SString&) {}
    /** The box's task line. */
    virtual void SetTaskMessage(const SString& message) = 0;
    /** The box's progress line. */
    virtual void SetProgressMessage(const SString& message) = 0;
    /** The maximum progress value; resets the current value to 0. */
    virtual void SetMaximumValue(long maximum) = 0;
    /** Shows the current value (0 to the maximum); may let the user press Cancel. */
    virtual void SetCurrentValue(long value) = 0;
    /** Switches a bar without a known end on or off; boxes without one ignore it. */
    virtual void SetIndeterminate(bool) {}
    /** Advances the current value by one. */
    virtual void StepCurrentValue() = 0;
    /** The current value in percent. */
    virtual long GetCurrentValue() { return 0; }
    /** Stores the total number of bytes of the job. */
    virtual void SetBytesToTransfer(double total) { m_dBytesToTransfer = total; }
    /** Sets the current value to done / total x 100, truncated. */
    virtual void SetBytesTransferred(double done) = 0;
    /** Whether the next Begin offers a Cancel button. */
    virtual void SetCanCancel(bool canCancel) { m_bCanCancel = canCancel; }
    /** Shows the box and clears the cancelled flag. */
    virtual void Begin() = 0;
    /** Sets the progress to 100 percent and closes the box. */
    virtual void Finish() = 0;

    /** True once the user has pressed Cancel (cleared by Begin). */
    bool IsCancelled() const { return m_bCancelled; }
    bool CanCancel() const { return m_bCanCancel; }
    /** Marks the job cancelled and calls the cancel callback. */
    void Cancel()
    {
        m_bCancelled = true;
        if (m_pCancelCallback != nullptr)
            m_pCancelCallback(this);
    }
    void SetCancelCallback(CancelCallback callback) { m_pCancelCallback = callback; }

protected:
    bool m_bCanCancel = false;
    std::atomic<bool> m_bCancelled{false};
    double m_dBytesToTransfer = 0.0;
    void* m_pOwnerWindow = nullptr;
    CancelCallback m_pCancelCallback = nullptr;
};

/**
    A box that shows nothing: a job run where nobody watches it. Its cancel still reaches the job
    (from any thread), and Begin keeps a cancel that came before it.
*/
class SUnseenProgressBox final : public SProgressBoxBase
{
public:
    void SetTaskMessage(const SString&) override {}
    void SetProgressMessage(const SString&) override {}
    void SetMaximumValue(long) override {}
    void SetCurrentValue(long) override {}
    void StepCurrentValue() override {}
    void SetBytesTransferred(double) override {}
    void Begin() override {}
    void Finish() override {}
};
