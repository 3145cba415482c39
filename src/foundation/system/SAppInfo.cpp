/*
 * Keeps the one application-info object and turns version texts into numbers. The base class
 * computes on whatever text GetVersionString supplies, and SAppInfo supplies the shell's version
 * or, until that is set, the build's.
 */
#include "foundation/system/SAppInfo.h"

#include <memory>

#ifndef TW_VERSION_STRING
#define TW_VERSION_STRING "0.0.0"
#endif

namespace
{
std::unique_ptr<SAppInfo>& AppInfoInstance()
{
    static std::unique_ptr<SAppInfo> instance;
    return instance;
}
} // namespace

SAppInfoBase::SAppInfoBase() : m_sExportFilePrefix(u"TWM_") {}

SAppInfoBase::~SAppInfoBase() = default;

double SAppInfoBase::GetVersion() const
{
    return VersionNumber(GetVersionString());
}

double SAppInfoBase::VersionNumber(const SString& version)
{
    static const double weights[] = {1.0, 10.0, 100.0};
    double result = 0.0;
    SString rest = version;
    for (const double weight : weights)
    {
        const long dot = rest.Find(SString(u"."));
        const SString part = dot < 0 ? rest : (dot == 0 ? SString() : rest.Left(static_cast<unsigned long>(dot)));
        result += static_cast<double>(part.IsEmpty() ? 0 : part.GetLongValue()) / weight;
        if (dot < 0)
            break;
        rest = rest.Middle(static_cast<unsigned long>(dot) + 1, 0);
    }
    return result;
}

SAppInfo* SAppInfo::Get()
{
    if (!AppInfoInstance())
        AppInfoInstance() = std::make_unique<SAppInfo>();
    return AppInfoInstance().get();
}

// Pointers from Get() dangle after this, and a later Get() builds a fresh object without the names
// and version stored before.
void SAppInfo::Destroy()
{
    AppInfoInstance().reset();
}

SString SAppInfo::GetVersionString() const
{
    if (!m_sVersion.IsEmpty())
        return m_sVersion;
    SString built;
    built.AssignMultiByteString(TW_VERSION_STRING);
    return built;
}

SString SAppInfo::GetCreator() const
{
    return SString(u"????");
}

#undef TW_VERSION_STRING
