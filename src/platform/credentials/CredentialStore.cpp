/*
 * Stores, finds and removes passwords through libsecret's Secret Service calls, and offers the
 * same operations on an in-memory map. Each bus operation first asks SessionBusConfigured, then
 * starts one Deadline and opens its own service session under it. Storing also needs the default
 * keyring open, while finding and removing search for matching items and skip locked ones. GErrors
 * end in ResultOfError, which frees them and reduces them to a CredentialResult. Small owner types
 * release the libsecret objects on every return path.
 */
#include "platform/credentials/CredentialStore.h"

#include "platform/bus/SessionBus.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform
{
namespace
{
/** Generic password items: one service (the application id) and one account name. */
const SecretSchema* PasswordSchema()
{
    // Items are matched by their attributes and not by the schema name. The entry with a null name
    // ends the attribute list. The schema is static because libsecret receives a pointer to it.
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

/** Lets go of a GObject. */
struct Unref
{
    void operator()(gpointer object) const
    {
        if (object != nullptr)
            g_object_unref(object);
    }
};
// Takes over the reference a libsecret call returns; wrapping a borrowed pointer would release it
// once too often.
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

/** The attributes of one item, as libsecret takes them. */
struct Attributes
{
    // The argument list is variadic, so the closing nullptr is what tells libsecret where the name
    // and value pairs end.
    Attributes(const std::string& service, const std::string& account)
        : table(secret_attributes_build(PasswordSchema(), "service", service.c_str(), "account", account.c_str(), nullptr))
    {
    }
    ~Attributes() { g_hash_table_unref(table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table;
};

/**
    The time limit of one call: a watch cancels the call's GCancellable when the limit passes
    before the call is over, which ends every bus call made with it at once.
*/
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds limit)
        : m_Cancellable(g_cancellable_new()), m_Watch([this, limit] {
              std::unique_lock<std::mutex> guard(m_Mutex);
              // The predicate covers both a spurious wake-up and a call that finished before the
              // watch began to wait. wait_for returns false only if the limit passed with m_bOver
              // still unset.
              if (!m_Over.wait_for(guard, limit, [this] { return m_bOver; }))
                  g_cancellable_cancel(m_Cancellable);
          })
    {
    }
    // The order matters: the flag is set under the lock, the watch is woken and joined, and only
    // then is the cancellable released, since the watch may use it until it ends. Without the
    // wake-up, every quick call would last the full limit.
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> guard(m_Mutex);
            m_bOver = true;
        }
        m_Over.notify_all();
        m_Watch.join();
        g_object_unref(m_Cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* Get() const { return m_Cancellable; }
    // Once true it stays true, so an error can still be traced to the limit after the call has
    // returned.
    bool Passed() const { return g_cancellable_is_cancelled(m_Cancellable) != FALSE; }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Over;
    bool m_bOver = false;
    GCancellable* m_Cancellable;
    // Declared last so that it starts last: the thread uses the mutex, the condition, the flag and
    // the cancellable, which must all exist by then.
    std::thread m_Watch;
};

/** Frees a GError and tells what it means: no answer in time, no keyring to use, or a refusal. */
CredentialResult ResultOfError(GError* error, const Deadline& deadline)
{
    CredentialResult result = CredentialResult::failed;
    // Timeouts are sorted out first because they share their domains with the next branch:
    // G_IO_ERROR_CANCELLED would otherwise count as unavailable. Whatever neither branch names,
    // such as another libsecret error, stays failed. The error must not be null, as its domain is
    // read and it is freed here.
    if (deadline.Passed() || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
        result = CredentialResult::timedOut;
    else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
             g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
             g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT))
        result = CredentialResult::unavailable;
    g_error_free(error);
    return result;
}

/** A service of our own (not libsecret's shared one) with a session for the secrets; null with the reason. */
Owned<SecretService> OpenService(const Deadline& deadline, CredentialResult& reason)
{
    GError* error = nullptr;
    Owned<SecretService> service(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, deadline.Get(), &error));
    // The reason is written only on failure; on success the caller's variable keeps the value it
    // started with, which Find and Remove rely on.
    if (!service)
        reason = error != nullptr ? ResultOfError(error, deadline) : CredentialResult::unavailable;
    else if (error != nullptr)
        g_error_free(error);
    return service;
}

/** The default keyring when it exists and is open; null with the reason (a missing or locked
    keyring is unavailable: making or unlocking it would prompt the user). */
Owned<SecretCollection> OpenDefaultKeyring(SecretService* service, const Deadline& deadline, CredentialResult& reason)
{
    GError* error = nullptr;
    Owned<SecretCollection> keyring(
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, deadline.Get(), &error));
    if (error != nullptr)
    {
        reason = ResultOfError(error, deadline);
        return nullptr;
    }
    // A null keyring without an error means that no collection carries the default alias.
    if (!keyring || secret_collection_get_locked(keyring.get()))
    {
        reason = CredentialResult::unavailable;
        return nullptr;
    }
    return keyring;
}

