#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "foundation/types/SResult.h"
#include "foundation/xml/SXMLBase.h"
#include "sequence/hitfiles/SHitFileCollection.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMap.h"
#include "ui/controls/buttons/SMenuItemInfo.h"

namespace juce
{
class Component;
}

class SCueInfo;

/**
    The registry of the program's open audio sources: the only owner of every top-level
    SSoundFile. It opens user files and library cues (their blocking and layer files with
    them), falls back to a cue's downloadable preview, has files no reader can open converted,
    imports files into the bin, keeps the usage bits of each source and closes a source once no
    part of the program uses it, reads and writes a project's `FileList`, and holds the
    hit-file index.

    One background thread, the waveform loader, fills the overviews of the open sources, one at
    a time under the registry lock; the main thread's 25 ms timer (OnPeriodicalAction) reports
    finished overviews with message 27 and the loader's busy state with message 30. Everything
    else runs on the main thread.

    Results of the open operations: 0 success, -43 the file or cue is not available, 200 nothing
    could be opened, 212 a protected or audiobook file ("m4p", "m4b"), 1 and 2 the engine's
    probe found the file unreadable or missing, -128 the user cancelled a conversion, other
    codes from the conversion.
*/
class SSoundFileMgr
{
public:
    /** How a cue's layers are wanted; passed along, never consulted: a cue's layers always open. */
    enum eLayerMode
    {
        eLayerModeNone = 0,
        eLayerModeAll = 1
    };

    static constexpr short kNotAvailable = -43;
    static constexpr short kNothingOpened = 200;
    static constexpr short kProtectedFile = 212;

    /** The codes a cue preview's failure leaves in the SResult. */
    static constexpr long kPreviewNotAvailable = 14;
    static constexpr long kPreviewInternetNotAllowed = 19;
    static constexpr long kPreviewNoInternet = 20;
    static constexpr long kPreviewDownloadFailed = 21;
    static constexpr long kPreviewOpenFailed = 22;

    /** Usage bits that CloseFilesNoLongerReferenced removes: every project's and the hit-file bit. */
    static constexpr std::uint32_t kAllUsers = 0x10F;

    /** The registry, made on first use (the loader thread starts then in application mode 1). */
    static SSoundFileMgr* Get();
    /** The registry when it exists; never makes it. */
    static SSoundFileMgr* GetIfExists();
    /** Closes every source, ends the loader thread and deletes the registry (shut-down). */
    static void Destroy();

    SSoundFileMgr(const SSoundFileMgr&) = delete;
    SSoundFileMgr& operator=(const SSoundFileMgr&) = delete;

    // Opening. `out` (when given) receives the source, null after a failure except while a
    // FileList is read, when a placeholder comes back with the error.

    /** Opens the catalogue's cue of that id; -43 when the catalogue has no such cue. */
    short OpenCue(long cueId, SSoundFile** out, eLayerMode mode, const SSoundFileFlags& flags,
                  const SStretchSettings& settings, const SRunModeInfo* runMode, SResult* result);
    /**
        Opens the cue's audio at the settings: the status refreshed from disk, the file found (a
        disc copy or a stretched render made when needed), the cue's preview instead when the
        request carries 0x10000 and the audio is not there. A cue the user does not own gives -43;
        so does a cue whose file opens without a valid blocking (outside a FileList).
    */
    short OpenCue(SCueInfo& cue, SSoundFile** out, eLayerMode mode, const SSoundFileFlags& flags,
                  const SStretchSettings& settings, const SRunModeInfo* runMode, SResult* result);
    /**
        The open source of the file with the flags added, or a new one (OpenAsSoundFile); "m4p"
        and "m4b" files give 212. The Curator's request (0x2) first closes the Curator's source.
    */
    short OpenFile(const SCueInfo* cue, const SFileSpec& file, SSoundFile** out, eLayerMode mode,
                   const SSoundFileFlags& flags, const SStretchSettings& settings, const SRunModeInfo* runMode,
                   SResult* result);
    /**
        Creates, opens and registers a new source: converted first when no reader opens it, a
        library file recognised as its cue by its name, the cue's layer files opened as child
        sources, its blocking loaded and verified against the sound's length.
    */
    short OpenAsSoundFile(const SCueInfo* cue, const SFileSpec& file, SSoundFile** out, eLayerMode mode,
                          const SSoundFileFlags& flags, const SStretchSettings& settings, const SRunModeInfo* runMode,
                          SResult* result);
    /**
        The cue's preview, downloaded when it is not in the Previews folder yet, opened as a
        source marked 0x200; null with the SResult code 14, 19, 20, 21 or 22 when it fails.
    */
    SSoundFile* OpenCuePreview(SCueInfo& cue, const SSoundFileFlags& flags, const SRunModeInfo* runMode,
                               SResult* result);
    /**
        Has the source converted into a WAV file for playing (never over the source itself) and
        sets the destination to it: 0, or 200 while no converter is installed, or the
        conversion's code.
    */
    short ConvertSoundFile(const SFileSpec& source, SFileSpec& destination, const SRunModeInfo* runMode,
                           SResult* result);
    /** Opens the file for the bin unless it is open; an error is shown with the context "Impt". */
    void ImportSpec(const SFileSpec& file, bool unused);
    /**
        Stops playback and lets the user choose audio files: update packages go to the
        installer, the others to ImportSpec. True when at least one file went to ImportSpec.
    */
    bool ImportWithDialog(juce::Component* owner);

