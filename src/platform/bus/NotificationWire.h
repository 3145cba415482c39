#pragma once
// The form notifications and file hand-offs take on the wire, shared by every channel: a
// notification is the GVariant tuple (s object, s name, a{ss} userInfo), a hand-off the tuple
// (as paths). Decoding checks the types and the limits of NotificationLimits, so a channel
// never hands on a message it could not have sent itself.

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/bus/NotificationChannel.h"

namespace platform::wire
{
inline constexpr const char* kNotificationType = "(ssa{ss})";
inline constexpr const char* kFilesType = "(as)";

/**
    The notification as a new floating GVariant, or null with the reason when a field is not
    valid UTF-8 or breaks the limits.
*/
GVariant* EncodeNotification(const std::string& object, const Notification& notification, std::string& reason);

/**
    Reads a notification; false with the reason when the body is not of the notification type,
    a field breaks the limits or is not valid UTF-8, the name is empty or a key repeats.
*/
bool DecodeNotification(GVariant* body, std::string& object, Notification& notification, std::string& reason);

/** The paths as a new floating GVariant, or null with the reason (see DecodeFiles). */
GVariant* EncodeFiles(const std::vector<std::string>& paths, std::string& reason);

/**
    Reads a hand-off; false with the reason when the body is not of the hand-off type, holds
    too many paths, or a path is empty, too long, not valid UTF-8 or not absolute.
*/
bool DecodeFiles(GVariant* body, std::vector<std::string>& paths, std::string& reason);
} // namespace platform::wire
