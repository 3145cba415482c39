#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform
{
/** Where a remembered secret ended up, or why it did not. */
enum class CredentialResult
{
    ok,          ///< the store did what was asked
    notFound,    ///< no item for that service and account
    unavailable, ///< no keyring to keep it: none running, none made yet, or it is locked
    timedOut,    ///< the store did not answer within the time limit; nothing is known
    failed       ///< the store refused or reported an error
};

/**
    The system's store of generic password items, each addressed by a service and an account
    (both UTF-8). Secrets pass through as UTF-8 text and are never logged.
*/
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    /** Whether items can be stored at all, without asking the user anything. */
    virtual bool IsAvailable() = 0;

    /** Whether a call may wait on another process (then callers keep it off the message thread). */
    virtual bool MayBlock() const { return true; }

    /** Stores the secret, replacing an existing item of the same service and account. */
    virtual CredentialResult Store(const std::string& service, const std::string& account,
                                   const std::string& secret) = 0;

    /** The item's secret, or nothing; `result` (when given) tells why nothing came back. */
    virtual std::optional<std::string> Find(const std::string& service, const std::string& account,
                                            CredentialResult* result = nullptr) = 0;

    /** Deletes the item; removing an absent item is not an error (notFound is returned). */
    virtual CredentialResult Remove(const std::string& service, const std::string& account) = 0;

    /** The process-wide store backed by the desktop's Secret Service (libsecret). */
    static std::shared_ptr<CredentialStore> System();
};

/**
    The Secret Service store (GNOME Keyring, KWallet and the like) reached through libsecret.

    It never asks the user anything: a locked item or keyring is not unlocked, and a missing
    default keyring is not made (either would show the desktop's password prompt and wait for
    it). Those cases answer unavailable. Every call gives up after the time limit (the pending
    bus calls are cancelled) and answers timedOut, so a service that never answers costs at most
    that long, on whichever thread calls.
*/
class SecretServiceCredentialStore final : public CredentialStore
{
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    explicit SecretServiceCredentialStore(std::chrono::milliseconds limit = kDefaultLimit) : m_Limit(limit) {}

    /** True when the service answers and its default keyring exists and is unlocked. */
    bool IsAvailable() override;
    CredentialResult Store(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> Find(const std::string& service, const std::string& account,
                                    CredentialResult* result = nullptr) override;
    CredentialResult Remove(const std::string& service, const std::string& account) override;

private:
    std::chrono::milliseconds m_Limit;
};

/** A store that lives in memory only, for tests; it can pretend to be unavailable. */
class InMemoryCredentialStore final : public CredentialStore
{
public:
    explicit InMemoryCredentialStore(bool available = true) : m_Available(available) {}

    void SetAvailable(bool available) { m_Available = available; }
    /** Number of items held. */
    size_t Count() const { return m_Items.size(); }

    bool IsAvailable() override { return m_Available; }
    bool MayBlock() const override { return false; }
    CredentialResult Store(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> Find(const std::string& service, const std::string& account,
                                    CredentialResult* result = nullptr) override;
    CredentialResult Remove(const std::string& service, const std::string& account) override;

private:
    bool m_Available;
    std::map<std::pair<std::string, std::string>, std::string> m_Items;
};
} // namespace platform
