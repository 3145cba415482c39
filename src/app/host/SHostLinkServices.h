#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/time/STime.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"

class SExportSettings;
class SProjectData;

/**
    What the host links need of the windows and controllers above them: the project they
    export, Curator, the main window and the application. The shell puts its own objects
    behind these interfaces; each call is one the links make, nothing more. Main thread.
*/

/** One open project with its controller and export controller. */
class SHostLinkProject
{
public:
    virtual ~SHostLinkProject() = default;

    /** The project document (never null while the project is open). */
    virtual SProjectData* GetProjectData() = 0;
    /** Stops playback of the project. */
    virtual void StopPlaying() = 0;
    /** The export controller's suggested export file for the settings, without extension. */
    virtual SFileSpec GetSuggestedExportFile(const SExportSettings& settings, unsigned long maxLength) = 0;
    /**
        Exports the project with the settings and no dialog (operation 4 to the settings'
        target). True only when the target file was written; a failure or cancel also sets
        the code of the settings' result record when it has one.
    */
    virtual bool Export(SExportSettings& settings) = 0;
};

/** Curator: the single cue the user auditions, with its private project. */
class SHostLinkCurator
{
public:
    virtual ~SHostLinkCurator() = default;

    /** Curator's preview project with its controller; null when Curator has no controller. */
    virtual SHostLinkProject* GetProjectController() = 0;
    /** Opens a project file into Curator's preview project. */
    virtual bool OpenDocument(const SFileSpec& file, const SBitFlags& flags, SRunModeInfo* runMode,
                              SResult* result) = 0;
    /** Exports the previewed cue with the settings; errors come back in their result record. */
    virtual void Export(SExportSettings& settings) = 0;
    virtual void ResetExportSettings() = 0;
    /** The host-link state changed (a link opened or closed). */
    virtual void NotifyPluginAvailability() = 0;
};

/** The main window with its store (search) panel and control bar. */
class SHostLinkMainWindow
{
public:
    virtual ~SHostLinkMainWindow() = default;

    /** Whether the store panel has the keyboard focus. */
    virtual bool IsStoreFocused() = 0;
    /** Brings the search tab of the store panel to the front, with keyboard focus when asked. */
    virtual void ShowStore(bool focus) = 0;
    /** The store panel's target length (changes below 0.0333 s are ignored; at least 1 s). */
    virtual void SetStoreLength(const STime& length) = 0;
    virtual STime GetStoreLength() = 0;
    /** The store panel refreshes itself for the current application and host-link mode. */
    virtual void StoreAppModeChange() = 0;
    /** Hides the FCPX import panel when it is showing. */
    virtual void HideFCPX() = 0;
};

/** The application controller and shell. */
class SHostLinkApplication
{
public:
    virtual ~SHostLinkApplication() = default;

    /** The active project; null when no document is open. */
    virtual SHostLinkProject* GetActiveProject() = 0;
    /** Curator, or null. */
    virtual SHostLinkCurator* GetCurator() = 0;
    /** The main window, or null. */
    virtual SHostLinkMainWindow* GetMainWindow() = 0;
    /** Brings the store window to the front. */
    virtual void FocusStoreWindow() = 0;
    /** Opens the file in a new timeline document tab; false on failure. */
    virtual bool OpenProject(const SFileSpec& file) = 0;
    /** Activates the application and brings all its windows to the front. */
    virtual void BringToFront() = 0;
    /** Hides the application, so the host editor comes forward. */
    virtual void Hide() = 0;
    /** The feature reminder shown at start-up (switched off for Premiere Elements). */
    virtual void SetFeatureReminder(bool on) = 0;
};
