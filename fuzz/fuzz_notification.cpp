// Bodies of the notifications and file hand-offs other programs send over the session bus
// (NotificationWire): the bus hands on a body of any type, serialised as GVariant, and the
// channel decodes it as a notification or a hand-off. The first input byte picks the type the
// rest is read as, the types the wire expects and a few of the neighbours a sender could use.
//
// What decodes must be what the program could have sent itself: it encodes again, and the
// encoding decodes to the same values.

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bus/NotificationWire.h"

namespace
{
const char* const kTypes[] = {
    platform::wire::kNotificationType,
    platform::wire::kFilesType,
    "(ssa{sv})",
    "(ss)",
    "(ssa{ss}s)",
    "as",
    "(sas)",
    "v",
};

/** The body of the type read from the bytes, held; never trusted to be in normal form. */
GVariant* Body(const char* type, const uint8_t* data, std::size_t size)
{
    GBytes* bytes = g_bytes_new(data, size);
    GVariant* body = g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE);
    g_bytes_unref(bytes);
    return g_variant_ref_sink(body);
}

void Notifications(GVariant* body)
{
    std::string object, reason;
    platform::Notification notification;
    if (!platform::wire::DecodeNotification(body, object, notification, reason))
        return;
    GVariant* again = platform::wire::EncodeNotification(object, notification, reason);
    if (again == nullptr)
        std::abort(); // a notification read from the bus that could not be sent
    g_variant_ref_sink(again);
    std::string objectAgain;
    platform::Notification notificationAgain;
    if (!platform::wire::DecodeNotification(again, objectAgain, notificationAgain, reason) || objectAgain != object ||
        notificationAgain.name != notification.name || notificationAgain.userInfo != notification.userInfo)
        std::abort();
    g_variant_unref(again);
}

void Files(GVariant* body)
{
    std::string reason;
    std::vector<std::string> paths;
    if (!platform::wire::DecodeFiles(body, paths, reason))
        return;
    GVariant* again = platform::wire::EncodeFiles(paths, reason);
    if (again == nullptr)
        std::abort(); // a hand-off read from the bus that could not be sent
    g_variant_ref_sink(again);
    std::vector<std::string> pathsAgain;
    if (!platform::wire::DecodeFiles(again, pathsAgain, reason) || pathsAgain != paths)
        std::abort();
    g_variant_unref(again);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    GVariant* body = Body(type, data + 1, size - 1);
    Notifications(body);
    Files(body);
    g_variant_unref(body);
    return 0;
}
