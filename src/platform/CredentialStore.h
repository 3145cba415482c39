#pragma once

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
    unavailable, ///< no credential store is running; nothing can be remembered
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

    /** Whether items can be stored at all (a Secret Service is reachable). */
    virtual bool IsAvailable() = 0;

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

/** The Secret Service store (GNOME Keyring, KWallet and the like) reached through libsecret. */
class SecretServiceCredentialStore final : public CredentialStore
{
public:
    bool IsAvailable() override;
    CredentialResult Store(const std::string& service, const std::string& account,
                           const std::string& secret) override;
    std::optional<std::string> Find(const std::string& service, const std::string& account,
                                    CredentialResult* result = nullptr) override;
    CredentialResult Remove(const std::string& service, const std::string& account) override;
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
