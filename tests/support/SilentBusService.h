/*
 * Connects to the session bus, claims a name there and swallows the method calls sent to it, so
 * that callers wait for a reply that never comes. A message filter does the work and counts the
 * calls, while other messages pass through it untouched. When a step of the set-up fails, the
 * constructor throws nothing and IsOwned() stays false, so a test should ask it first.
 */
#pragma once

#include <gio/gio.h>

#include <atomic>

/**
    Owns a well-known name on the test's session bus and never answers: every method call that
    reaches it is counted and dropped, as a service stuck on something (a keyring daemon on a
    prompt nobody answers, a prompter nobody looks at).
*/
class SilentBusService
{
public:
    explicit SilentBusService(const char* name)
    {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (address == nullptr)
            return;
        /* A connection of its own, not the process's shared one, so the filter touches no other
           traffic and closing it gives up the name. */
        m_Connection = g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        if (m_Connection == nullptr)
            return;
        /* Added before the name is requested, so no call can arrive in between and be answered. */
        m_Filter = g_dbus_connection_add_filter(m_Connection, &SilentBusService::Drop, this, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(m_Connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", name, 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (reply != nullptr)
        {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            m_bOwned = answer == 1;
            g_variant_unref(reply);
        }
    }
    ~SilentBusService()
    {
        if (m_Connection == nullptr)
            return;
        g_dbus_connection_remove_filter(m_Connection, m_Filter);
        g_dbus_connection_close_sync(m_Connection, nullptr, nullptr);
        g_object_unref(m_Connection);
    }
    SilentBusService(const SilentBusService&) = delete;
    SilentBusService& operator=(const SilentBusService&) = delete;

    bool IsOwned() const { return m_bOwned; }
    int Calls() const { return m_Calls; }

private:
    /* Runs on GDBus's worker thread, hence the atomic counter. Replies must pass, or the
       constructor's own name request would time out. */
    static GDBusMessage* Drop(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL)
        {
            ++static_cast<SilentBusService*>(self)->m_Calls;
            /* The filter owns the message it is given, so a dropped one is released here.
               Returning null keeps GDBus from answering with an error of its own. */
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* m_Connection = nullptr;
    guint m_Filter = 0;
    bool m_bOwned = false;
    std::atomic<int> m_Calls{0};
};
