/*
 * Drives the update manager against its enciphered queue file inside a temporary tree and checks
 * what ends up on disk, in the store account and in the folders. A fresh UpdateFixture supplies
 * manager, folders, account and pass phrase, so a test starts with an empty queue. A writer called
 * with no queue open opens, stores and closes it by itself; after StartUpdateFile the writers only
 * change the open document, and Save has to store it before Close. Helpers decipher the stored
 * file and bring XML into canonical form, so documents are compared by content rather than layout.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/jobs/SCryptoBase.h"
#include "foundation/text/SText.h"
#include "store/account/SAccountMgr.h"
#include "store/update/SUpdateMgr.h"
#include "store/UpdateFixture.h"
#include "support/ExternalTool.h"

namespace {

/** The queue file deciphered with the test key, or empty when it does not decipher. */
std::string Decipher(const UpdateFixture& fixture, const std::string& queue)
{
    // The plain copy goes to the root of the tree, not into packs, so it does not appear among the
    // files the tests list there.
    const std::string plain = fixture.m_Tree.Path("plain.xml");
    SFileDecrypt job(SFileSpec::FromNativePath(queue), SFileSpec::FromNativePath(plain));
    // Process runs only after a successful Open, while Close runs in either case and before the
    // result is handed out, so the caller does not read a file the job still holds. The return
    // value is the path of the plain file, not its text.
    const bool done = job.Open() && job.Process();
    job.Close();
    return done ? plain : std::string();
}

/** The canonical form of an XML file without the blanks between elements; empty when it is not well formed. */
std::string Canonical(const std::string& path)
{
    // Well-formedness is settled first, through the exit code: a tool that does not start, runs
    // past 30 seconds or exits with anything but 0 gives the empty result.
    juce::ChildProcess check;
    if (!check.start(juce::StringArray{"xmllint", "--noout", juce::String(path)}) ||
        !check.waitForProcessToFinish(30000) || check.getExitCode() != 0)
        return {};
    // Canonical form fixes the attribute order and writes an empty element as a start and an end
    // tag, so neither can make equal documents differ.
    return RunTool({"xmllint", "--noblanks", "--c14n", juce::String(path)}).toStdString();
}

// Sends the expected text through the same tool as the stored queue, so both sides of a comparison
// are normalised alike. A further call overwrites expected.xml.
std::string CanonicalText(const UpdateFixture& fixture, const std::string& xml)
{
    return Canonical(fixture.m_Tree.Write("expected.xml", xml));
}

// UpdateFixture registers packs as the update-packs folder, which is where the manager keeps its
// queue. The default name is the one used outside background runs.
std::string QueuePath(const UpdateFixture& fixture, const char* name = "Master Updates.sxml")
{
    return fixture.m_Tree.Path(std::string("packs/") + name);
}

SPurchaseItemInfo Item(const char* listing, const char* name, long cueId, long libraryId)
{
    SPurchaseItemInfo item;
    item.m_ListingURL = U8(listing);
    item.m_Name = U8(name);
    item.m_CueID = cueId;
    item.m_LibraryID = libraryId;
    // Gives the tests an address whose absence they can detect: the expected document for the
    // store item does not hold it, and the round trip expects it to come back empty.
    item.m_DownloadURL = U8("https://store.example/built/never-queued");
    return item;
}

} // namespace

