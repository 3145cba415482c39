// Installing one entry of the open update document: the processors and the file steps they
// share (downloading, unpacking, placing files).
#include "store/update/SUpdateMgr.h"

#include <sys/statvfs.h>

#include <cryptopp/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "JuceHeader.h"
#include "foundation/files/SFileOps.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SFileDecompressor.h"
#include "foundation/jobs/SFileDownloader.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueFile.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/transport/SBrowserCookie.h"
#include "store/packages/SLibraryUpdates.h"
#include "store/requests/SPurchaseBrowser.h"

namespace fs = std::filesystem;

namespace {

/** The broadcast message that frames a file step done at once (1 before, 0 after). */
constexpr eBroadcastMessage kFileStepMessage = static_cast<eBroadcastMessage>(38);

// In octal these three modes are 0644, 0444 and 0555. InstalledMode picks one of them for a placed
// file, and none gives write permission to the group or to others.
constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read;
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kRunnable = kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

SString Upper(SString text)
{
    text.MakeUpper();
    return text;
}

SString UpdateMgrProcessLower(SString text)
{
    text.MakeLower();
    return text;
}

fs::path Native(const SFileSpec& file)
{
    return fs::path(file.GetNativePath());
}

SFileSpec Spec(const fs::path& path, bool folder = false)
{
    return SFileSpec::FromNativePath(path.string(), folder);
}

/** The children of an element with a name, in document order. */
std::vector<xmlNodePtr> Children(xmlNodePtr node, const char* name)
{
    // The matches are gathered before any is handed out, because ImportPackageEntries deletes the
    // returned nodes while it walks them; deleting during a walk over the sibling links would lose
    // the next pointer. A null node gives an empty list, and grandchildren are not searched.
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            children.push_back(child);
    return children;
}

/** A path of the store host: "/" then plain components of letters, digits and "-._~%". */
bool IsPlainStorePath(const std::string& path)
{
    // A lone "/" is too short to pass, since a path has to name something. A trailing slash is
    // refused because it names a folder rather than a file.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.size() > 1024)
        return false;
    // Starting at 1 skips the leading slash. For "/a/b.twup", nine characters long, the parts are
    // "a" (1 to 2) and "b.twup" (3 to 9); start then becomes 10, which is past the size, and the
    // loop ends.
    std::string::size_type start = 1;
    while (start <= path.size())
    {
        // When no further slash is found, find returns npos, the largest value of its type, so the
        // minimum turns it into the end of the text.
        const std::string::size_type end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        // An empty part comes from two slashes in a row. The dot parts are refused because they
        // would move the path elsewhere than its text says.
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part)
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '.' && c != '_' && c != '~' && c != '%')
                return false;
        start = end + 1;
    }
    return true;
}

/** Gives a variable a value while it lives, and its old one back when it goes. */
template <typename T>
class SUpdateMgrScopedValue
{
public:
    // The initialiser list copies the old value before the body assigns the new one. The object
    // holds a reference, so the variable has to outlive it.
    SUpdateMgrScopedValue(T& variable, T value) : m_Variable(variable), m_Saved(variable) { m_Variable = value; }
    ~SUpdateMgrScopedValue() { m_Variable = m_Saved; }
    // A copy would put the old value back a second time, perhaps after somebody else had changed
    // the variable.
    SUpdateMgrScopedValue(const SUpdateMgrScopedValue&) = delete;
    SUpdateMgrScopedValue& operator=(const SUpdateMgrScopedValue&) = delete;

private:
    T& m_Variable;
    T m_Saved;
};

/** The mode an installed file gets: nothing is left writable for everybody. The files the
    library rewrites keep the owner's write permission, a binary may be run, every other file
    is read-only. */
fs::perms InstalledMode(const SUpdateInfo& entry, const SFileSpec& file)
{
    // The extension is raised to capitals first, so "blx" and "BLX" are treated alike. The
    // writable test is made before the type test: a BLX file in a binary entry gets 0644, not
    // 0555.
    const SString extension = Upper(file.GetFileNameExtension());
    const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
    const bool writable = extension == SString(u"BLX") ||
                          (type == SUpdateInfo::eFileTWDB && file.GetFileNameNoExtension() == SString(u"Master"));
    return writable ? kReadWrite : type == SUpdateInfo::eFileBinary ? kRunnable : kReadOnly;
}

/** Holds the library-database lock for the updater while it lives. */
class SUpdaterLock
{
public:
    SUpdaterLock() { SDatabaseLock::Get().AcquireLock(SDatabaseLock::eLockOwnerUpdater, false); }
    ~SUpdaterLock() { SDatabaseLock::Get().ReleaseLock(SDatabaseLock::eLockOwnerUpdater); }
    SUpdaterLock(const SUpdaterLock&) = delete;
    SUpdaterLock& operator=(const SUpdaterLock&) = delete;
};

} // namespace

// ----- what the installs reach -----

