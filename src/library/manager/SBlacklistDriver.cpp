/*
 * Records a driver in the library database and raises a preference mark beside it. AddDriver and
 * RemoveDriver are meant as a pair around one name, linked by the mark's saved value in
 * m_MarkBefore. Each call looks the manager up again, so a database opened later is picked up.
 */
#include "library/manager/SBlacklistDriver.h"

#include "foundation/prefs/SAppPrefs.h"
#include "library/manager/SLibraryMgr.h"

SBlacklistDriver::SBlacklistDriver(SLibraryMgr* library, SAppPrefs* prefs) : m_pLibrary(library), m_pPrefs(prefs)
{
}

SLibraryMgr* SBlacklistDriver::Library() const
{
    SLibraryMgr* library = m_pLibrary != nullptr ? m_pLibrary : SLibraryMgr::GetExisting();
    return library != nullptr && library->GetDatabase().IsOpen() ? library : nullptr;
}

SAppPrefs& SBlacklistDriver::Prefs() const
{
    return m_pPrefs != nullptr ? *m_pPrefs : *SAppPrefs::Get();
}

bool SBlacklistDriver::AddDriver(const juce::String& name)
{
    SLibraryMgr* library = Library();
    if (library == nullptr)
        return false;
    // try_emplace keeps the first saved value. With the mark at false, two AddDriver calls for one
    // name still leave false saved; overwriting would save the true set by the first call.
    m_MarkBefore.try_emplace(name, Prefs().GetBlacklistedDriver());
    Prefs().SetBlacklistedDriver(true);
    return library->AddBlacklistDriver(SString(name));
}

bool SBlacklistDriver::RemoveDriver(const juce::String& name)
{
    SLibraryMgr* library = Library();
    if (library == nullptr)
        return false;
    // A name without a saved value, such as one recorded in an earlier run, clears the mark.
    bool mark = false;
    if (const auto before = m_MarkBefore.find(name); before != m_MarkBefore.end())
    {
        mark = before->second;
        m_MarkBefore.erase(before);
    }
    Prefs().SetBlacklistedDriver(mark);
    return library->RemoveBlacklistDriver(SString(name));
}

bool SBlacklistDriver::DriverExists(const juce::String& name)
{
    SLibraryMgr* library = Library();
    return library != nullptr && library->BlacklistDriverExists(SString(name));
}
