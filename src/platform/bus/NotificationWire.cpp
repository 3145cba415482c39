/*
 * Turns notifications and file lists into GVariant tuples and back, with one set of checks for
 * both directions. Encoding checks every field first and builds only from valid input. Decoding
 * checks the type and the entry count, copies the strings out, applies the field checks, and
 * writes to the caller's variables only at the very end. A failure on either side leaves its
 * reason in the string passed along.
 */
#include "platform/bus/NotificationWire.h"

namespace platform::wire
{
namespace
{
using Limits = NotificationLimits;

/** Whether a text field is valid UTF-8 of at most `limit` bytes; the reason names the field. */
bool CheckText(const std::string& text, std::size_t limit, const char* field, std::string& reason)
{
    // Limits count bytes, not characters, and are inclusive: a name of 256 bytes passes and one of
    // 257 fails, so 128 two-byte letters already fill it.
    if (text.size() > limit)
    {
        reason = std::string(field) + " is longer than " + std::to_string(limit) + " bytes";
        return false;
    }
    // Given an explicit length, GLib also rejects a null byte inside the text. The encoders rely
    // on this when they pass c_str(), which would otherwise cut the string short.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    {
        reason = std::string(field) + " is not valid UTF-8";
        return false;
    }
    return true;
}

bool CheckNotification(const std::string& object, const Notification& notification, std::string& reason)
{
    if (!CheckText(object, Limits::kMaxObjectBytes, "the object", reason) ||
        !CheckText(notification.name, Limits::kMaxNameBytes, "the name", reason))
        return false;
    // Only the name must hold something; an empty object, key or value passes.
    if (notification.name.empty())
    {
        reason = "the name is empty";
        return false;
    }
    if (notification.userInfo.size() > Limits::kMaxEntries)
    {
        reason = "the user info has more than " + std::to_string(Limits::kMaxEntries) + " entries";
        return false;
    }
    for (const auto& [key, value] : notification.userInfo)
        if (!CheckText(key, Limits::kMaxKeyBytes, "a key", reason) ||
            !CheckText(value, Limits::kMaxValueBytes, "a value", reason))
            return false;
    return true;
}

bool CheckPath(const std::string& path, std::string& reason)
{
    if (!CheckText(path, Limits::kMaxPathBytes, "a path", reason))
        return false;
    // The empty test has to come first, because front() on an empty string is undefined. The test
    // looks at the text alone, so the file need not exist.
    if (path.empty() || path.front() != '/')
    {
        reason = "a path is not absolute";
        return false;
    }
    return true;
}

/** A string of a GVariant that is known to be of type "s". */
std::string Text(GVariant* value)
{
    gsize length = 0;
    const gchar* text = g_variant_get_string(value, &length);
    return std::string(text, length);
}

/** A GVariant owned by this scope. */
struct Owned
{
    // Holds one reference and releases it once, without a null check: fill it with a non-null
    // child value and do not copy it.
    GVariant* value;
    ~Owned() { g_variant_unref(value); }
};
} // namespace

GVariant* EncodeNotification(const std::string& object, const Notification& notification, std::string& reason)
{
    // Checked before the builder is set up, so no early return leaves a half-filled builder to
    // clear.
    if (!CheckNotification(object, notification, reason))
        return nullptr;
    GVariantBuilder info;
    g_variant_builder_init(&info, G_VARIANT_TYPE("a{ss}"));
    for (const auto& [key, value] : notification.userInfo)
        g_variant_builder_add(&info, "{ss}", key.c_str(), value.c_str());
    // g_variant_new consumes the builder passed for the a{ss} part, so it needs no clearing
    // afterwards.
    return g_variant_new("(ssa{ss})", object.c_str(), notification.name.c_str(), &info);
}

bool DecodeNotification(GVariant* body, std::string& object, Notification& notification, std::string& reason)
{
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE(kNotificationType)))
    {
        reason = std::string("the message is of type ") + (body != nullptr ? g_variant_get_type_string(body) : "none") +
                 ", not " + kNotificationType;
        return false;
    }
    Notification read;
    // The temporary Owned lives until the end of the statement, so Text has copied the characters
    // before the child is released.
    std::string readObject = Text(Owned{g_variant_get_child_value(body, 0)}.value);
    read.name = Text(Owned{g_variant_get_child_value(body, 1)}.value);
    Owned info{g_variant_get_child_value(body, 2)};
    const gsize entries = g_variant_n_children(info.value);
    // Counted before the loop, so an oversized dictionary is refused without copying its entries.
    if (entries > Limits::kMaxEntries)
    {
        reason = "the user info has more than " + std::to_string(Limits::kMaxEntries) + " entries";
        return false;
    }
    for (gsize i = 0; i < entries; ++i)
    {
        Owned entry{g_variant_get_child_value(info.value, i)};
        std::string key = Text(Owned{g_variant_get_child_value(entry.value, 0)}.value);
        std::string value = Text(Owned{g_variant_get_child_value(entry.value, 1)}.value);
        // An a{ss} value can carry the same key twice, while the map would quietly keep the first.
        // For a=1, a=2 the second emplace reports false and the message is refused.
        if (!read.userInfo.emplace(std::move(key), std::move(value)).second)
        {
            reason = "a key appears twice in the user info";
            return false;
        }
    }
    if (!CheckNotification(readObject, read, reason))
        return false;
    // Written only now, so a refused message leaves the caller's object and notification
    // unchanged.
    object = std::move(readObject);
    notification = std::move(read);
    return true;
}

GVariant* EncodeFiles(const std::vector<std::string>& paths, std::string& reason)
{
    if (paths.size() > Limits::kMaxFiles)
    {
        reason = "more than " + std::to_string(Limits::kMaxFiles) + " files";
        return nullptr;
    }
    // An empty list passes straight through and is encoded as an empty array, which is how a
    // launch without files is told.
    for (const std::string& path : paths)
        if (!CheckPath(path, reason))
            return nullptr;
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const std::string& path : paths)
        g_variant_builder_add(&list, "s", path.c_str());
    return g_variant_new("(as)", &list);
}

bool DecodeFiles(GVariant* body, std::vector<std::string>& paths, std::string& reason)
{
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE(kFilesType)))
    {
        reason = std::string("the message is of type ") + (body != nullptr ? g_variant_get_type_string(body) : "none") +
                 ", not " + kFilesType;
        return false;
    }
    Owned list{g_variant_get_child_value(body, 0)};
    const gsize count = g_variant_n_children(list.value);
    if (count > Limits::kMaxFiles)
    {
        reason = "more than " + std::to_string(Limits::kMaxFiles) + " files";
        return false;
    }
    std::vector<std::string> read;
    for (gsize i = 0; i < count; ++i)
    {
        read.push_back(Text(Owned{g_variant_get_child_value(list.value, i)}.value));
        // Each path is checked as soon as it is read, so the first bad one ends the work and paths
        // keeps its old content.
        if (!CheckPath(read.back(), reason))
            return false;
    }
    paths = std::move(read);
    return true;
}
} // namespace platform::wire
