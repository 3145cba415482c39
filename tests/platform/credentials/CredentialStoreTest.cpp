/*
 * Runs credential stores through storing, finding, replacing and removing, and checks the result
 * code as well as the value. The in-memory store is tested both available and unavailable. The
 * Secret Service store is tested only where it can't succeed: on a bus without the service,
 * without any bus, and with a service that never replies. These cases keep "unavailable" apart
 * from "timedOut", which a caller can tell only from the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/credentials/CredentialStore.h"
#include "support/ScopedEnvironment.h"
#include "support/SilentBusService.h"

using platform::CredentialResult;

TEST(InMemoryCredentialStore, StoresReplacesFindsAndRemovesItems)
{
    platform::InMemoryCredentialStore store;
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "first"));
    // Service and account together form the key: this call replaces the first secret, while the
    // next one adds an item under another service. Three stores therefore leave two items.
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "second"));
    EXPECT_EQ(CredentialResult::ok, store.Store("other", "account", "third"));
    EXPECT_EQ(2u, store.Count());

    // The result starts at a value the call should not give, so the check after Find shows that it
    // was really written.
    CredentialResult result = CredentialResult::failed;
    EXPECT_EQ("second", store.Find("app", "account", &result).value_or(""));
    EXPECT_EQ(CredentialResult::ok, result);
    EXPECT_FALSE(store.Find("app", "nobody", &result).has_value());
    EXPECT_EQ(CredentialResult::notFound, result);

    EXPECT_EQ(CredentialResult::ok, store.Remove("app", "account"));
    EXPECT_EQ(CredentialResult::notFound, store.Remove("app", "account"));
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
    // The runtime directory has to go as well, because D-Bus clients can find the session bus
    // through a socket there when the address is unset.
    environment.Unset("XDG_RUNTIME_DIR");

    platform::SecretServiceCredentialStore store;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_EQ(CredentialResult::unavailable, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::unavailable, result);
}

TEST(SecretServiceCredentialStore, AServiceThatNeverAnswersIsGivenUpOnAtTheLimitInEveryCall)
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        GTEST_SKIP() << "no private session bus";
    SilentBusService silent("org.freedesktop.secrets");
    ASSERT_TRUE(silent.IsOwned());
    // The limit is one second so that the four calls below, each waiting it out, don't hold up the
    // tests for long.
    platform::SecretServiceCredentialStore store(std::chrono::milliseconds(1000));

    EXPECT_FALSE(store.IsAvailable());
    EXPECT_EQ(CredentialResult::timedOut, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::timedOut, result);
    EXPECT_EQ(CredentialResult::timedOut, store.Remove("app", "account"));
    // A call given up on may still be on its way through the bus: wait for it, not for the clock.
    for (int i = 0; i < 3000 && silent.Calls() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(silent.Calls(), 4) << "each call reached the service and was left unanswered";
}
