/*
 * Runs the updater's installs against a temporary tree, with the window, the library and the store
 * replaced by recorders. InstallTest builds the fixture, puts an InstallingUpdateMgr in it and
 * registers a RecordingUpdateHost as the global host. A test then sets their public fields, runs
 * an install and reads what both have recorded. What the test leaves unset, such as the free space
 * or the store's address, comes from the real SUpdateMgr. WatchingUpdateMgr adds a check that the
 * message loop keeps turning while the update list is fetched.
 */
#pragma once
// The updater's installs in a temporary tree: the test packages made by make_update_package, a
// host that answers the update window's question as told and records what a run shows, and an
// updater whose library and free space the test controls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "media/ogg/SOggCodec.h"
#include "store/update/SUpdateHost.h"
#include "store/UpdateFixture.h"
#include "support/ExternalTool.h"

/** Answers the update window's question and records the passes, messages and shown files. */
class RecordingUpdateHost : public SUpdateHost
{
public:
    // Answers at once with the preset choice. The number of entries is kept for each question, but
    // the pending flag only for the latest one.
    EChoice AskToInstall(const std::vector<SUpdateInfo>& entries, bool pendingDownloads) override
    {
        asked.push_back(entries.size());
        askedPending = pendingDownloads;
        return answer;
    }
    void DidInstall(const SUpdateInfo& entry, long result) override
    {
        // Gives "title=status", and appends the result only when it is not 0: a result of 5 ends
        // the text with "/5".
        statuses.push_back(Str(entry.GetMessageTitle()) + "=" + Str(SUpdateInfo::UpdateStatusToString(entry.GetUpdateStatus())) +
                           (result == 0 ? "" : "/" + std::to_string(result)));
    }
    int16_t DecodeOgg(int quality, const SFileSpec& source, const SFileSpec& destination, SProgressBoxBase* box) override
    {
        // Decodes for real instead of recording, so the decoded files in the tree have true
        // content that a test can compare.
        return SOggCodec::OGG_Decompress_Helper(quality, source, destination, box);
    }
    void LoadHitFileInfo() override { ++hitReloads; }
    bool OpenProject(const SFileSpec& file) override
    {
        opened.push_back(file.GetNativePath());
        return true;
    }
    bool ShowHTMLFile(const SFileSpec& file) override
    {
        // The path is recorded, but the caller is told that the page was not shown; OpenProject()
        // reports success instead.
        shown.push_back(file.GetNativePath());
        return false;
    }
    void ShowMessage(const char* key, const SString& text) override
    {
        // Key and text go into two lists at the same index. ShowError() adds to the first list
        // only, so after an error the indexes no longer match.
        messages.emplace_back(key);
        messageTexts.push_back(Str(text));
    }
    void ShowError(const char* key, long code, const SString&) override { messages.push_back(std::string(key) + " " + std::to_string(code)); }

    bool IsInterruptRequested() const override { return interrupt; }
    bool BackgroundProcessUpdates(const SString& packName) override
    {
        // The name is recorded whatever the answer is; the worker flag decides whether the caller
        // hears that the pack was taken over.
        handedOver.push_back(Str(packName));
        return worker;
    }
    void InitializeMonitor(bool canCancel, bool canResume) override
    {
        // The three monitor calls share one list, so a test sees their order as well as their
        // values. With cancelling allowed and resuming not, this gives "init cancel -".
        monitor.push_back(std::string("init ") + (canCancel ? "cancel" : "-") + (canResume ? " resume" : " -"));
    }
    void SetMonitorPhase(int phase) override { monitor.push_back("phase " + std::to_string(phase)); }
    void SetMonitorCounts(long current, long total) override
    {
        monitor.push_back(std::to_string(current) + "/" + std::to_string(total));
    }

    EChoice answer = eChoiceInstallNow;
    std::vector<size_t> asked;
    bool askedPending = false;
    std::vector<std::string> statuses;
    int hitReloads = 0;
    std::vector<std::string> shown;
    std::vector<std::string> opened;
    std::vector<std::string> messages;
    std::vector<std::string> messageTexts;
    bool interrupt = false;
    bool worker = false;
    std::vector<std::string> handedOver;
    std::vector<std::string> monitor;
};

