/*
 * Every call counts itself, then blocks in Hold until Release opens the store for good. A test can
 * thus wait for IsHolding, act while the call is stuck, and then let it finish.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/credentials/CredentialStore.h"

/** A store whose every call waits until the test lets it go, as a keyring daemon waiting on a prompt does. */
class HeldCredentialStore final : public platform::CredentialStore
{
public:
    bool IsAvailable() override { return Hold(), true; }
    platform::CredentialResult Store(const std::string&, const std::string&, const std::string&) override
    {
        ++stores;
        Hold();
        return platform::CredentialResult::ok;
    }
    std::optional<std::string> Find(const std::string&, const std::string&, platform::CredentialResult* result) override
    {
        /* Counted before the wait, so a test sees that the call arrived while it is still held. */
        ++finds;
        Hold();
        if (result != nullptr)
            *result = platform::CredentialResult::ok;
        /* The same secret comes back whatever was asked for, and Store keeps nothing. */
        return std::string("late");
    }
    platform::CredentialResult Remove(const std::string&, const std::string&) override { return Hold(), platform::CredentialResult::ok; }

    void Release()
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        m_bReleased = true;
        m_Released.notify_all();
    }
    bool IsHolding() const { return holding > 0; }

    std::atomic<int> finds{0};
    std::atomic<int> stores{0};
    std::atomic<int> holding{0};

private:
    void Hold()
    {
        ++holding;
        std::unique_lock<std::mutex> guard(m_Mutex);
        /* The flag is never reset, so calls made after Release, or racing with it, pass straight
           through. */
        m_Released.wait(guard, [this] { return m_bReleased; });
        --holding;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_bReleased = false;
};