// Runs each writer alone on an empty queue and compares the whole stored document with the
// expected one. No text pack is opened here, so titles and messages appear as their keys, such as
// TEXT_UPDATE_DETAIL.
TEST(SUpdateQueue, EveryWriterStoresItsEntryEnciphered)
{
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    struct WriterCase
    {
        const char* name;
        std::function<bool(SUpdateMgr&, const UpdateFixture&)> write;
        std::string expected; // "%T" is the tree's root
    };
    // The arguments can be traced into the documents: the package passes true and 0 and expects a
    // CleanupFile but no UID, while the purchased cue passes false and 42 and expects UID 42 but
    // no CleanupFile.
    const std::vector<WriterCase> cases = {
        {"a package to install",
         [](SUpdateMgr& m, const UpdateFixture& f) { return m.PrepareUpdate(f.m_Tree.Spec("packs/in/Pack One.twup"), true, 0); },
         R"(<Updates><Update><File type="TWUP" location="UpdatePackages" mode="Install">Pack One.twup</File>)"
         R"(<Source local="True">Pack One.twup</Source><LocalPath>%T/packs/in</LocalPath>)"
         R"(<CleanupFile>%T/packs/in/Pack One.twup</CleanupFile>)"
         R"(<Message lang="en" title="Pack One">%T/packs/in/Pack One.twup</Message></Update></Updates>)"},
        {"a purchased cue",
         [](SUpdateMgr& m, const UpdateFixture& f) { return m.PrepareUpdate(f.m_Tree.Spec("packs/cue.ogg"), false, 42); },
         R"(<Updates><Update><File type="OGG" location="SoundFiles" mode="Install">cue.ogg</File>)"
         R"(<Source local="True" UID="42">cue.ogg</Source><LocalPath>%T/packs</LocalPath>)"
         R"(<Message lang="en" title="cue">%T/packs/cue.ogg</Message></Update></Updates>)"},
        {"a background package",
         [](SUpdateMgr& m, const UpdateFixture& f) { return m.AddBackgroundFileHeader(f.m_Tree.Spec("packs/bg.twup")); },
         R"(<Updates background="True" packname="%T/packs/bg.twup"/>)"},
        {"a download to build",
         [](SUpdateMgr& m, const UpdateFixture&) { return m.PrepareDownloadUpdate(U8("https://store.example/dl/7"), true); },
         R"(<Updates><Update><instruction>Build</instruction><Source>https://store.example/dl/7</Source>)"
         R"(<Message lang="en" title="TITLE_BUILD_DOWNLOAD">MESSAGE_BUILD_DOWNLOAD</Message>)"
         R"(<taskDesc>TEXT_TASK_DOWNLOAD</taskDesc></Update></Updates>)"},
        {"the store item",
         [](SUpdateMgr& m, const UpdateFixture&) { return m.AddDownloadInfo(Item("https://store.example/l/1", "Song", 12, 3)); },
         R"(<Updates><ItemInfo><notify name="Song" UID="12" LibID="3">https://store.example/l/1</notify></ItemInfo></Updates>)"},
        {"the notify step",
         [](SUpdateMgr& m, const UpdateFixture&) { return m.AddNotifyStep(); },
         R"(<Updates><Update><instruction>notify</instruction>)"
         R"(<Message lang="en" title="TEXT_UPDATE_ACCOUNT">TEXT_UPDATE_DETAIL</Message></Update></Updates>)"},
        {"an item to show",
         [](SUpdateMgr& m, const UpdateFixture&) { return m.PrepareDisplayUpdate(Item("https://store.example/l/2", "Album", 0, 0)); },
         R"(<Updates><Update><listing>https://store.example/l/2</listing>)"
         R"(<Message lang="en" title="Album">TEXT_DOWNLOAD_INSTALL</Message></Update></Updates>)"},
        {"deferred file moves",
         [](SUpdateMgr& m, const UpdateFixture& f) {
             // The destination is the first argument and the source the second: a.wav goes from
             // lib1 to lib2, so lib1 lands in the Source attribute and lib2 in the element's text.
             // The flag true writes copy="True", false writes no such attribute. All three calls
             // must share a single MoveFiles entry.
             return m.AddFileMoveUpdate(f.m_Tree.Spec("lib2/Sound Files/a.wav"), f.m_Tree.Spec("lib1/Sound Files/a.wav"), true) &&
                    m.AddFileMoveUpdate(f.m_Tree.Spec("lib2/Sound Files/b.wav"), f.m_Tree.Spec("lib1/Sound Files/b.wav"), false) &&
                    m.AddFileDeleteUpdate(f.m_Tree.Spec("lib1/Sound Files/c.wav"));
         },
         R"(<Updates><Update name="MoveFiles" status="Ready"><Source local="True">%T/lib1/Sound Files</Source>)"
         R"(<File location="SoundFiles" mode="Move">%T/lib1/Sound Files</File>)"
         R"(<Message lang="en" title="UPDMGR_MOVE_NODE_TITLE">UPDMGR_MOVE_NODE_TEXT</Message>)"
         R"(<Move Source="%T/lib1/Sound Files/a.wav" copy="True">%T/lib2/Sound Files/a.wav</Move>)"
         R"(<Move Source="%T/lib1/Sound Files/b.wav">%T/lib2/Sound Files/b.wav</Move>)"
         R"(<Remove>%T/lib1/Sound Files/c.wav</Remove></Update></Updates>)"},
    };
    for (const WriterCase& c : cases)
    {
        // A new fixture for each case empties the packs folder, which is what allows the listing
        // below to demand exactly one file.
        UpdateFixture fixture;
        ASSERT_TRUE(c.write(*fixture.m_Manager, fixture)) << c.name;
        EXPECT_FALSE(fixture.m_Manager->IsOpen()) << c.name << ": a writer that opened the queue closes it";
        EXPECT_EQ(std::vector<std::string>{"Master Updates.sxml"}, TempTree::Entries(fixture.m_Tree.Path("packs")))
            << c.name << ": only the enciphered file is left";
        EXPECT_EQ(std::string::npos, TempTree::Read(QueuePath(fixture)).find("<Updates")) << c.name;
        const std::string plain = Decipher(fixture, QueuePath(fixture));
        ASSERT_FALSE(plain.empty()) << c.name;
        std::string expected = c.expected;
        // Replaces one placeholder per turn, searching from the start again: with the root /tmp/t,
        // %T/packs/in becomes /tmp/t/packs/in. The loop can only end if the root path holds no %T
        // itself.
        for (std::string::size_type at; (at = expected.find("%T")) != std::string::npos;)
            expected.replace(at, 2, fixture.m_Tree.Path());
        const std::string actual = Canonical(plain);
        // Canonical returns an empty string for bad XML, and two empty strings would compare
        // equal, so the actual text must be shown to hold something before the comparison counts.
        EXPECT_FALSE(actual.empty()) << c.name << ": valid XML";
        EXPECT_EQ(CanonicalText(fixture, expected), actual) << c.name;
    }
}

