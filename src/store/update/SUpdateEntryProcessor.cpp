/*
 * Installs one entry of the update manager's open document. ProcessUpdate chooses a route from the
 * entry's instruction, its file element and its types; for a file entry it finds or downloads the
 * source, holds it against the list's size and digest, and hands it to a processor here or to the
 * package code. The processors mark the entry failed at their start and successful at their end,
 * and that status then feeds the manager's failure flag. A background run does not place sound
 * files at once but queues their moves, while ProcessFileMoves carries out move and remove steps
 * under the library-database lock. The run's state, such as the current tie and the run mode,
 * lives in the manager.
 */
#include "store/update/SUpdateEntryProcessor.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/files/SFileOps.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/sql/SDatabaseLock.h"
#include "foundation/text/FileText.h"
#include "library/records/SCueFile.h"
#include "library/records/SCueInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/packages/SLibraryUpdates.h"
#include "store/update/SUpdateFileRules.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateListReader.h"
#include "store/update/SUpdateMgr.h"
#include "store/update/SUpdatePackages.h"
#include "store/update/SUpdatePaths.h"
#include "store/update/SUpdateQueueRun.h"
#include "store/update/SUpdateQueueWriter.h"

namespace fs = std::filesystem;

namespace {

/** The broadcast message that frames a file step done at once (1 before, 0 after). */
constexpr eBroadcastMessage kEntryFileStepMessage = static_cast<eBroadcastMessage>(38);

/** Gives a variable a value while it lives, and its old one back when it goes. */
template <typename T>
class SEntryProcessorScopedValue
{
public:
    // The old value is copied in the initializer list, before the body overwrites the variable;
    // saved any later, the new value would be what comes back.
    SEntryProcessorScopedValue(T& variable, T value) : m_Variable(variable), m_Saved(variable) { m_Variable = value; }
    // Runs on every way out of the scope, so the early returns of ProcessUpdate need no line of
    // their own for it.
    ~SEntryProcessorScopedValue() { m_Variable = m_Saved; }
    SEntryProcessorScopedValue(const SEntryProcessorScopedValue&) = delete;
    SEntryProcessorScopedValue& operator=(const SEntryProcessorScopedValue&) = delete;

private:
    // Held by reference, so the variable must outlive this object.
    T& m_Variable;
    T m_Saved;
};

/** Holds the library-database lock for the updater while it lives. */
class SUpdaterLock
{
public:
    SUpdaterLock() { SDatabaseLock::Get().AcquireLock(SDatabaseLock::eLockOwnerUpdater, false); }
    // Names the same owner as the acquire. The release comes with the end of the scope, whichever
    // return ends it.
    ~SUpdaterLock() { SDatabaseLock::Get().ReleaseLock(SDatabaseLock::eLockOwnerUpdater); }
    SUpdaterLock(const SUpdaterLock&) = delete;
    SUpdaterLock& operator=(const SUpdaterLock&) = delete;
};

} // namespace

// Keeps a reference only: the manager must outlive this object.
SUpdateEntryProcessor::SUpdateEntryProcessor(SUpdateMgr& mgr) : m_Mgr(mgr) {}

// Sets the final status itself, so a caller must return without setting another: a later failed
// status would overwrite the discarded one and put the entry back among those to try again.
void SUpdateEntryProcessor::RefuseEntry(SUpdateInfo& entry, const SString& reason)
{
    m_Mgr.Refuse(&entry, reason);
    m_Mgr.SetErrorString(m_Mgr.Text("UPDMGR_INSTALL_REFUSED", entry.GetMessageTitle()), false);
    // Trying again cannot make it pass: it leaves the queue with its work, and the run and the
    // purchase it belongs to count it as failed.
    entry.SetUpdateStatus(SUpdateInfo::eStatusDiscarded);
    entry.SetAttributeString(SString(UI_ATTR_REFUSED), SString(UI_ATTRVAL_TRUE), SString());
}

void SUpdateEntryProcessor::Message(const char* key, const SString& text) const
{
    SUpdateHost::Get().ShowMessage(key, text);
}

void SUpdateEntryProcessor::Progress(const SString& message) const
{
    if (m_Mgr.m_pProgressBox)
        m_Mgr.m_pProgressBox->SetProgressMessage(message);
}