uint64_t SUpdateMgr::GetFreeSpace(const SFileSpec& folder) const
{
    // The folder to install into may not exist yet, and statvfs needs a path that does, so the
    // space is measured at the nearest existing ancestor, which is where the folder would be made.
    struct statvfs info {};
    fs::path path = Native(folder);
    std::error_code error;
    // The root is its own parent, so comparing the path with its parent is what ends the climb
    // there. A relative name without a parent ends it through has_parent_path.
    while (!path.empty() && !fs::exists(path, error) && path.has_parent_path() && path != path.parent_path())
        path = path.parent_path();
    // A volume that cannot be asked counts as full. The callers compare the result with what they
    // need, so they stop with the disk space message instead of writing blindly.
    if (path.empty() || ::statvfs(path.c_str(), &info) != 0)
        return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4,096,000. The cast comes before the product so that it is worked out in 64 bits.
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool SUpdateMgr::IsHostReachable() const
{
    return SInternet().IsAvailable();
}

SString SUpdateMgr::GetStoreHost() const
{
    return SLocation::Get()->GetWebHosts().shipping;
}

// A code below 128 counts as accepted. ProcessInstruction deletes its record of the purchase on
// true, so a wrong true here would lose the report for good.
bool SUpdateMgr::ReportInstalled(const SString& removalCode)
{
    return SPurchaseBrowserBase::Make()->RemoveFromPendingList(removalCode, SString(SPurchaseBrowserBase::kPendingComplete)) < 128;
}

// The error text is filled in whatever the result is. The caller decides by the returned number
// whether to show it.
int SUpdateMgr::BuildPurchase(const SString& address, SString& error)
{
    auto browser = SPurchaseBrowserBase::Make();
    const int result = browser->PrepareDownload(address, m_pProgressBox);
    error = browser->GetErrorText();
    return result;
}

bool SUpdateMgr::HasLibraryCatalogue() const
{
    return SLibraryMgr::Get()->GetDatabase().IsOpen();
}

bool SUpdateMgr::MergeLibraryDatabase(const SFileSpec& database)
{
    return SLibraryMgr::Get()->ImportDatabase(database);
}

void SUpdateMgr::RebuildLibraryDatabase()
{
    SLibraryMgr::Get()->BuildWorkingLibraryFile(nullptr, nullptr, nullptr);
}

bool SUpdateMgr::FindCue(long cueId, SCueInfo& cue) const
{
    return SLibraryMgr::Get()->GetCueFromID(cueId, cue);
}

void SUpdateMgr::VerifyCue(SCueInfo& cue)
{
    SLibraryMgr::Get()->VerifyAndUpdateCueStatus(cue);
}

bool SUpdateMgr::HasLibrary(long libraryId) const
{
    SLibraryInfo library;
    return SLibraryMgr::Get()->GetLibraryFromID(libraryId, library);
}

void SUpdateMgr::MarkLibraryOwned(long libraryId)
{
    // The record is fetched afresh because the ownership is set on a library object, not on an id.
    // An id the library manager does not know changes nothing.
    SLibraryInfo library;
    if (SLibraryMgr::Get()->GetLibraryFromID(libraryId, library))
        library.SetOwned(true, SLibraryMgr::Get());
}

void SUpdateMgr::RescanCuePaths()
{
    SLibraryMgr::Get()->UpdateAllCuePaths();
}

void SUpdateMgr::ScanAfterInstall()
{
    AfterInstallScan();
}

// ----- shared steps -----

void SUpdateMgr::RefuseEntry(SUpdateInfo& entry, const SString& reason)
{
    // This changes the document in memory but does not save it. The caller has to save, return a
    // failure code, and take care not to write another status over the discarded one.
    Refuse(&entry, reason);
    SetErrorString(Text("UPDMGR_INSTALL_REFUSED", entry.GetMessageTitle()), false);
    // Trying again cannot make it pass: it leaves the queue with its work, and the run and the
    // purchase it belongs to count it as failed.
    entry.SetUpdateStatus(SUpdateInfo::eStatusDiscarded);
    entry.SetAttributeString(SString(UI_ATTR_REFUSED), SString(UI_ATTRVAL_TRUE), SString());
}

// Gives the digest as 64 lower-case hex digits, or an empty string when the file cannot be opened
// or read to its end. CheckSource compares that with a digest that is not empty, so an unreadable
// file fails the check.
SString SUpdateMgr::Sha256OfFile(const SFileSpec& file)
{
    std::ifstream in(Native(file), std::ios::binary);
    if (!in)
        return SString();
    CryptoPP::SHA256 hash;
    std::vector<char> buffer(1 << 16);
    // The last read normally comes up short and sets the stream's fail state, so the count is
    // looked at rather than the stream. A file of 100,000 bytes is hashed as 65,536 and then
    // 34,464 bytes, after which the loop ends.
    while (in)
    {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (const std::streamsize read = in.gcount(); read > 0)
            hash.Update(reinterpret_cast<const CryptoPP::byte*>(buffer.data()), static_cast<size_t>(read));
    }
    // Reaching the end of the file does not set bad(), but a read error does. Without this test
    // the digest of the part read so far would pass for that of the whole file.
    if (in.bad())
        return SString();
    std::vector<CryptoPP::byte> digest(CryptoPP::SHA256::DIGESTSIZE);
    hash.Final(digest.data());
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (const CryptoPP::byte b : digest)
    {
        // The high half of the byte comes first: 0xA7 becomes "a" and then "7".
        text += kHex[b >> 4];
        text += kHex[b & 0x0F];
    }
    return FileText::FromUTF8(text);
}

bool SUpdateMgr::CheckSource(const SUpdateInfo& entry, const SFileSpec& source, SString& reason)
{
    // Size and digest are each optional, and an entry with neither passes without its file being
    // looked at. Otherwise the cheap tests come first, so that a file of the wrong size is not
    // read through for its digest.
    const SString size = entry.GetSourceSize();
    const SString digest = entry.GetSourceDigest();
    if (size.IsEmpty() && digest.IsEmpty())
        return true;
    std::error_code error;
    // symlink_status does not follow links, so a link is refused even when it leads to a regular
    // file.
    if (!fs::is_regular_file(fs::symlink_status(Native(source), error)))
    {
        reason = SString(u"its file is missing or not a plain file");
        return false;
    }
    if (!size.IsEmpty())
    {
        // stoull throws on text without a number and on overflow, so the text has to be plain
        // digits, at most 19 of them. The largest such number, just under 10 to the power 19,
        // still fits in 64 bits, whose limit is about 1.8 times that.
        const std::string text = FileText::ToUTF8(size);
        const bool digits = !text.empty() && text.size() <= 19 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The order of the next condition matters: stoull is reached last, once the digits are
        // known to be good and the size was read without error.
        const uintmax_t actual = fs::file_size(Native(source), error);
        if (!digits || error || actual != std::stoull(text))
        {
            reason = SString(u"its file's size differs from the list's");
            return false;
        }
    }
    if (!digest.IsEmpty() && Sha256OfFile(source).CompareIgnoreCase(digest) != 0)
    {
        reason = SString(u"its file's digest differs from the list's");
        return false;
    }
    return true;
}

void SUpdateMgr::Message(const char* key, const SString& text) const
{
    SUpdateHost::Get().ShowMessage(key, text);
}

void SUpdateMgr::Progress(const SString& message) const
{
    if (m_pProgressBox)
        m_pProgressBox->SetProgressMessage(message);
}

bool SUpdateMgr::DeleteOwnFile(const SFileSpec& file) const
{
    // A file that is already gone counts as deleted, so callers can repeat a clean-up without
    // seeing a failure.
    if (!file.IsValid() || !file.Exists())
        return true;
    const SFileSpec common = GetStandardFolder(eCommonFolder);
    // The common folder counts for files lying directly in it, which is where ProcessUpdate puts
    // its downloads. A file in one of its subfolders passes only if IsInOwnFolders accepts it.
    const bool inCommon = common.IsValid() && Native(file).parent_path() == Native(common);
    if (!IsInOwnFolders(file) && !inCommon)
    {
        Refuse(nullptr, SString(u"a file outside the updater's folders is kept: ") + file.GetPath());
        return false;
    }
    std::error_code error;
    return fs::remove(Native(file), error) && !error;
}

// Returns 0 on success, else the file operation's error, or -1 when the operation reports success
// but the destination is not there. Source and destination have to be different files, because the
// old destination is removed before the source is read.
int SUpdateMgr::PlaceFile(const SFileSpec& source, const SFileSpec& destination, bool copy)
{
    // This message and the one after the operation form a pair. Nothing may return between them,
    // or listeners would be left with a step that began and did not end.
    SBroadcast::Get()->BroadcastGlobal(kFileStepMessage, false, reinterpret_cast<void*>(1), nullptr);
    Progress(Text(copy ? "TXT_COPY_FILES" : "TXT_MOVE_FILES"));
    // The destination names the file: a file already there is replaced.
    std::error_code ignored;
    // Only a regular file is cleared away here. A folder or a link at the destination is left for
    // the file operation to deal with.
    if (fs::is_regular_file(fs::symlink_status(Native(destination), ignored)))
        fs::remove(Native(destination), ignored);
    SFileOps operation;
    int error = operation.Set(source);
    if (error == 0)
        error = copy ? operation.CopyRenameNoUI(destination) : operation.Move(destination, destination.GetFileName());
    SBroadcast::Get()->BroadcastGlobal(kFileStepMessage, false, nullptr, nullptr);
    return error == 0 && destination.Exists() ? 0 : (error == 0 ? -1 : error);
}

// Works as PlaceFile for a destination that needs no record. Otherwise the file goes first to a
// placing name and NamePlacedFile gives it the real one, so a run that stops between the two
// leaves no package under its real name. The copy flag governs what happens to the source.
int SUpdateMgr::PlaceRecordedFile(const SFileSpec& source, const SFileSpec& destination, bool copy)
{
    if (!NeedsPlacedRecord(destination))
        return PlaceFile(source, destination, copy);
    // A package bears its name only once its record is written.
    const SFileSpec placing = PlacingName(destination);
    if (const int error = PlaceFile(source, placing, copy); error != 0)
        return error;
    return NamePlacedFile(placing, destination) ? 0 : -1;
}

bool SUpdateMgr::DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted)
{
    // Gives up before a downloader is made when there is no connection. This path writes nothing
    // to the log, unlike a download that fails on the way.
    if (!IsHostReachable())
        return false;
    SFileDownloader download(address, destination);
    // A download that begins on the store stays there: every redirect goes to a configured host
    // or fails. An entry's data file from elsewhere (never code: ProcessUpdate refuses that
    // first) is followed over https only, hop by hop, as before. The rule judges the whole
    // address, its scheme and host included.
    const bool fromStore = IsAllowedAddress(address.GetURL());
    download.SetAddressRule([this, fromStore](const std::string& url) {
        return !fromStore || IsAllowedAddress(FileText::FromUTF8(url));
    });
    download.SetDecipher(encrypted);
    download.SetShowProgress(m_pProgressBox);
    SBrowserCookie::AttachJar(download);
    // Process runs only if Open succeeded, while Close runs in both cases. Success further needs
    // the destination to exist, so a transfer that reports no error but leaves no file still
    // counts as failed.
    const bool done = download.Open() && download.Process();
    download.Close();
    if (!done)
        SLogFile::Get()->LogDate(SString(u"Download failed: ") + address.GetPath() + SString(u": ") + download.GetLastError());
    return done && destination.Exists();
}