// Follows one queue through its life: created in memory, filled, saved, reopened, replayed to the
// account, saved again without changes and finally deleted.
TEST(SUpdateQueue, AMissingQueueOpensEmptyAndRoundTrips)
{
    UpdateFixture fixture;
    SUpdateMgr& manager = *fixture.m_Manager;
    bool opened = false;
    DOMNode* root = manager.StartUpdateFile(opened);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(opened);
    EXPECT_EQ("Updates", std::string(reinterpret_cast<const char*>(root->name)));
    struct stat st {};
    ASSERT_EQ(0, stat(fixture.m_Tree.Path("packs").c_str(), &st));
    // The mask drops the file type bits of st_mode and keeps the permissions; 0700 gives the owner
    // full access and group and others none.
    EXPECT_EQ(0700u, st.st_mode & 0777u) << "the update-packs folder is private";

    // The queue is already open, so these writers add to the open document and leave storing it to
    // the Save further down.
    ASSERT_TRUE(manager.PrepareUpdate(fixture.m_Tree.Spec("packs/a.twup"), false, 0));
    ASSERT_TRUE(manager.AddDownloadInfo(Item("https://store.example/l/first", "One", 1, 2)));
    // The second store item is there to show which one wins on restoring: the account gets the
    // first, and just one item is pending afterwards.
    ASSERT_TRUE(manager.AddDownloadInfo(Item("https://store.example/l/second", "Two", 3, 4)));
    // The save's plain work folder ("tw-updates-*" in the temporary folder) is judged by what this
    // save adds there: the folders that were there before are not its own.
    const auto workFolders = [] {
        std::vector<std::string> found = TempTree::Entries(std::filesystem::temp_directory_path().string());
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [](const std::string& n) { return n.rfind("tw-updates-", 0) != 0; }),
                    found.end());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> workFoldersBefore = workFolders();
    ASSERT_TRUE(manager.Save(nullptr, true, false));
    manager.Close();
    const std::string stored = TempTree::Read(QueuePath(fixture));
    EXPECT_EQ(workFoldersBefore, workFolders()) << "no plain work folder is left";

    std::vector<SUpdateInfo> list;
    // Opening again reads the stored file. The root is fetched anew because the earlier one came
    // from the document that was closed.
    root = manager.StartUpdateFile(opened);
    ASSERT_TRUE(opened);
    // The count is 1 although two store items were queued as well: ReadXMLUpdates lists Update
    // elements, and ItemInfo is not one of them.
    ASSERT_EQ(1, manager.ReadXMLUpdates(list));
    EXPECT_EQ("a.twup", Str(list[0].GetFile()));
    EXPECT_EQ(SUpdateInfo::eLocationUpdatePackages, list[0].GetFileLocation());
    EXPECT_EQ(SUpdateInfo::eTypeInstall, list[0].GetFileUpdateType());
    EXPECT_TRUE(list[0].IsUpdateFileLocal());
    SAccountMgr* account = SAccountMgr::Get();
    SPurchaseItemInfo item;
    ASSERT_FALSE(account->GetItemInfo(item)) << "a fresh account installs nothing";
    // The check before this call rules out an item already held by the account, so what is found
    // afterwards must have come from the queue.
    ASSERT_TRUE(manager.RebuildItemInfo());
    ASSERT_TRUE(account->GetItemInfo(item)) << "the account installs the queue's item again";
    EXPECT_EQ("https://store.example/l/first", Str(item.m_ListingURL)) << "the first recorded purchase is restored";
    EXPECT_EQ("One", Str(item.m_Name));
    EXPECT_EQ(1, item.m_CueID);
    EXPECT_EQ(2, item.m_LibraryID);
    EXPECT_TRUE(item.m_DownloadURL.IsEmpty()) << "the download address is not queued: the store gives it anew";
    ASSERT_EQ(1u, account->GetPendingItems().size());

    ASSERT_TRUE(manager.Save(nullptr, true, false)) << "unchanged";
    EXPECT_EQ(stored, TempTree::Read(QueuePath(fixture))) << "an unchanged queue is not rewritten";
    // Names the file to delete. The first DeleteDatabase must leave it alone because the queue is
    // open; the same call after Close removes it.
    manager.SetCurrentUpdateFile(SFileSpec::FromNativePath(QueuePath(fixture)));
    manager.DeleteDatabase();
    EXPECT_TRUE(TempTree::Exists(QueuePath(fixture))) << "not while the queue is open";
    manager.Close();
    manager.DeleteDatabase();
    EXPECT_FALSE(TempTree::Exists(QueuePath(fixture)));
}