/** The updater with the library and the volumes under the test's control. */
class InstallingUpdateMgr : public TestUpdateMgr
{
public:
    using TestUpdateMgr::TestUpdateMgr;

    uint64_t GetFreeSpace(const SFileSpec& folder) const override
    {
        // Without a function set, the question goes to the real updater. With one, a test can
        // answer by path and let a single folder run out of space.
        return freeSpace ? freeSpace(folder.GetNativePath()) : SUpdateMgr::GetFreeSpace(folder);
    }
    bool IsHostReachable() const override { return true; }
    SString GetStoreHost() const override { return storeHost.empty() ? SUpdateMgr::GetStoreHost() : U8(storeHost); }
    bool ReportInstalled(const SString& code) override
    {
        // The code is recorded before the store is involved, so the list is filled even when the
        // real report fails. Unless realStore is set, nothing is sent and the report counts as
        // successful.
        reported.push_back(Str(code));
        return realStore ? SUpdateMgr::ReportInstalled(code) : true;
    }
    bool HasLibraryCatalogue() const override { return true; }
    bool MergeLibraryDatabase(const SFileSpec& database) override
    {
        // Only the file name is kept, so the check does not depend on the folder the database was
        // unpacked to.
        merged.push_back(database.GetFileName().GetJuceString().toStdString());
        return true;
    }
    void RebuildLibraryDatabase() override { ++rebuilds; }
    // The library claims a catalogue but knows no cue and owns no library, so an install always
    // meets it as empty.
    bool FindCue(long, SCueInfo&) const override { return false; }
    bool HasLibrary(long) const override { return false; }
    void MarkLibraryOwned(long) override {}
    void RescanCuePaths() override { ++rescans; }
    void ScanAfterInstall() override { ++scans; }

protected:
    void GetLibraryFolders(eFolderLocation kind, bool all, std::vector<SFileSpec>& folders) const override
    {
        // Cleared first, so that with noLibraryFolders set the caller gets an empty list and not
        // what it passed in.
        folders.clear();
        if (!noLibraryFolders)
            TestUpdateMgr::GetLibraryFolders(kind, all, folders);
    }

public:

    std::function<uint64_t(const std::string&)> freeSpace;
    bool noLibraryFolders = false;
    std::string storeHost;
    bool realStore = false;
    std::vector<std::string> reported;
    std::vector<std::string> merged;
    int rebuilds = 0;
    int rescans = 0;
    int scans = 0;
};

/** An updater that sees on which thread its list is fetched, and holds the fetch until the
    message loop has handled an event posted meanwhile. */
class WatchingUpdateMgr : public InstallingUpdateMgr
{
public:
    using InstallingUpdateMgr::InstallingUpdateMgr;