int SUpdateEntryProcessor::PlaceFile(const SFileSpec& source, const SFileSpec& destination, bool copy)
{
    // Nothing between this broadcast and its partner below returns early, so a listener that got
    // the 1 also gets the 0, even when the file operation fails.
    SBroadcast::Get()->BroadcastGlobal(kEntryFileStepMessage, false, reinterpret_cast<void*>(1), nullptr);
    Progress(m_Mgr.Text(copy ? "TXT_COPY_FILES" : "TXT_MOVE_FILES"));
    // The destination names the file: a file already there is replaced.
    std::error_code ignored;
    // symlink_status looks at the name itself, so a link or a folder standing there is not removed
    // here. With the error code given, a missing file is no exception but simply not a regular
    // file.
    if (fs::is_regular_file(fs::symlink_status(SUpdatePaths::Native(destination), ignored)))
        fs::remove(SUpdatePaths::Native(destination), ignored);
    SFileOps operation;
    // A source that cannot be set skips the transfer, and its error code is what the caller gets.
    int error = operation.Set(source);
    if (error == 0)
        error = copy ? operation.CopyRenameNoUI(destination) : operation.Move(destination, destination.GetFileName());
    SBroadcast::Get()->BroadcastGlobal(kEntryFileStepMessage, false, nullptr, nullptr);
    // Error 0 alone is not enough, the destination must also be there: error 0 with no file gives
    // -1, while an error of 5 is returned as 5.
    return error == 0 && destination.Exists() ? 0 : (error == 0 ? -1 : error);
}