// A stored file that cannot be read must not be taken for a missing one, since an empty document
// opened in its place could later be saved over it. StartUpdateFile therefore returns null, and
// the bytes are compared to show they were left alone.
TEST(SUpdateQueue, AQueueThatDoesNotDecipherDoesNotOpen)
{
    UpdateFixture fixture;
    fixture.m_Tree.Write("packs/Master Updates.sxml", std::string(32, 'x'));
    // The fixture's constructor sets the pass phrase, so it has to be forgotten after the fixture
    // is made and before the queue is opened.
    SCryptoBase::ForgetContentPassPhrase();
    bool opened = false;
    EXPECT_EQ(nullptr, fixture.m_Manager->StartUpdateFile(opened));
    EXPECT_FALSE(fixture.m_Manager->IsOpen());
    EXPECT_EQ(std::string(32, 'x'), TempTree::Read(QueuePath(fixture))) << "the stored file stays as it was";
}

TEST(SUpdateQueue, BackgroundRunsKeepAQueueOfTheirOwn)
{
    UpdateFixture fixture;
    // The run mode decides which file the writers use, so it has to be set before the first entry
    // is prepared. It also marks the root of the new document with the background attribute
    // checked below.
    fixture.m_Manager->SetRunMode(SUpdateMgr::eRunBackground);
    ASSERT_TRUE(fixture.m_Manager->PrepareUpdate(fixture.m_Tree.Spec("packs/bg.twup"), true, 0));
    EXPECT_EQ(std::vector<std::string>{"BG Updates.sxml"}, TempTree::Entries(fixture.m_Tree.Path("packs")));
    bool opened = false;
    ASSERT_NE(nullptr, fixture.m_Manager->StartUpdateFile(opened));
    EXPECT_EQ("True", Str(fixture.m_Manager->GetAttributeString(U8("background"), U8("/Updates"))));
    EXPECT_EQ(1, static_cast<long>(fixture.m_Manager->GetCountOf(U8("/Updates/Update"))));
}

// A failure saved by one run must read as ready in the next: run 1 stores the entry as failed, run
// 2 finds it ready again, and so on up to run 8. The list size of 1 shows that a retry neither
// loses nor doubles the entry.
TEST(SUpdateQueue, FailedEntriesAreOfferedAgainAtEveryRun)
{
    UpdateFixture fixture;
    SUpdateMgr& manager = *fixture.m_Manager;
    ASSERT_TRUE(manager.AddNotifyStep());
    // However often it fails, the next run offers it again, and the queue keeps it.
    for (int run = 1; run <= 8; ++run)
    {
        SCOPED_TRACE(run);
        std::vector<SUpdateInfo> list;
        ASSERT_TRUE(manager.GetUpdates(list, true));
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ(SUpdateInfo::eStatusReady, list[0].GetUpdateStatus());
        list[0].SetUpdateStatus(SUpdateInfo::eStatusFailed);
        ASSERT_TRUE(manager.Save(nullptr, true, false));
        // The entries are released before the document they were read from is closed.
        list.clear();
        manager.Close();
        EXPECT_TRUE(TempTree::Exists(QueuePath(fixture)));
    }
}

