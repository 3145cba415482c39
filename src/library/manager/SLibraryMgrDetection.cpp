// Libraries found on mounted volumes and in chosen files, added with the user's agreement, and
// the install of the hard-drive library product.
#include "library/manager/SLibraryMgr.h"

#include <filesystem>
#include <system_error>

#include "foundation/system/SAppInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/files/SFileOps.h"
#include "foundation/files/SFolder.h"
#include "foundation/log/SLogFile.h"
#include "foundation/time/STimer.h"
#include "foundation/volumes/SVolume.h"
#include "library/database/SFileVersioner.h"
#include "library/dialogs/SLibraryCopyCDDlg.h"
#include "library/dialogs/SLibraryFormatDlg.h"
#include "library/dialogs/SLicenseAgreementDlg.h"
#include "library/manager/SStoreServices.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SFileOpsUI.h"
#include "ui/dialogs/SMessageDialog.h"

namespace {

/** The identifier of the automounter's network folder, whose volumes are never examined. */
const SString ksNetVolumeID(u"/net");

bool ApplicationIsSilent()
{
    return SAppInfo::Get()->GetRunModeInfo().m_bSilent;
}

bool ThreadHasAccess()
{
    return SDatabaseLock::Get().ThreadHasAccess();
}

/**
 * The item of a folder with the name: the exact name, else the first entry whose name equals it
 * ignoring case, as library discs come from file systems that ignore case. Invalid when the
 * folder has no such item of the wanted kind.
 */
SFileSpec ChildNamed(const SFileSpec& folder, const SString& name, bool isFolder)
{
    // AppendToPath answers nonzero when the name cannot be joined, and that ends the search like
    // an empty name or an invalid folder does.
    SFileSpec exact = folder;
    if (!folder.IsValid() || name.IsEmpty() || exact.AppendToPath(name, isFolder) != 0)
        return SFileSpec();
    // The error_code overloads make a missing or unreadable path come out as false, or as an empty
    // iteration, instead of an exception.
    std::error_code error;
    const std::filesystem::path exactPath(exact.GetNativePath());
    // Both tests are needed: for a missing path is_directory is false, which equals isFolder when
    // a file is wanted, so only exists rules the path out.
    if (std::filesystem::is_directory(exactPath, error) == isFolder && std::filesystem::exists(exactPath, error))
        return exact;
    const juce::String wanted = name.GetJuceString();
    // Directory order is unspecified, so among several entries that differ only in case the one
    // returned is not predictable. An exact match has already been returned above.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetNativePath(), error))
    {
        const std::string entryName = entry.path().filename().string();
        std::error_code kindError;
        if (entry.is_directory(kindError) == isFolder &&
            juce::String::fromUTF8(entryName.c_str()).equalsIgnoreCase(wanted))
            return SFileSpec::FromNativePath(entry.path().string(), isFolder);
    }
    return SFileSpec();
}

/**
 * "name.type", the name of one of a library's enabler files, from the blocking-file name the
 * library's database gives. That name comes from a disc, so it is cleaned to one path component,
 * and one that would name the working or master database is refused (empty result).
 */
SString EnablerFileName(const SLibraryInfo& library, const char16_t* type)
{
    const SString base = SFileSpec::String2ValidFileName(library.GetBlockingFileName());
    // The comparison ignores case, so a disc cannot reach either database by spelling its name
    // with other capitals. Callers hand the empty result to ChildNamed, which then finds nothing.
    if (base.IsEmpty() || base.CompareIgnoreCase(ksLocalDatabaseFileName) == 0 ||
        base.CompareIgnoreCase(ksMasterDatabaseFileName) == 0)
        return SString();
    SString name;
    name.Format(SString(u"%s.%s"), base, SString(type));
    return name;
}

/** The name of the folder that holds a folder. */
SString ContainerName(const SFileSpec& folder)
{
    std::filesystem::path path(folder.GetNativePath());
    // A path with a trailing slash has no filename part: "/Vol/HD/Install/" first becomes
    // "/Vol/HD/Install", and its parent then gives "HD". Without this step the result would be
    // "Install".
    if (!path.has_filename())
        path = path.parent_path();
    return FromUtf8(path.parent_path().filename().string());
}

/** The files of a folder and its sub-folders; none for a missing folder. */
std::vector<SFileSpec> FilesBelow(const SFileSpec& folder)
{
    std::vector<SFileSpec> files;
    if (folder.IsValid() && folder.Exists())
        SFolder(folder).GetFiles(files, true);
    return files;
}

} // namespace

