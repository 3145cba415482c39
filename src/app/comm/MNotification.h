#pragma once

#include <map>

#include "foundation/text/SString.h"
#include "platform/bus/NotificationChannel.h"

/** A notification's user information: keys and values are texts. */
using MUserInfo = std::map<SString, SString>;

/**
    One notification exchanged with host plug-ins, as the program sees it: a name and its user
    information. An empty dictionary stands for a notification without user information.
*/
struct MNotification
{
    SString name;
    MUserInfo userInfo;

    /** Whether the notification came with user information. */
    bool HasUserInfo() const { return !userInfo.empty(); }
    bool Has(const SString& key) const { return userInfo.count(key) != 0; }
    /** The value of a key; a missing key reads as an empty text. */
    SString Get(const SString& key) const;

    /** The notification as it travels on the channel (UTF-8), and back. */
    platform::Notification ToChannel() const;
    static MNotification FromChannel(const platform::Notification& notification);
};

/** The names of the notifications exchanged with host plug-ins. */
namespace HostNotification
{
/** Incoming: an Adobe host opens a link (either name). */
inline constexpr const unichar* kPremiereInitInfo = u"PremiereInitInfo";
inline constexpr const unichar* kFileInfo = u"FileInfo";
/** Incoming: the FCPX extension asks for music; compared without regard to case. */
inline constexpr const unichar* kFCPXPlugin = u"QVR::FCPX_plugin";
/** Incoming: the host gives up. */
inline constexpr const unichar* kHostCancel = u"HostCancel";
/** Incoming names with this beginning are the system's and ignored. */
inline constexpr const unichar* kSystemPrefix = u"com.apple.";
/** Outgoing. */
inline constexpr const unichar* kLoaded = u"QVR::Loaded";
inline constexpr const unichar* kStarted = u"QVR::Started";
inline constexpr const unichar* kInitAcknowledged = u"PremiereElementInitAcknowledged";
inline constexpr const unichar* kExportComplete = u"ExportComplete";
inline constexpr const unichar* kExportCancelled = u"ExportCancelled";
} // namespace HostNotification
