#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"
#include "foundation/time/SDateTime.h"
#include "foundation/xml/SXMLBase.h"
#include "library/records/SLibraryInfo.h"

// Names of the update-list format: the back end's list, a package's list and the queue files.
inline constexpr unichar UI_XPATH_UPDATES[] = u"/Updates/Update";
inline constexpr unichar UI_ATTR_VERSION[] = u"version";
inline constexpr unichar UI_ATTR_DATE[] = u"date";
inline constexpr unichar UI_ATTR_STATUS[] = u"status";
inline constexpr unichar UI_ATTR_PLATFORM[] = u"platform";
inline constexpr unichar UI_ATTR_PRODUCT[] = u"product";
inline constexpr unichar UI_ATTR_PRODUCT_VERSION_GT[] = u"product_gt";
inline constexpr unichar UI_ATTR_PRODUCT_VERSION_LT[] = u"product_lt";
inline constexpr unichar XMLTAG_ATTR_LANGUAGE[] = u"lang";
inline constexpr unichar UI_ATTR_DB_NAME[] = u"name";
inline constexpr unichar UI_ATTR_RESTART[] = u"restart";
inline constexpr unichar UI_ATTR_DB_REBUILD[] = u"rebuilddb";
inline constexpr unichar UI_ATTR_DB_MERGE[] = u"mergedb";
inline constexpr unichar UI_ATTR_COPY[] = u"copy";
inline constexpr unichar UI_ATTR_RETRIES[] = u"retries";
inline constexpr unichar UI_XPATH_FILE[] = u"File";
inline constexpr unichar UI_ATTR_TYPE[] = u"type";
inline constexpr unichar UI_ATTR_LOCATION[] = u"location";
inline constexpr unichar UI_ATTR_MODE[] = u"mode";
inline constexpr unichar UI_ATTR_SUB_FOLDER[] = u"SubFolder";
inline constexpr unichar UI_ATTR_DONT_ENCRYPT[] = u"DontEncrypt";
inline constexpr unichar UI_ATTR_POST_DISPLAY[] = u"display";
inline constexpr unichar UI_NODE_SOURCE[] = u"Source";
inline constexpr unichar UI_ATTR_LOCAL[] = u"local";
inline constexpr unichar UI_ATTR_ENCRYPTED[] = u"encrypted";
inline constexpr unichar UI_ATTR_COMPRESSED[] = u"compressed";
inline constexpr unichar UI_ATTR_FILE_FORMAT[] = u"format";
inline constexpr unichar UI_ATTR_AUTOOWN_FORMAT[] = u"autoown";
inline constexpr unichar UI_ATTR_CUE_ID[] = u"UID";
inline constexpr unichar UI_ATTR_LIBRARY_ID[] = u"LibID";
/** The source file's size in bytes and its SHA-256 digest (hexadecimal), checked when a list gives them. */
inline constexpr unichar UI_ATTR_SOURCE_SIZE[] = u"size";
inline constexpr unichar UI_ATTR_SOURCE_DIGEST[] = u"sha256";
inline constexpr unichar UI_NODE_MESSAGE[] = u"Message";
inline constexpr unichar UI_ATTR_MESSAGE_LANGUAGE[] = u"lang";
inline constexpr unichar UI_ATTR_MESSAGE_TITLE[] = u"title";
inline constexpr unichar UI_XPATH_LQ_MESSAGE[] = u"Message[ @lang=\"%s\" ]";
inline constexpr unichar UI_NODE_INSTRUCTION[] = u"instruction";
inline constexpr unichar UI_INSTR_BUILD[] = u"Build";
inline constexpr unichar UI_INSTR_DOWNLOAD[] = u"Download";
inline constexpr unichar UI_INSTR_NOTIFY[] = u"notify";
inline constexpr unichar UI_NODE_VERSION[] = u"NewVersion";
inline constexpr unichar UI_ATTR_PRODUCT_TAG[] = u"producttag";
inline constexpr unichar UI_NODE_TASK_MESSAGE[] = u"taskDesc";
inline constexpr unichar UI_NODE_LOCAL_PATH[] = u"LocalPath";
inline constexpr unichar UI_NODE_CLEANUP_PATH[] = u"CleanupPath";
inline constexpr unichar UI_NODE_CLEANUP_FILE[] = u"CleanupFile";
inline constexpr unichar UI_NODE_LISTING[] = u"listing";
inline constexpr unichar UI_ATTRVAL_TRUE[] = u"True";
inline constexpr unichar UI_ATTRVAL_FALSE[] = u"False";

