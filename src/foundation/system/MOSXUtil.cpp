/*
 * Answers version questions about the running system by splitting dotted texts into numbers and
 * comparing them part by part, and runs programs through the platform layer with texts converted
 * to and from UTF-8. Both version tests ask for the system version on each call and leave the
 * ordering to CompareVersions.
 */
#include "foundation/system/MOSXUtil.h"

#include <string>

#include "platform/process/Process.h"
#include "platform/system/SystemInfo.h"

namespace
{
// A missing part counts as 0, so "10..5" gives 10, 0, 5 and an empty text gives a single 0.
std::vector<long> VersionParts(const SString& text)
{
    std::vector<long> parts;
    SString rest = text;
    while (true)
    {
        const long dot = rest.Find(SString(u"."));
        const SString part = dot < 0 ? rest : (dot == 0 ? SString() : rest.Left(static_cast<unsigned long>(dot)));
        parts.push_back(part.IsEmpty() ? 0 : part.GetLongValue());
        if (dot < 0)
            return parts;
        rest = rest.Middle(static_cast<unsigned long>(dot) + 1, 0);
    }
}

SString SystemVersion()
{
    SString version;
    version.AssignMultiByteString(platform::ProductVersion().c_str());
    return version;
}
} // namespace

int MOSXUtil::CompareVersions(const SString& system, const SString& wanted)
{
    const std::vector<long> have = VersionParts(system);
    const std::vector<long> want = VersionParts(wanted);
    for (size_t i = 0; i < have.size() && i < want.size(); ++i)
    {
        if (have[i] < want[i])
            return -1;
        if (have[i] > want[i])
            return 1;
    }
    // System 10.8.5 against wanted 10.8 gives 0, while system 10.8 against wanted 10.8.5 gives -2,
    // because the shared parts cannot settle the order.
    return have.size() >= want.size() ? 0 : -2;
}

bool MOSXUtil::isSystemVersionAtLeast(const SString& wanted)
{
    const SString system = SystemVersion();
    if (system.IsEmpty())
        return false;
    const int order = CompareVersions(system, wanted);
    return order == 1 || order == 0;
}

bool MOSXUtil::isSystemVersionEqual(const SString& wanted)
{
    const SString system = SystemVersion();
    return !system.IsEmpty() && CompareVersions(system, wanted) == 0;
}

bool MOSXUtil::runShellCommand(const SString& launchPath, const std::vector<SString>& args, SString* result,
                               SString* error)
{
    std::vector<std::string> arguments;
    arguments.reserve(args.size());
    for (const SString& arg : args)
        arguments.push_back(Utf8(arg));
    std::string out, err;
    // A null pointer tells RunProgram which stream the caller did not ask for; on failure the
    // caller's texts stay untouched.
    if (!platform::RunProgram(Utf8(launchPath), arguments, result != nullptr ? &out : nullptr,
                              error != nullptr ? &err : nullptr))
        return false;
    if (result != nullptr)
        result->AssignMultiByteString(out.c_str());
    if (error != nullptr)
        error->AssignMultiByteString(err.c_str());
    return true;
}
