/*
 * Keeps a table of the program's folders, indexed by location, and the host names from which its
 * web addresses are built. The constructor fills in only the common folder and the hosts;
 * InitializeFolders must run before the other entries are of use. Many of those entries are
 * sub-folders of the common one, so that entry has to be right first. Default folders pass through
 * SetFolder, which creates them and resolves links. The help functions at the end fill in an
 * address from GetURL and hand it to SInternet.
 */
#include "foundation/system/SLocation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/system/SAppInfo.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/files/SFolder.h"
#include "foundation/system/SInternet.h"
#include "platform/files/FolderTypes.h"

namespace fs = std::filesystem;

namespace
{
std::unique_ptr<SLocation>& LocationInstance()
{
    static std::unique_ptr<SLocation> instance;
    return instance;
}

/** An absolute path from the environment, or "". */
std::string EnvironmentPath(const char* name)
{
    // A relative path counts as unset, so a redirection never depends on the current working
    // directory.
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

SFileSpec FolderAt(const std::string& path)
{
    return path.empty() ? SFileSpec() : SFileSpec::FromNativePath(path, true);
}

/** The platform folder of a four-character type, created when missing; invalid on failure. */
SFileSpec PlatformFolder(const char (&type)[5])
{
    // The parameter is a reference to an array of five, so only a four-character literal with its
    // terminator compiles.
    std::string path;
    return platform::FolderForType(platform::FourCC(type), path) == 0 ? FolderAt(path) : SFileSpec();
}

/** A named folder below a folder reference; invalid when the root is. */
SFileSpec Below(const SFileSpec& root, const SString& name)
{
    // Works on a copy, so the caller's root is unchanged; an invalid root passes through as an
    // invalid result, which lets calls be nested without checks.
    SFileSpec folder = root;
    if (!folder.IsValid() || folder.AppendToPath(name, true) != 0)
        return {};
    return folder;
}

/** The folders a library location holds below its root. */
bool IsLocationSubFolder(eFolderLocation location)
{
    return location == eLibrariesFolder || location == eSoundFilesFolder || location == eEncodingFolder;
}

/** A redirected folder, else the one the reference's own lookup finds; invalid when neither. */
SFileSpec ProgramFolder(const char* variable, int (SFileSpec::*lookup)())
{
    // The environment wins and the lookup runs only without it. A failed lookup is followed by a
    // reset, so no half-set path reaches the caller.
    SFileSpec folder = FolderAt(EnvironmentPath(variable));
    if (!folder.IsValid() && (folder.*lookup)() != 0)
        folder.Reset();
    return folder;
}

SFileSpec DefaultResourcesFolder()
{
    return ProgramFolder("TW_RESOURCES_FOLDER", &SFileSpec::SetToResourcesDirectory);
}

SFileSpec DefaultApplicationFolder()
{
    return ProgramFolder("TW_APPLICATION_FOLDER", &SFileSpec::SetToApplicationPath);
}

SString LocationText(const char* utf8)
{
    SString text;
    text.AssignMultiByteString(utf8);
    return text;
}

/** Reads "key = value" lines; keys are compared without regard to case. */
void ReadHostFile(const SFileSpec& file, SWebHosts& hosts)
{
    // A file that cannot be opened leaves the stream failed, the loop does not run and the hosts
    // keep the values they came with.
    std::ifstream in(file.GetNativePath());
    std::string line;
    while (in && std::getline(in, line))
    {
        // The carriage return is among the trimmed characters, so files with Windows line ends
        // read the same.
        const auto trim = [](std::string s) {
            const auto first = s.find_first_not_of(" \t\r\n");
            const auto last = s.find_last_not_of(" \t\r\n");
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        line = trim(line);
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        // The split is at the first "=", so "Staging_Host = a=b" gives the key "staging_host" and
        // the value "a=b". Unknown keys are passed over, and a repeated key keeps its last value.
        std::string key = trim(line.substr(0, equals));
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const SString value = LocationText(trim(line.substr(equals + 1)).c_str());
        if (key == "shipping_host")
            hosts.shipping = value;
        else if (key == "staging_host")
            hosts.staging = value;
        else if (key == "testing_host")
            hosts.testing = value;
        else if (key == "backend_host")
            hosts.backend = value;
        else if (key == "sales_email")
            hosts.salesEmail = value;
    }
}

void ReadHostEnvironment(const char* name, SString& value)
{
    // A variable that is set but empty changes nothing, so the environment can replace a host from
    // the file but not blank it.
    if (const char* text = std::getenv(name); text != nullptr && text[0] != 0)
        value = LocationText(text);
}
} // namespace

// The pointer is stored only after the constructor has returned, so nothing the constructor
// reaches may call Get(): it would find no instance and construct another, without end.
SLocation* SLocation::Get()
{
    if (!LocationInstance())
        LocationInstance() = std::make_unique<SLocation>();
    return LocationInstance().get();
}

// The next Get() starts over with only the common folder and the hosts, so InitializeFolders has
// to run again.
void SLocation::Destroy()
{
    LocationInstance().reset();
}

// The table gets its full size first, because SetFolder writes into it by index.
SLocation::SLocation() : m_Folders(kFolderLocationCount)
{
    SetToDefaultFolder(eCommonFolder);
    LoadWebHosts();
}

SLocation::~SLocation() = default;

// Puts the listed locations back to their defaults, overwriting what SetFolder registered earlier.
// The common folder is not in the list: the constructor has set it, and the sub-folders follow
// whatever it holds now.
void SLocation::InitializeFolders()
{
    static const eFolderLocation order[] = {
        eApplicationFolder, eSoundFilesFolder, eLibrariesFolder,  eHelpFolder,         eNewsFolder,
        eDemoProjectsFolder, eEncodingFolder,  ePlugInsFolder,    ePreferencesFolder,  ePreviewsFolder,
        eUpdatePacksFolder, eApplicationsFolder, eDesktopFolder,  eResourcesFolder,    eHitSoundFilesFolder,
        eModifiedSoundFilesFolder, eDocumentsFolder};
    for (const eFolderLocation location : order)
        SetToDefaultFolder(location);
}

void SLocation::SetToDefaultFolder(eFolderLocation location)
{
    const SFileSpec common = m_Folders[eCommonFolder];
    SFileSpec folder;
    switch (location)
    {
    case eApplicationFolder: folder = DefaultApplicationFolder(); break;
    case eHelpFolder: folder = Below(DefaultResourcesFolder(), u"Cuesmith Pro 6 Help"); break;
    case eDemoProjectsFolder: folder = Below(DefaultApplicationFolder(), u"Demo Projects"); break;
    case eCommonFolder: folder = GetCommonFolder(); break;
    case eApplicationsFolder: folder = GetProgramFilesFolder(); break;
    case eDesktopFolder: folder = GetDesktopFolder(); break;
    case ePlugInsFolder: folder = ProgramFolder("TW_PLUGINS_FOLDER", &SFileSpec::SetToPluginsDirectory); break;
    case eResourcesFolder: folder = DefaultResourcesFolder(); break;
    case eDocumentsFolder: folder = GetDocumentsFolder(); break;
    default:
    {
        // A location without a sub-folder name keeps its present entry, whereas a named one below
        // an invalid common folder is registered as invalid.
        const SString name = GetCommonSubFolderName(location);
        if (name.IsEmpty())
            return;
        folder = Below(common, name);
        break;
    }
    }
    SetFolder(location, folder);
}

// These are names on disk, used below the common folder and, for three of them, below a library's
// root as well. Changing one makes the program look in a new folder and leaves the existing files
// behind. An empty name means that the location has no such sub-folder.
SString SLocation::GetCommonSubFolderName(eFolderLocation location)
{
    switch (location)
    {
    case eLibrariesFolder: return u"Libraries";
    case eSoundFilesFolder: return u"Sound Files";
    case eModifiedSoundFilesFolder: return u"Sound Files Modified";
    case eNewsFolder: return u"News";
    case eEncodingFolder: return u"Encoding";
    case ePreviewsFolder: return u"Previews";
    case eUpdatePacksFolder: return u"UpdatePacks";
    case ePreferencesFolder: return u"Preferences";
    case eHitSoundFilesFolder: return u"Sound Files Hits";
    default: return SString();
    }
}

// False only for a location out of range. An invalid or non-local folder is stored as given,
// without creating it or following links.
bool SLocation::SetFolder(eFolderLocation location, const SFileSpec& folder)
{
    if (!IsInRange(location))
        return false;
    SFileSpec registered = folder;
    if (registered.IsValid() && registered.IsLocal())
    {
        // The demo and documents folders are left out here because GetFolder creates them when
        // they are first asked for.
        if (registered.IsFolder() && !registered.Exists() && location != eDemoProjectsFolder
            && location != eDocumentsFolder)
            SFolder(registered).CreatePathToFolder(); // a failure shows when the folder is used
        // A folder that is a link registers the link's final target.
        std::error_code error;
        // Trailing slashes must go, since the system follows a link whose path ends in one and the
        // test below would then see the target: "/data/News/" becomes "/data/News". The root "/"
        // stays.
        std::string path = registered.GetNativePath();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        // Only the last part of the path is tested, with symlink_status because a plain status
        // call would look through the link.
        if (fs::is_symlink(fs::symlink_status(path, error)))
        {
            // A link whose target is missing makes canonical fail, and the folder then stays
            // registered under the link's own path.
            const fs::path target = fs::canonical(path, error);
            if (!error)
                registered = SFileSpec::FromNativePath(target.string(), fs::is_directory(target, error));
        }
    }
    m_Folders[location] = registered;
    return true;
}

SFileSpec SLocation::GetFolder(eFolderLocation location) const
{
    if (!IsInRange(location))
        return {};
    const SFileSpec& folder = m_Folders[location];
    // Runs on every request, so either folder is created again if it was deleted meanwhile. A
    // failed creation is not reported; the caller still gets the path.
    if ((location == eDemoProjectsFolder || location == eDocumentsFolder) && folder.IsValid() && !folder.Exists())
        SFolder(folder).CreatePathToFolder();
    return folder;
}

// Gives the folder GetFolderNoCreate names and creates it when missing, so use the other one
// merely to look whether a library has it.
SFileSpec SLocation::GetFolder(const SFileSpec& root, eFolderLocation location) const
{
    SFileSpec folder = GetFolderNoCreate(root, location);
    if (folder.IsValid() && !folder.Exists())
        SFolder(folder).CreatePathToFolder();
    return folder;
}

SFileSpec SLocation::GetFolderNoCreate(const SFileSpec& root, eFolderLocation location) const
{
    // Locations other than the libraries, sound files and encoding folders give an invalid result,
    // as does a root that is neither a folder nor an alias of one.
    if (!IsLocationSubFolder(location) || !root.IsFolderOrFolderAlias())
        return {};
    return Below(root, GetCommonSubFolderName(location));
}

SFileSpec SLocation::GetCommonFolder() const
{
    // A redirected path is the common folder itself: /srv/tw is used as it stands, with no product
    // folder added below it.
    const std::string redirected = EnvironmentPath("TW_COMMON_FOLDER");
    if (!redirected.empty())
        return FolderAt(redirected);
    return Below(PlatformFolder("asup"), u"Tunewright");
}

SFileSpec SLocation::GetProgramFilesFolder() const
{
    const std::string redirected = EnvironmentPath("TW_APPLICATIONS_FOLDER");
    if (!redirected.empty())
        return FolderAt(redirected);
    // This hangs from the platform folder and not from the common folder, so redirecting the
    // common folder does not move it.
    return Below(PlatformFolder("asup"), u"applications");
}

SFileSpec SLocation::GetDesktopFolder() const
{
    return PlatformFolder("desk");
}

SFileSpec SLocation::GetDocumentsFolder() const
{
    return Below(PlatformFolder("docs"), u"Tunewright");
}

// The debug server setting picks the host, and any value other than 1 or 2 means the shipping
// host. The backend host and the sales address do not depend on it.
SString SLocation::GetWebHost() const
{
    switch (SDebugOptions::Get()->GetServer())
    {
    case 1: return m_Hosts.staging;
    case 2: return m_Hosts.testing;
    default: return m_Hosts.shipping;
    }
}

SString SLocation::BuildHttpLink(const SString& path) const
{
    const SString host = GetWebHost();
    return host.IsEmpty() ? SString() : SString(u"http://") + host + path;
}

// Without a host the link is empty instead of a scheme with a bare path, and SInternet::ShowURL
// refuses an empty address. The path has to bring its own leading slash.
SString SLocation::BuildSecureLink(const SString& path) const
{
    const SString host = GetWebHost();
    return host.IsEmpty() ? SString() : SString(u"https://") + host + path;
}

// Several results are format texts whose %s and %d the caller must fill in, in the order they
// stand, before opening them. The web host, the product page and the plain sales address carry no
// scheme; SInternet::IsAvailable relies on that when it splits the host at its colon.
SString SLocation::GetURL(eUrlLocation location) const
{
    switch (location)
    {
    case eUrlWebHost: return GetWebHost();
    case eUrlProductPage:
    {
        const SString host = GetWebHost();
        return host.IsEmpty() ? SString() : host + SString(u"/cuesmith");
    }
    case eUrlPlugInInfo:
        return BuildSecureLink(u"/backend/proc.php?type,track&id,%s&platform,%s&app,%s&version,%s&appCode,%s");
    case eUrlUpdateSystem:
        // The update archive carries program code: it is fetched over HTTPS only.
        return m_Hosts.backend.IsEmpty() ? SString() : SString(u"https://") + m_Hosts.backend + SString(u"/updatesystem5.zip");
    case eUrlSalesEmail: return m_Hosts.salesEmail;
    case eUrlSalesMail: return m_Hosts.salesEmail.IsEmpty() ? SString() : SString(u"mailto:") + m_Hosts.salesEmail;
    case eUrlHelp: return BuildSecureLink(u"/backend/proc.php?app,%s&location,%s");
    case eUrlStoreRoot: return BuildSecureLink(SString());
    case eUrlStoreLogin: return BuildSecureLink(u"/store/qvr/login");
    case eUrlCart: return BuildSecureLink(u"/store/qvr/cart");
    case eUrlAddToCart:
    case eUrlUpgradeCue: return BuildSecureLink(u"/store/qvr/add/?cueid=%d&libid=%d");
    case eUrlRemoveFromCart: return BuildSecureLink(u"/store/qvr/remove/?sku=%s");
    case eUrlPendingInstalls: return BuildSecureLink(u"/store/qvr/pendingInstalls");
    case eUrlCompletedInstall: return BuildSecureLink(u"/store/qvr/completedInstall/%s");
    case eUrlForgottenPassword: return BuildSecureLink(u"/store/qvr/password");
    case eUrlMusicOwned: return BuildSecureLink(u"/store/qvr/musicowned");
    default: return {};
    }
}

void SLocation::LoadWebHosts()
{
    SWebHosts hosts;
    // The folder is looked up directly because the constructor calls this before InitializeFolders
    // has registered the resources folder.
    SFileSpec file = DefaultResourcesFolder();
    if (file.IsValid() && file.SetFileName(u"endpoints.txt") != 0)
        file.Reset();
    if (file.IsValid())
        ReadHostFile(file, hosts);
    // The environment is read after the file so that its values win.
    ReadHostEnvironment("TW_SHIPPING_HOST", hosts.shipping);
    ReadHostEnvironment("TW_STAGING_HOST", hosts.staging);
    ReadHostEnvironment("TW_TESTING_HOST", hosts.testing);
    ReadHostEnvironment("TW_BACKEND_HOST", hosts.backend);
    ReadHostEnvironment("TW_SALES_EMAIL", hosts.salesEmail);
    // The set is replaced as a whole, so a host that neither source names any more becomes empty
    // on a reload.
    m_Hosts = hosts;
}

// The result is true even when no page opens, for instance when no host is configured and the
// address is empty.
bool SHelp::ShowHelp(int type)
{
    SInternet().ShowURL(HelpAddress(type));
    return true;
}

SString SHelp::HelpAddress(int type)
{
    const SString format = SLocation::Get()->GetURL(eUrlHelp);
    if (format.IsEmpty())
        return SString();
    SString code = SAppInfo::Get()->GetProductShortCode();
    code.MakeLower();
    SString address;
    // The short code fills the first %s and the page the second: code "ABC" with type 1 ends in
    // "?app,abc&location,backstage", and every other type asks for "apphelp".
    address.Format(format, code, SString(type == 1 ? u"backstage" : u"apphelp"));
    return address;
}
