#pragma once

#include <map>
#include <memory>
#include <set>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

class SCueBlockingInfo;
class SCueInfo;
class SLibraryBlocking;
class SLibraryInfo;
class SStretchSettings;

/**
 * The process-wide cache in front of the libraries' blocking files. It opens a library's
 * blocking file on first use (downloading and unpacking it into the "Encoding" folder when it
 * is missing), hands out each cue's blocking prepared for use (the catalogue's tempo, the
 * meter, the sections and a beat grid) and makes time-scaled copies for cues that play
 * stretched. Nothing is evicted: open files and prepared blockings stay until Destroy. A
 * library whose missing blocking file could not be fetched is not fetched again (and the user
 * not told again) until Destroy.
 *
 * Main thread only; the maps are not protected.
 */
class SBlockingMgr
{
public:
    /** A scaled blocking is accepted for a sound only when their lengths differ by less than this. */
    static constexpr double kLengthTolerance = 0.2;
    /** The extension of blocking files. */
    static constexpr const char16_t* kBlockingExtension = u"BLX";

    /** The singleton, created on first use. */
    static SBlockingMgr* Get();
    /** Deletes the singleton and forgets it. */
    static void Destroy();

    /** Counts itself as a user of the XML library. */
    SBlockingMgr();
    /** Drops the cached blockings, then the library files, then its use of the XML library. */
    ~SBlockingMgr();
    SBlockingMgr(const SBlockingMgr&) = delete;
    SBlockingMgr& operator=(const SBlockingMgr&) = delete;

    /**
     * The cue's prepared blocking, owned by the manager and valid until Destroy; the same
     * object on every call for the cue. Null when the cue has no library, the library's
     * blocking file cannot be had or does not parse, or the cue is not in it or has no block.
     */
    SCueBlockingInfo* LoadBlockingFile(const SCueInfo& cue) const;
    /**
     * The blocking that matches a sound of the given length played at the settings: for a
     * stretched cue a copy of the prepared blocking with its times divided by the ratio its
     * stretched sound is rendered at (the settings' ratio cut to three decimals) and its tempo
     * multiplied by it (without beat data), else the prepared blocking itself. Null
     * when there is none or its length is kLengthTolerance or more away from the sound's.
     * The pointer keeps the blocking and the document it views alive for as long as it is held.
     */
    std::shared_ptr<SCueBlockingInfo> LoadVerifyBlockingFile(const SCueInfo& cue, const STime& soundLength,
                                                             const SStretchSettings& stretch);
    /**
     * Fetches the library's missing blocking file from its blocking URL into the "Encoding"
     * folder and unpacks it there, then brings the shared locations' blocking files up to
     * date. True when the file is there afterwards (at once when it already was). A failure
     * leaves no downloaded archive behind and tells the user.
     */
    bool DownloadBlockingFile(const SLibraryInfo& library) const;

    /**
     * The library's blocking file in the "Encoding" folder: its blocking file name (cleaned to
     * one path component) with the extension "BLX". Invalid when the name cannot stand as one.
     */
    static SFileSpec GetBlockingFilePath(const SLibraryInfo& library);

private:
    struct SPreparedBlocking;

    /** The open blocking file of the cue's library, opening (and fetching) it on first use. */
    std::shared_ptr<SLibraryBlocking> OpenLibraryFile(const SCueInfo& cue) const;
    /** The cached entry of a cue, preparing it on first use; null when the cue has no blocking. */
    std::shared_ptr<SPreparedBlocking> Prepared(const SCueInfo& cue) const;

    // Library files by the cues' library name.
    mutable std::map<SString, std::shared_ptr<SLibraryBlocking>> m_LibraryFiles;
    // Prepared blockings by cue id; each keeps its library file's document alive.
    mutable std::map<long, std::shared_ptr<SPreparedBlocking>> m_CueBlockings;
    // Libraries (by the cues' library name) whose missing blocking file could not be fetched
    // in this session: their cues give null without another try.
    mutable std::set<SString> m_FailedDownloads;
};