// Scanning the volumes

bool SLibraryMgr::DetectNewLibraries(bool askWhenNone, juce::Component* window)
{
    // Examines the volumes in turn and goes on after a success, so one call can add several
    // libraries. The file chooser is the fallback when nothing was added and askWhenNone is set.
    // True means at least one volume or the chosen file gave a positive result.
    if (!ThreadHasAccess())
        return false;
    const STimer timer;
    const double start = timer.GetTime();
    std::vector<SVolume> volumes;
    SVolume::GetVolumes(volumes);
    bool added = false;
    for (const SVolume& volume : volumes)
        if (volume.GetID() != ksNetVolumeID && DetectAndAddLibrary(volume, window))
            added = true;
    SString line;
    line.Format(SString(u"%0.2f sec to scan volumes"), timer.GetTime() - start, 0.0, 0.0, 0.0, 0.0);
    SLogFile::Get()->Log(line);

    if (added)
        return true;
    if (!askWhenNone)
        return false;
    const SFileSpec chosen = SFileChooser().ChooseEnablerFile(window);
    // With no library given, the called overload identifies it from the chosen file itself.
    return chosen.IsValid() && DetectAndAddLibrary(chosen, nullptr, window);
}

// Tries three things in order: the hard-drive install, the enabler folder, then the volume's name.
// A recognised library that is not yet owned goes to the other overload, which asks the user and
// adds it.
bool SLibraryMgr::DetectAndAddLibrary(const SVolume& volume, juce::Component* window)
{
    if (!ThreadHasAccess())
        return false;
    const SFileSpec root = volume.GetRootDirectory();
    const long mode = SAppInfo::Get()->GetAppMode();
    // InstallTunewrightHD sets m_bInstalling while StartLibMgrThread runs, so a volume examined
    // during that call does not start the install a second time.
    if ((mode == 1 || mode == 2) && volume.GetName().CompareIgnoreCase(SString(kHDVolumeName)) == 0 &&
        !m_bInstalling)
    {
        const SFileSpec installFolder = ChildNamed(root, SString(kHDInstallFolderName), true);
        // A volume with the right name but no install folder falls through and is examined like an
        // ordinary library disc.
        if (installFolder.IsValid())
            return InstallTunewrightHD(installFolder, window);
    }

    SLibraryInfo library;
    SFileSpec enablerFolder = ChildNamed(root, SString(kEnablerFolderName), true);
    if (enablerFolder.IsValid())
        GetLibraryFromEnablerFolder(enablerFolder, library);
    else
    {
        // The folder the library would be added from: there is none to copy enablers out of.
        enablerFolder = root;
        // The path may name nothing on the disc. TransferEnablerFiles checks that the folder
        // exists and copies nothing otherwise, so a library known only by its volume name can
        // still be added.
        if (enablerFolder.IsValid())
            enablerFolder.AppendToPath(SString(kEnablerFolderName), true);
    }
    if (library.GetLibraryID() == 0)
    {
        // The record is emptied first so that nothing from a failed enabler lookup mixes with what
        // the volume name yields.
        library = SLibraryInfo();
        if (!volume.GetName().IsEmpty())
            GetLibraryFromVolume(volume, library);
    }
    if (library.GetLibraryID() == 0)
        return false;

    // Sent for every library recognised here, before the ownership test, so listeners also hear of
    // a disc whose library is already owned.
    SBroadcast::Get()->BroadcastGlobal(kMsgCDMounted, false, nullptr, nullptr);
    if (library.IsOwned())
        return false;
    // Passing the record spares a second identification, which could import the enabler's database
    // again.
    return DetectAndAddLibrary(enablerFolder, &library, window);
}

// Adding one library

