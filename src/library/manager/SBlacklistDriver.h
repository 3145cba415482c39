#pragma once
// The crashed-driver record on the library database and the all-users preference.

#include <map>

#include "engine/device/SBlacklistDriverBase.h"

class SAppPrefs;
class SLibraryMgr;

/**
    Records audio drivers in the library database's table "BlacklistDrivers" and marks the
    all-users preference "is_driver_blacklisted" while one is recorded, so the next start knows
    that a driver was set aside: the start-up notice names the recorded drivers and clears the
    mark.

    Removing a driver whose probe came back gives the mark back the value it had before that
    probe, so the probes of the working drivers at a start (the main window's engines probe
    before the notice is shown) do not wipe the mark a crash of the last run left.

    Without a library manager whose database is open (an engine made before the core started,
    or in a test of its own) nothing is recorded, nothing is found and the mark is left alone.
*/
class SBlacklistDriver : public SBlacklistDriverBase
{
public:
    /** A record on the given manager and preferences; null means the process-wide ones. */
    explicit SBlacklistDriver(SLibraryMgr* library = nullptr, SAppPrefs* prefs = nullptr);

    /** Sets the preference, then records the name; whether the record was made. */
    bool AddDriver(const juce::String& name) override;
    /** Gives the preference back its value before the name's AddDriver, and removes the name. */
    bool RemoveDriver(const juce::String& name) override;
    bool DriverExists(const juce::String& name) override;

private:
    /** The library manager to record in, when its database is open; else null. */
    SLibraryMgr* Library() const;
    SAppPrefs& Prefs() const;

    SLibraryMgr* m_pLibrary;
    SAppPrefs* m_pPrefs;
    // The preference's value before each name's AddDriver, until its RemoveDriver.
    std::map<juce::String, bool> m_MarkBefore;
};