long SUpdateMgr::DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive)
{
    // Packages and library downloads come this way and may not make subfolders. UnpackEntryArchive
    // calls Unpack itself with folders allowed.
    return Unpack(archive, folder, deleteArchive, false);
}

// Returns 0 when unpacked, 1 on a failure, and 2 when the disk is too full or a background run was
// asked to stop. The archive is opened twice: once to be checked, then to be expanded.
long SUpdateMgr::Unpack(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive, bool makeFolders)
{
    // Every entry is checked before anything, the destination folder included, is made.
    {
        // The checking object has its own scope and is closed before the archive is opened again
        // below. An archive that cannot be opened and one that breaks a rule give different
        // messages, hence the two flags.
        SFileDecompressor check(archive, folder);
        check.SetLimits(kMaxPackageEntries, kMaxPackageBytes);
        check.SetMakeFolders(makeFolders);
        SString reason;
        const bool opened = check.Open();
        const bool checked = opened && check.CheckArchive(&reason);
        check.Close();
        if (!opened)
        {
            Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
            return 1;
        }
        if (!checked)
        {
            Refuse(nullptr, SString(u"the archive ") + archive.GetFileName() + SString(u" was not unpacked: ") + reason);
            Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
            return 1;
        }
    }
    std::error_code error;
    // create_directories returns false when the folder is already there, so its result says
    // nothing about failure. The error code and the is_directory test decide instead.
    fs::create_directories(Native(folder), error);
    if (error || !fs::is_directory(Native(folder), error))
    {
        Message("UPDMGR_COULDNT_CREATE_DESTINATION_FOLDER", folder.GetPath());
        return 1;
    }
    // The packed size is the least the volume must have free. A negative size is taken as 0,
    // because the cast to an unsigned type would otherwise turn it into a huge number.
    if (GetFreeSpace(folder) < static_cast<uint64_t>(std::max<int64_t>(archive.Size(), 0)))
    {
        Message("UPDMGR_OUT_OF_DISK_SPACE", folder.GetPath());
        return 2;
    }
    // The limits and the folder setting have to be the same as those of the check above; otherwise
    // the archive would be expanded under other rules than it was judged by.
    SFileDecompressor unzip(archive, folder);
    unzip.SetProgressBox(m_pProgressBox, Text("TEXT_DECOMPRESSING_UPDATE_FILE", archive.GetFileName()));
    unzip.SetCheckFirst(true);
    unzip.SetLimits(kMaxPackageEntries, kMaxPackageBytes);
    unzip.SetMakeFolders(makeFolders);
    if (m_eRunMode == eRunBackground && SUpdateHost::Get().IsInterruptRequested())
        return 2;
    if (!unzip.Open())
    {
        Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
        return 1;
    }
    const bool expanded = unzip.Process();
    unzip.Close();
    if (!expanded)
    {
        // A stop request can make Process fail halfway. That is not a fault of the archive, so it
        // gives 2 and no message.
        if (m_eRunMode == eRunBackground && SUpdateHost::Get().IsInterruptRequested())
            return 2;
        Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
        return 1;
    }
    // The archive goes only after everything was expanded. Each earlier return keeps it, so the
    // entry can be tried again without a new download.
    if (deleteArchive)
        DeleteOwnFile(archive);
    return 0;
}

SFileSpec SUpdateMgr::CreateTWUPWorkFolder(const SFileSpec& package) const
{
    // The folder's name follows from the package's base name alone, so a repeated run unpacks into
    // the same folder as the run before it.
    SFileSpec folder = GetStandardFolder(eUpdatePacksFolder);
    folder.AppendToPath(package.GetFileNameNoExtension() + SString(FOLDER_TEMP_EXTRACTED_PACKAGE), true);
    return folder;
}

long SUpdateMgr::UnpackEntryArchive(SUpdateInfo& entry, const SFileSpec& archive, const SFileSpec& target)
{
    // The names in the archive are taken relative to the folder of the target. The method lists
    // them, checks each one, and then unpacks either straight into that folder or, when a file
    // needs a placed record, by way of a folder aside.
    const SFileSpec folder = target.GetSpecNoFileName();
    std::vector<std::string> names;
    {
        SFileDecompressor check(archive, folder);
        check.SetLimits(kMaxPackageEntries, kMaxPackageBytes);
        check.SetMakeFolders(true);
        SString reason;
        const bool opened = check.Open();
        const bool listed = opened && check.CheckArchive(&reason) && check.GetEntryNames(names);
        check.Close();
        if (!opened)
        {
            Message("UPDMGR_DECOMPRESS_FAILED_OPEN", archive.GetPath());
            return 1;
        }
        if (!listed)
        {
            Refuse(&entry, SString(u"its archive was not unpacked: ") + reason);
            Message("UPDMGR_DECOMPRESSION_FAILED", folder.GetPath());
            return 1;
        }
    }
    // Each file of the archive is checked as one the list named, before anything is unpacked.
    const bool fromStore = entry.IsUpdateFileLocal() || IsAllowedAddress(entry.GetUpdateFileText());
    // The comparison below uses the whole name within the archive, so the file the list names has
    // to lie at its top: "sub/Master.twdb" does not stand for "Master.twdb".
    const std::string named = FileText::ToUTF8(target.GetFileName());
    bool holdsNamed = false;
    std::vector<SFileSpec> files;
    std::vector<std::string> fileNames;
    for (std::string name : names)
    {
        // Folder entries end in a slash. It is taken off because the path's last component would
        // otherwise be empty. Folders are still checked against the updater's own paths, but they
        // are not put on the list of files.
        const bool isFolder = !name.empty() && name.back() == '/';
        if (isFolder)
            name.pop_back();
        const SFileSpec placed = Spec(Native(folder) / name, isFolder);
        if (IsUpdaterOwnPath(placed))
        {
            RefuseEntry(entry, SString(u"its archive holds one of the updater's own files: ") + FileText::FromUTF8(name));
            return 1;
        }
        if (isFolder)
            continue;
        if (IsDatabaseJournalName(FileText::FromUTF8(fs::path(name).filename().string())))
        {
            // SQLite would roll it into the database beside it at its next opening.
            RefuseEntry(entry, SString(u"its archive holds a library database's journal: ") + FileText::FromUTF8(name));
            return 1;
        }
        if (!fromStore && IsPackageFileName(FileText::FromUTF8(fs::path(name).filename().string())))
        {
            // A package is program code: it comes from the store only.
            RefuseEntry(entry, SString(u"its archive holds a package and is not an https address of the store: ") +
                                   entry.GetUpdateFileText());
            return 1;
        }
        holdsNamed = holdsNamed || name == named;
        // The two lists run in step: files[i] is where fileNames[i] ends up. The loop that places
        // unpacked files below relies on the shared index.
        files.push_back(placed);
        fileNames.push_back(name);
    }
    if (!holdsNamed)
    {
        // Refuse leaves the failed status that ProcessFile has set, whereas RefuseEntry, used for
        // the cases above, discards the entry.
        Refuse(&entry, SString(u"its archive does not hold the file its list names"));
        return 1;
    }
    if (std::none_of(files.begin(), files.end(), [this](const SFileSpec& file) { return NeedsPlacedRecord(file); }))
    {
        if (const long code = Unpack(archive, folder, false, true); code != 0)
            return code;
        // ProcessFile removes an old target before it calls here, so a target that exists now came
        // out of this archive.
        if (!target.Exists())
            return 1;
        for (const SFileSpec& file : files)
        {
            std::error_code error;
            fs::permissions(Native(file), InstalledMode(entry, file), fs::perm_options::replace, error);
        }
        return 0;
    }
    // A package among the update packs bears its name only once its record is written: the
    // archive is unpacked aside in the folder, and each file takes its place from there.
    const std::string asideName = FileText::ToUTF8(SString(FILE_PLACING_PREFIX)) + FileText::ToUTF8(archive.GetFileName());
    const SFileSpec aside = Spec(Native(folder) / asideName, true);
    std::error_code error;
    // A run that was cut short may have left this folder behind. Its files must not mix with those
    // about to be unpacked.
    fs::remove_all(Native(aside), error);
    long code = Unpack(archive, aside, false, true);
    // The mode is set before the file takes its name, so it does not appear there with the wrong
    // permissions. The parent folder is made first because the archive may hold subfolders. When a
    // file fails, the loop stops and the ones already named stay in place.
    for (size_t i = 0; code == 0 && i < files.size(); ++i)
    {
        const SFileSpec unpacked = Spec(Native(aside) / fileNames[i]);
        fs::create_directories(Native(files[i]).parent_path(), error);
        fs::permissions(Native(unpacked), InstalledMode(entry, files[i]), fs::perm_options::replace, error);
        if (!NamePlacedFile(unpacked, files[i]))
            code = 1;
    }
    // Runs after success and failure alike, and takes with it whatever was not given its place.
    fs::remove_all(Native(aside), error);
    if (code != 0)
        return code;
    return target.Exists() ? 0 : 1;
}