bool SLibraryMgr::DetectAndAddLibrary(const SFileSpec& enabler, const SLibraryInfo* given, juce::Component* window)
{
    // Adds one library after the user accepts its agreement. The given record is used when there
    // is one; otherwise the library is identified from the enabler file or folder. Silent mode
    // stops here because the agreement could not be shown.
    if (ApplicationIsSilent() || !ThreadHasAccess())
        return false;
    const SFileSpec defaultFolder = m_Locations.GetDefaultFolder();
    if (!defaultFolder.Exists())
    {
        ShowMessage("LIBUSERDATA_DEFAULT_SUPPORT_OFFLINE", defaultFolder.GetPath(),
                    GetStringPak().GetString("LIBMGR_ADD_LIBRARY"), nullptr);
        return false;
    }

    SLibraryInfo library;
    if (given != nullptr)
        library = *given;
    else
    {
        if (enabler.IsFile())
            GetLibraryFromEnablerFile(enabler, library);
        else
            GetLibraryFromEnablerFolder(enabler, library);
        // When the enabler leads to no library, the name of the volume it lies on is tried,
        // provided the volume has one.
        const SVolume volume(enabler);
        if (library.GetLibraryID() == 0 && !volume.GetName().IsEmpty())
        {
            library = SLibraryInfo();
            GetLibraryFromVolume(volume, library);
        }
    }
    // An unknown library and one already owned both end quietly with false; the caller cannot tell
    // them apart.
    if (library.GetLibraryID() == 0 || library.IsOwned())
        return false;

    SString agreement = library.GetLicenseAgreement(false);
    // A library without agreement text still gets the dialog, with the error text in its place, so
    // the user's consent is asked in either case.
    if (agreement.IsEmpty())
        agreement = GetLicenseAgreementError();
    SLicenseAgreementDlg licence(window);
    licence.SetLibraryName(library.GetLibraryName());
    licence.SetAgreementText(agreement);
    // Refusing returns before an enabler is copied or the library is marked as owned. An import
    // made while identifying the library is not undone.
    if (!licence.Show(window, nullptr))
        return false;

    // AddLibrary searches a folder, so a chosen file is replaced by the folder that holds it.
    const SFileSpec enablerFolder = enabler.IsFile() ? enabler.GetSpecNoFileName() : enabler;
    if (!AddLibrary(library, enablerFolder))
        return false;

    // Copying the cues is optional. A nonzero result, kUserCanceled included, goes to ShowError,
    // but the library stays added and the method still returns true.
    SLibraryCopyCDDlg offer(window);
    offer.SetLibraryName(library.GetLibraryName());
    if (offer.Show(window, nullptr))
    {
        const short result = CopyCues(library, window);
        if (result != 0)
            ShowError(result, "AdCp", nullptr);
    }
    // Announced after the copy, so a single notice covers both the new library and the cues' new
    // paths.
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
    return true;
}

// Identifying a library

long SLibraryMgr::GetEnablerFiles(const SFileSpec& folder, std::vector<SFileSpec>& files, eEnablerType kind) const
{
    // Replaces the contents of files with everything below the folder, sub-folders included, then
    // keeps the extensions that belong to the kind. eEnablerAll collects all three extensions, the
    // other kinds one each.
    files = FilesBelow(folder);
    std::vector<SString> types;
    if (kind == eEnablerTWDB || kind == eEnablerAll)
        types.emplace_back(FILETYPE_TWDB_ENABLER_FILE);
    if (kind == eEnablerSDX || kind == eEnablerAll)
        types.emplace_back(FILETYPE_SDX_ENABLER_FILE);
    if (kind == eEnablerSDI || kind == eEnablerAll)
        types.emplace_back(u"SDI");
    SFileSpecExtensionFilter(types).Filter(files);
    // Old enablers known only by their Finder type 'SdCt' cannot be told here: this platform's
    // files carry no type codes, so such a disc is recognised by its volume name instead.
    return static_cast<long>(files.size());
}

// Tries the kinds in a fixed order, and the first kind with a file decides: with two TWDB files
// and one SDX file, the first TWDB file is used and the SDX file is not looked at, even if the
// TWDB lookup fails. TWDB leads because it is the kind that can bring its own database. With no
// enabler the record is left untouched.
bool SLibraryMgr::GetLibraryFromEnablerFolder(const SFileSpec& folder, SLibraryInfo& library)
{
    std::vector<SFileSpec> files;
    for (const eEnablerType kind : {eEnablerTWDB, eEnablerSDX, eEnablerSDI})
        if (GetEnablerFiles(folder, files, kind) > 0)
            return GetLibraryFromEnablerFile(files.front(), library);
    return false;
}

