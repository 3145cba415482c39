#pragma once
// The settings every user account shares: first run, export naming, store affiliate and the like.

#include <memory>

#include "foundation/prefs/SPrefs.h"

/**
    The all-users preferences, a property-list file in the common folder's "Preferences" folder.
    Nothing is cached: every get reads the whole file, every set rewrites it (atomically, so a
    torn write never loses the other settings). A key the file lacks is looked for in the
    user's own preferences and, when found, copied into the shared file.
*/
class SAppPrefs : public SPrefs
{
public:
    /** The singleton, created on first use over the standard file and the user's own store. */
    static SAppPrefs* Get();
    /** Deletes the singleton (at quit). */
    static void Delete();

    /** A store over the given file; `userDomain` (may be null) is consulted for missing keys. */
    SAppPrefs(std::filesystem::path file, SPrefs* userDomain);

    /** The standard file of the shared preferences. */
    static std::filesystem::path DefaultFile();

    void Flush() override;
    /** Writes the reset value of every setting; the consumer-edition flag is left as it is. */
    virtual bool Purge();

    bool SetFirstRun(bool firstRun);
    /** True until the shell's start-up has run once. */
    bool GetFirstRun();
    bool SetStrictExportNaming(bool strict);
    bool GetStrictExportNaming();
    bool SetEmbedProjectDataInExportedFiles(bool embed);
    bool GetEmbedProjectDataInExportedFiles();
    /** The affiliate code sent with store requests. */
    bool SetAffiliate(const SString& affiliate);
    SString GetAffiliate();
    bool ResetAffiliate();
    /** The date of the first run on this machine, as day.month.year. */
    bool SetDateFirstRun(const SString& date);
    SString GetDateFirstRun();
    bool ResetDateFirstRun();
    bool SetConsumerApp(bool consumer);
    bool GetConsumerApp();
    /** Whether the audio driver failed last time and was set aside. */
    bool SetBlacklistedDriver(bool blacklisted);
    bool GetBlacklistedDriver();
};
