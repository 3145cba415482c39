#pragma once

namespace platform
{
/**
    Whether the user's session bus can be reached without side effects: its address is in
    DBUS_SESSION_BUS_ADDRESS, or its socket lies in XDG_RUNTIME_DIR. Without either, GLib
    would try to start a bus through X11 autolaunch, which spawns daemons and can hang a
    headless run; callers treat the bus as absent instead.
*/
bool SessionBusConfigured();
} // namespace platform