    SString GetUpdateListAddress() const override
    {
        // The fetch asks for the address, which makes this a hook on the fetching thread. The
        // method is const, hence the mutable counters, and they are atomic because the test may
        // read them from another thread.
        ++fetches;
        // Waiting here on the message thread would block the very loop that has to handle the
        // event, so this case is noted and does not wait.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            fetchedOnMessageThread = true;
        else
        {
            // Only a message loop that turns while the fetch waits handles this before the limit.
            auto handled = std::make_shared<std::atomic<bool>>(false);
            // The flag is shared with the event, which may run after the wait below has given up
            // and this call has returned. It is set after duringFetch() has finished, so the fetch
            // does not go on while that is still running.
            juce::MessageManager::callAsync([this, handled] {
                if (duringFetch)
                    duringFetch();
                *handled = true;
            });
            // Waits at most 2000 times 10 ms, about 20 s, so a blocked loop ends in a false result
            // and not in a hang.
            for (int i = 0; i < 2000 && !*handled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            loopTurnedDuringFetch = handled->load();
        }
        return InstallingUpdateMgr::GetUpdateListAddress();
    }

    /** Called on the message thread while the list is fetched. */
    std::function<void()> duringFetch;
    mutable std::atomic<int> fetches{0};
    mutable std::atomic<bool> fetchedOnMessageThread{false};
    mutable std::atomic<bool> loopTurnedDuringFetch{false};
};

// Base of the install tests. The fixture owns the updater, while the host is shared between the
// test and the global registration, which lasts from constructor to destructor.
class InstallTest : public testing::Test
{
public:
    /** Runs the package maker into a folder (with the test content key unless other arguments are given). */
    static bool MakePackages(const std::string& tool, const std::string& folder, const std::vector<std::string>& extra = {})
    {
        juce::StringArray command{juce::String(tool), "--out", juce::String(folder)};
        // Extra arguments replace the pass phrase and are not added to it; a caller that wants
        // both has to pass the phrase itself.
        if (extra.empty())
            command.addArray(juce::StringArray{"--pass-phrase", juce::String(UpdateFixture::PassPhrase())});
        for (const std::string& argument : extra)
            command.add(juce::String(argument));
        juce::ChildProcess maker;
        if (!maker.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return false;
        // Read before waiting: a tool that fills the output pipe with nobody reading would block
        // and never exit. The limit of 120 s after this covers only the time from the end of its
        // output to its exit.
        maker.readAllProcessOutput();
        return maker.waitForProcessToFinish(120000) && maker.getExitCode() == 0;
    }

protected:
    InstallTest()
    {
        auto manager = std::make_unique<InstallingUpdateMgr>(m_Fixture.m_Prefs.get(), m_Fixture.m_Tree);
        // The typed pointer is taken before the move, as the fixture keeps the updater under its
        // base type and the recording fields would need a cast.
        m_Manager = manager.get();
        m_Fixture.m_Manager = std::move(manager);
        m_Host = std::make_shared<RecordingUpdateHost>();
        SUpdateHost::Set(m_Host);
        // The lock is static and outlives a single test, so one left set by an earlier test has to
        // be cleared.
        SUpdateMgr::s_bInstallLock = false;
    }
    // Runs before the members are destroyed, so the global host is withdrawn while the updater and
    // the tree still exist.
    ~InstallTest() override { SUpdateHost::Set(nullptr); }

    std::string Packages() const { return m_Fixture.m_Tree.Path("pk"); }
    SFileSpec Package(const std::string& name) const { return m_Fixture.m_Tree.Spec("pk/" + name); }
    std::string Queue() const { return m_Fixture.m_Tree.Path("packs/Master Updates.sxml"); }

    static int Mode(const std::string& path)
    {
        struct stat info {};
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644, which is 420 in
        // decimal. A path that cannot be examined gives -1.
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    }
    static std::string Sha256(const std::string& path)
    {
        // The tool prints the hash, blanks and the file name; the text up to the first blank is
        // the hash.
        return RunTool({"sha256sum", juce::String(path)}).upToFirstOccurrenceOf(" ", false, false).toStdString();
    }
    /** Every file and folder of the tree with its mode and content, for comparing whole trees; paths
        starting with a skipped text are left out. */
    std::map<std::string, std::string> Contents(const std::vector<std::string>& skipped = {}) const
    {
        std::map<std::string, std::string> contents;
        const std::filesystem::path root = m_Fixture.m_Tree.Root();
        for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        {
            const std::string relative = std::filesystem::relative(item.path(), root).string();
            // Compares the start of the relative path as text, not by folder: "pk" leaves out
            // "pk/a" and also "pk2".
            if (std::any_of(skipped.begin(), skipped.end(), [&](const std::string& skip) { return relative.rfind(skip, 0) == 0; }))
                continue;
            const std::string mode = std::to_string(Mode(item.path().string()));
            // Links are tested first because is_directory() follows them and would list a link to
            // a folder as a folder. A file with mode 0644 holding "abc" gives "420 abc".
            contents[relative] = item.is_symlink() ? "link" : item.is_directory() ? "folder " + mode
                                                                                   : mode + " " + TempTree::Read(item.path().string());
        }
        return contents;
    }

    // Declared first and so destroyed last, after the host; it owns the updater that m_Manager
    // points to.
    UpdateFixture m_Fixture;
    InstallingUpdateMgr* m_Manager = nullptr;
    std::shared_ptr<RecordingUpdateHost> m_Host;
};
