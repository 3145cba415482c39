#pragma once

#include "app/shell/start/SLibraryDatabaseCheck.h"
#include "foundation/types/SResult.h"
#include "foundation/text/SString.h"

class SProgressBoxBase;

/**
    The services the application shell's stages call, one operation per step, so the stages
    are one fixed order over one interface. The real steps reach the core services and the
    singletons; tests put recording steps in their place. Main thread.
*/
class SShellSteps
{
public:
    /** The oldest system version the program runs on (the os-release VERSION_ID). */
    static constexpr const char* kMinimumVersionNumber = "12";

    virtual ~SShellSteps() = default;

    /** The toolkit's user interface, the look and feel and the colour palette. */
    virtual void InitializeJuce() = 0;

    // The initialisation stage.
    /** True when the system version is at least the minimum (or unknown); else tells the user, code 1. */
    virtual bool CheckSystemVersion(const SRunModeInfo& runMode, SResult& result, const SString& product) = 0;
    virtual void OpenStringDatabase() = 0;
    /** The core services' first stage; 0 on success. */
    virtual long InitializeStartup(const SRunModeInfo& runMode, SResult& result) = 0;
    /** A line of the log file, and one with the date in front. */
    virtual void Log(const SString& line) = 0;
    virtual void LogDate(const SString& line) = 0;
    /** The library database files' check. */
    virtual SLibraryDatabaseCheck::Outcome CheckLibraryDatabases() = 0;
    /** The screen size notice. */
    virtual void CheckScreenSize(const SRunModeInfo& runMode) = 0;
    /** The progress box of the media framework and of the Ogg decoder (null to forget it). */
    virtual void RegisterProgressBox(SProgressBoxBase* box) = 0;
    /** The core services' full start; false when the library database cannot be opened. */
    virtual bool InitializeFull(const SRunModeInfo& runMode, SResult& result) = 0;
    virtual void UpdatePathsAndCreateUILibrary(const SRunModeInfo& runMode, SResult& result) = 0;

    // The start-up stage.
    virtual void DetectNewLibraries() = 0;
    virtual void StartVolumeWatching() = 0;
    virtual void ClearFirstRun() = 0;
    /** The notice of an audio driver that failed on the previous run; clears its flag. */
    virtual void ShowDriverNotice(const SRunModeInfo& runMode, const SString& product) = 0;
    virtual void RegisterFCPXLibrary() = 0;

    // The termination sequence.
    /** Writes the per-user, then the all-users preferences. */
    virtual void FlushPreferences() = 0;
    /** The core services' shut-down. */
    virtual void ShutdownCore() = 0;
    /** Deletes the singletons in their fixed order, after the application controller. */
    virtual void DestroySingletons() = 0;
};

/** The steps over the real services. */
class SShellStepsReal : public SShellSteps
{
public:
    void InitializeJuce() override;
    bool CheckSystemVersion(const SRunModeInfo& runMode, SResult& result, const SString& product) override;
    void OpenStringDatabase() override;
    long InitializeStartup(const SRunModeInfo& runMode, SResult& result) override;
    void Log(const SString& line) override;
    void LogDate(const SString& line) override;
    SLibraryDatabaseCheck::Outcome CheckLibraryDatabases() override;
    void CheckScreenSize(const SRunModeInfo& runMode) override;
    void RegisterProgressBox(SProgressBoxBase* box) override;
    bool InitializeFull(const SRunModeInfo& runMode, SResult& result) override;
    void UpdatePathsAndCreateUILibrary(const SRunModeInfo& runMode, SResult& result) override;
    void DetectNewLibraries() override;
    void StartVolumeWatching() override;
    void ClearFirstRun() override;
    void ShowDriverNotice(const SRunModeInfo& runMode, const SString& product) override;
    void RegisterFCPXLibrary() override;
    void FlushPreferences() override;
    void ShutdownCore() override;
    void DestroySingletons() override;
};

/**
    Tells the user something the start-up must say: in a message box when boxes may show and
    there is a display, else on standard error; always in the log.
*/
void ShellAlert(const SString& text, const SRunModeInfo& runMode);