// Finds the library by the file's base name. A TWDB file may be imported to make its library
// known, while SDI and SDX files only match libraries the database already holds.
bool SLibraryMgr::GetLibraryFromEnablerFile(const SFileSpec& file, SLibraryInfo& library)
{
    library = SLibraryInfo();
    SString type = file.GetFileNameExtension();
    type.MakeUpper();
    SString base = file.GetFileNameNoExtension();
    if (type == SString(FILETYPE_TWDB_ENABLER_FILE))
    {
        // The database is asked before importing, so a known library is not imported again each
        // time its disc is seen.
        m_Database.QueryLibByEnablerName(library, base);
        if (library.GetLibraryID() != 0)
            return true;
        ImportDatabase(file);
        // The import's own result is not needed: the second query, into an emptied record, shows
        // whether the library is now known.
        library = SLibraryInfo();
        m_Database.QueryLibByEnablerName(library, base);
        return library.GetLibraryID() != 0;
    }
    if (type == SString(u"SDI") || type == SString(FILETYPE_SDX_ENABLER_FILE))
    {
        // An enabler of one format of the library names it with the format after a blank.
        for (const char16_t* format : {u" 22k", u" 22K", u" 44k", u" 44K"})
            base.ReplaceAll(SString(format), SString());
        // "Door Slams 44k" is looked up as "Door Slams", so the enablers of both formats lead to
        // the same library.
        m_Database.QueryLibByEnablerName(library, base);
        return library.GetLibraryID() != 0;
    }
    // Here the store services do the installing and the record stays empty. A caller that tests
    // the library ID therefore sees no library, whatever this returns.
    if (type == SString(u"TWDL"))
        return GetStoreServices()->InstallFile(file, 3, nullptr);
    return false;
}

// Bringing a library in

bool SLibraryMgr::AddLibrary(SLibraryInfo& library, const SFileSpec& enablerFolder) const
{
    // Copies the enablers, marks the library as owned, then synchronises the support folders. The
    // transfer's result is not a condition, as a library recognised by volume name may have no
    // enabler folder.
    if (library.GetLibraryID() == 0)
        return false;
    TransferEnablerFiles(library, true, &enablerFolder, nullptr);
    // The flag is set in the caller's record as well as through SetLibOwned, so the caller goes on
    // with a record that agrees.
    library.SetOwnedFlag(true);
    SetLibOwned(library.GetLibraryID(), true);
    // Both synchronisations follow the transfer, so that the files just copied to the default
    // location take part.
    SynchronizeAllSupportOfType(SString(FILETYPE_BLOCKING_FILE), eEncodingFolder, nullptr, nullptr);
    SynchronizeAllSupportOfType(ksDatabaseExtension, eLibrariesFolder, nullptr, nullptr);
    return true;
}

// Adding copies the library's database and blocking file from enablerFolder; removing deletes the
// database from the libraries folder. The target is the given location, or the default one when
// targetLocation is null. False means only that there was no folder to add from; true does not say
// that a file was found.
bool SLibraryMgr::TransferEnablerFiles(const SLibraryInfo& library, bool add, const SFileSpec* enablerFolder,
                                       SFileSpec* targetLocation) const
{
    const SFileSpec libraries = targetLocation != nullptr
                                    ? SLocation::Get()->GetFolderNoCreate(*targetLocation, eLibrariesFolder)
                                    : GetDefaultSubFolder(eLibrariesFolder);
    const SFileSpec encoding = targetLocation != nullptr
                                   ? SLocation::Get()->GetFolderNoCreate(*targetLocation, eEncodingFolder)
                                   : GetDefaultSubFolder(eEncodingFolder);
    SFileSpec source;
    if (add)
    {
        if (enablerFolder == nullptr || !enablerFolder->Exists())
            return false;
        source = *enablerFolder;
    }
    else
        source = libraries;

    // EnablerFileName gives an empty name for the working and master databases, and ChildNamed
    // then returns an invalid item. This keeps the Delete below away from them.
    const SFileSpec database =
        ChildNamed(source, EnablerFileName(library, FILETYPE_TWDB_ENABLER_FILE), false);
    if (database.IsValid())
    {
        if (add)
            SFileOps(database).CopyNoUI(libraries);
        else
            SFileOps(database).Delete();
    }

    // The blocking file is handled only when adding; a removal leaves the installed one in place.
    if (add)
    {
        const SFileSpec blocking = ChildNamed(source, EnablerFileName(library, FILETYPE_BLOCKING_FILE), false);
        if (blocking.IsValid())
        {
            SFileSpec installed = encoding;
            installed.AppendToPath(blocking.GetFileName(), false);
            // An installed blocking file is replaced only when the comparison of the disc's file
            // with it gives 1.
            if (SFileVersioner::CompareVersions(blocking, installed) == 1)
                SFileOps(blocking).CopyNoUI(encoding);
        }
    }
    return true;
}