TEST(SUpdateQueue, CleanupDeletesOnlyTheUpdatersOwnWork)
{
    UpdateFixture fixture;
    const std::string work = fixture.m_Tree.Write("packs/work/x/file.dat");
    const std::string users = fixture.m_Tree.Write("documents/mine.txt");
    const std::string library = fixture.m_Tree.Write("lib1/Libraries/pack.twdl");
    SUpdateMgr& manager = *fixture.m_Manager;
    bool opened = false;
    DOMNode* root = manager.StartUpdateFile(opened);
    ASSERT_NE(nullptr, root);
    // Two targets may go: the work folder under packs and the pack under lib1/Libraries. The
    // user's document must survive being named directly, through its folder, and by a path that
    // begins in packs but climbs out with two dots, so matching the beginning of the path text
    // would not be enough.
    for (const std::string& xml : {"<CleanupPath>" + fixture.m_Tree.Path("packs/work") + "</CleanupPath>",
                                   "<CleanupFile>" + users + "</CleanupFile>",
                                   "<CleanupPath>" + fixture.m_Tree.Path("documents") + "</CleanupPath>",
                                   "<CleanupFile>" + fixture.m_Tree.Path("packs/../documents/mine.txt") + "</CleanupFile>",
                                   "<CleanupFile>" + library + "</CleanupFile>"})
    {
        DOMNode* update = manager.CreateNode(U8("Update"), root);
        // Splits the element into tag and value. For a CleanupPath element the first closing
        // bracket is at index 12, so the name is the 11 characters from index 1, and the value
        // runs from index 13 up to the last opening bracket.
        const std::string name = xml.substr(1, xml.find('>') - 1);
        manager.CreateNodeWithValue(U8(name), U8(xml.substr(xml.find('>') + 1, xml.rfind('<') - xml.find('>') - 1)), update);
    }
    manager.CleanupUpdates(true);
    EXPECT_FALSE(TempTree::Exists(work));
    EXPECT_FALSE(TempTree::Exists(library));
    EXPECT_TRUE(TempTree::Exists(users)) << "a queue never deletes a user's file";
    EXPECT_FALSE(TempTree::Exists(QueuePath(fixture)));
}

// A failed Save must leave the document marked as changed. Otherwise the next Save would treat it
// as unchanged, report success and write nothing, and the entry would be missing after reopening.
TEST(SUpdateQueue, ASaveThatCouldNotEncipherIsRepeatedByTheNextSave)
{
    UpdateFixture fixture;
    SUpdateMgr& manager = *fixture.m_Manager;
    bool opened = false;
    ASSERT_NE(nullptr, manager.StartUpdateFile(opened));
    ASSERT_TRUE(manager.AddNotifyStep());
    SCryptoBase::ForgetContentPassPhrase();
    EXPECT_FALSE(manager.Save(nullptr, true, false)) << "no key, nothing stored";
    EXPECT_FALSE(TempTree::Exists(QueuePath(fixture)));
    // The same pass phrase is set again, without touching the document in between, so the second
    // Save has only the earlier change to store.
    SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase());
    EXPECT_TRUE(manager.Save(nullptr, true, false));
    manager.Close();
    // Opening after Close takes the entry from disk; a count of 1 shows that the repeated save
    // stored it once.
    ASSERT_NE(nullptr, manager.StartUpdateFile(opened));
    EXPECT_EQ(1, static_cast<long>(manager.GetCountOf(U8("/Updates/Update"))));
}

TEST(SUpdateQueue, AQueueWithoutAStoreItemGivesTheAccountNone)
{
    UpdateFixture fixture;
    SUpdateMgr& manager = *fixture.m_Manager;
    EXPECT_FALSE(manager.RebuildItemInfo()) << "no queue open";
    // With no queue open this writer stores and closes it by itself. The queue then holds an
    // Update but no ItemInfo, so rebuilding fails for lack of an item and not for lack of a queue.
    ASSERT_TRUE(manager.AddNotifyStep());
    bool opened = false;
    ASSERT_NE(nullptr, manager.StartUpdateFile(opened));
    EXPECT_FALSE(manager.RebuildItemInfo());
    SPurchaseItemInfo item;
    EXPECT_FALSE(SAccountMgr::Get()->GetItemInfo(item));
    EXPECT_TRUE(SAccountMgr::Get()->GetPendingItems().empty());
}

