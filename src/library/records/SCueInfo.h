#pragma once

#include <functional>
#include <list>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "library/records/SCueFile.h"
#include "library/database/SLibSQLDatabase.h"

class SLibraryMgr;
class SStretchSettings;
struct SResult;
struct SRunModeInfo;

/**
 * One music cue as the rest of the program sees it: the catalogue's fields and the current
 * user's data about the cue, read from the working library database.
 *
 * Besides carrying data it answers how the cue is shown (title, description, icon, tempo text
 * and the information panel's list), which licence agreement applies, and how its installed
 * sound files are named: a file may carry a name tag, the name, "~" and the CRC text of the
 * name, which marks a cue bought singly. Per-user setters write through to the database at once.
 *
 * It also finds the cue's audio: its main and layer files, their stretched copies in the
 * "Sound Files Modified" folder (under the cue name and a folder per setting), the file to play
 * at a stretch and pitch (copying the cue from its disc or rendering a copy when needed), and
 * the cue's natural length.
 *
 * A record is a plain value without locks; each thread works on its own copies.
 */
class SCueInfo
{
public:
    /** The lyrics of a cue that has none. */
    static constexpr const char16_t* kNoLyrics = u"--- This track has no lyrics ---";

    SCueInfo() = default;
    SCueInfo(const SCueInfo&) = default;
    SCueInfo& operator=(const SCueInfo&) = default;
    virtual ~SCueInfo() = default;

    /**
     * Assigns the columns the row has (the cue query's columns); a missing column leaves its
     * field unchanged. Integers read as decimal text, flags are true above 0.
     */
    void SetCueInfoValues(const SSQLRow& row);

    // Fields

    const SString& GetCompany() const { return m_Company; }
    void SetCompany(const SString& text) { m_Company = text; }
    const SString& GetDescriptionText() const { return m_Description; }
    void SetDescriptionText(const SString& text) { m_Description = text; }
    const SString& GetLibraryName() const { return m_LibraryName; }
    void SetLibraryName(const SString& text) { m_LibraryName = text; }
    const SString& GetCueName() const { return m_CueName; }
    void SetCueName(const SString& text) { m_CueName = text; }
    const SString& GetPreviewURL() const { return m_PreviewURL; }
    /** Stores the text, with ".mp3" appended when it does not hold ".mp3" anywhere. */
    void SetPreviewURL(const SString& url);
    const SString& GetUserNotes() const { return m_UserNotes; }
    const SString& GetLyrics() const { return m_Lyrics; }
    /** Stores the text; an empty text stores kNoLyrics. */
    void SetLyrics(SString lyrics);
    const SString& GetLicenseCode() const { return m_LicenseCode; }
    const SFileSpec& GetPath() const { return m_Path; }
    void SetPath(const SFileSpec& path) { m_Path = path; }
    long GetCueID() const { return m_CueID; }
    void SetCueID(long id) { m_CueID = id; }
    long GetIntensity() const { return m_Intensity; }
    void SetIntensity(long value) { m_Intensity = value; }
    long GetLocationID() const { return m_LocationID; }
    void SetLocationID(long id) { m_LocationID = id; }
    long GetLibraryID() const { return m_LibraryID; }
    void SetLibraryID(long id) { m_LibraryID = id; }
    float GetTempo() const { return m_Tempo; }
    void SetTempo(float tempo) { m_Tempo = tempo; }
    float GetTempo2() const { return m_Tempo2; }
    void SetTempo2(float tempo) { m_Tempo2 = tempo; }
    /** 0 music, 1 sound effect, -1 another type, -2 not set. */
    int GetType() const { return m_Type; }
    /** "Music" gives 0, "SFX" 1 (exact comparison), anything else -1. */
    void SetType(const SString& type);
    bool IsFavorite() const { return m_Favorite; }
    bool IsOnline() const { return m_Online; }
    void SetOnline(bool online) { m_Online = online; }
    bool IsOwned() const { return m_Owned; }
    void SetOwned(bool owned) { m_Owned = owned; }
    bool IsMultiLayer() const { return m_MultiLayer; }
    void SetMultiLayer(bool multiLayer) { m_MultiLayer = multiLayer; }
    bool IsSingle() const { return m_Single; }
    void SetSingle(bool single) { m_Single = single; }
    /** Set by the library manager the first time it verifies where the cue's file lies. */
    bool IsStatusVerified() const { return m_StatusVerified; }
    void SetStatusVerified(bool verified) { m_StatusVerified = verified; }

    // Per-user data, written through the library manager at once