/** The items of that service and account, locked ones too, without unlocking any. */
struct Search
{
    // The list owns a reference to each item, so pointers taken from it are good only while this
    // Search lives.
    GList* items = nullptr;
    ~Search() { g_list_free_full(items, g_object_unref); }
};
} // namespace

std::shared_ptr<CredentialStore> CredentialStore::System()
{
    // Made at the first call and shared by all later ones; the language makes this initialisation
    // thread-safe.
    static const std::shared_ptr<CredentialStore> store = std::make_shared<SecretServiceCredentialStore>();
    return store;
}

bool SecretServiceCredentialStore::IsAvailable()
{
    if (!SessionBusConfigured())
        return false;
    // A proxy alone is made on any bus: opening a session asks the service itself, so only a
    // Secret Service that replies, with a default keyring open to write in, makes it available.
    const Deadline deadline(m_Limit);
    CredentialResult reason = CredentialResult::ok;
    const Owned<SecretService> service = OpenService(deadline, reason);
    return service && OpenDefaultKeyring(service.get(), deadline, reason) != nullptr;
}

CredentialResult SecretServiceCredentialStore::Store(const std::string& service, const std::string& account,
                                                     const std::string& secret)
{
    if (!SessionBusConfigured())
        return CredentialResult::unavailable;
    // Opening the session, finding the keyring and writing the item share this limit, so a slow
    // start leaves less time for the write. Being declared first, it also outlives the objects
    // below.
    const Deadline deadline(m_Limit);
    CredentialResult reason = CredentialResult::ok;
    const Owned<SecretService> proxy = OpenService(deadline, reason);
    if (!proxy)
        return reason;
    const Owned<SecretCollection> keyring = OpenDefaultKeyring(proxy.get(), deadline, reason);
    if (!keyring)
        return reason;
    // The label is for people to read; the item is found again by its attributes.
    const std::string label = service + " " + account;
    const Attributes attributes(service, account);
    // The size is passed along so that the secret is taken by length and not up to its first null
    // byte.
    SecretValue* value = secret_value_new(secret.c_str(), static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    // With the replace flag, storing again for the same service and account overwrites the item
    // instead of adding a second one.
    const Owned<SecretItem> item(secret_item_create_sync(keyring.get(), PasswordSchema(), attributes.table, label.c_str(),
                                                         value, SECRET_ITEM_CREATE_REPLACE, deadline.Get(), &error));
    // Released before the error is looked at, so both outcomes let go of it.
    secret_value_unref(value);
    if (error != nullptr)
        return ResultOfError(error, deadline);
    return item ? CredentialResult::ok : CredentialResult::failed;
}

std::optional<std::string> SecretServiceCredentialStore::Find(const std::string& service, const std::string& account,
                                                              CredentialResult* result)
{
    CredentialResult outcome = CredentialResult::notFound;
    std::optional<std::string> secret;
    if (!SessionBusConfigured())
        outcome = CredentialResult::unavailable;
    else
    {
        const Deadline deadline(m_Limit);
        // A failure puts its reason into outcome; success leaves it at notFound, the right answer
        // if the search yields nothing.
        const Owned<SecretService> proxy = OpenService(deadline, outcome);
        if (proxy)
        {
            const Attributes attributes(service, account);
            GError* error = nullptr;
            Search search;
            // All matches are requested because the first may be locked while a later one is
            // readable. The secrets come along with the search, so the loop can read them
            // directly.
            search.items = secret_service_search_sync(proxy.get(), PasswordSchema(), attributes.table,
                                                      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                                      deadline.Get(), &error);
            // No return is needed here: the outcome is no longer notFound, so the locked case
            // below cannot replace it.
            if (error != nullptr)
                outcome = ResultOfError(error, deadline);
            bool sawLocked = false;
            // Stops at the first secret it can read. With a locked item followed by an open one,
            // sawLocked becomes true, the second supplies the secret, and the result is ok.
            for (GList* entry = search.items; entry != nullptr && !secret; entry = entry->next)
            {
                auto* item = static_cast<SecretItem*>(entry->data);
                if (secret_item_get_locked(item))
                {
                    sawLocked = true;
                    continue;
                }
                // An open item whose secret was not loaded is passed over, and the search goes on.
                if (SecretValue* value = secret_item_get_secret(item))
                {
                    gsize length = 0;
                    const gchar* bytes = secret_value_get(value, &length);
                    // Copied by length before the value is released, since bytes points into it.
                    secret = std::string(bytes, length);
                    secret_value_unref(value);
                }
            }
            if (secret)
                outcome = CredentialResult::ok;
            else if (sawLocked && outcome == CredentialResult::notFound)
                outcome = CredentialResult::unavailable; // only behind a locked keyring: not unlocked here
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
    const Deadline deadline(m_Limit);
    CredentialResult outcome = CredentialResult::notFound;
    const Owned<SecretService> proxy = OpenService(deadline, outcome);
    if (!proxy)
        return outcome;
    const Attributes attributes(service, account);
    GError* error = nullptr;
    Search search;
    // Secrets are not loaded, as deleting an item does not need them.
    search.items = secret_service_search_sync(proxy.get(), PasswordSchema(), attributes.table, SECRET_SEARCH_ALL,
                                              deadline.Get(), &error);
    if (error != nullptr)
        return ResultOfError(error, deadline);
    // Every open match is deleted, not just the first. Locked then open gives unavailable and then
    // ok; open then locked stays ok, because a locked item only replaces notFound. So ok means at
    // least one item was deleted, while a locked one may remain.
    for (GList* entry = search.items; entry != nullptr; entry = entry->next)
    {
        auto* item = static_cast<SecretItem*>(entry->data);
        if (secret_item_get_locked(item))
        {
            if (outcome == CredentialResult::notFound)
                outcome = CredentialResult::unavailable;
            continue;
        }
        // A failure ends the loop at once, and items deleted before it stay deleted. This also
        // means error is still null at the start of each pass.
        if (!secret_item_delete_sync(item, deadline.Get(), &error))
            return error != nullptr ? ResultOfError(error, deadline) : CredentialResult::failed;
        outcome = CredentialResult::ok;
    }
    return outcome;
}

CredentialResult InMemoryCredentialStore::Store(const std::string& service, const std::string& account,
                                                const std::string& secret)
{
    if (!m_Available)
        return CredentialResult::unavailable;
    // Overwrites an earlier secret for the same pair, matching the replace flag of the bus store.
    m_Items[{service, account}] = secret;
    return CredentialResult::ok;
}

std::optional<std::string> InMemoryCredentialStore::Find(const std::string& service, const std::string& account,
                                                         CredentialResult* result)
{
    // Stays unavailable when the store is switched off, even if the pair has an entry, so callers
    // can tell that from notFound.
    CredentialResult outcome = CredentialResult::unavailable;
    std::optional<std::string> secret;
    if (m_Available)
    {
        const auto item = m_Items.find({service, account});
        outcome = item == m_Items.end() ? CredentialResult::notFound : CredentialResult::ok;
        if (item != m_Items.end())
            secret = item->second;
    }
    if (result != nullptr)
        *result = outcome;
    return secret;
}

CredentialResult InMemoryCredentialStore::Remove(const std::string& service, const std::string& account)
{
    if (!m_Available)
        return CredentialResult::unavailable;
    // erase returns the number of entries removed, so zero means the pair was not there.
    return m_Items.erase({service, account}) != 0 ? CredentialResult::ok : CredentialResult::notFound;
}
} // namespace platform
