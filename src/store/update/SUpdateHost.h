#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

namespace juce
{
class Component;
}

class SLibraryMgr;
class SProgressBoxBase;
class SUpdateInfo;
class SUpdateMgr;
class SUpdatePassRunner;

/**
    What the updater reaches outside the store: the Ogg decoder and the hit-file list (areas
    above this one), the windows that show or ask (the update window, the HTML window, message
    boxes) and the background updater with its download monitor.

    This base answers as a program without those parts does: an Ogg file does not decode,
    nothing is shown, the user is never asked and so nothing installs without asking (the
    answer is "later"), and there is no background worker, so background runs are never
    entered. The program installs its own host; tests install theirs.
*/
class SUpdateHost
{
public:
    /** The choices of the update window: 1 is reported when it installed without asking. */
    enum EChoice
    {
        eChoiceNone = 0,
        eChoiceInstalledWithoutAsking = 1,
        eChoiceInstallNow = 2,
        eChoiceLater = 3,
        eChoiceRemove = 4
    };

    virtual ~SUpdateHost() = default;

    /**
        Runs the passes of a foreground run: in the update window where there is one; this base
        runs them without a window. True when a run was completed without a failed entry.
    */
    virtual bool RunPasses(SUpdatePassRunner& runner, juce::Component* window);
    /** The entries found, as the update window shows them before installing; the user's choice. */
    virtual EChoice AskToInstall(const std::vector<SUpdateInfo>& /*entries*/, bool /*pendingDownloads*/)
    {
        return eChoiceLater;
    }
    /**
        Offers the store's pending downloads (the manager's display entries) under the manager's
        window title and text; the manager hears the user's choice (`DisplayCallback`) while the
        offer is still shown, so that what the choice does reports to the manager's progress box.
        The user's choice. This base asks `AskToInstall` and then tells the manager.
    */
    virtual EChoice OfferPendingDownloads(SUpdateMgr& manager, const std::vector<SUpdateInfo>& entries);
    /** A pass is about to install the entry (row `index` of `count`, from 1). */
    virtual void WillInstall(const SUpdateInfo& /*entry*/, long /*index*/, long /*count*/) {}
    /** The entry was installed (its status says how) with a result code. */
    virtual void DidInstall(const SUpdateInfo& /*entry*/, long /*result*/) {}

    /** Decodes an Ogg Vorbis file into a WAV file at a quality (1 22k, 2 44k, 3 the file's own); 0 or an error code. */
    virtual int16_t DecodeOgg(int /*quality*/, const SFileSpec& /*source*/, const SFileSpec& /*destination*/,
                              SProgressBoxBase* /*box*/)
    {
        return kNoDecoder;
    }
    /** Reloads the list of hit sound files. */
    virtual void LoadHitFileInfo() {}
    /** Shows a file an update installed; true when it was shown (it is deleted afterwards). */
    virtual bool ShowHTMLFile(const SFileSpec& /*file*/) { return false; }
    /** Opens a project file a run installed for display, once the run is over; false when none opened. */
    virtual bool OpenProject(const SFileSpec& /*file*/) { return false; }
    /** A message box with OK only: the key of the updater's strings and its first parameter. */
    virtual void ShowMessage(const char* key, const SString& text);
    /** An error box: the key, the code and a text (a cancel, -128, shows nothing). */
    virtual void ShowError(const char* key, long code, const SString& text);

    // ----- the background updater and its download monitor -----

    /** Whether the background updater asked the run to stop. */
    virtual bool IsInterruptRequested() const { return false; }
    /** Hands a queue left in the background to the worker; true when a worker runs it. */
    virtual bool BackgroundProcessUpdates(const SString& /*packName*/) { return false; }
    /** The background updater's own library manager; null when there is none. */
    virtual SLibraryMgr* GetBackgroundLibraryMgr() { return nullptr; }
    /** The download monitor as a progress box; null when there is none. */
    virtual SProgressBoxBase* GetMonitor() { return nullptr; }
    /** The monitor's values for a new run: reset, cancelling allowed or not, resuming allowed or not. */
    virtual void InitializeMonitor(bool /*canCancel*/, bool /*canResume*/) {}
    virtual void SetMonitorPhase(int /*phase*/) {}
    virtual void SetMonitorPackName(const SString& /*name*/) {}
    virtual void SetMonitorCounts(long /*current*/, long /*total*/) {}
    virtual void SetMonitorCanCancel(bool /*canCancel*/) {}
    /**
        Asks the background updater to end its work before the program quits, asking the user
        first when `ask` is true; false when it refuses (the quit is then cancelled). Without
        a background updater there is nothing to end.
    */
    virtual bool ExitUpdatesBlocking(bool /*ask*/) { return true; }

    /** What DecodeOgg answers without a decoder. */
    static constexpr int16_t kNoDecoder = -1;

    /** The installed host; this base until another is installed. */
    static SUpdateHost& Get();
    /** The installed host as shared, for a host that adds to the one installed before it. */
    static std::shared_ptr<SUpdateHost> GetShared();
    /** Installs a host (null restores the base). */
    static void Set(std::shared_ptr<SUpdateHost> host);
};
