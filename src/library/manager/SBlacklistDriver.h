#pragma once
// The crashed-driver record on the library database and the all-users preference.

#include "engine/device/SBlacklistDriverBase.h"

class SAppPrefs;
class SLibraryMgr;

/**
    Records audio drivers in the library database's table "BlacklistDrivers" and marks the
    all-users preference "is_driver_blacklisted" while one is recorded, so the next start knows
    that a driver was set aside.
*/
class SBlacklistDriver : public SBlacklistDriverBase
{
public:
    /** A record on the given manager and preferences; null means the process-wide ones. */
    explicit SBlacklistDriver(SLibraryMgr* library = nullptr, SAppPrefs* prefs = nullptr);

    /** Sets the preference, then records the name; whether the record was made. */
    bool AddDriver(const juce::String& name) override;
    /** Clears the preference and removes the name. */
    bool RemoveDriver(const juce::String& name) override;
    bool DriverExists(const juce::String& name) override;

private:
    SLibraryMgr& Library() const;
    SAppPrefs& Prefs() const;

    SLibraryMgr* m_pLibrary;
    SAppPrefs* m_pPrefs;
};