// The order of the branches matters: an instruction wins over a file, an entry without a file
// comes next, then the file moves, and the rest needs a source. The early returns put m_CurrentTie
// back by hand, save the document and set m_bFailureSeen, since they skip the lines at the end
// that do so; a new early return must do the same.
long SUpdateEntryProcessor::ProcessUpdate(SUpdateInfo& entry)
{
    ++m_Mgr.m_lProcessedCount;
    const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
    const SString savedTie = m_Mgr.m_CurrentTie;
    // The tie says which purchase the entry belongs to. The notify instruction looks up its
    // purchase by it, so it must be set before any processor runs.
    m_Mgr.m_CurrentTie = entry.GetAttributeString(SString(UI_ATTR_ITEM_TIE), entry.GetDefaultNode());
    // What the entry adds to the queue, or places among the packages, has the trust of its list.
    const SEntryProcessorScopedValue<bool> trust(m_Mgr.m_bCurrentMayInstallCode, m_Mgr.Rules().EntryMayInstallCode(entry));
    long result = 0;
    if (!entry.GetInstruction().IsEmpty())
    {
        // What an instruction adds goes to the queue, beside the back end's list when that is open.
        result = ProcessInstruction(entry);
        m_Mgr.Save(nullptr, true, false);
    }
    else if (entry.FindOneOf(SString(UI_XPATH_FILE)) == nullptr)
    {
        // With no instruction and no file there is nothing to install, so the entry counts as done
        // and does not hold up its purchase.
        entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
        m_Mgr.Save(nullptr, true, false);
    }
    else if (entry.GetFileUpdateType() == SUpdateInfo::eTypeMove && type != SUpdateInfo::eFileTWUP &&
             type != SUpdateInfo::eFileTWDL && type != SUpdateInfo::eFileWAV && type != SUpdateInfo::eFileOGG)
    {
        // The queue's file-moves entry names no source file of its own.
        result = ProcessFileMoves(entry);
        m_Mgr.Save(nullptr, true, false);
    }
    else
    {
        // A local source lies in the entry's own folder under its own name; any other is
        // downloaded into the common folder under a name cleaned from its address.
        const bool local = entry.IsUpdateFileLocal();
        const SString sourceName = local ? entry.GetUpdateFile().GetFileName()
                                         : SUpdateListFetcher::CleanDownloadName(entry.GetUpdateFileText());
        SFileSpec source;
        SString reason;
        const SFileSpec folder = local ? entry.GetLocalPath() : m_Mgr.GetStandardFolder(eCommonFolder);
        // Both tests are needed: "*" and "*.wav" are wildcards, but "*a.wav" has "*a" before its
        // extension and is treated as a plain name.
        const bool wildcard = local && sourceName.Left(1) == SString(u"*") &&
                              entry.GetUpdateFile().GetFileNameNoExtension() == SString(u"*");
        // Keeps the source inside its folder, whatever name the entry gives. A wildcard names no
        // single file, so it skips this test and takes its names from the folder listing below.
        if (!wildcard && !SUpdateFileRules::ResolveTarget(folder, SString(), sourceName, source, reason))
        {
            m_Mgr.Refuse(&entry, SString(u"the source is not a plain file name: ") + reason);
            // Marked failed here, not discarded as RefuseEntry would do.
            entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
            m_Mgr.Save(nullptr, true, false);
            m_Mgr.m_CurrentTie = savedTie;
            m_Mgr.m_bFailureSeen = true;
            return 1;
        }
        using U = SUpdateInfo;
        // Asked before the download, so that nothing is fetched from an address that does not
        // pass. The file's name counts beside its type: an entry declared as a sound but named
        // "x.twup" must pass too.
        if (!local && (SUpdateFileRules::IsCodeEntry(entry) || type == U::eFileTWUP || type == U::eFileTWDL || SUpdateFileRules::IsPackageFileName(entry.GetFile())) &&
            !m_Mgr.IsAllowedAddress(entry.GetUpdateFileText()))
        {
            // What may carry program code, a package whatever type its entry declares, is
            // fetched from the store only.
            RefuseEntry(entry, SString(u"its file is not an https address of the store: ") + entry.GetUpdateFileText());
            m_Mgr.Save(nullptr, true, false);
            m_Mgr.m_CurrentTie = savedTie;
            m_Mgr.m_bFailureSeen = true;
            return 1;
        }
        if (!local)
        {
            Progress(m_Mgr.Text("TEXT_DOWNLOADING_UPDATE", entry.GetMessageTitle()));
            // The encryption flag goes along with the download because ProcessFile deciphers local
            // sources only.
            if (!m_Mgr.Fetcher().DownloadFile(SFileSpec(entry.GetUpdateFileText()), source, entry.IsUpdateFileEncrypted()))
            {
                entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
                m_Mgr.Save(nullptr, true, false);
                m_Mgr.m_CurrentTie = savedTie;
                m_Mgr.m_bFailureSeen = true;
                return 1;
            }
        }
        // Must come after the download and before any processor, as the processors move, unpack or
        // merge the source. A wildcard has no single file to hold against one size or digest.
        if (SString why; !wildcard && !SUpdateFileRules::CheckSource(entry, source, why))
        {
            RefuseEntry(entry, why);
            m_Mgr.Save(nullptr, true, false);
            m_Mgr.m_CurrentTie = savedTie;
            m_Mgr.m_bFailureSeen = true;
            return 1;
        }
        Progress(m_Mgr.Text("TEXT_PROCESSING_UPDATE", entry.GetMessageTitle()));
        if (type == U::eFileTWUP)
            result = m_Mgr.Packages().ProcessTWUPFile(entry, source);
        else if (type == U::eFileTWDL)
            result = m_Mgr.Packages().ProcessTWDLFile(entry, source);
        else if (type == U::eFileWAV || type == U::eFileOGG)
            result = ProcessSoundFile(entry, source);
        else if (!wildcard)
            result = ProcessFile(entry, source);
        else
        {
            // "*.wav" gives "wav" and limits the files to that extension; a bare "*" gives an
            // empty extension and takes them all.
            const SString extension = entry.GetUpdateFile().GetFileNameExtension();
            // The files are gathered before the first is processed: ProcessFile moves and deletes
            // sources, and what an iterator shows of a folder that changes under it is
            // unspecified.
            std::vector<fs::path> files;
            std::error_code error;
            for (const auto& item : fs::directory_iterator(SUpdatePaths::Native(folder), error))
            {
                const std::string name = item.path().filename().string();
                // Leaves out hidden files, the package's own list and whatever is not a regular
                // file, such as a sub folder.
                if (name.empty() || name.front() == '.' || name == "updatesystem.xml" || !item.is_regular_file(error))
                    continue;
                // The substr drops the dot, so ".wav" becomes "wav". For a file without an
                // extension the min gives 0 instead of 1, as a start beyond the end of an empty
                // string would throw.
                if (!extension.IsEmpty() && FileText::FromUTF8(item.path().extension().string().substr(
                                                std::min<size_t>(1, item.path().extension().string().size()))) != extension)
                    continue;
                files.push_back(item.path());
            }
            if (m_Mgr.m_pProgressBox)
            {
                m_Mgr.m_pProgressBox->SetTaskMessage(m_Mgr.Text("TEXT_INSTALLING"));
                m_Mgr.m_pProgressBox->SetMaximumValue(static_cast<long>(files.size()));
                m_Mgr.m_pProgressBox->SetCurrentValue(0);
            }
            result = 0;
            for (const fs::path& file : files)
            {
                // Keeps the worst result and goes on after a failure: results of 0, 1 and 0 give
                // 1, with the third file still processed.
                result = std::max(result, ProcessFile(entry, SUpdatePaths::Spec(file)));
                if (m_Mgr.m_pProgressBox)
                    m_Mgr.m_pProgressBox->StepCurrentValue();
            }
            // ProcessFile sets the status anew for each file, so the last one's success would hide
            // an earlier failure: results of 1 and then 0 leave the status at success until this
            // line corrects it.
            if (result != 0)
                entry.SetUpdateStatus(U::eStatusFailed);
        }
        // A file placed is saved with the next few: should the run end unseen, at most that many
        // entries are tried again. What fails, and what adds to the queue, is saved at once.
        const bool placedOnly = result == 0 && m_Mgr.m_bQueueOpen && type != U::eFileTWUP && type != U::eFileTWDL;
        // The count rises only for an entry that may wait, as the || skips it for the others. An
        // entry that must be saved now takes the waiting ones with it, so the count starts again
        // at 0.
        if (!placedOnly || ++m_Mgr.m_lUnsavedEntries >= SUpdateMgr::kEntriesPerSave)
        {
            m_Mgr.Save(nullptr, true, false);
            m_Mgr.m_lUnsavedEntries = 0;
        }
        // Mostly for sounds: ProcessSoundFile deletes downloaded sources itself and leaves local
        // ones, which remain when they were copied, decoded or not needed. A source that was moved
        // no longer exists and is passed over.
        if (type != U::eFileTWUP && type != U::eFileTWDL && result == 0 && local && !wildcard && source.Exists())
        {
            // A background run moves a sound file later; its source goes after the moves.
            if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground && type == U::eFileWAV)
                m_Mgr.Queue().AddFileDeleteUpdate(source);
            else
                m_Mgr.Rules().DeleteOwnFile(source);
        }
        m_Mgr.Lists().UpdateVersionNumber(entry);
    }
    // Any status but success counts, a discarded entry's too, even where the processor's result
    // alone would not show it.
    if (entry.GetUpdateStatus() != SUpdateInfo::eStatusSuccess)
        m_Mgr.m_bFailureSeen = true;
    m_Mgr.m_CurrentTie = savedTie;
    return result;
}

