#pragma once
// A test program that hangs says where: after TW_TEST_HANG_SECONDS (600 unless set; 0 turns the
// watch off) it prints the stack of each of its threads and ends with exit code 124, well before
// ctest's own time limit would end it without a word.

#include <condition_variable>
#include <mutex>
#include <thread>

/** Watches the run from construction to destruction. */
class HangWatch
{
public:
    HangWatch();
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    void Watch(double seconds);

    std::mutex m_Lock;
    std::condition_variable m_Ended;
    bool m_bEnded = false;
    std::thread m_Thread;
};
