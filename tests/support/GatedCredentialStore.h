#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/credentials/CredentialStore.h"

/**
    A store in memory whose calls wait while its gate is shut, as a keyring daemon that is slow
    to answer does; opened, every call goes through in the order made. It records the calls it
    has carried out ("find", "store", "remove", "check"), in order.
*/
class GatedCredentialStore final : public platform::CredentialStore
{
public:
    bool MayBlock() const override { return true; }
    bool IsAvailable() override
    {
        std::unique_lock<std::mutex> guard = Pass("check");
        return m_Items.IsAvailable();
    }
    platform::CredentialResult Store(const std::string& service, const std::string& account,
                                     const std::string& secret) override
    {
        std::unique_lock<std::mutex> guard = Pass("store");
        return m_Items.Store(service, account, secret);
    }
    std::optional<std::string> Find(const std::string& service, const std::string& account,
                                    platform::CredentialResult* result) override
    {
        std::unique_lock<std::mutex> guard = Pass("find");
        return m_Items.Find(service, account, result);
    }
    platform::CredentialResult Remove(const std::string& service, const std::string& account) override
    {
        std::unique_lock<std::mutex> guard = Pass("remove");
        return m_Items.Remove(service, account);
    }

    void Shut()
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        m_bOpen = false;
    }
    void Open()
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        m_bOpen = true;
        m_Changed.notify_all();
    }
    /** Puts an item in place without going through the gate. */
    void Put(const std::string& service, const std::string& account, const std::string& secret)
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        m_Items.Store(service, account, secret);
    }
    std::optional<std::string> Peek(const std::string& service, const std::string& account)
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        return m_Items.Find(service, account);
    }
    /** The calls carried out so far, in order. */
    std::vector<std::string> Calls()
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        return m_Calls;
    }
    /** Whether a call waits at the shut gate now. */
    bool IsHolding()
    {
        const std::lock_guard<std::mutex> guard(m_Mutex);
        return m_Holding > 0;
    }

private:
    /** Waits at the gate, then holds the lock for the call and records it. */
    std::unique_lock<std::mutex> Pass(const char* call)
    {
        std::unique_lock<std::mutex> guard(m_Mutex);
        ++m_Holding;
        m_Changed.wait(guard, [this] { return m_bOpen; });
        --m_Holding;
        m_Calls.push_back(call);
        return guard;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bOpen = true;
    int m_Holding = 0;
    std::vector<std::string> m_Calls;
    platform::InMemoryCredentialStore m_Items;
};