// Begins as failed and turns to success only through done, so an instruction that matches none of
// the branches ends as failed with 1. The two refusals in the download branch return directly,
// because the last lines would replace the discarded status RefuseEntry has set.
long SUpdateEntryProcessor::ProcessInstruction(SUpdateInfo& entry)
{
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const SString instruction = entry.GetInstruction();
    bool done = false;
    if (instruction == SString(UI_INSTR_BUILD))
    {
        SString error;
        const int built = m_Mgr.BuildPurchase(entry.GetUpdateFileText(), error);
        SString address;
        SAccountMgr* account = m_Mgr.GetAccount();
        // Only a result of 7 together with a download address that is not empty can complete this
        // step. A result of 8 sets the error text, a general one when the build gave none.
        if (built == 7 && account && account->GetCurrentDownload(address) && !address.IsEmpty())
            done = m_Mgr.Queue().PrepareDownloadUpdate(address, false);
        else if (built == 8)
            m_Mgr.SetErrorString(error.IsEmpty() ? m_Mgr.Text("ERROR_BUILD_FAILED") : error, false);
    }
    else if (instruction == SString(UI_INSTR_DOWNLOAD))
    {
        const SString address = entry.GetUpdateFileText();
        SFileSpec destination = m_Mgr.GetStandardFolder(eUpdatePacksFolder);
        destination.AppendToPath(SUpdateListFetcher::CleanDownloadName(address));
        Progress(entry.GetTaskText());
        // The package may install program code: it comes from the store only.
        if (!m_Mgr.IsAllowedAddress(address))
        {
            RefuseEntry(entry, SString(u"the download is not an https address of the store: ") + address);
            return 1;
        }
        // The name comes from the address, so it could be that of a queue or of the record of
        // placed packages, and the download would then replace the updater's own data.
        if (m_Mgr.Rules().IsUpdaterOwnPath(destination))
        {
            RefuseEntry(entry, SString(u"the download is named as one of the updater's own files: ") + address);
            return 1;
        }
        // The download bears its name only once its record is written.
        const SFileSpec placing = SUpdatePackages::PlacingName(destination);
        // The && gives the file its final name only after a complete download, and PrepareUpdate
        // sees it only under that name.
        if (m_Mgr.Fetcher().DownloadFile(SFileSpec(address), placing, false) && m_Mgr.Packages().NamePlacedFile(placing, destination))
            done = m_Mgr.Queue().PrepareUpdate(destination, true, 0);
        else
        {
            // Also reached when the download came in but could not be named. The error code keeps
            // a file that was never written from raising an exception.
            std::error_code ignored;
            fs::remove(SUpdatePaths::Native(placing), ignored);
            m_Mgr.SetErrorString(m_Mgr.Text("ERROR_DOWNLOAD_FAILED", destination.GetFileName()), false);
        }
    }
    else if (instruction == SString(UI_INSTR_NOTIFY))
    {
        // Only the purchase this step belongs to is reported, and only when every entry of it installed.
        DOMNode* info = m_Mgr.QueueRun().FindItemInfo(m_Mgr.m_CurrentTie);
        DOMNode* notify = info ? m_Mgr.FindOneOf(SString(UI_INSTR_NOTIFY), info) : nullptr;
        // A purchase with a failed entry is not reported, and this step then stays failed as well.
        if (notify && !m_Mgr.QueueRun().TieHasFailure(m_Mgr.m_CurrentTie))
        {
            Progress(m_Mgr.Text("TEXT_CONTACT_SERVER"));
            SPurchaseItemInfo item;
            item.m_ListingURL = m_Mgr.GetChildNodeText(notify);
            // The purchase's record goes only after the report succeeded, so a failed report
            // leaves it for another try. The notify node was looked up within that record and must
            // not be used after the delete.
            if (m_Mgr.ReportInstalled(item.GetRemovalCode()))
            {
                m_Mgr.Delete(info);
                done = true;
            }
        }
    }
    entry.SetUpdateStatus(done ? SUpdateInfo::eStatusSuccess : SUpdateInfo::eStatusFailed);
    return done ? 0 : 1;
}

