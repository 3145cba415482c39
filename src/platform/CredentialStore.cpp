/*
 * Keeps secrets under a service and account pair, either in the desktop's Secret Service or in a
 * map. The libsecret calls are synchronous, so the calling thread waits for the service's reply.
 * Each of them is preceded by a check that a session bus is configured, and its GError is turned
 * into a result code by ResultOfError. The in-memory store follows the same result rules, with a
 * flag in place of the bus.
 */
#include "platform/CredentialStore.h"

#include "platform/SessionBus.h"

#include <libsecret/secret.h>

namespace platform
{
namespace
{
/** Generic password items: one service (the application id) and one account name. */
const SecretSchema* PasswordSchema()
{
    // Not matching the schema name makes lookups compare the attributes alone. The entry with a
    // null name ends the attribute list. The schema is static, so the pointer handed out stays
    // valid.
    static const SecretSchema schema = {
        "com.tunewright.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

/** Frees a GError and tells whether it meant "no service" rather than a refusal. */
CredentialResult ResultOfError(GError* error)
{
    // Bus and I/O errors count as a service that could not be reached; other domains, such as
    // libsecret's own, count as a failure. The domain has to be read before the error is freed.
    const bool unavailable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
    g_error_free(error);
    return unavailable ? CredentialResult::unavailable : CredentialResult::failed;
}
} // namespace

std::shared_ptr<CredentialStore> CredentialStore::System()
{
    // The static pointer holds a reference of its own, so the store outlives callers that drop
    // theirs.
    static const std::shared_ptr<CredentialStore> store = std::make_shared<SecretServiceCredentialStore>();
    return store;
}

bool SecretServiceCredentialStore::IsAvailable()
{
    if (!SessionBusConfigured())
        return false;
    // A proxy alone is made on any bus: opening a session asks the service itself, so only a
    // Secret Service that replies makes the store available.
    GError* error = nullptr;
    // The call hands over a reference, which is released below; it was needed just to see whether
    // a session opens.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr)
    {
        if (error != nullptr)
            g_error_free(error);
        return false;
    }
    g_object_unref(service);
    return true;
}

CredentialResult SecretServiceCredentialStore::Store(const std::string& service, const std::string& account,
                                                     const std::string& secret)
{
    if (!SessionBusConfigured())
        return CredentialResult::unavailable;
    // The label is what keyring programs display; Find and Remove go by the two attributes
    // instead.
    const std::string label = service + " " + account;
    GError* error = nullptr;
    // The attributes are a variadic list of name and value pairs: the names must be those of the
    // schema, and the final null ends the list.
    const gboolean stored = secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), nullptr, &error, "service", service.c_str(),
                                                       "account", account.c_str(), nullptr);
    if (error != nullptr)
        return ResultOfError(error);
    return stored ? CredentialResult::ok : CredentialResult::failed;
}

std::optional<std::string> SecretServiceCredentialStore::Find(const std::string& service, const std::string& account,
                                                              CredentialResult* result)
{
    // An absent item gives null without an error, so this starting value stands unless an error or
    // a secret replaces it.
    CredentialResult outcome = CredentialResult::notFound;
    std::optional<std::string> secret;
    if (!SessionBusConfigured())
        outcome = CredentialResult::unavailable;
    else
    {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "service", service.c_str(),
                                                   "account", account.c_str(), nullptr);
        if (error != nullptr)
            outcome = ResultOfError(error);
        if (found != nullptr)
        {
            // Copied first, since secret_password_free wipes and releases the text.
            secret = std::string(found);
            secret_password_free(found);
            outcome = CredentialResult::ok;
        }
    }
    if (result != nullptr)
        *result = outcome;
    return secret;
}

CredentialResult SecretServiceCredentialStore::Remove(const std::string& service, const std::string& account)
{
    if (!SessionBusConfigured())
        return CredentialResult::unavailable;
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(PasswordSchema(), nullptr, &error, "service", service.c_str(),
                                                        "account", account.c_str(), nullptr);
    // The error is tested first, because the return value is false both for a failure and for no
    // matching item.
    if (error != nullptr)
        return ResultOfError(error);
    return removed ? CredentialResult::ok : CredentialResult::notFound;
}

CredentialResult InMemoryCredentialStore::Store(const std::string& service, const std::string& account,
                                                const std::string& secret)
{
    if (!m_Available)
        return CredentialResult::unavailable;
    // Indexing inserts a new pair or overwrites the secret of an existing one, so Count grows just
    // for new pairs.
    m_Items[{service, account}] = secret;
    return CredentialResult::ok;
}

std::optional<std::string> InMemoryCredentialStore::Find(const std::string& service, const std::string& account,
                                                         CredentialResult* result)
{
    CredentialResult outcome = CredentialResult::unavailable;
    std::optional<std::string> secret;
    if (m_Available)
    {
        const auto item = m_Items.find({service, account});
        outcome = item == m_Items.end() ? CredentialResult::notFound : CredentialResult::ok;
        if (item != m_Items.end())
            secret = item->second;
    }
    // Reached on every path, so a caller that passes a result gets it written even when a secret
    // was found.
    if (result != nullptr)
        *result = outcome;
    return secret;
}

CredentialResult InMemoryCredentialStore::Remove(const std::string& service, const std::string& account)
{
    if (!m_Available)
        return CredentialResult::unavailable;
    // Keys are unique, so erase returns 1 for a removed item and 0 for an absent one.
    return m_Items.erase({service, account}) != 0 ? CredentialResult::ok : CredentialResult::notFound;
}
} // namespace platform
