#pragma once

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/** The standard folders. "common" (10) is the folder all the application's shared data lives in. */
enum eFolderLocation : int
{
    eApplicationFolder = 0,
    eLibrariesFolder = 1,
    eSoundFilesFolder = 2,
    eModifiedSoundFilesFolder = 3,
    eHelpFolder = 4,
    eNewsFolder = 5,
    eDemoProjectsFolder = 6,
    eEncodingFolder = 7,
    ePreviewsFolder = 8,
    eUpdatePacksFolder = 9,
    eCommonFolder = 10,
    eApplicationsFolder = 11,
    eDesktopFolder = 12,
    ePlugInsFolder = 13,
    ePreferencesFolder = 14,
    eResourcesFolder = 15,
    eDocumentsFolder = 16,
    eHitSoundFilesFolder = 17,
    kFolderLocationCount = 18,
};

/** The web endpoints. */
enum eUrlLocation : int
{
    eUrlWebHost = 0,
    eUrlProductPage = 1,
    eUrlPlugInInfo = 2,
    eUrlUpdateSystem = 3,
    eUrlSalesEmail = 4,
    eUrlSalesMail = 5,
    eUrlHelp = 6,
    eUrlStoreRoot = 8,
    eUrlStoreLogin = 9,
    eUrlCart = 10,
    eUrlAddToCart = 11,
    eUrlRemoveFromCart = 12,
    eUrlUpgradeCue = 13,
    eUrlPendingInstalls = 15,
    eUrlCompletedInstall = 16,
    eUrlForgottenPassword = 20,
    eUrlMusicOwned = 22,
};

/**
    The host names and address the endpoints are built on: settings of the deployment, read
    from "endpoints.txt" in the resources folder (lines "key = value", "#" starts a comment:
    shipping_host, staging_host, testing_host, backend_host, sales_email), each replaced by the
    environment variable TW_SHIPPING_HOST, TW_STAGING_HOST, TW_TESTING_HOST, TW_BACKEND_HOST or
    TW_SALES_EMAIL when that is set. An endpoint whose host is not configured is the empty text.
*/
struct SWebHosts
{
    SString shipping;
    SString staging;
    SString testing;
    SString backend;
    SString salesEmail;
};

/**
    Where the application's files live and which web addresses it talks to.

    Folder roots, each redirectable by an environment variable: the common folder is
    $TW_COMMON_FOLDER, else $XDG_DATA_HOME/Tunewright (~/.local/share/Tunewright); the
    application folder $TW_APPLICATION_FOLDER, else the folder of the program; resources
    $TW_RESOURCES_FOLDER, else the program's resources folder; plug-ins $TW_PLUGINS_FOLDER,
    else "PlugIns" beside the program; applications $TW_APPLICATIONS_FOLDER, else
    $XDG_DATA_HOME/applications; desktop and documents are the user's own (XDG user folders).
*/
class SLocation
{
public:
    /** The singleton, created on first use; the constructor registers the common folder. */
    static SLocation* Get();
    /** Deletes the singleton (at quit). */
    static void Destroy();

    SLocation();
    SLocation(const SLocation&) = delete;
    SLocation& operator=(const SLocation&) = delete;
    virtual ~SLocation();

    /** Registers every folder but the common one with its default location. */
    void InitializeFolders();
    /** Registers the default location of one folder. */
    void SetToDefaultFolder(eFolderLocation location);
    /** Registers a folder, creating it (except 6 and 16) and following symbolic links to their
        target; false for a location outside 0 to 17. */
    bool SetFolder(eFolderLocation location, const SFileSpec& folder);
    /** A copy of the registered folder; 6 and 16 are created on this first request. */
    SFileSpec GetFolder(eFolderLocation location) const;
    /** The "Libraries", "Sound Files" or "Encoding" folder (1, 2, 7) below a root, created when
        missing; an invalid reference for other locations or a root that is not a folder. */
    SFileSpec GetFolder(const SFileSpec& root, eFolderLocation location) const;
    /** The same sub-folder without creating it. */
    SFileSpec GetFolderNoCreate(const SFileSpec& root, eFolderLocation location) const;
    /** The name of a standard folder that lies directly in the common folder ("Libraries",
        "Sound Files", "Encoding", ...); empty for the others. */
    static SString GetCommonSubFolderName(eFolderLocation location);

    SFileSpec GetCommonFolder() const;
    SFileSpec GetProgramFilesFolder() const;
    SFileSpec GetDesktopFolder() const;
    SFileSpec GetDocumentsFolder() const;

    /** "http://" + host + path; empty without a configured host. */
    SString BuildHttpLink(const SString& path) const;
    /** "https://" + host + path; empty without a configured host. */
    SString BuildSecureLink(const SString& path) const;
    /** The endpoint's text ("%s" and "%d" are for the caller); empty for an unknown kind. */
    SString GetURL(eUrlLocation location) const;

    /** The web site host chosen by the developer option "server". */
    SString GetWebHost() const;
    const SWebHosts& GetWebHosts() const { return m_Hosts; }
    void SetWebHosts(const SWebHosts& hosts) { m_Hosts = hosts; }
    /** Reads the host settings again from the resources folder and the environment. */
    void LoadWebHosts();

private:
    static bool IsInRange(int location) { return location >= 0 && location < kFolderLocationCount; }

    std::vector<SFileSpec> m_Folders;
    SWebHosts m_Hosts;
};

/** Opens the online help. */
class SHelp
{
public:
    /** Type 1 opens the "backstage" help, any other type the application help; returns true. */
    static bool ShowHelp(int type);
    /** The address ShowHelp opens; empty without a store host. */
    static SString HelpAddress(int type);
};