// ----- one entry -----

long SUpdateMgr::ProcessUpdate(SUpdateInfo& entry)
{
    ++m_lProcessedCount;
    const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
    // The tie is put back by hand, so each return in this method has to restore it. The trust flag
    // below needs no such care, since its destructor restores it.
    const SString savedTie = m_CurrentTie;
    m_CurrentTie = entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode());
    // What the entry adds to the queue, or places among the packages, has the trust of its list.
    const SUpdateMgrScopedValue<bool> trust(m_bCurrentMayInstallCode, EntryMayInstallCode(entry));
    long result = 0;
    if (!entry.GetInstruction().IsEmpty())
    {
        // What an instruction adds goes to the queue, beside the back end's list when that is open.
        result = ProcessInstruction(entry);
        Save(nullptr, true, false);
    }
    else if (entry.FindOneOf(SString(UI_XPATH_FILE)) == nullptr)
    {
        // An entry with neither an instruction nor a file element asks for nothing, so it is done
        // at once.
        entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
        Save(nullptr, true, false);
    }
    else if (entry.GetFileUpdateType() == SUpdateInfo::eTypeMove && type != SUpdateInfo::eFileTWUP &&
             type != SUpdateInfo::eFileTWDL && type != SUpdateInfo::eFileWAV && type != SUpdateInfo::eFileOGG)
    {
        // The queue's file-moves entry names no source file of its own.
        result = ProcessFileMoves(entry);
        Save(nullptr, true, false);
    }
    else
    {
        const bool local = entry.IsUpdateFileLocal();
        const SString sourceName = local ? entry.GetUpdateFile().GetFileName()
                                         : CleanDownloadName(entry.GetUpdateFileText());
        SFileSpec source;
        SString reason;
        // A local file is looked for in the entry's own local path, while a download goes to the
        // common folder, from which DeleteOwnFile may later remove it.
        const SFileSpec folder = local ? entry.GetLocalPath() : GetStandardFolder(eCommonFolder);
        // Only a local entry can stand for several files, and its base name has to be exactly "*".
        // "*.blx" qualifies; "*a.blx" does not, and goes to ResolveTarget as an ordinary name.
        const bool wildcard = local && sourceName.Left(1) == SString(u"*") &&
                              entry.GetUpdateFile().GetFileNameNoExtension() == SString(u"*");
        if (!wildcard && !ResolveTarget(folder, SString(), sourceName, source, reason))
        {
            Refuse(&entry, SString(u"the source is not a plain file name: ") + reason);
            entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
            Save(nullptr, true, false);
            m_CurrentTie = savedTie;
            m_bFailureSeen = true;
            return 1;
        }
        using U = SUpdateInfo;
        if (!local && (IsCodeEntry(entry) || type == U::eFileTWUP || type == U::eFileTWDL || IsPackageFileName(entry.GetFile())) &&
            !IsAllowedAddress(entry.GetUpdateFileText()))
        {
            // What may carry program code, a package whatever type its entry declares, is
            // fetched from the store only.
            RefuseEntry(entry, SString(u"its file is not an https address of the store: ") + entry.GetUpdateFileText());
            Save(nullptr, true, false);
            m_CurrentTie = savedTie;
            m_bFailureSeen = true;
            return 1;
        }
        if (!local)
        {
            Progress(Text("TEXT_DOWNLOADING_UPDATE", entry.GetMessageTitle()));
            // The encryption flag goes along with the download. ProcessFile deciphers local files
            // only, so a downloaded one is not deciphered a second time there.
            if (!DownloadFile(SFileSpec(entry.GetUpdateFileText()), source, entry.IsUpdateFileEncrypted()))
            {
                entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
                Save(nullptr, true, false);
                m_CurrentTie = savedTie;
                m_bFailureSeen = true;
                return 1;
            }
        }
        // The check comes before any processor opens the file. A wildcard entry is left out
        // because there is no single file to hold against the list's size and digest.
        if (SString why; !wildcard && !CheckSource(entry, source, why))
        {
            RefuseEntry(entry, why);
            Save(nullptr, true, false);
            m_CurrentTie = savedTie;
            m_bFailureSeen = true;
            return 1;
        }
        Progress(Text("TEXT_PROCESSING_UPDATE", entry.GetMessageTitle()));
        if (type == U::eFileTWUP)
            result = ProcessTWUPFile(entry, source);
        else if (type == U::eFileTWDL)
            result = ProcessTWDLFile(entry, source);
        else if (type == U::eFileWAV || type == U::eFileOGG)
            result = ProcessSoundFile(entry, source);
        else if (!wildcard)
            result = ProcessFile(entry, source);
        else
        {
            const SString extension = entry.GetUpdateFile().GetFileNameExtension();
            // The names are collected before any file is installed, because ProcessFile takes its
            // source out of this very folder and would change it under the iterator.
            std::vector<fs::path> files;
            std::error_code error;
            for (const auto& item : fs::directory_iterator(Native(folder), error))
            {
                const std::string name = item.path().filename().string();
                if (name.empty() || name.front() == '.' || name == "updatesystem.xml" || !item.is_regular_file(error))
                    continue;
                // The path's extension includes its dot, which is cut off for the comparison, so
                // ".blx" becomes "blx". The minimum with the length covers a file without an
                // extension, where substr from 1 would throw.
                if (!extension.IsEmpty() && FileText::FromUTF8(item.path().extension().string().substr(
                                                std::min<size_t>(1, item.path().extension().string().size()))) != extension)
                    continue;
                files.push_back(item.path());
            }
            if (m_pProgressBox)
            {
                m_pProgressBox->SetTaskMessage(Text("TEXT_INSTALLING"));
                m_pProgressBox->SetMaximumValue(static_cast<long>(files.size()));
                m_pProgressBox->SetCurrentValue(0);
            }
            result = 0;
            for (const fs::path& file : files)
            {
                // One file's failure does not stop the others, and the maximum keeps the worst
                // code: results of 0, 2 and 1 give 2.
                result = std::max(result, ProcessFile(entry, Spec(file)));
                if (m_pProgressBox)
                    m_pProgressBox->StepCurrentValue();
            }
            // ProcessFile sets the status anew for each file, so a good last file would hide an
            // earlier failure. The failed status is therefore written again after the loop.
            if (result != 0)
                entry.SetUpdateStatus(U::eStatusFailed);
        }
        // A file placed is saved with the next few: should the run end unseen, at most that many
        // entries are tried again. What fails, and what adds to the queue, is saved at once.
        const bool placedOnly = result == 0 && m_bQueueOpen && type != U::eFileTWUP && type != U::eFileTWDL;
        // The counter grows only for entries that were merely placed, since the left side cuts the
        // test short for the rest. A save writes the whole document, waiting entries included, so
        // the count starts over after it.
        if (!placedOnly || ++m_lUnsavedEntries >= kEntriesPerSave)
        {
            Save(nullptr, true, false);
            m_lUnsavedEntries = 0;
        }
        // Package types are left out because their processors handle the package themselves, and
        // wildcard entries because ProcessFile has dealt with each file.
        if (type != U::eFileTWUP && type != U::eFileTWDL && result == 0 && local && !wildcard && source.Exists())
        {
            // A background run moves a sound file later; its source goes after the moves.
            if (m_eRunMode == eRunBackground && type == U::eFileWAV)
                AddFileDeleteUpdate(source);
            else
                DeleteOwnFile(source);
        }
        UpdateVersionNumber(entry);
    }
    if (entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess)
        m_bFailureSeen = true;
    m_CurrentTie = savedTie;
    return result;
}

