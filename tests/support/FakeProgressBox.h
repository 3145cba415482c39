/*
 * Stands in for a progress box on screen: whatever a job reports lands in public fields for the
 * test to check, and values, byte counts and steps all pass through one counter that raises the
 * inherited cancel flag.
 */
#pragma once

#include <vector>

#include "foundation/jobs/SProgressBoxBase.h"

/** A progress box that records what it is told and cancels after a set number of updates (values, byte counts and steps). */
class FakeProgressBox : public SProgressBoxBase
{
public:
    explicit FakeProgressBox(int cancelAfterUpdates = -1) : m_cancelAfter(cancelAfterUpdates) {}

    void Begin() override
    {
        ++begun;
        /* Only the flag is cleared here; the count of updates runs on across repeated calls. */
        m_bCancelled = false;
    }
    void Finish() override { ++finished; }
    void SetMaximumValue(long maximum) override { this->maximum = maximum; }
    void SetCurrentValue(long value) override
    {
        values.push_back(value);
        Count();
    }
    void StepCurrentValue() override
    {
        ++steps;
        Count();
    }
    void SetBytesToTransfer(double total) override { this->total = total; }
    void SetBytesTransferred(double done) override
    {
        transferred.push_back(done);
        Count();
    }
    void SetTaskMessage(const SString& message) override { task = message; }
    void SetProgressMessage(const SString& message) override { progressLine = message; }

    int begun = 0;
    int finished = 0;
    long maximum = 0;
    int steps = 0;
    double total = 0;
    std::vector<long> values;
    std::vector<double> transferred;
    SString task;
    SString progressLine;

private:
    void Count()
    {
        /* With 3, the third update sets the flag; 0 and 1 both cancel at the first. A negative
           limit never cancels. */
        if (m_cancelAfter >= 0 && ++m_updates >= m_cancelAfter)
            m_bCancelled = true;
    }
    int m_cancelAfter;
    int m_updates = 0;
};
