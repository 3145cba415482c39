#pragma once
// Several message-thread timers in one owner: each sub-timer's tick calls the owner's
// OnTimerHit with the sub-timer's index.

#include <memory>
#include <vector>

#include "JuceHeader.h"

class SMultiTimer;

/** One timer of a multi-timer. */
class SSubTimer : public juce::Timer
{
public:
    SSubTimer(unsigned index, SMultiTimer& owner) : m_uIndex(index), m_Owner(owner) {}
    ~SSubTimer() override { stopTimer(); }

    unsigned GetIndex() const noexcept { return m_uIndex; }
    void timerCallback() override;

private:
    unsigned m_uIndex;
    SMultiTimer& m_Owner;
};

class SMultiTimer
{
public:
    /** count sub-timers, indexes 0 to count − 1, all stopped. */
    explicit SMultiTimer(unsigned count);
    SMultiTimer(const SMultiTimer&) = delete;
    SMultiTimer& operator=(const SMultiTimer&) = delete;
    /** Stops and deletes every sub-timer; none calls this owner afterwards. */
    virtual ~SMultiTimer();

    /** An index not below the count is ignored. */
    void StartTimer(unsigned index, unsigned intervalMs);
    void StopTimer(unsigned index);
    /** Whether the sub-timer runs; false for an index not below the count. */
    bool IsTimerRunning(unsigned index) const;
    unsigned GetNumTimers() const noexcept { return static_cast<unsigned>(m_Timers.size()); }

    virtual void OnTimerHit(unsigned index) = 0;

private:
    std::vector<std::unique_ptr<SSubTimer>> m_Timers;
};
