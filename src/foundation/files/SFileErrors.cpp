/*
 * Translates POSIX errno values into the program's own file error numbers with one switch, so that
 * callers can report a single set of codes.
 */
#include "foundation/files/SFileErrors.h"

#include <cerrno>

namespace SFileError
{
int FromErrno(int err) noexcept
{
    switch (err)
    {
    case 0: return kNoErr;
    case ENOENT:
    case ENOTDIR: return kNotFound;
    case EBUSY:
    case ENOTEMPTY:
    case EWOULDBLOCK: return kBusy;
    case EEXIST: return kDuplicateName;
    case EACCES:
    case EPERM: return kPermission;
    case EROFS: return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull; // the file may grow no further: no room for it
    case ENAMETOOLONG:
    case EILSEQ: return kBadName;
    case EINVAL:
    case EISDIR:
    case ELOOP: return kBadParam;
    case EXDEV: return kDifferentVolume;
    case ETXTBSY: return kLocked;
    // An errno without a case of its own counts as a general input or output failure.
    default: return kIOErr;
    }
}
} // namespace SFileError
