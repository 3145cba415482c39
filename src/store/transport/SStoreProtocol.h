#pragma once
// The names the store client and the store agree on: the session cookie, the reply and data
// meta tags, the pages and the platform tag. The stand-in store (tools/store_server) uses the
// same header, so the two cannot drift apart.

namespace StoreProtocol
{
inline constexpr const char* kCookieName = "PHPSESSID";
inline constexpr const char* kMetaResponse = "tw-resp";
inline constexpr const char* kCartMetadata = "tw-cart";
inline constexpr const char* kPurchaseInfo = "tw-twdl";
inline constexpr const char* kPendingInfo = "tw-pendingInstalls";
inline constexpr const char* kMusicLicenseInfo = "tw-music-owned";
inline constexpr const char* kPlatformTag = "LINUX";

inline constexpr const char* kLoginPath = "/store/qvr/login";
inline constexpr const char* kCartPath = "/store/qvr/cart";
inline constexpr const char* kAddPath = "/store/qvr/add/";
inline constexpr const char* kPendingInstallsPath = "/store/qvr/pendingInstalls";
inline constexpr const char* kCompletedInstallPath = "/store/qvr/completedInstall/";
inline constexpr const char* kPasswordPath = "/store/qvr/password";
inline constexpr const char* kMusicOwnedPath = "/store/qvr/musicowned";
} // namespace StoreProtocol