long SUpdateMgr::ProcessInstruction(SUpdateInfo& entry)
{
    // The status begins as failed here and in the processors below, and becomes success at the
    // end, so an early return leaves the entry marked correctly without further steps.
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const SString instruction = entry.GetInstruction();
    bool done = false;
    if (instruction == SString(UI_INSTR_BUILD))
    {
        SString error;
        const int built = BuildPurchase(entry.GetUpdateFileText(), error);
        SString address;
        SAccountMgr* account = GetAccount();
        // Only result 7 leads on to a download, and only if the account names a current address.
        // Result 8 sets an error text, the stock one when the browser gave none. Anything else
        // fails without a text.
        if (built == 7 && account && account->GetCurrentDownload(address) && !address.IsEmpty())
            done = PrepareDownloadUpdate(address, false);
        else if (built == 8)
            SetErrorString(error.IsEmpty() ? Text("ERROR_BUILD_FAILED") : error, false);
    }
    else if (instruction == SString(UI_INSTR_DOWNLOAD))
    {
        const SString address = entry.GetUpdateFileText();
        SFileSpec destination = GetStandardFolder(eUpdatePacksFolder);
        destination.AppendToPath(CleanDownloadName(address));
        Progress(entry.GetTaskText());
        // The package may install program code: it comes from the store only.
        if (!IsAllowedAddress(address))
        {
            RefuseEntry(entry, SString(u"the download is not an https address of the store: ") + address);
            // Returning here matters. The status line at the end of the method would otherwise
            // replace the discarded status with failed, and the entry would no longer count as
            // refused.
            return 1;
        }
        if (IsUpdaterOwnPath(destination))
        {
            RefuseEntry(entry, SString(u"the download is named as one of the updater's own files: ") + address);
            return 1;
        }
        // The download bears its name only once its record is written.
        const SFileSpec placing = PlacingName(destination);
        // Download and naming have to succeed together, or the partly placed file is removed. If
        // PrepareUpdate then fails, the package stays in the folder under its final name and the
        // instruction still counts as failed.
        if (DownloadFile(SFileSpec(address), placing, false) && NamePlacedFile(placing, destination))
            done = PrepareUpdate(destination, true, 0);
        else
        {
            std::error_code ignored;
            fs::remove(Native(placing), ignored);
            SetErrorString(Text("ERROR_DOWNLOAD_FAILED", destination.GetFileName()), false);
        }
    }
    else if (instruction == SString(UI_INSTR_NOTIFY))
    {
        // Only the purchase this step belongs to is reported, and only when every entry of it installed.
        DOMNode* info = FindItemInfo(m_CurrentTie);
        DOMNode* notify = info ? FindOneOf(SString(UI_INSTR_NOTIFY), info) : nullptr;
        // A purchase without a record, or with a failed entry, is not reported, and this step then
        // ends as failed.
        if (notify && !TieHasFailure(m_CurrentTie))
        {
            Progress(Text("TEXT_CONTACT_SERVER"));
            SPurchaseItemInfo item;
            item.m_ListingURL = GetChildNodeText(notify);
            if (ReportInstalled(item.GetRemovalCode()))
            {
                // The record is deleted after the report was accepted. If the report fails, the
                // record stays and the purchase can be reported again later.
                Delete(info);
                done = true;
            }
        }
    }
    entry.SetUpdateStatus(done ? SUpdateInfo::eStatusSuccess : SUpdateInfo::eStatusFailed);
    return done ? 0 : 1;
}

// Takes the entries of a package's list into the target document, stripped of what a package may
// not decide, and returns how many were taken. A move entry is refused by itself and the others
// still go in. The caller saves the target.
long SUpdateMgr::ImportPackageEntries(SXMLCryptoBase& packageList, SXMLBase& target, const SFileSpec& workFolder,
                                      eFormatType format, const SString& tie)
{
    std::vector<DOMNode*> nodes;
    packageList.Query(SString(UI_XPATH_UPDATES));
    packageList.GetQueryResults(nodes);
    long imported = 0;
    for (DOMNode* node : nodes)
    {
        // A move can show itself in two ways, by its name attribute or by its update type, and
        // either is enough to refuse it.
        SUpdateInfo offered(&packageList, node);
        if (offered.GetAttributeString(SString(UI_ATTR_DB_NAME), node) == SString(UI_ATTRVAL_MOVE_FILES) ||
            offered.GetFileUpdateType() == SUpdateInfo::eTypeMove)
        {
            Refuse(&offered, SString(u"a package may not move files"));
            continue;
        }
        DOMNode* copy = target.ImportNode(node, SString(u"/Updates"));
        if (!copy)
            continue;
        SXMLBase view(target.GetDatabase(), copy);
        // What only the updater itself writes: clean-up paths, moves and removals, purchases.
        for (const char* name : {"CleanupPath", "CleanupFile", "Move", "Remove", "ItemInfo", "LocalPath"})
            for (xmlNodePtr child : Children(copy, name))
                view.Delete(child);
        // An attribute that is not there is no error for xmlUnsetProp. The removals come before
        // the tie is created further down, so the tie an entry ends up with is the caller's.
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("item"));
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("retries"));
        xmlUnsetProp(copy, reinterpret_cast<const xmlChar*>("refused"));
        SUpdateInfo entry(target.GetDatabase(), copy);
        // This has to follow the removal of the LocalPath children above. The package's own path
        // is gone by then, and the entry's files are looked for in the work folder.
        entry.SetLocalPath(workFolder);
        entry.SetUpdateStatus(SUpdateInfo::eStatusReady);
        const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
        // The format of the entry that brought the package is handed down to its sound files, and
        // only if that entry has one. Other types are left as they came.
        if (format != eFormatUndefined && (type == SUpdateInfo::eFileWAV || type == SUpdateInfo::eFileOGG))
            entry.SetFormat(format);
        if (!tie.IsEmpty())
            view.CreateAttribute(SString(UI_ATTR_ITEM_TIE), tie, copy);
        // A package keeps the trust of the list that brought it.
        if (!m_bCurrentMayInstallCode)
            view.CreateAttribute(SString(UI_ATTR_NO_CODE), SString(UI_ATTRVAL_TRUE), copy);
        ++imported;
    }
    return imported;
}

