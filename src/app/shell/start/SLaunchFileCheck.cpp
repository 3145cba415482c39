#include "app/shell/start/SLaunchFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/text/FileText.h"

SLaunchFileCheck::Problem SLaunchFileCheck::Check(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
    {
        if (errno == ELOOP)
            return Problem::linkLoop;
        if (errno == EACCES)
            return Problem::unreadable;
        return Problem::notFound;
    }
    if (S_ISDIR(status.st_mode))
        return Problem::folder;
    if (S_ISREG(status.st_mode) && access(path.c_str(), R_OK) != 0)
        return Problem::unreadable;
    return Problem::none;
}

SString SLaunchFileCheck::Reason(Problem problem)
{
    switch (problem)
    {
    case Problem::notFound: return SString(u"there is no file of that name");
    case Problem::folder: return SString(u"it is a folder, not a file");
    case Problem::linkLoop: return SString(u"it is a symbolic link that leads round in a loop");
    case Problem::unreadable: return SString(u"you are not allowed to read it");
    case Problem::none: break;
    }
    return SString();
}

SString SLaunchFileCheck::Line(const std::string& path, Problem problem)
{
    return SString(u"“") + FileText::FromUTF8(path) + SString(u"”: ") + Reason(problem);
}