    // Looking up

    /** The open source of the file (a valid reference), or null. */
    SSoundFile* GetSoundFile(const SFileSpec& file) const;
    /** The shared pointer of the first open source of the file, or null. */
    std::shared_ptr<SSoundFile> GetSPtrSoundFile(const SFileSpec& file) const;
    /**
        An open source of the cue at the settings. A request with 0x10000 takes the first that
        is no preview, else the last preview; otherwise the first whose preview bit matches the
        request's.
    */
    SSoundFile* GetSoundFile(const SCueInfo& cue, const SSoundFileFlags& requestFlags,
                             const SStretchSettings& settings) const;
    /** Every registered source in opening order. */
    const SSoundFile::FileVector& GetOpenFiles() const { return m_OpenFiles; }

    // Usage and closing

    /**
        Adds the flags' bits to the source. New bits of a project or of the Curator queue its
        overview when it was never asked for; a hit file takes its hit-file name; the bin bit
        posts message 8.
    */
    void SetSoundFileUsage(SSoundFile& file, const SSoundFileFlags& flags);
    /**
        Removes the flags' bits from the source; true when they were removed (the source stays
        open while a low bit is left). Removing a project's or the hit-file bit asks message 29
        first (unless skipUseCheck): a listener that still uses the source keeps it, with
        "SM_CANT_CLOSE_FILE" when showMessage. False for a source that is not registered.
    */
    bool CloseSoundFile(const SSoundFileFlags& flags, SSoundFile* file, bool showMessage, bool skipUseCheck);
    /** CloseSoundFile for every source. */
    void CloseAllSoundFiles(const SSoundFileFlags& flags, bool showMessage, bool skipUseCheck);
    /** Removes the flags' bits from every source carrying any of them (with the use check, no message). */
    void CloseSoundFilesHavingFlag(const SSoundFileFlags& flags);
    /** Closes the counted sources and hit files that no element uses any more. */
    void CloseFilesNoLongerReferenced();
    /** Removes the temporary project's bit from every source. */
    void CloseTempProjFiles();
    /** Whether a listener of message 29 still uses the source. */
    bool IsSoundFileUsed(SSoundFile* file) const;

    // The project's FileList

    /**
        Writes `FileList` under the project node: one `File` per saved source, numbered from 1
        into the map ("n", and "n.k" for layer k). A source in `sources` (the files the
        project's saved elements and tracks play, a layer standing for its cue) is saved
        whatever its usage, so that no element is written without its file. False when the
        document or node is missing or the list cannot be made.
    */
    bool SaveFilesToXML(SXMLBase* xml, DOMNode* project, SSoundFileMap& map, bool onlyUsed, unsigned long version,
                        const SSoundFileFlags& projectFlags, const std::set<const SSoundFile*>* sources = nullptr);
    /**
        Opens the sources of the project's `FileList`, each mapped by its number. A source that
        cannot be opened still gets a placeholder of the saved length, so the elements keep their
        places; a missing cue is told with "PR_MISSING_CUE". False when the document, the node or
        the list is missing.
    */
    bool LoadFilesFromXML(SXMLBase* xml, DOMNode* project, const SFileSpec& projectFile, SSoundFileMap& map,
                          bool* relocated, unsigned long version, const SSoundFileFlags& projectFlags,
                          const SRunModeInfo* runMode, SResult* result);
    /** Enters the source as "n" and its layers as "n.k" (k from 1); a null source is entered too. */
    static void MapSoundFile(SSoundFileMap& map, SSoundFile* file, long n);