long SUpdateMgr::ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package)
{
    if (m_eRunMode == eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(5);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const SFileSpec work = CreateTWUPWorkFolder(package);
    // The work folder is the entry's clean-up, saved, before anything is unpacked into it: a run
    // that ends meanwhile leaves nothing the queue does not name.
    entry.SetCleanupPath(work);
    Save(nullptr, true, false);
    // A downloaded package is deleted as soon as it is unpacked, while a local one is kept for
    // now. Codes 1 and 2 are passed on as they come, so a stop request remains distinct from a
    // failure.
    if (const long code = DecompressFile(package, work, !entry.IsUpdateFileLocal()); code != 0)
        return code;
    // The encrypted list is preferred, and the plain one is tried when it is absent. A package
    // with neither cannot be installed.
    SFileSpec listFile = work;
    listFile.AppendToPath(SString(FILE_UPDATE_DATABASE_ENCRYPTED_FILE));
    if (!listFile.Exists())
    {
        listFile = work;
        listFile.AppendToPath(SString(FILE_UPDATE_DATABASE_FILE));
    }
    if (!listFile.Exists())
        return 1;
    SXMLCryptoBase packageList;
    if (!packageList.Open(&listFile))
        return 1;

    std::unique_ptr<SXMLCryptoBase> separate;
    SXMLDatabase* targetDocument = this;
    // If this object does not have the queue open, the queue's file is opened separately and
    // receives the entries. The code below then has to save and close that document instead of
    // this one.
    if (!m_bQueueOpen)
    {
        separate = std::make_unique<SXMLCryptoBase>();
        SFileSpec queue = GetMasterUpdatesFile();
        if (!separate->Open(&queue))
            return 2;
        targetDocument = separate.get();
    }
    SXMLBase& target = *targetDocument;
    if (!target.FindOneOf(SString(u"/Updates")))
        return 2;
    const SString tie = m_CurrentTie;
    ImportPackageEntries(packageList, target, work, entry.GetFormat(), tie);
    packageList.Close();

    if (!separate && FindItemInfo(tie))
    {
        // One report per purchase, after the last of its packages' entries.
        std::vector<DOMNode*> updates;
        Query(SString(UI_XPATH_UPDATES));
        GetQueryResults(updates);
        // Suppose a purchase has two packages. The first leaves its entries and a report step in
        // the queue; when the second has added its own entries, that step is deleted and a new one
        // is made after them. Steps that already succeeded are kept.
        for (DOMNode* update : updates)
        {
            SUpdateInfo other(this, update);
            if (other.GetInstruction() == SString(UI_INSTR_NOTIFY) &&
                GetAttributeString(SString(UI_ATTR_ITEM_TIE), update) == tie &&
                other.GetUpdateStatus() != SUpdateInfo::eStatusSuccess)
                Delete(update);
        }
        AddNotifyStep();
    }
    if (separate)
    {
        separate->Save(nullptr, true, false);
        separate->Close();
    }
    else
        Save(nullptr, true, false);
    std::error_code ignored;
    // The lists are removed after the queue is saved. If the run ends in between, the entries are
    // already in the queue and the lists are merely left over.
    fs::remove(Native(work) / "updatesystem.xml", ignored);
    fs::remove(Native(work) / "updatesystem.sxml", ignored);
    // A local package was not deleted on unpacking. It goes here if the entry names this same file
    // as its clean-up.
    if (const SFileSpec cleanup = entry.GetCleanupFile(); cleanup.IsValid() && cleanup == package && cleanup.Exists())
        DeleteOwnFile(package);
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

// Reads the download paths from the unpacked user information, then fetches each file from the
// store host into the work folder. One failure ends it with false, and the list may by then hold
// files already fetched, so the caller uses it only on true.
bool SUpdateMgr::FetchLibraryDownload(const SFileSpec& workFolder, std::vector<SFileSpec>& files)
{
    files.clear();
    SFileSpec infoFile = workFolder;
    infoFile.AppendToPath(SString(USERINFO_TWDL_FILENAME));
    if (!infoFile.Exists())
        return false;
    SXMLDatabase info;
    if (!info.Open(&infoFile))
        return false;
    const SXMLBase& view = info;
    std::vector<SString> paths;
    std::vector<DOMNode*> nodes;
    view.Query(SString(u"/UserInformation/Download"));
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
        paths.push_back(view.GetAttributeString(SString(u"path"), node));
    // The paths have been copied into strings, so the document can be closed before the downloads,
    // which may take long.
    info.Close();
    const SString host = GetStoreHost();
    // An empty host would leave an address without a server. A list that is empty or too long is
    // refused as a whole before anything is fetched.
    if (paths.empty() || static_cast<long>(paths.size()) > kMaxLibraryDownloadFiles || host.IsEmpty())
        return false;
    // All paths are judged before the first download, so one bad path means that nothing is
    // fetched, not even the good ones listed ahead of it.
    for (const SString& path : paths)
        if (!IsPlainStorePath(FileText::ToUTF8(path)))
        {
            Refuse(nullptr, SString(u"a library download names a path that is not a store path: ") + path);
            return false;
        }
    for (const SString& path : paths)
    {
        SFileSpec destination;
        SString reason;
        if (!ResolveTarget(workFolder, SString(), CleanDownloadName(path), destination, reason))
            return false;
        // The path begins with a slash, which IsPlainStorePath has made sure of, so host and path
        // join without a separator.
        const SString address = SString(u"https://") + host + path;
        if (!DownloadFile(SFileSpec(address), destination, false))
            return false;
        files.push_back(destination);
    }
    return true;
}

long SUpdateMgr::ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package)
{
    if (m_eRunMode == eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(3);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    if (!package.Exists())
    {
        Message("UPDMGR_CANT_FIND_FILE", package.GetPath());
        return 1;
    }
    SFileSpec work = GetStandardFolder(eUpdatePacksFolder);
    work.AppendToPath(package.GetFileNameNoExtension() + SString(FOLDER_TEMP_LIBRARY_DOWNLOAD), true);
    // Recorded and saved before anything is unpacked or fetched into it, as a package's.
    entry.SetCleanupPath(work);
    Save(nullptr, true, false);
    // The package itself is kept. Any failure to unpack, a stop request included, becomes 1 here,
    // unlike in ProcessTWUPFile.
    if (DecompressFile(package, work, false) != 0)
        return 1;
    std::vector<SFileSpec> files;
    bool done = false;
    // The stop request is looked at between fetching and queuing, so a run told to stop does not
    // go on to decipher and queue the files. The entry then stays failed.
    if (FetchLibraryDownload(work, files) && !(m_eRunMode == eRunBackground && SUpdateHost::Get().IsInterruptRequested()) &&
        !files.empty() && DecryptAddTWUPFiles(files, m_CurrentTie))
    {
        std::error_code ignored;
        fs::remove(Native(work) / FileText::ToUTF8(SString(USERINFO_TWDL_FILENAME)), ignored);
        done = true;
    }
    if (!done)
        return 1;
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

bool SUpdateMgr::DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie)
{
    // The member is set for the length of the loop, so that what is prepared here belongs to the
    // caller's purchase. It is put back on the single way out.
    const SString savedTie = m_CurrentTie;
    m_CurrentTie = tie;
    bool handled = true;
    for (const SFileSpec& file : files)
    {
        const SString base = file.GetFileNameNoExtension();
        const SString lower = UpdateMgrProcessLower(base);
        const long at = lower.Find(SString(u"enc"));
        // The name has to end in "enc", in any case, and carry the TWUP extension. For
        // "PackEnc.twup" the match is at 4, and 4 + 3 equals the length 7, so the plain file
        // becomes "Pack.twup".
        if (at >= 0 && at + 3 == static_cast<long>(lower.Length()) && Upper(file.GetFileNameExtension()) == SString(u"TWUP"))
        {
            SFileSpec plain = file;
            plain.SetFileName(base.Left(static_cast<unsigned long>(at)) + SString(u".") + file.GetFileNameExtension());
            Progress(Text("TITLE_FILE_ARCHIVE", base));
            SFileDecrypt job(file, plain);
            job.SetShowProgress(m_pProgressBox);
            const bool deciphered = job.Open() && job.Process();
            job.Close();
            if (!deciphered)
            {
                // The loop is left by break instead of a return, so that the old tie is restored
                // below. Files handled before the failing one stay prepared.
                handled = false;
                break;
            }
            PrepareUpdate(plain, true, 0);
            DeleteOwnFile(file);
        }
        else
            PrepareUpdate(file, true, Upper(file.GetFileNameExtension()) == SString(u"OGG") ? 1 : 0);
    }
    m_CurrentTie = savedTie;
    return handled;
}

long SUpdateMgr::ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source)
{
    if (m_eRunMode == eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(6);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const bool background = m_eRunMode == eRunBackground;
    const long libraryId = entry.GetLibID().GetLongValue();
    const bool libraryFound = !entry.GetLibID().IsEmpty() && HasLibrary(libraryId);
    // Marking a library as owned takes both an auto-own format on the entry and a library that the
    // manager knows.
    const bool autoOwn = entry.GetAutoOwnFormat() != eFormatUndefined && libraryFound;
    // The entry's own format comes first, then its auto-own format, and 44k if neither is given.
    // The result steers the space estimate, the choice of cue file and the decoding quality.
    eFormatType format = entry.GetFormat() != eFormatUndefined ? entry.GetFormat() : entry.GetAutoOwnFormat();
    if (format == eFormatUndefined)
        format = eFormat44k;
    const bool ogg = entry.GetFileType() == SUpdateInfo::eFileOGG;
    uint64_t needed = static_cast<uint64_t>(std::max<int64_t>(source.Exists() ? source.Size() : 0, 0));
    // A decoded file is much larger than its ogg source, so the need is estimated by a factor: a
    // source of 3,000,000 bytes at 44k asks for 30,000,000 bytes free.
    if (ogg)
        needed *= format == eFormat22k ? 5 : format == eFormat48k ? 11 : format == eFormat44k ? 10 : 1;
    SCueInfo cue;
    const bool haveCue = FindCue(entry.GetCueID().GetLongValue(), cue) && cue.GetCueID() >= 1;

    std::vector<SFileSpec> targets;
    DetermineFileLocations(entry, targets);
    // The count is needed before the loop starts, because it decides whether the source is copied
    // or moved. Moving it to the first of two folders would leave nothing for the second.
    long validTargets = 0;
    for (const SFileSpec& target : targets)
        validTargets += target.IsValid() ? 1 : 0;
    if (validTargets == 0)
    {
        // Nowhere to install is a failure: the source stays for a run that has a library folder.
        Refuse(&entry, SString(u"the sound file has no library folder to go to"));
        return 1;
    }
    bool deleteSource = false;
    for (const SFileSpec& target : targets)
    {
        if (!target.IsValid())
            continue;
        const SFileSpec folder = target.GetSpecNoFileName();
        // A source that is missing makes the need 0 and skips this test. Otherwise the first
        // folder without room ends the method, and what was placed in earlier folders stays there.
        if (needed > 0 && GetFreeSpace(folder) < needed)
        {
            Message("UPDMGR_OUT_OF_DISK_SPACE", folder.GetPath());
            return 2;
        }
        // The name starts as the entry's own and is replaced by the one the cue's record gives for
        // this format, if it has one. Null file records are passed over.
        SString name = entry.GetFile();
        if (haveCue)
        {
            std::vector<SCueFilePtr> files;
            cue.GetFiles(files);
            for (const SCueFilePtr& file : files)
                if (file && file->m_RateClass == static_cast<int>(format))
                {
                    name = file->m_FileName;
                    break;
                }
        }
        // The slash in front makes the bare name a full path, so that SFileSpec can exchange the
        // extension. Only the file name is taken back from it.
        SFileSpec named = SFileSpec::FromNativePath("/" + FileText::ToUTF8(name));
        named.SetFileNameExtension(SString(FILETYPE_LIBRARY_SOUND_FILE));
        name = named.GetFileName();
        if (!autoOwn && !entry.GetDontEncrypt())
            name = SCueInfo::EncryptFileName(name, false);
        SFileSpec installed;
        SString reason;
        // A name that cannot be resolved rules out this target alone; the loop goes on with the
        // next folder.
        if (!ResolveTarget(folder, SString(), name, installed, reason))
        {
            Refuse(&entry, reason);
            continue;
        }
        const bool replace = entry.GetFileUpdateType() == SUpdateInfo::eTypeReplace;
        // A file already installed is kept unless the entry's type is replace. The steps inside,
        // cue check and ownership included, are then skipped for this target.
        if (source.Exists() && (!installed.Exists() || replace))
        {
            if (ogg)
            {
                // Decoding goes to a file beside the source with "_" added to its base name, so
                // the final name does not show a half-written sound. A leftover of the same name
                // is cleared first.
                SFileSpec decoded = source.GetSpecNoFileName();
                decoded.AppendToPath(installed.GetFileNameNoExtension() + SString(u"_.") + installed.GetFileNameExtension());
                std::error_code ignored;
                fs::remove(Native(decoded), ignored);
                const int quality = format == eFormat22k ? 1 : format == eFormat48k ? 3 : 2;
                const int16_t code = SUpdateHost::Get().DecodeOgg(quality, source, decoded, m_pProgressBox);
                if (code != 0)
                {
                    // A partly decoded file is removed on failure. Code -128 fails the entry
                    // without an error box; other codes show one.
                    fs::remove(Native(decoded), ignored);
                    if (code != -128)
                        SUpdateHost::Get().ShowError("LIBMGR_PURCHASE_FILE_EXPANSION_ERROR", code,
                                                     Text("TEXT_PURCHASE_PATHS", source.GetPath(), decoded.GetPath()));
                    return 1;
                }
                fs::permissions(Native(decoded), kReadWrite, fs::perm_options::replace, ignored);
                if (background)
                    AddFileMoveUpdate(installed, decoded, false);
                else if (PlaceFile(decoded, installed, false) != 0)
                    return 1;
            }
            else
            {
                std::error_code ignored;
                fs::permissions(Native(source), kReadWrite, fs::perm_options::replace, ignored);
                if (background)
                    AddFileMoveUpdate(target, source, validTargets > 1);
                else if (PlaceFile(source, target, validTargets > 1) != 0)
                    return 1;
            }
            // This plain pointer is taken before the update is moved away, since the unique_ptr is
            // empty afterwards. It is used again below, so AddLibraryUpdate has to keep the object
            // alive.
            SLibraryUpdateOgg* deferred = nullptr;
            if (haveCue)
            {
                if (background)
                {
                    auto update = std::make_unique<SLibraryUpdateOgg>(cue.GetCueID());
                    deferred = update.get();
                    AddLibraryUpdate(std::move(update));
                }
                else
                    VerifyCue(cue);
            }
            if (autoOwn)
            {
                if (background)
                {
                    // If the cue already has an update waiting, the ownership is added to that
                    // one. A new update is made only for a sound without a known cue.
                    if (!deferred)
                    {
                        auto update = std::make_unique<SLibraryUpdateOgg>();
                        deferred = update.get();
                        AddLibraryUpdate(std::move(update));
                    }
                    deferred->SetMarkOwned(libraryId);
                }
                else
                    MarkLibraryOwned(libraryId);
            }
        }
        // Only a downloaded source is marked for deletion here, even if the target existed and was
        // kept. A local source is left to ProcessUpdate.
        if (!entry.IsUpdateFileLocal())
            deleteSource = true;
    }
    // A background run has so far only queued the moves, so deleting the file now would take away
    // what they need. The deletion is queued behind them instead.
    if (deleteSource && source.Exists())
    {
        if (background)
            AddFileDeleteUpdate(source);
        else
            DeleteOwnFile(source);
    }
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

long SUpdateMgr::ProcessFileMoves(SUpdateInfo& entry)
{
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    // The lock is held to the end of the method, over the moves, the library updates and the
    // removals, and is released on each way out.
    const SUpdaterLock lock;
    m_bFileMoves = true;
    DOMNode* node = entry.GetDefaultNode();
    bool complete = true;
    // A step that may not be done is refused for good: it is dropped, the others are done, and
    // the entry ends as refused.
    SString refusal;
    // Asks MayStepFile about one path and remembers the latest refusal. The second argument tells
    // a file that is read or removed from one that is written.
    const auto allowed = [this, &refusal](const SFileSpec& file, bool source) {
        SString reason;
        if (MayStepFile(file, source, reason))
            return true;
        Refuse(nullptr, reason);
        refusal = reason;
        return false;
    };
    // The element's text is the destination and an attribute holds the source. Blanking the text
    // marks the step as settled, so when the entry is tried again, finished moves are passed over
    // and those that failed are repeated.
    for (xmlNodePtr move : Children(node, "Move"))
    {
        const SString text = GetChildNodeText(move);
        if (text.IsEmpty())
            continue;
        const SFileSpec destination(text);
        const SFileSpec source(GetAttributeString(SString(UI_NODE_SOURCE), move));
        if (!allowed(source, true) || !allowed(destination, false))
        {
            // A refused step is settled too. It does not count as incomplete, so it does not hold
            // up the library updates.
            SetChildNodeText(SString(), move);
            continue;
        }
        const bool copy = SUpdateInfo::StringToBoolean(GetAttributeString(SString(UI_ATTR_COPY), move)) ||
                          GetAttributeString(SString(UI_ATTR_COPY), move).CompareIgnoreCase(SString(u"true")) == 0;
        SFileOps operation;
        int error = operation.Set(source);
        if (error == 0)
            error = copy ? operation.CopyRenameNoUI(destination) : operation.Move(destination, destination.GetFileName());
        if (error == 0 && destination.Exists())
            SetChildNodeText(SString(), move);
        else
            complete = false;
    }
    // Library updates and removals wait until no move is outstanding. A removal may name the
    // source of a copy, and deleting it early would make the repeated copy impossible.
    if (!complete || !ApplyLibraryUpdates())
        return 1;
    for (xmlNodePtr remove : Children(node, "Remove"))
    {
        const SString text = GetChildNodeText(remove);
        if (text.IsEmpty())
            continue;
        const SFileSpec file(text);
        if (!allowed(file, true))
            SetChildNodeText(SString(), remove);
        else if (!file.Exists() || DeleteOwnFile(file))
            SetChildNodeText(SString(), remove);
    }
    // The refusal is acted on after the permitted steps are done, so one bad path does not keep
    // the others from taking effect.
    if (!refusal.IsEmpty())
    {
        RefuseEntry(entry, refusal);
        return 1;
    }
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

long SUpdateMgr::ProcessFile(SUpdateInfo& entry, const SFileSpec& source)
{
    if (m_eRunMode == eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(6);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    // A local encrypted file is deciphered into a file with the extension "tmp", which then takes
    // the source's name. The rest of the method therefore works on plain content under the same
    // path.
    if (entry.IsUpdateFileEncrypted() && entry.IsUpdateFileLocal())
    {
        SFileSpec plain = source;
        plain.SetFileNameExtension(SString(u"tmp"));
        SFileDecrypt job(source, plain);
        job.SetShowProgress(m_pProgressBox);
        const bool deciphered = job.Open() && job.Process();
        job.Close();
        if (!deciphered)
            return 1;
        std::error_code ignored;
        fs::remove(Native(source), ignored);
        if (PlaceRecordedFile(plain, source, false) != 0)
            return 1;
    }
    using U = SUpdateInfo;
    const U::eUpdateFileType type = entry.GetFileType();
    const U::eUpdateType mode = entry.GetFileUpdateType();
    std::vector<SFileSpec> all;
    DetermineFileLocations(entry, all);
    // No valid location at all is a failure. That differs from the case below, where valid
    // locations are passed over because the file is not installed there.
    if (std::none_of(all.begin(), all.end(), [](const SFileSpec& target) { return target.IsValid(); }))
    {
        Refuse(&entry, SString(u"the entry has no target"));
        return 1;
    }
    // The files of a "*" source keep their own names in the target's folder.
    const bool wildcard = entry.GetUpdateFile().GetFileNameNoExtension() == SString(u"*");
    std::vector<SFileSpec> targets;
    for (SFileSpec target : all)
    {
        SString reason;
        if (wildcard && target.IsValid() && !ResolveTarget(target.GetSpecNoFileName(), SString(), source.GetFileName(), target, reason))
            continue;
        // Replace and update entries touch only files that already exist, while a TWDB file goes
        // to every valid location. If three folders are valid and one holds the file, a replace
        // has one target. With none left, the loop does nothing and the entry succeeds.
        if (target.IsValid() && (type == U::eFileTWDB || (mode != U::eTypeReplace && mode != U::eTypeUpdate) || target.Exists()))
            targets.push_back(target);
    }
    bool merged = false;
    for (const SFileSpec& target : targets)
    {
        std::error_code error;
        // The old file goes before the new one is placed. For an archive this also matters to
        // UnpackEntryArchive, which takes the target's existence as proof that it was unpacked.
        if (target.Exists())
            fs::remove(Native(target), error);
        // The merge reads the source, so it has to come before the source may be moved to its
        // target. The flag keeps several targets from merging the same database again.
        if (type == U::eFileTWDB && entry.UpdateRequiresDBMerge() && !merged)
        {
            merged = true;
            MergeLibraryDatabase(source);
        }
        if (entry.IsUpdateFileCompressed())
        {
            // Every file of the archive gets the mode and the record a named one gets.
            if (const long code = UnpackEntryArchive(entry, source, target); code != 0)
                return code;
            continue;
        }
        // With exactly one target the file is moved; with more it is copied, so that it is still
        // there for the next one.
        if (PlaceRecordedFile(source, target, targets.size() != 1) != 0)
            return 1;
        fs::permissions(Native(target), InstalledMode(entry, target), fs::perm_options::replace, error);
    }
    entry.SetUpdateStatus(U::eStatusSuccess);
    // After a move nothing is left to delete. After copies or an unpacked archive the source
    // remains, and DeleteOwnFile removes it if it lies in the updater's folders.
    if (source.Exists())
        DeleteOwnFile(source);
    return 0;
}
