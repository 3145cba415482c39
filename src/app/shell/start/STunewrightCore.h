#pragma once
// The ordered start-up and shut-down of the core services.

#include <functional>
#include <memory>

#include "foundation/types/SResult.h"
#include "ui/look/SLookAndFeel.h"

namespace juce
{
class ScopedJuceInitialiser_GUI;
}

/**
    The process-wide core: it brings the foundation services up in a fixed order when the
    application launches and takes them down when it quits. The application shell calls its
    stages in turn (InitializeJuce, InitializeStartup, InitializeFull,
    UpdatePathsAndCreateUILibrary; Shutdown at quit) with steps of its own between them, and
    decides from each stage's result whether the launch goes on. The core owns the program's
    look and feel for the life of the process and changes the frame rate when the preferences
    ask. All of it runs on the main thread.
*/
class STunewrightCore
{
public:
    /** What InitializeStartup answers when the media framework did not start. */
    static constexpr long kMediaFrameworkFailed = 201;
    /** The SResult code of a media framework that did not start. */
    static constexpr long kResultMediaFailed = 2;
    /** The SResult code of a library database that could not be opened. */
    static constexpr long kResultLibraryFailed = 6;

    /** The singleton, created on first use. */
    static STunewrightCore* Get();
    /** Deletes the singleton (the shell's teardown at quit). */
    static void Destroy();

    STunewrightCore();
    STunewrightCore(const STunewrightCore&) = delete;
    STunewrightCore& operator=(const STunewrightCore&) = delete;
    virtual ~STunewrightCore();

    /** Starts the toolkit's GUI layer and installs the program's look and feel with its colours. */
    void InitializeJuce();
    /**
        In order: the standard folders, the log file in the common folder, the developer
        options, the application defaults, the configured secrets, the media framework (only
        when startMedia is set), and the store's login cookie deleted when the password is not
        remembered. 0, or 201 with the SResult code 2 when the media framework did not start
        (the later steps still run).
    */
    long InitializeStartup(bool startMedia, const SRunModeInfo* runMode, SResult* result);
    /**
        Opens the library database. While another program holds the working database the
        user is asked to wait for it (the open is tried again) or to quit (false, SResult code
        6); without message boxes the start ends at once. When the open fails otherwise, the
        working and master databases that cannot be used are moved aside as backups (never
        deleted; a readable master always stays) and it is tried once more, rebuilding the
        catalogue. A
        database rebuilt without a master database tells the user ("database problem") and
        runs the store's start-up update first, where an update list has an address (without
        one, neither). On a first run it also brings the user data of
        earlier versions in.
        Then sets the time-code frame rate from the preferences and clears the once-per-run
        message flags. When the database cannot be opened: the message
        "LIBMGR_CANNOT_OPEN_LIBRARY_DATABASE" with the file and the reason unless the run mode
        forbids boxes, SResult code 6, and false.
    */
    bool InitializeFull(const SRunModeInfo* runMode, SResult* result);
    /** Re-checks the library locations, rebuilds the catalogue when one changed, and loads the cue list. */
    void UpdatePathsAndCreateUILibrary(const SRunModeInfo* runMode, SResult* result);
    /**
        In order: the running version stored as the last used one, the store's login cookie
        deleted when logged in without a remembered password, the destruction flag set, the
        toolkit's GUI layer shut down, the media framework stopped.
    */
    void Shutdown();
    /** Stores a new frame rate, gives it to the time-code parser and announces message 13; an equal rate does nothing. */
    void SetAppFrameRate(long framesPerSecond);

    /** The program's look and feel. */
    SLookAndFeel& GetLookAndFeel() { return m_LookAndFeel; }

    /**
        Set by Shutdown and never cleared; destructors that run after it leave shared queues
        and use counts alone. It is the change records' flag (SChanges), which the core sets.
    */
    static bool& s_bDestructionInProgress;

    /** Told the name of each step of the stages as it begins; for tests. */
    using StepObserver = std::function<void(const char* step)>;
    static void SetStepObserver(StepObserver observer);

private:
    /** `rebuild`: the second attempt, which merges the whole catalogue again. */
    bool InitializeLibraryDatabase(const SRunModeInfo* runMode, SResult* result, bool rebuild = false);
    /**
        Opens the library database, asking the user to wait or quit for as long as another
        program holds the working database; false when the user quits or the open fails otherwise.
    */
    bool InitializeLibraryDatabaseWhenFree(const SRunModeInfo* runMode, SResult* result, bool rebuild);
    void CheckForUserDataFile();

    SLookAndFeel m_LookAndFeel;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> m_pGui;

    static STunewrightCore* s_pInstance;
};