    // Waveform overviews

    /** Queues every open source and layer whose overview is neither loading nor loaded. */
    void AddSoundFilesToLoadingQueue();
    /** Queues the source for its overview (once), when the loader runs, "show_wave" is on and it is opened. */
    void InsertIntoLoadingQueue(const std::shared_ptr<SSoundFile>& file);
    /** Empties the out queue, then the in queue. */
    void PurgeWaveLoadQueues();
    /** The timer's step: message 27 for each finished overview, message 30 when the busy state changed. */
    void OnPeriodicalAction();
    /** Whether the loader thread runs. */
    bool IsLoaderStarted() const { return s_thrd != nullptr; }

    // Hit files: each builds the index first when it was not built yet.

    /** Scans the hit-files folder and adds the files found since the last scan. */
    void LoadHitFileInfo();
    /** Whether the index holds at least one set. */
    bool IsHitFilesAvailable();
    /** Replaces the list with one entry per set, in name order, each opening a menu. */
    void GetHitFileFolderMenuItems(std::vector<SMenuItemInfo>& items);
    /** Replaces the list with one entry per hit file of the set, in name order. */
    void GetHitFilesMenuItems(const SString& setName, std::vector<SMenuItemInfo>& items);
    bool GetHitFileInfo(const SString& setName, const SString& name, SHitFileInfo& info);
    bool GetHitFileInfo(const SFileSpec& file, SHitFileInfo& info);
    /** The hit file after the file's entry (an empty entry for a file not in the index). */
    bool GetNextHitFileInfo(const SFileSpec& file, SHitFileInfo& info);

private:
    /** While a FileList is read: an open source of the cue, taken for the flags, instead of a placeholder. */
    bool ReuseOpenCue(long cueId, SSoundFile** out, const SSoundFileFlags& flags, const SStretchSettings& settings);

    SSoundFileMgr();
    ~SSoundFileMgr();

    /** Closes the source at the position; `closed` tells whether it was removed. */
    bool CloseSoundFileAt(const SSoundFileFlags& flags, size_t position, bool& closed, bool showMessage,
                          bool skipUseCheck);
    /** Removes every source for which `closes` is true of the given bits, advancing only past sources kept. */
    template <typename Pick>
    void CloseEach(Pick pick, bool showMessage, bool skipUseCheck);

    /**
        A new source opened on the file at the settings, converted first when no reader opens
        it (application mode 1). The probe's (or the converted file's) result.
    */
    short OpenForPlaying(const SFileSpec& file, const SStretchSettings& settings, std::shared_ptr<SSoundFile>& out,
                         const SRunModeInfo* runMode, SResult* result);
    /** Opens the cue's layer files as child sources of the parent. */
    void OpenLayers(SSoundFile& parent, const SCueInfo& cue, const SStretchSettings& settings);
    /**
        Takes the cue's blocking verified for the source and builds the source's blocks from it;
        false, and nothing changed, when the cue has no such blocking.
    */
    bool AttachBlocking(SSoundFile& file, const SCueInfo* cue);
    /** The file of the cue's preview in the Previews folder; invalid when its address names none. */
    static SFileSpec PreviewFile(const SCueInfo& cue);
    /** Fetches the cue's preview into the file (under a temporary name until its audio opens). */
    long DownloadPreview(const SCueInfo& cue, const SFileSpec& file, const SRunModeInfo* runMode);
    void EnsureHitFilesLoaded();

    static std::atomic<SSoundFileMgr*> s_pInstance;
    /** The loader thread; none until the registry starts it. */
    /** The loader's thread: never destroyed, so that an exit() while it runs neither waits nor aborts. */
    static std::unique_ptr<std::thread>& s_thrd;

    SSoundFile::FileVector m_OpenFiles;
    std::atomic<bool> m_bLoaderRunning{true};
    bool m_bPlaceholdersAllowed = false;
    bool m_bReportedBusy = false;
    STime m_PlaceholderLength{0.0};
    SHitFileCollection m_HitFiles;
    bool m_bHitFilesLoaded = false;
    std::recursive_mutex m_RegistryLock;
};
