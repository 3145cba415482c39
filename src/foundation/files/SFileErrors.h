#pragma once

namespace SFileError
{
/** The error numbers that file operations report (0 is success). */
enum : int
{
    kNoErr = 0,
    kMissingDestination = -1, ///< file operations: destination folder missing or name empty
    kIOErr = -36,             ///< input or output failed
    kBadName = -37,           ///< empty or invalid text or name, or an unusable path
    kDiskFull = -34,          ///< no room left on the volume
    kNotFound = -43,          ///< object not found
    kWriteProtected = -44,    ///< the volume is read-only
    kLocked = -45,            ///< file locked or in use
    kBusy = -47,              ///< object busy (held open with an exclusive lock, or a non-empty folder)
    kDuplicateName = -48,     ///< an object of that name exists already
    kBadParam = -50,          ///< bad parameter
    kPermission = -54,        ///< permission denied
    kUserCanceled = -128,     ///< stopped by the user
    kDifferentVolume = -1303, ///< the objects lie on different volumes
    kNoFileRef = -1401,       ///< no file reference can be made
};

/** The file error number that stands for a POSIX errno value. */
int FromErrno(int err) noexcept;
} // namespace SFileError
