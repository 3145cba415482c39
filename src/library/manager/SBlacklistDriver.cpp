#include "library/manager/SBlacklistDriver.h"

#include "foundation/prefs/SAppPrefs.h"
#include "library/manager/SLibraryMgr.h"

SBlacklistDriver::SBlacklistDriver(SLibraryMgr* library, SAppPrefs* prefs) : m_pLibrary(library), m_pPrefs(prefs)
{
}

SLibraryMgr& SBlacklistDriver::Library() const
{
    return m_pLibrary != nullptr ? *m_pLibrary : *SLibraryMgr::Get();
}

SAppPrefs& SBlacklistDriver::Prefs() const
{
    return m_pPrefs != nullptr ? *m_pPrefs : *SAppPrefs::Get();
}

bool SBlacklistDriver::AddDriver(const juce::String& name)
{
    Prefs().SetBlacklistedDriver(true);
    return Library().AddBlacklistDriver(SString(name));
}

bool SBlacklistDriver::RemoveDriver(const juce::String& name)
{
    Prefs().SetBlacklistedDriver(false);
    return Library().RemoveBlacklistDriver(SString(name));
}

bool SBlacklistDriver::DriverExists(const juce::String& name)
{
    return Library().BlacklistDriverExists(SString(name));
}
