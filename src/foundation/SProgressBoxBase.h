#pragma once

#include "foundation/SString.h"

/**
    The progress box that long jobs report to: file jobs, downloads and renders. The toolkit's
    modal progress box implements it, and so do the monitors that watch jobs without a window.
    Callers read IsCancelled after each step and stop when it is set.
*/
class SProgressBoxBase
{
public:
    virtual ~SProgressBoxBase() = default;

    /** Shows the box and clears the cancelled flag. */
    virtual void Begin() = 0;
    /** Sets the progress to 100 percent and closes the box. */
    virtual void Finish() = 0;
    /** The maximum progress value; resets the current value to 0. */
    virtual void SetMaximumValue(long maximum) = 0;
    /** Shows the current value (0 to the maximum); may let the user press Cancel. */
    virtual void SetCurrentValue(long value) = 0;
    /** Advances the current value by one. */
    virtual void StepCurrentValue() = 0;
    /** Stores the total number of bytes of the job. */
    virtual void SetBytesToTransfer(double total) = 0;
    /** Sets the current value to done / total x 100, truncated. */
    virtual void SetBytesTransferred(double done) = 0;
    /** The box's task line. */
    virtual void SetTaskMessage(const SString& message) = 0;
    /** The box's progress line. */
    virtual void SetProgressMessage(const SString& message) = 0;

    /** True once the user has pressed Cancel (cleared by Begin). */
    bool IsCancelled() const { return m_bCancelled; }

protected:
    bool m_bCancelled = false;
};