    /** Sets the flag, then writes it; the library manager's result (the field changes even on failure). */
    bool SetFavorite(bool favourite);
    /** Sets the notes, then writes them; the library manager's result. */
    bool SetUserNotes(const SString& notes);
    /** Stores and writes a code that differs from the stored one; an equal code changes nothing. */
    void SetLicenseCode(const SString& code);
    /**
     * Stores the location and path and writes them through `manager` (the singleton when
     * null), so a thread with its own manager writes on its own connection.
     */
    void SetLocationIDAndPath(long locationId, const SFileSpec& path, SLibraryMgr* manager);

    // Texts for display

    /** The name, and for a catalogue cue " (" + the export-file prefix + the id + ")". */
    SString GetTitle() const;
    /** In English the description; in other languages the cue's keywords by word, joined with ", ". */
    SString GetDescription() const;
    /** The words linked to the cue of one word type, sorted by word; their count. */
    long GetItems(std::vector<SString>& words, SLibSQLDatabase::eWordType type) const;
    /** The same as word ids. */
    long GetItems(std::list<long>& wordIds, SLibSQLDatabase::eWordType type) const;
    long GetInstrumentIDs(std::list<long>& ids) const;
    long GetStylesIDs(std::list<long>& ids) const;
    long GetComposerIDs(std::list<long>& ids) const;
    /** The tempo lines of the information panel; `html` separates lines for the inspector's markup. */
    SString GetTempoInfo(bool html) const;
    /** Alternating labels and values of the information panel (16 entries for a catalogue cue, else 6). */
    void GetCombinedInfoVector(std::vector<SString>& entries) const;
    /** The icon type 1..8 from the record's flags, without the cart. */
    int GetIcon() const;
    /**
     * The icon type of a cue: online 3 (multi-layer) or 4, owned 5 or 6, in the cart 1 or 2,
     * otherwise 7 or 8. The cart matters only for a cue neither online nor owned.
     */
    static int CalcIconType(bool multiLayer, bool online, bool owned, bool inCart);

    // Licence agreement and purchase

    /** The agreement text of an owned cue's own code, else that of its library; empty when none. */
    SString GetLicenseAgreement() const;
    /** The same choice for the agreement's link, an owned cue's own link as a web link. */
    SString GetLicenseLink() const;
    /** Not a single, and at least one purchase option lists the cue. */
    bool IsPurchasable() const;

    // Name tags

    /**
     * The tagged form of a file name: split at the first "." into base and extension, the
     * result is base + "~" + the CRC text of the base (eight hex digits, or three when
     * truncated) + "." + extension. A name holding "~" already comes back unchanged.
     */
    static SString EncryptFileName(const SString& name, bool truncated);
    /** The reference with its file name (extension included) tagged. */
    static SFileSpec EncryptFileName(const SFileSpec& file);
    /**
     * The name without its tag: the text before the first "~" followed by what follows the
     * tag (from the first "." after the "~"); unchanged without "~".
     */
    static SString DecryptFileName(const SString& name);
    /** A file's reference with the tag removed from its name; a folder is returned unchanged. */
    static SFileSpec DecryptFileName(const SFileSpec& file);
    /** The file name without extension holds "~". */
    static bool IsFileNameEncrypted(const SFileSpec& file);
    /** False for a folder; otherwise whether the file's name carries a valid tag. */
    static bool IsFileEncryptionValid(const SFileSpec& file);
    /**
     * The name has a "~" and its tag (the text after the first "~" up to the next ".") is the
     * eight-digit or the three-character CRC text of the text before the "~".
     */
    static bool IsFileEncryptionValid(const SString& name);
    /** The file's name has a tag of exactly three characters. */
    static bool IsFileEncryptionTruncated(const SFileSpec& file);

    // Audio files and stretched copies