// With the text pack open, the entries carry real English texts, and their wording depends on
// whether a store item is known when the entry is prepared.
TEST(SUpdateQueue, TheStoreItemNamesItsDownloadSteps)
{
    UpdateFixture fixture;
    // The manager was made before the texts were opened: its pack binds on first use.
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, U8("CuesmithPro.sxl")));
    SUpdateMgr& manager = *fixture.m_Manager;
    // The account holds no item yet, so this entry gets the general wording, "Preparing your
    // purchase". The flag true asks for the Build instruction; the later call with false asks for
    // Download.
    ASSERT_TRUE(manager.PrepareDownloadUpdate(U8("https://store.example/dl/1"), true));
    // From here on the account knows an item, which is where the second entry takes the name Night
    // Drive from.
    SAccountMgr::Get()->SaveItemInfo(U8("https://store.example/l/9"), U8("Night Drive"), 9, 0);
    ASSERT_TRUE(manager.PrepareDownloadUpdate(U8("https://store.example/dl/2"), false));
    // The item passed in counts here, not the one in the account: the third entry must say Blue
    // Hour although Night Drive is still saved.
    ASSERT_TRUE(manager.PrepareDisplayUpdate(Item("https://store.example/l/3", "Blue Hour", 0, 4)));
    bool opened = false;
    ASSERT_NE(nullptr, manager.StartUpdateFile(opened));
    struct Expected
    {
        const char* query;
        const char* attribute; // null: the element's text
        const char* text;
    };
    // XPath positions start at 1 and follow the order of the calls above, so Update[1] is the
    // entry prepared before any item was saved.
    const Expected expected[] = {
        {"/Updates/Update[1]/Message", "title", "Preparing your purchase"},
        {"/Updates/Update[1]/taskDesc", nullptr, "Downloading your purchase"},
        {"/Updates/Update[1]/instruction", nullptr, "Build"},
        {"/Updates/Update[2]/Message", "title", "Downloading Night Drive"},
        {"/Updates/Update[2]/taskDesc", nullptr, "Downloading Night Drive"},
        {"/Updates/Update[2]/instruction", nullptr, "Download"},
        {"/Updates/Update[3]/Message", "title", "Blue Hour"},
        {"/Updates/Update[3]/Message", nullptr, "Download and install Blue Hour."},
        {"/Updates/Update[3]/listing", nullptr, "https://store.example/l/3"},
    };
    for (const Expected& e : expected)
    {
        DOMNode* node = manager.FindOneOf(U8(e.query));
        ASSERT_NE(nullptr, node) << e.query;
        const SString actual = e.attribute ? manager.GetAttributeString(U8(e.attribute), node) : manager.GetChildNodeText(node);
        EXPECT_EQ(e.text, Str(actual)) << e.query << " " << (e.attribute ? e.attribute : "");
    }
    manager.Close();
    // The text object is shared by the whole process; left open, it would give later tests real
    // texts where they expect keys.
    SText::Get()->Close();
}

// Counts living objects to show that the manager takes over the changes handed to it and destroys
// them with itself.
TEST(SUpdateQueue, TheManagerOwnsTheLibraryChangesLeftForLater)
{
    // Adds one to the shared counter when made and takes one off when destroyed, so the counter
    // equals the number of changes still alive.
    struct Change : SLibraryUpdateBase
    {
        explicit Change(int* alive) : m_Alive(alive) { ++*m_Alive; }
        ~Change() override { --*m_Alive; }
        bool ApplyUpdate(SLibraryMgr*) override { return true; }
        int* m_Alive;
    };
    // Declared outside the block because the changes still write to it while the fixture is
    // destroyed at the block's end.
    int alive = 0;
    {
        UpdateFixture fixture;
        fixture.m_Manager->AddLibraryUpdate(std::make_unique<Change>(&alive));
        fixture.m_Manager->AddLibraryUpdate(nullptr);
        fixture.m_Manager->AddLibraryUpdate(std::make_unique<Change>(&alive));
        EXPECT_EQ(2u, fixture.m_Manager->GetLibraryUpdates().size()) << "nothing is queued for a null change";
        EXPECT_EQ(2, alive);
    }
    EXPECT_EQ(0, alive) << "the changes go with the manager";
}