// Takes the targets in turn: checks the disk space, works out the installed name, places or
// decodes the file, then brings the library up to date. In a background run the file steps are
// queued and the library changes deferred. A full disk returns 2, which stops the run, where other
// failures return 1.
long SUpdateEntryProcessor::ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source)
{
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(6);
    // Set first, so that every early return below leaves the entry failed.
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    const bool background = m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground;
    const long libraryId = entry.GetLibID().GetLongValue();
    const bool libraryFound = !entry.GetLibID().IsEmpty() && m_Mgr.HasLibrary(libraryId);
    // An entry that is to be owned at once counts as such only if its library is known, as
    // MarkLibraryOwned needs the library's ID.
    const bool autoOwn = entry.GetAutoOwnFormat() != eFormatUndefined && libraryFound;
    // The entry's own format goes first, then its auto-own format, and 44k when neither is given.
    eFormatType format = entry.GetFormat() != eFormatUndefined ? entry.GetFormat() : entry.GetAutoOwnFormat();
    if (format == eFormatUndefined)
        format = eFormat44k;
    const bool ogg = entry.GetFileType() == SUpdateInfo::eFileOGG;
    // A missing or negative size becomes 0; cast directly, -1 would turn into a huge unsigned
    // number and every disk would seem full.
    uint64_t needed = static_cast<uint64_t>(std::max<int64_t>(source.Exists() ? source.Size() : 0, 0));
    // A decoded sound is far larger than its OGG file, so the need is estimated from the rate: a
    // 10 MB source asks for 50 MB at 22k, 100 MB at 44k and 110 MB at 48k.
    if (ogg)
        needed *= format == eFormat22k ? 5 : format == eFormat48k ? 11 : format == eFormat44k ? 10 : 1;
    SCueInfo cue;
    const bool haveCue = m_Mgr.FindCue(entry.GetCueID().GetLongValue(), cue) && cue.GetCueID() >= 1;

    std::vector<SFileSpec> targets;
    m_Mgr.Lists().DetermineFileLocations(entry, targets);
    // The count decides later between move and copy, so it must be known before the first target
    // is served.
    long validTargets = 0;
    for (const SFileSpec& target : targets)
        validTargets += target.IsValid() ? 1 : 0;
    if (validTargets == 0)
    {
        // Nowhere to install is a failure: the source stays for a run that has a library folder.
        m_Mgr.Refuse(&entry, SString(u"the sound file has no library folder to go to"));
        return 1;
    }
    bool deleteSource = false;
    for (const SFileSpec& target : targets)
    {
        if (!target.IsValid())
            continue;
        const SFileSpec folder = target.GetSpecNoFileName();
        // Asked for each target, as their folders may lie on different volumes. A need of 0, from
        // an empty or missing source, skips the test.
        if (needed > 0 && m_Mgr.GetFreeSpace(folder) < needed)
        {
            Message("UPDMGR_OUT_OF_DISK_SPACE", folder.GetPath());
            return 2;
        }
        SString name = entry.GetFile();
        if (haveCue)
        {
            // The first cue file of the wanted rate gives the name; if there is none, the entry's
            // own name stays.
            std::vector<SCueFilePtr> files;
            cue.GetFiles(files);
            for (const SCueFilePtr& file : files)
                if (file && file->m_RateClass == static_cast<int>(format))
                {
                    name = file->m_FileName;
                    break;
                }
        }
        // The leading "/" makes a path of the bare name so that SFileSpec can change its
        // extension: "kick.ogg" becomes "/kick.ogg", gets the library's extension, and its file
        // name alone is taken back.
        SFileSpec named = SFileSpec::FromNativePath("/" + FileText::ToUTF8(name));
        named.SetFileNameExtension(SString(FILETYPE_LIBRARY_SOUND_FILE));
        name = named.GetFileName();
        // The installed name is enciphered unless the library is owned at once or the entry asks
        // for a plain one.
        if (!autoOwn && !entry.GetDontEncrypt())
            name = SCueInfo::EncryptFileName(name, false);
        SFileSpec installed;
        SString reason;
        // The name may come from the cue or the list, so it is resolved within the target's
        // folder; one that does not pass skips this target and leaves the others their turn.
        if (!SUpdateFileRules::ResolveTarget(folder, SString(), name, installed, reason))
        {
            m_Mgr.Refuse(&entry, reason);
            continue;
        }
        const bool replace = entry.GetFileUpdateType() == SUpdateInfo::eTypeReplace;
        // A sound already installed is kept unless the entry's type is replace. Its target then
        // gets no library update either.
        if (source.Exists() && (!installed.Exists() || replace))
        {
            if (ogg)
            {
                // Decoding goes beside the source under a name with "_" added, "kick" giving
                // "kick_", so a half-written file does not stand in the library under the
                // installed name.
                SFileSpec decoded = source.GetSpecNoFileName();
                decoded.AppendToPath(installed.GetFileNameNoExtension() + SString(u"_.") + installed.GetFileNameExtension());
                std::error_code ignored;
                fs::remove(SUpdatePaths::Native(decoded), ignored);
                const int quality = format == eFormat22k ? 1 : format == eFormat48k ? 3 : 2;
                const int16_t code = SUpdateHost::Get().DecodeOgg(quality, source, decoded, m_Mgr.m_pProgressBox);
                // The partial output is removed on any failure. Code -128 ends the entry without
                // an error box, every other nonzero code shows one.
                if (code != 0)
                {
                    fs::remove(SUpdatePaths::Native(decoded), ignored);
                    if (code != -128)
                        SUpdateHost::Get().ShowError("LIBMGR_PURCHASE_FILE_EXPANSION_ERROR", code,
                                                     m_Mgr.Text("TEXT_PURCHASE_PATHS", source.GetPath(), decoded.GetPath()));
                    return 1;
                }
                // Set before the move, which takes the mode along to the installed file.
                fs::permissions(SUpdatePaths::Native(decoded), SUpdatePaths::kReadWrite, fs::perm_options::replace, ignored);
                if (background)
                    m_Mgr.Queue().AddFileMoveUpdate(installed, decoded, false);
                else if (PlaceFile(decoded, installed, false) != 0)
                    return 1;
            }
            else
            {
                std::error_code ignored;
                fs::permissions(SUpdatePaths::Native(source), SUpdatePaths::kReadWrite, fs::perm_options::replace, ignored);
                // With two valid targets the source is copied both times, since a move to the
                // first would leave nothing for the second. With one target it is moved.
                if (background)
                    m_Mgr.Queue().AddFileMoveUpdate(target, source, validTargets > 1);
                else if (PlaceFile(source, target, validTargets > 1) != 0)
                    return 1;
            }
            // Points at the update that carries this target's cue, if one was made, so that the
            // ownership mark can join it. The manager owns the object; the pointer is for this
            // pass of the loop only.
            SLibraryUpdateOgg* deferred = nullptr;
            if (haveCue)
            {
                if (background)
                {
                    // In a background run the file is not in place yet, so the cue is not verified
                    // now but through an update that ProcessFileMoves has applied after the moves.
                    // The raw pointer must be taken before std::move empties the unique_ptr.
                    auto update = std::make_unique<SLibraryUpdateOgg>(cue.GetCueID());
                    deferred = update.get();
                    m_Mgr.AddLibraryUpdate(std::move(update));
                }
                else
                    m_Mgr.VerifyCue(cue);
            }
            if (autoOwn)
            {
                if (background)
                {
                    // Without a cue there is no update to carry the mark, so one is made without a
                    // cue ID.
                    if (!deferred)
                    {
                        auto update = std::make_unique<SLibraryUpdateOgg>();
                        deferred = update.get();
                        m_Mgr.AddLibraryUpdate(std::move(update));
                    }
                    deferred->SetMarkOwned(libraryId);
                }
                else
                    m_Mgr.MarkLibraryOwned(libraryId);
            }
        }
        // A downloaded source is the updater's own working copy, but it may go only after the
        // loop, as later targets still read it.
        if (!entry.IsUpdateFileLocal())
            deleteSource = true;
    }
    if (deleteSource && source.Exists())
    {
        // Queued moves still need the source, so in a background run its deletion is queued behind
        // them.
        if (background)
            m_Mgr.Queue().AddFileDeleteUpdate(source);
        else
            m_Mgr.Rules().DeleteOwnFile(source);
    }
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

// Works in a fixed order: the moves, then the library updates, then the removals, which wait
// because they may take away what an unfinished move still needs. A step that is done has its text
// emptied and an empty step is skipped, so another run takes up only what is left.
long SUpdateEntryProcessor::ProcessFileMoves(SUpdateInfo& entry)
{
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    // Held until the return, so the library updates are applied under the same lock as the moves.
    const SUpdaterLock lock;
    m_Mgr.m_bFileMoves = true;
    DOMNode* node = entry.GetDefaultNode();
    bool complete = true;
    // A step that may not be done is refused for good: it is dropped, the others are done, and
    // the entry ends as refused.
    SString refusal;
    // Pass true for a file that is taken away, as a move's source or a removal, and false for a
    // move's destination; MayStepFile has different rules for the two.
    const auto allowed = [this, &refusal](const SFileSpec& file, bool source) {
        SString reason;
        if (m_Mgr.Rules().MayStepFile(file, source, reason))
            return true;
        m_Mgr.Refuse(nullptr, reason);
        // Every refusal was logged above; the last one stands for them all when the entry is
        // refused.
        refusal = reason;
        return false;
    };
    for (xmlNodePtr move : SUpdatePaths::Children(node, "Move"))
    {
        const SString text = m_Mgr.GetChildNodeText(move);
        if (text.IsEmpty())
            continue;
        const SFileSpec destination(text);
        const SFileSpec source(m_Mgr.GetAttributeString(SString(UI_NODE_SOURCE), move));
        if (!allowed(source, true) || !allowed(destination, false))
        {
            m_Mgr.SetChildNodeText(SString(), move);
            continue;
        }
        // Counts as set when StringToBoolean accepts the value or when it is "true" in any mix of
        // cases.
        const bool copy = SUpdateInfo::StringToBoolean(m_Mgr.GetAttributeString(SString(UI_ATTR_COPY), move)) ||
                          m_Mgr.GetAttributeString(SString(UI_ATTR_COPY), move).CompareIgnoreCase(SString(u"true")) == 0;
        SFileOps operation;
        int error = operation.Set(source);
        if (error == 0)
            error = copy ? operation.CopyRenameNoUI(destination) : operation.Move(destination, destination.GetFileName());
        // Emptied only when the file is seen at its destination. A failed move keeps its text, and
        // the loop still tries the rest.
        if (error == 0 && destination.Exists())
            m_Mgr.SetChildNodeText(SString(), move);
        else
            complete = false;
    }
    // One failed move returns here with the entry failed, before any library update is applied and
    // any file removed.
    if (!complete || !m_Mgr.QueueRun().ApplyLibraryUpdates())
        return 1;
    for (xmlNodePtr remove : SUpdatePaths::Children(node, "Remove"))
    {
        const SString text = m_Mgr.GetChildNodeText(remove);
        if (text.IsEmpty())
            continue;
        const SFileSpec file(text);
        // A refused step is dropped, and a file that is already gone counts as removed.
        if (!allowed(file, true))
            m_Mgr.SetChildNodeText(SString(), remove);
        else if (!file.Exists() || m_Mgr.Rules().DeleteOwnFile(file))
            m_Mgr.SetChildNodeText(SString(), remove);
    }
    if (!refusal.IsEmpty())
    {
        RefuseEntry(entry, refusal);
        return 1;
    }
    entry.SetUpdateStatus(SUpdateInfo::eStatusSuccess);
    return 0;
}

// Deciphers a local encrypted source, picks the targets the entry's type allows, and replaces the
// file at each, deleting the source at the end. Targets that are all filtered out are no failure:
// an update for a file that is not installed succeeds without placing anything.
long SUpdateEntryProcessor::ProcessFile(SUpdateInfo& entry, const SFileSpec& source)
{
    if (m_Mgr.m_eRunMode == SUpdateMgr::eRunBackground)
        SUpdateHost::Get().SetMonitorPhase(6);
    entry.SetUpdateStatus(SUpdateInfo::eStatusFailed);
    if (entry.IsUpdateFileEncrypted() && entry.IsUpdateFileLocal())
    {
        // The plain text goes to a ".tmp" file beside the source and takes the source's name only
        // once it is complete, so a failed run leaves the encrypted file as it was.
        SFileSpec plain = source;
        plain.SetFileNameExtension(SString(u"tmp"));
        SFileDecrypt job(source, plain);
        job.SetShowProgress(m_Mgr.m_pProgressBox);
        // Process runs only if Open succeeded, while Close follows in either case, before the
        // files are touched again.
        const bool deciphered = job.Open() && job.Process();
        job.Close();
        if (!deciphered)
            return 1;
        std::error_code ignored;
        fs::remove(SUpdatePaths::Native(source), ignored);
        if (m_Mgr.Packages().PlaceRecordedFile(plain, source, false) != 0)
            return 1;
    }
    using U = SUpdateInfo;
    const U::eUpdateFileType type = entry.GetFileType();
    const U::eUpdateType mode = entry.GetFileUpdateType();
    std::vector<SFileSpec> all;
    m_Mgr.Lists().DetermineFileLocations(entry, all);
    // Also true for an empty list. Having no valid target at all is a failure, unlike having valid
    // ones that the filter below drops.
    if (std::none_of(all.begin(), all.end(), [](const SFileSpec& target) { return target.IsValid(); }))
    {
        m_Mgr.Refuse(&entry, SString(u"the entry has no target"));
        return 1;
    }
    // The files of a "*" source keep their own names in the target's folder.
    const bool wildcard = entry.GetUpdateFile().GetFileNameNoExtension() == SString(u"*");
    std::vector<SFileSpec> targets;
    // Taken by value, because ResolveTarget writes the resolved path back into it.
    for (SFileSpec target : all)
    {
        SString reason;
        if (wildcard && target.IsValid() && !SUpdateFileRules::ResolveTarget(target.GetSpecNoFileName(), SString(), source.GetFileName(), target, reason))
            continue;
        // Replace and update entries need a file that is already there: with one target present
        // and one missing, only the first is kept. A library database and the other types go to
        // every valid target.
        if (target.IsValid() && (type == U::eFileTWDB || (mode != U::eTypeReplace && mode != U::eTypeUpdate) || target.Exists()))
            targets.push_back(target);
    }
    bool merged = false;
    for (const SFileSpec& target : targets)
    {
        std::error_code error;
        if (target.Exists())
            fs::remove(SUpdatePaths::Native(target), error);
        // Once is enough for several targets, as the merge reads the source. It must come before
        // the placing, since with a single target the source is moved away there.
        if (type == U::eFileTWDB && entry.UpdateRequiresDBMerge() && !merged)
        {
            merged = true;
            m_Mgr.MergeLibraryDatabase(source);
        }
        if (entry.IsUpdateFileCompressed())
        {
            // Every file of the archive gets the mode and the record a named one gets.
            if (const long code = m_Mgr.Packages().UnpackEntryArchive(entry, source, target); code != 0)
                return code;
            continue;
        }
        // A single target gets the source itself, several get copies. What remains of the source
        // is deleted after the loop.
        if (m_Mgr.Packages().PlaceRecordedFile(source, target, targets.size() != 1) != 0)
            return 1;
        // Set after the placing, as the file otherwise keeps the mode its source had.
        fs::permissions(SUpdatePaths::Native(target), SUpdatePaths::InstalledMode(entry, target), fs::perm_options::replace, error);
    }
    // Success is settled before the clean-up, so a source that cannot be deleted does not fail an
    // installed entry.
    entry.SetUpdateStatus(U::eStatusSuccess);
    if (source.Exists())
        m_Mgr.Rules().DeleteOwnFile(source);
    return 0;
}