/**
    The typed view of one Update element of an update list or queue file. It owns nothing:
    every getter reads the element (or its File or Source child) at the moment of the call, and
    every setter writes the open document, so two descriptors of one element always agree. A
    descriptor is usable only while its document is open.
*/
class SUpdateInfo : public SXMLBase
{
public:
    enum eUpdateStatus
    {
        eStatusNone = 0,
        eStatusReady = 1,
        eStatusInstalling = 2, ///< only the update window's row being installed; never in files
        eStatusSuccess = 3,
        eStatusFailed = 4,
        eStatusDiscarded = 5
    };
    enum eUpdateLocation
    {
        eLocationNone = 0,
        eLocationFind = 1,
        eLocationInstallDir = 2,
        eLocationLibraries = 3,
        eLocationSoundFiles = 4,
        eLocationDocumentation = 5,
        eLocationNews = 6,
        eLocationProjects = 7,
        eLocationBlocking = 8,
        eLocationExporters = 9,
        eLocationUpdatePackages = 10,
        eLocationHitFiles = 11,
        eLocationPreviews = 12,
        kLocationCount = 13
    };
    enum eUpdateType
    {
        eTypeNone = 0,
        eTypeReplace = 1,
        eTypeAdd = 2,
        eTypeUpdate = 3,
        eTypeMove = 4,
        eTypeRemove = 5,
        eTypeInstall = 6
    };
    enum eUpdateFileType
    {
        eFileNone = 0,
        eFileXML = 1,
        eFileHTTP = 2,
        eFileBinary = 4,
        eFileSEQ = 5,
        eFileWAV = 6,
        eFileOGG = 7,
        eFileTWUP = 8,
        eFileTWDB = 9,
        eFileTWDL = 10
    };
    enum eUpdatePlatform
    {
        ePlatformAny = 0,
        ePlatformMac = 1,
        ePlatformWin = 2,
        ePlatformLinux = 3
    };
    enum eUpdateProduct
    {
        eProductAny = 0,
        eProductQVR = 1,
        eProductKD = 2,
        eProductVN = 3
    };
    /** Icons of the update window's rows. */
    enum eIcon
    {
        eIconInformation = 0,
        eIconUpdate = 1,
        eIconLibrary = 2,
        eIconUpdatePackage = 3,
        eIconMusic = 4
    };

    SUpdateInfo(SXMLDatabase* document, DOMNode* node, SXMLDatabase* owner = nullptr);

    eUpdateStatus GetUpdateStatus() const;
    long GetVersion() const;
    /** The content's date; unset when missing or not in the database date format. */
    SDateTime GetDate() const;
    eUpdatePlatform GetTargetPlatform() const;
    eUpdateProduct GetTargetProduct() const;
    SString GetTargetProductTag() const;
    double GetTargetProductVersionGT() const;
    /** 999 when the value is 0 or missing. */
    double GetTargetProductVersionLT() const;
    eLanguageType GetTargetLanguage() const;
    bool UpdateRequiresRestart() const;
    bool UpdateRequiresDBRebuild() const;
    bool UpdateRequiresDBMerge() const;
    /** "copy" of the element, read case-insensitively. */
    bool ShouldCopy() const;
    /** The element's own "Source" attribute (the source of a Move element). */
    SString GetSource() const;
    SString GetInstruction() const;
    SString GetTaskText() const;
    long GetUpdateFileVersion() const;
    /** The text of File; when empty, the file name of the source. */
    SString GetFile() const;
    eUpdateFileType GetFileType() const;
    /** "News" when the attribute or File is missing. */
    eUpdateLocation GetFileLocation() const;
    eUpdateType GetFileUpdateType() const;
    SString GetSubFolder() const;
    /** "DontEncrypt" of File, read case-insensitively. */
    bool GetDontEncrypt() const;
    bool UpdateRequiresDisplay() const;
    /** The text of Source as a file reference; invalid when empty. */
    SFileSpec GetUpdateFile() const;
    /** The text of Source as it stands. */
    SString GetUpdateFileText() const;
    bool IsUpdateFileLocal() const;
    bool IsUpdateFileEncrypted() const;
    bool IsUpdateFileCompressed() const;
    eFormatType GetFormat() const;
    eFormatType GetAutoOwnFormat() const;
    SString GetCueID() const;
    SString GetLibID() const;
    /** The source's size the list gives ("size" of Source); empty when it gives none. */
    SString GetSourceSize() const;
    /** The source's SHA-256 digest the list gives ("sha256" of Source); empty when it gives none. */
    SString GetSourceDigest() const;
    SFileSpec GetLocalPath() const;
    SFileSpec GetCleanupPath() const;
    SFileSpec GetCleanupFile() const;
    /** The current language's Message title, else "name", else the File text, else a default text. */
    SString GetMessageTitle() const;
    /** The current language's Message text, else a text saying there is no information. */
    SString GetMessage() const;
    eIcon GetIcon() const;
    /** How often processing the entry has failed. */
    long GetRetryCount() const;

    void SetUpdateStatus(eUpdateStatus status);
    void SetFormat(eFormatType format);
    /** The folder of the reference (itself for a folder, the parent of a file). */
    void SetLocalPath(const SFileSpec& file);
    void SetCleanupPath(const SFileSpec& file);
    void SetRetryCount(long count);

    static eUpdateStatus StringToUpdateStatus(const SString& text);
    static SString UpdateStatusToString(eUpdateStatus status);
    /** Gives "News" for an empty text. */
    static eUpdateLocation StringToLocation(const SString& text);
    static SString LocationToString(eUpdateLocation location);
    static eUpdateType StringToUpdateType(const SString& text);
    static SString UpdateTypeToString(eUpdateType type);
    static eUpdateFileType StringToFileType(const SString& text);
    static SString FileTypeToString(eUpdateFileType type);
    static eUpdatePlatform StringToUpdatePlatform(const SString& text);
    static SString UpdatePlatformToString(eUpdatePlatform platform);
    static eUpdateProduct StringToUpdateProduct(const SString& text);
    static SString UpdateProductToString(eUpdateProduct product);
    /** Exactly "True". */
    static bool StringToBoolean(const SString& text);
    static SString BooleanToString(bool value);
    /** The leading decimal number of a text ("1.5abc" gives 1.5, "abc" 0). */
    static double LeadingNumber(const SString& text);
    /** The language code the descriptors read messages in: the string database's, else "en". */
    static SString CurrentLanguageCode();

private:
    DOMNode* Child(const unichar* name) const;
    SString Attribute(const unichar* name) const;
    SString ChildAttribute(const unichar* child, const unichar* name) const;
    SString ChildText(const unichar* name) const;
    void SetChildText(const unichar* name, const SString& text);
    static SString FolderPathOf(const SFileSpec& file);
};
