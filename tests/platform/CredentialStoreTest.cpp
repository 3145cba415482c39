#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/CredentialStore.h"

using platform::CredentialResult;

TEST(InMemoryCredentialStore, StoresReplacesFindsAndRemovesItems)
{
    platform::InMemoryCredentialStore store;
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "first"));
    EXPECT_EQ(CredentialResult::ok, store.Store("app", "account", "second"));
    EXPECT_EQ(CredentialResult::ok, store.Store("other", "account", "third"));
    EXPECT_EQ(2u, store.Count());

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

TEST(SecretServiceCredentialStore, WithoutASessionBusIsUnavailableAndStartsNothing)
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedBus = bus != nullptr ? bus : "";
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("XDG_RUNTIME_DIR");

    platform::SecretServiceCredentialStore store;
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_EQ(CredentialResult::unavailable, store.Store("app", "account", "secret"));
    CredentialResult result = CredentialResult::ok;
    EXPECT_FALSE(store.Find("app", "account", &result).has_value());
    EXPECT_EQ(CredentialResult::unavailable, result);

    if (bus != nullptr)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    if (runtime != nullptr)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}