// A successful import is announced at once, also when it happens while a library is still being
// identified.
bool SLibraryMgr::ImportDatabase(const SFileSpec& file)
{
    if (!m_Database.ImportDatabase(file))
        return false;
    Changed(kLibChangeReloadAll | kLibChangeCuePaths, true);
    return true;
}

// The hard-drive library product

bool SLibraryMgr::InstallTunewrightHD(const SFileSpec& installFolder, juce::Component* window)
{
    // Checks that the volume holds all three folders, asks the user, copies their files to the
    // default location and restarts the library work. A missing folder ends the install before any
    // question is asked.
    const SFileSpec encoding = SLocation::Get()->GetFolderNoCreate(installFolder, eEncodingFolder);
    const SFileSpec libraries = SLocation::Get()->GetFolderNoCreate(installFolder, eLibrariesFolder);
    const SFileSpec sounds = SLocation::Get()->GetFolderNoCreate(installFolder, eSoundFilesFolder);
    for (const SFileSpec* folder : {&encoding, &libraries, &sounds})
        if (!folder->IsValid() || !folder->Exists())
            return false;

    SLibraryFormatDlg formats(window);
    formats.SetLabelPrefix(GetStringPak().GetString("LIBMGR_HD_INSTALL"));
    // The one format offered is named after the folder around the install folder:
    // "/Vol/HD/Install" is offered as "HD".
    formats.SetFormats({ContainerName(installFolder)});
    if (!formats.Show(window, nullptr))
        return false;

    // Encoding and library files go through the version check, so newer installed ones stay. The
    // sound files are copied through the file-operation UI without that check.
    CopyFilesWithVersionChecking(FilesBelow(encoding), GetDefaultSubFolder(eEncodingFolder));
    CopyFilesWithVersionChecking(FilesBelow(libraries), GetDefaultSubFolder(eLibrariesFolder));
    SFileOpsUI(FilesBelow(sounds))
        .Copy(GetDefaultSubFolder(eSoundFilesFolder), GetStringPak().GetString("TXT_COPY_FILES"), window);

    // The flag must be up before StartLibMgrThread is called and down after it, as
    // DetectAndAddLibrary reads it to decide whether this volume is to be installed.
    m_bInstalling = true;
    StartLibMgrThread();
    m_bInstalling = false;
    return true;
}

// Copies the files that are missing from the folder or compare as 1 against the file there. Only
// file names count, so files from sub-folders all land directly in the folder. The result is the
// number of files chosen for copying, not a confirmation that they arrived.
long SLibraryMgr::CopyFilesWithVersionChecking(const std::vector<SFileSpec>& files, const SFileSpec& folder) const
{
    std::vector<SFileSpec> taken;
    for (const SFileSpec& file : files)
    {
        SFileSpec destination = folder;
        if (destination.AppendToPath(file.GetFileName(), false) != 0)
            continue;
        if (!destination.Exists() || SFileVersioner::CompareVersions(file, destination) == 1)
            taken.push_back(file);
    }
    // Copied in one operation after all comparisons, so no comparison sees a file this call has
    // just written.
    if (!taken.empty())
        SFileOps(taken).CopyNoUI(folder);
    return static_cast<long>(taken.size());
}