    /** The cue's main-file rows; the library manager's success flag. */
    bool GetFiles(std::vector<SCueFilePtr>& files) const;
    /** The cue's layer-file rows; the library manager's success flag. */
    bool GetLayers(std::vector<SCueFilePtr>& files) const;
    /** The file at the disc path of a main-file row exists (its disc is mounted). */
    bool IsAnyCDFileOnline() const;
    /**
     * A layer's file for a multi-layer cue with a valid path: the cue's path with the row's
     * file name (tagged when the cue's own name is tagged) and the cue file's extension, at
     * the settings. An empty reference otherwise.
     */
    SFileSpec GetLayerPathFromCueFile(const SCueFile& file, const SStretchSettings& settings) const;
    /** Replaces the list by the layer file of every layer row, in the rows' order. */
    void GetLayerPaths(std::vector<SFileSpec>& paths, const SStretchSettings& settings) const;
    /** Every layer file exists at the settings; true for a cue without layer rows. */
    bool AreAllLayersLocal(const SStretchSettings& settings) const;
    /**
     * The file unchanged for settings that neither stretch nor pitch; otherwise a file of the
     * same name in the settings' stretch folder (invalid when the cue has none).
     */
    SFileSpec GetStretchedPath(const SFileSpec& file, const SStretchSettings& settings) const;
    /**
     * "Sound Files Modified" with a folder named after the cue (the name cleaned to one path
     * component); false, leaving `folder` invalid, when the name cannot stand as one.
     */
    bool GetPathToThisCueStretchFolder(SFileSpec& folder) const;
    /** The cue's stretch folder with the folder of the settings (GetStretchFolderName). */
    bool GetPathToSpecificStretchFolder(SFileSpec& folder, const SStretchSettings& settings) const;
    /**
     * The folder name of a setting: the integer part of ratio × 1000, then "[" pitch "]" when
     * the pitch is shifted (1.25 and -2 give "1250[-2]", 0.98 gives "980").
     */
    static SString GetStretchFolderName(const SStretchSettings& settings);
    /**
     * Replaces the list by one setting per sub-folder of the cue's stretch folder, read back
     * from its name; names that give no positive ratio are skipped.
     */
    void GetStretchedSettings(std::vector<SStretchSettings>& settings) const;
    /**
     * Deletes the copies of one setting (at most 15 items). Only a folder that resolves to a
     * place inside "Sound Files Modified" is deleted; false when refused or the delete failed.
     */
    bool DeleteStretchedFiles(const SStretchSettings& settings) const;
    /** Deletes every stretched copy of the cue (at most 150 items). */
    bool DeleteStretchedFiles() const;
    /** Empties "Sound Files Modified" of every cue's copies (at most 999 items), keeping the folder. */
    bool DeleteALLStretchedFiles() const;
    /** The "Previews" folder with the file name of the preview URL; invalid when it has none. */
    SFileSpec GetPreviewLocal() const;
    /** The cue's natural length from its blocking, with its start block; -1 s without a blocking. */
    STime GetOriginalLength(long& startBlock) const;
    /** A catalogue cue that is online with every layer present at the recorded tempo. */
    bool IsFullyInstalled() const;

    // The file to play

    /**
     * The file to play at the settings. When the wanted file and every layer of it are there,
     * that file at once. Otherwise, when `mayCopy` allows it: the cue is first copied from its
     * disc (unless the settings stretch or pitch and the unstretched layers are all there),
     * then for stretched or pitched settings the copy of the main file and of each layer that
     * is missing is rendered in its stretch folder. True when `out` holds the file. A cue
     * without id or not owned gives false and nothing else; a failed copy shows its error
     * ("CpCP", result 17), a failed render -36 ("StSt" for the main file, "StML" for a layer,
     * result 18), unless the run mode forbids message boxes. Main thread.
     */
    bool GetCueFilePath(SFileSpec& out, bool mayCopy, const SStretchSettings& settings, const SRunModeInfo* runMode,
                        SResult* result);

    /**
     * Copies a cue's files from its disc into the library and updates the record's location
     * and path: 0, or an error code to show.
     */
    using DiscCopier = std::function<short(SCueInfo& cue, const SRunModeInfo* runMode)>;
    /**
     * Installs the disc copy that GetCueFilePath runs (the library manager's copy of a cue
     * from its disc); without one, a cue that needs copying fails with -43 (not found).
     */
    static void SetDiscCopier(DiscCopier copier);

private:
    SString m_Company;
    SString m_Description;
    SString m_LibraryName;
    SString m_CueName;
    SString m_PreviewURL;
    SString m_UserNotes;
    SString m_Lyrics{kNoLyrics};
    SString m_LicenseCode;
    SFileSpec m_Path;
    long m_CueID = 0;
    long m_Intensity = 0;
    long m_LocationID = 0;
    long m_LibraryID = 0;
    float m_Tempo = 0;
    float m_Tempo2 = 0;
    int m_Type = -2;
    bool m_Favorite = false;
    bool m_Online = false;
    bool m_Owned = false;
    bool m_MultiLayer = false;
    bool m_Single = false;
    bool m_StatusVerified = false;
};

/** A cue id and the licence-agreement code it should carry. */
struct SCueLicense
{
    SCueLicense(long cueId, const SString& code) : m_CueID(cueId), m_Code(code) {}

    long m_CueID;
    SString m_Code;
};

/** Collects licence-agreement codes for many cues and writes them in one transaction. */
class SCueLicenseSetter
{
public:
    /** Appends the pair when the cue exists and its code differs from the given one. */
    void Add(long cueId, const SString& code);
    /** Writes every pair in the order added, between one begin and end of a bulk set; the list stays. */
    void Process() const;

    const std::list<SCueLicense>& GetLicenses() const { return m_Licenses; }

private:
    std::list<SCueLicense> m_Licenses;
};
