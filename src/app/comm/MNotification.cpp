/*
 * Copies a notification's name and its key and value pairs between the program's texts and the
 * channel's UTF-8, and looks up single values.
 */
#include "app/comm/MNotification.h"

SString MNotification::Get(const SString& key) const
{
    const auto found = userInfo.find(key);
    return found != userInfo.end() ? found->second : SString();
}

platform::Notification MNotification::ToChannel() const
{
    platform::Notification notification;
    notification.name = Utf8(name);
    for (const auto& [key, value] : userInfo)
        notification.userInfo.emplace(Utf8(key), Utf8(value));
    return notification;
}

MNotification MNotification::FromChannel(const platform::Notification& notification)
{
    MNotification read;
    read.name = FromUtf8(notification.name);
    // Should two channel keys convert to the same text, emplace keeps the first value.
    for (const auto& [key, value] : notification.userInfo)
        read.userInfo.emplace(FromUtf8(key), FromUtf8(value));
    return read;
}
