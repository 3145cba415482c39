/*
 * Checks two credential stores: the in-memory one for how it keeps items, and the Secret Service
 * one for what it reports when the service is absent, the bus cannot be found or no answer ever
 * comes. Outcomes are CredentialResult values; Find returns an optional text and hands its outcome
 * back through a pointer. For the last case SilentSecretService takes the service's name on the
 * session bus and drops the calls, so it has to own that name before the store is used.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/CredentialStore.h"
#include "support/ScopedEnvironment.h"

using platform::CredentialResult;

TEST(InMemoryCredentialStore, StoresReplacesFindsAndRemovesItems)
{
    platform::InMemoryCredentialStore store;
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "first"));
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "second"));
    EXPECT_EQ(CredentialResult::ok, store.Store("other", "account", "third"));
    // Three calls but two items: "second" replaced "first" under the same app and account, while
    // the same account under another app is an item of its own.
    EXPECT_EQ(2u, store.Count());

    // Starts with a value that neither lookup below should give, so an outcome that is never
    // written shows up.
    CredentialResult result = CredentialResult::failed;
    EXPECT_EQ("second", store.Find("app", "account", &result).value_or(""));
    EXPECT_EQ(CredentialResult::ok, result);
    EXPECT_FALSE(store.Find("app", "nobody", &result).has_value());
    EXPECT_EQ(CredentialResult::notFound, result);

    EXPECT_EQ(CredentialResult::ok, store.Remove("app", "account"));
    EXPECT_EQ(CredentialResult::notFound, store.Remove("app", "account"));
    // Removing the item of one app leaves the other's in place. The pointer for the outcome may be
    // left out.
    EXPECT_EQ("third", store.Find("other", "account").value_or(""));
}

TEST(InMemoryCredentialStore, UnavailableStoreKeepsNothingAndSaysSo)
{
    platform::InMemoryCredentialStore store(false);
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_EQ(CredentialResult::unavailable, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::unavailable, result);
    EXPECT_EQ(0u, store.Count());
}

TEST(SecretServiceCredentialStore, OnASessionBusWithoutTheSecretServiceIsUnavailable)
{
    // The tests' private bus runs no keyring and starts none.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        GTEST_SKIP() << "no private session bus";
    platform::SecretServiceCredentialStore store;
    EXPECT_FALSE(store.IsAvailable());
}

TEST(SecretServiceCredentialStore, WithoutASessionBusIsUnavailableAndStartsNothing)
{
    ScopedEnvironment environment;
    environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    // With the address gone, GDBus next looks for a bus socket in this directory, so both
    // variables have to be unset.
    environment.Unset("XDG_RUNTIME_DIR");

    platform::SecretServiceCredentialStore store;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_EQ(CredentialResult::unavailable, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::unavailable, result);
}

namespace
{
/**
    Owns the Secret Service's name on the test's bus and never answers: every method call that
    reaches it is counted and dropped, as a keyring daemon stuck on a prompt nobody answers.
*/
class SilentSecretService
{
public:
    // A step that fails leaves m_bOwned false and throws nothing, so the test must ask IsOwned
    // before it relies on the object.
    SilentSecretService()
    {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address == nullptr)
            return;
        // Opens a connection of its own. On the shared one that g_bus_get gives, the filter would
        // also see the traffic of other users in this process.
        m_Connection = g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (m_Connection == nullptr)
            return;
        // Installed before the name is requested, so no call can arrive uncounted. The filter
        // keeps a plain pointer to this object, which is why copying is ruled out.
        m_Filter = g_dbus_connection_add_filter(m_Connection, &SilentSecretService::Drop, this, nullptr);
        // In the D-Bus protocol flag 4 means not to queue for the name: if another process owns
        // it, the request fails at once. Reply 1 means that the caller is now the owner.
        GVariant* reply = g_dbus_connection_call_sync(m_Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.secrets", 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (reply != nullptr)
        {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            m_bOwned = answer == 1;
            g_variant_unref(reply);
        }
    }
    ~SilentSecretService()
    {
        if (m_Connection == nullptr)
            return;
        g_dbus_connection_remove_filter(m_Connection, m_Filter);
        // The bus frees the name when its owner's connection closes, so later tests find it
        // unowned again.
        g_dbus_connection_close_sync(m_Connection, nullptr, nullptr);
        g_object_unref(m_Connection);
    }
    SilentSecretService(const SilentSecretService&) = delete;
    SilentSecretService& operator=(const SilentSecretService&) = delete;

    bool IsOwned() const { return m_bOwned; }
    int Calls() const { return m_Calls; }

private:
    // GDBus runs this on its worker thread and hands over the message. Returning nullptr drops it,
    // so the reference has to be released here. Everything but incoming method calls passes
    // through; otherwise the reply to RequestName would be lost and the constructor would wait out
    // its 10 seconds.
    static GDBusMessage* Drop(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        {
            ++static_cast<SilentSecretService*>(self)->m_Calls;
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* m_Connection = nullptr;
    guint m_Filter = 0;
    bool m_bOwned = false;
    // Atomic because the worker thread counts while the test's thread reads.
    std::atomic<int> m_Calls{0};
};
} // namespace

TEST(SecretServiceCredentialStore, AServiceThatNeverAnswersIsGivenUpOnAtTheLimitInEveryCall)
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        GTEST_SKIP() << "no private session bus";
    SilentSecretService silent;
    // If another process held the name, the calls below would reach a real service instead of this
    // one.
    ASSERT_TRUE(silent.IsOwned());
    platform::SecretServiceCredentialStore store(std::chrono::milliseconds(300));

    EXPECT_FALSE(store.IsAvailable());
    // A service that is there but mute is reported as timedOut, unlike the unavailable that a
    // missing bus gives.
    EXPECT_EQ(CredentialResult::timedOut, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::timedOut, result);
    EXPECT_EQ(CredentialResult::timedOut, store.Remove("app", "account"));
    // One for each of the four store calls above; it is a lower bound because a single call may
    // send several messages.
    EXPECT_GE(silent.Calls(), 4) << "each call reached the service and was left unanswered";
}
