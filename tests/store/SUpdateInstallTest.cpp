// The updater installs packages made by make_update_package: each kind lands where its list
// says with the right modes and content, sound files are decoded, databases merged, hostile
// packages change nothing, and the queue keeps what failed for the next run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "foundation/files/SReplacementFile.h"
#include "library/records/SCueInfo.h"
#include "store/packages/SPlacedPackages.h"
#include "store/update/SUpdateQueueRun.h"
#include "store/InstallFixture.h"
#include "support/FakeProgressBox.h"
#include "support/LoopbackServer.h"
#include "support/ZipFixture.h"

namespace {

// The build has to define this macro. SetUp hands its value to MakePackages for every test.
const char* const kMaker = TW_MAKE_UPDATE_PACKAGE;

/** The PCM data of a WAV file (what follows its "data" chunk header). */
std::string Samples(const std::string& path)
{
    const std::string wav = TempTree::Read(path);
    // The RIFF header takes 12 bytes ("RIFF", a size, "WAVE"), so the first chunk starts at offset
    // 12.
    size_t at = 12;
    // A chunk header is 8 bytes, a four-letter id and a size. With fewer bytes left there is no
    // further chunk and the search ends.
    while (at + 8 <= wav.size())
    {
        const std::string id = wav.substr(at, 4);
        // The size is little-endian and is put together byte by byte. Each byte goes through
        // uint8_t first, since a plain char may be signed and a byte such as 0xF0 would then set
        // all the higher bits too. The last one is widened to uint32_t before its shift by 24,
        // which an int could not hold for bytes from 0x80 on.
        const uint32_t size = static_cast<uint8_t>(wav[at + 4]) | (static_cast<uint8_t>(wav[at + 5]) << 8) |
                              (static_cast<uint8_t>(wav[at + 6]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 7])) << 24);
        // substr stops at the end of the string, so a chunk that claims more bytes than the file
        // has gives what is there.
        if (id == "data")
            return wav.substr(at + 8, size);
        // Chunks are padded to an even length, and the padding is not part of the size: a chunk of
        // 5 bytes at offset 12 is followed by one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    // A file without a data chunk gives an empty string. A caller that compares two files has to
    // check for it, or two files without samples would count as equal.
    return {};
}

/** Runs SQL on a database file with its own connection, the connection then closed (or, with
    `keepOpen`, handed back open); false when a statement failed. */
bool InstallTestSql(const std::string& path, const std::string& sql, sqlite3** keepOpen = nullptr)
{
    sqlite3* db = nullptr;
    // sqlite3_exec runs the whole text, statement by statement, and stops at the first one that
    // fails.
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Only a caller that asked for the connection, and only after success, gets it and must close
    // it. In the other cases it is closed here, also after a failed open, which can still leave a
    // handle to release; sqlite3_close accepts a null one.
    if (keepOpen != nullptr && ok)
        *keepOpen = db;
    else
        sqlite3_close(db);
    return ok;
}

/** What SQLite says of a database opened as the program opens it: its integrity check's first
    line and the number of rows of table "t". */
std::string InstallTestIntegrity(const std::string& path)
{
    // A sound database with 120 rows in "t" gives "ok 120": the check's "ok", a space, then the
    // count. The tests compare with that text.
    sqlite3* db = nullptr;
    std::string said;
    // An ordinary connection makes SQLite roll back a hot journal it finds beside the file at the
    // first read, so the harm such a journal does shows in the answer.
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        for (const char* sql : {"PRAGMA integrity_check", "SELECT count(*) FROM t"})
        {
            sqlite3_stmt* statement = nullptr;
            // Only the first row is read. A statement that fails adds SQLite's error to the answer
            // and the loop goes on, so a damaged database never reads as "ok" with a count.
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                said += std::string(said.empty() ? "" : " ") + reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            else
                said += std::string(" failed: ") + sqlite3_errmsg(db);
            // Finalizing comes before the close, because sqlite3_close refuses a connection that
            // still has open statements. A statement that was never prepared is null here, which
            // is allowed.
            sqlite3_finalize(statement);
        }
    sqlite3_close(db);
    return said;
}

} // namespace

// gtest builds a new fixture object for each test, so each test gets packages made afresh. The
// ASSERT in SetUp keeps the test's body from running when they could not be made.
class UpdateInstallTest : public InstallTest
{
protected:
    void SetUp() override { ASSERT_TRUE(MakePackages(kMaker, Packages())); }
};

// Installs two packages in turn through InstallFile and holds the tree against a table: where each
// file lies, its mode, for some its content, what must be absent, and the statuses in the order
// the entries ran.
TEST_F(UpdateInstallTest, EachPackageKindLandsWhereItsListSays)
{
    struct Placed
    {
        const char* path;    // in the tree
        // Permission bits in octal. In the table the files in library folders stay writable for
        // their owner (0644) and all the others are read-only (0444).
        int mode;
        const char* payload; // the file of the package's content it holds, in "pk/payload"; null: not checked
    };
    struct Case
    {
        const char* package;
        std::vector<Placed> placed;
        // Paths that must not be there after the run. They include the wrong library ("tone.wav"
        // belongs in lib1, not lib2) and the work folder "packs/Locations_Ex", which a finished
        // run removes.
        std::vector<const char*> absent;
        // One "name=status" text for each finished entry, in order. The first bears the name of
        // the package, the others those of the entries in its list.
        std::vector<std::string> statuses;
        // Null when the package brings no project; then nothing may have been opened.
        const char* project; // the project to open after the run, in the tree
    };
    // In "Star.TWUP" two files land, a.wav and b.wav. A c.WAV with its ending in capitals, the
    // package's own list and a file literally called "*.wav" must not appear in the folder.
    const std::vector<Case> cases = {
        {"Locations.TWUP",
         {{"help/Manual/Help.xml", 0444, nullptr},
          {"news/news.txt", 0444, nullptr},
          {"lib1/Encoding/Blocks.BLX", 0644, nullptr},
          {"lib2/Encoding/Blocks.BLX", 0644, nullptr},
          {"demos/Demo.SEQ", 0444, nullptr},
          {"hits/hits.txt", 0444, nullptr},
          {"lib1/Libraries/Master.twdb", 0644, "Master.twdb"},
          {"lib2/Libraries/Master.twdb", 0644, "Master.twdb"},
          {"lib1/Sound Files/tone.wav", 0644, "tone.wav"},
          {"previews/preview.txt", 0444, nullptr}},
         {"previews/absent.txt", "lib2/Sound Files/tone.wav", "packs/Locations_Ex"},
         {"Locations=Success", "Manual=Success", "News=Success", "Blocks=Success", "Demo=Success", "Hits=Success",
          "Database=Success", "Tone=Success", "Preview=Success", "Nothing to replace=Success"},
         "demos/Demo.SEQ"},
        {"Star.TWUP",
         {{"previews/star/a.wav", 0444, nullptr}, {"previews/star/b.wav", 0444, nullptr}},
         {"previews/star/c.WAV", "previews/star/updatesystem.xml", "previews/star/*.wav"},
         {"Star=Success", "All wav=Success"},
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.package);
        // The host gathers its records over runs. These three are compared for each package on its
        // own and so start empty each time.
        m_Host->statuses.clear();
        m_Host->asked.clear();
        m_Host->opened.clear();
        // Read before the install, so that the check at the end of the round can show the
        // package's bytes to be the same and not just that a file of that name exists.
        const std::string before = TempTree::Read(Package(c.package).GetNativePath());
        EXPECT_TRUE(m_Manager->InstallFile(Package(c.package), SUpdateMgr::eHandlingNone, nullptr));
        EXPECT_EQ(1u, m_Host->asked.size()) << "a package's list is shown before it installs";
        EXPECT_EQ(c.statuses, m_Host->statuses);
        for (const Placed& placed : c.placed)
        {
            const std::string path = m_Fixture.m_Tree.Path(placed.path);
            EXPECT_EQ(placed.mode, Mode(path)) << placed.path;
            // Files without a payload name are checked for their mode only.
            if (placed.payload)
            {
                EXPECT_EQ(Sha256(m_Fixture.m_Tree.Path(std::string("pk/payload/") + placed.payload)), Sha256(path)) << placed.path;
            }
        }
        for (const char* absent : c.absent)
            EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path(absent))) << absent;
        EXPECT_FALSE(std::filesystem::exists(Queue())) << "a queue whose entries all finished is gone";
        // A project installed for display is opened once, after the run, and not kept for the next.
        EXPECT_EQ(c.project ? std::vector<std::string>{m_Fixture.m_Tree.Path(c.project)} : std::vector<std::string>{},
                  m_Host->opened);
        EXPECT_FALSE(m_Manager->GetProjectToOpen().IsValid());
        EXPECT_EQ(before, TempTree::Read(Package(c.package).GetNativePath())) << "the user's package is kept";
    }
    // From here on the checks look at totals over both packages: merges, rebuilds, reloads, shown
    // files, messages and scans are not reset between the rounds.
    EXPECT_EQ("Fresh news\n", TempTree::Read(m_Fixture.m_Tree.Path("news/news.txt")));
    // The database was merged once for its two targets, and the catalogue rebuilt after "rebuilddb".
    EXPECT_EQ(std::vector<std::string>{"Master.twdb"}, m_Manager->merged);
    EXPECT_EQ(1, m_Manager->rebuilds);
    EXPECT_EQ(1, m_Host->hitReloads);
    EXPECT_EQ(std::vector<std::string>{m_Fixture.m_Tree.Path("previews/preview.txt")}, m_Host->shown)
        << "a file to show is kept until a window has shown it";
    EXPECT_NE(m_Host->messages.end(), std::find(m_Host->messages.begin(), m_Host->messages.end(), "UPDMGR_RESTART_RECOMMENDED"));
    EXPECT_EQ(2, m_Manager->scans);
}

// Takes oggdec as an independent reference: it decodes the same payload to a WAV file, and the
// samples of that file are compared with those the updater installed.
TEST_F(UpdateInstallTest, AnOggInstalledAsLibrarySoundDecodesToTheSamplesOfOggdec)
{
    if (!HaveTool("oggdec") || !std::filesystem::exists(m_Fixture.m_Tree.Path("pk/payload/tone.ogg")))
        GTEST_SKIP() << "vorbis-tools are not installed";
    ASSERT_TRUE(m_Manager->InstallFile(Package("Sound.TWUP"), SUpdateMgr::eHandlingNone, nullptr))
        << testing::PrintToString(m_Host->messages) << testing::PrintToString(m_Host->statuses);
    // The sound is not installed as tone.ogg. The test asks SCueInfo for the name that belongs to
    // tone.SDS, so it looks for the file where the library would.
    const std::string name = Str(SCueInfo::EncryptFileName(U8("tone.SDS"), false));
    const std::string installed = m_Fixture.m_Tree.Path("lib1/Sound Files/" + name);
    ASSERT_TRUE(std::filesystem::exists(installed)) << name;
    EXPECT_EQ(0644, Mode(installed));
    const std::string reference = m_Fixture.m_Tree.Path("reference.wav");
    // Either an empty result from RunTool or the presence of the file lets the test go on. A
    // decoder that wrote no samples is caught by the check for an empty string below.
    ASSERT_TRUE(RunTool({"oggdec", "-Q", "-o", juce::String(reference), juce::String(m_Fixture.m_Tree.Path("pk/payload/tone.ogg"))})
                    .isEmpty() || std::filesystem::exists(reference));
    const std::string expected = Samples(reference);
    ASSERT_FALSE(expected.empty());
    // Compared inside EXPECT_TRUE, so that a difference prints the message and not the binary
    // samples of both files. Only the data chunks count; headers and other chunks may differ.
    EXPECT_TRUE(expected == Samples(installed)) << "the decoded samples differ from oggdec's";
    // Nothing of the decoding is left beside the package's files.
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Sound_Ex")));
}

// Plays a full library volume through the manager's freeSpace hook, then takes the hook away and
// lets the next start finish the work from what the failed run kept.
TEST_F(UpdateInstallTest, AFullVolumeFailsTheSoundFileAndKeepsItsSource)
{
    if (!std::filesystem::exists(m_Fixture.m_Tree.Path("pk/payload/tone.ogg")))
        GTEST_SKIP() << "vorbis-tools are not installed";
    // Room for unpacking in the update-packs folder; none on the library's volume.
    m_Manager->freeSpace = [this](const std::string& folder) -> uint64_t {
        // rfind with position 0 asks whether the folder starts with the path of "packs". Anything
        // there has 2^40 bytes free and any other folder none, so unpacking succeeds and the sound
        // file fails. The 1 is widened before the shift, because an int has too few bits for a
        // shift by 40.
        return folder.rfind(m_Fixture.m_Tree.Path("packs"), 0) == 0 ? (uint64_t(1) << 40) : 0;
    };
    EXPECT_FALSE(m_Manager->InstallFile(Package("Sound.TWUP"), SUpdateMgr::eHandlingNone, nullptr));
    // The package's own entry succeeds, since it only had to be unpacked. The number after the
    // slash is 2 for missing room, the value ProcessSoundFile returns for it in a later test; a
    // sound file with nowhere to go gives 1.
    EXPECT_EQ((std::vector<std::string>{"Sound=Success", "Ogg tone=Failed/2"}), m_Host->statuses);
    EXPECT_NE(m_Host->messages.end(), std::find(m_Host->messages.begin(), m_Host->messages.end(), "UPDMGR_OUT_OF_DISK_SPACE"));
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Sound_Ex/tone.ogg"))) << "the source is kept";
    // A file half written or an empty one under the final name would look like an installed sound,
    // so the folder must hold nothing at all.
    EXPECT_TRUE(std::filesystem::is_empty(m_Fixture.m_Tree.Path("lib1/Sound Files")));
    // The failed entry stays queued and is tried again by the next run, which installs it.
    ASSERT_TRUE(std::filesystem::exists(Queue()));
    m_Manager->freeSpace = nullptr;
    m_Host->statuses.clear();
    EXPECT_TRUE(m_Manager->StartupUpdateCheck(true, nullptr));
    // Just the failed entry runs again. The package's entry had succeeded and left the queue, so
    // it has no second status here.
    EXPECT_EQ(std::vector<std::string>{"Ogg tone=Success"}, m_Host->statuses);
    EXPECT_FALSE(std::filesystem::exists(Queue()));
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Sound_Ex")));
}

// Takes a picture of the tree before and after each package, so that a write shows wherever it
// lands and not only at the place the package aimed at.
TEST_F(UpdateInstallTest, HostilePackagesChangeNothing)
{
    const std::vector<const char*> packages = {"hostile-dotdot.TWUP",    "hostile-absolute.TWUP", "hostile-symlink.TWUP",
                                               "hostile-subfolder.TWUP", "hostile-moves.TWUP",    "hostile-digest.TWUP",
                                               "hostile-size.TWUP",      "hostile-codelink.TWUP"};
    m_Manager->GetMasterUpdatesFile(); // the update-packs folder is made private first
    // Links in the application folder that lead to the user's documents.
    m_Fixture.m_Tree.Write("documents/outside.cfg", "the user's\n");
    // Writing to a path below app/linked, or to app/outside.cfg, would follow a link and change
    // the user's documents. Those files are part of the comparison too.
    std::filesystem::create_directory_symlink(m_Fixture.m_Tree.Path("documents"), m_Fixture.m_Tree.Path("app/linked"));
    std::filesystem::create_symlink(m_Fixture.m_Tree.Path("documents/outside.cfg"), m_Fixture.m_Tree.Path("app/outside.cfg"));
    for (const char* package : packages)
    {
        SCOPED_TRACE(package);
        // The arguments name what the comparison leaves out: the queue, which the install itself
        // writes, and the config folder.
        const auto before = Contents({"packs/Master Updates.sxml", "config"});
        // The result is not looked at here. For the digest and the size package, the next test
        // checks the result and the message as well.
        m_Manager->InstallFile(Package(package), SUpdateMgr::eHandlingNone, nullptr);
        const auto after = Contents({"packs/Master Updates.sxml", "config"});
        EXPECT_TRUE(before == after);
        // The comparison above says only that something differs. These two loops name the files
        // that came or went; a file with changed content is caught by the comparison alone.
        for (const auto& [path, content] : after)
            if (!before.count(path))
                ADD_FAILURE() << "made " << path;
        for (const auto& [path, content] : before)
            if (!after.count(path))
                ADD_FAILURE() << "removed " << path;
        // A name that begins with "../" leads from a work folder such as packs/Star_Ex to packs
        // itself, so this is where such a file would turn up.
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/escaped.txt")));
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("pk/absolute.txt")));
        // What the updater refused is not left for it to try again with more rights.
        SUpdateMgr::s_bInstallLock = false;
        std::filesystem::remove(Queue());
    }
}

// Follows two refused packages to what the user is told: the package's entry succeeds, its code
// entry is discarded, and the run as a whole returns false with a single message.
TEST_F(UpdateInstallTest, AHostileCodePackageFailsItsRunAndSaysWhatWasNotInstalled)
{
    struct Case
    {
        const char* package;
        std::vector<std::string> statuses;
    };
    // A refused file leaves the queue at once: trying again cannot make it pass.
    const std::vector<Case> cases = {{"hostile-digest.TWUP", {"hostile-digest=Success", "Code=Discarded/1"}},
                                     {"hostile-size.TWUP", {"hostile-size=Success", "Plug-in=Discarded/1"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.package);
        m_Host->statuses.clear();
        m_Host->messages.clear();
        m_Host->messageTexts.clear();
        EXPECT_FALSE(m_Manager->InstallFile(Package(c.package), SUpdateMgr::eHandlingNone, nullptr));
        EXPECT_EQ(c.statuses, m_Host->statuses);
        EXPECT_EQ(std::vector<std::string>{"MSGBOX_DOWNLOADING_COMPLETE_FAIL"}, m_Host->messages);
        // An ASSERT, because the next step reads element 0.
        ASSERT_EQ(1u, m_Host->messageTexts.size());
        // The key, or its text when the string database is open.
        const std::string& text = m_Host->messageTexts[0];
        EXPECT_TRUE(text == "UPDMGR_INSTALL_REFUSED" || text.find("was not installed") != std::string::npos)
            << "the run's message names the refusal: " << text;
        // This is the difference between discarded and failed: a failed entry keeps the queue file
        // for another try, as the test with the full volume shows.
        EXPECT_FALSE(std::filesystem::exists(Queue()));
    }
}

// Runs single entries through ReadXMLUpdates and ProcessUpdate without a package around them.
// ProcessUpdate returns 1 both for a refused entry and for a download that failed, so the status
// and the "refused" mark have to tell the two apart.
TEST_F(UpdateInstallTest, WhatMayCarryProgramCodeIsFetchedFromTheStoreOnly)
{
    struct Case
    {
        const char* why;
        std::string update;
        // True expects the status Discarded and the mark "True" on the entry; false expects Failed
        // and no mark.
        bool refused;
    };
    // All the addresses use https and none is at a store host. What separates the first five from
    // the last is the file's type, its target folder or the instruction to download.
    const std::vector<Case> cases = {
        {"a binary", R"(<Update><File type="BIN" location="Previews" mode="Add">tool</File><Source>https://evil.test/tool</Source></Update>)", true},
        {"the application folder", R"(<Update><File location="InstallDir" mode="Add">t</File><Source>https://evil.test/t</Source></Update>)", true},
        {"a package", R"(<Update><File type="TWUP" location="UpdatePackages" mode="Install">p.twup</File><Source>https://evil.test/p.twup</Source></Update>)", true},
        {"a library download", R"(<Update><File type="TWDL" location="UpdatePackages" mode="Install">l.twdl</File><Source>https://evil.test/l.twdl</Source></Update>)", true},
        {"a download to queue", R"(<Update><instruction>Download</instruction><Source>https://evil.test/p.twup</Source></Update>)", true},
        // Other content may come from any https host: this one is tried and finds no server.
        {"news", R"(<Update><File location="News" mode="Add">n.txt</File><Source>https://127.0.0.1:1/n.txt</Source></Update>)", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(m_Fixture.OpenList(c.update));
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
        EXPECT_EQ(1, m_Manager->ProcessUpdate(list[0]));
        EXPECT_EQ(c.refused ? SUpdateInfo::eStatusDiscarded : SUpdateInfo::eStatusFailed, list[0].GetUpdateStatus());
        EXPECT_EQ(c.refused ? "True" : "", Str(list[0].GetAttributeString(U8("refused"), list[0].GetDefaultNode())));
        // The entries reach into the nodes of the open document, so they are dropped before the
        // document is closed.
        list.clear();
        m_Manager->Close();
    }
    // After all the rounds there is no download, no part of one and no queue file left in the
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(m_Fixture.m_Tree.Path("packs")));
}

TEST_F(UpdateInstallTest, ProgramCodeFromAPackageLandsInTheApplicationAndPlugInFolders)
{
    // Two candidates for the last entry of the package: the file it should replace, two folders
    // below app, and one whose name differs in case and has a further ending. The second must keep
    // its content.
    m_Fixture.m_Tree.Write("app/share/conf/settings.cfg", "old settings\n");
    m_Fixture.m_Tree.Write("app/share/Settings.CFG.bak", "a backup\n");
    EXPECT_TRUE(m_Manager->InstallFile(Package("Code.TWUP"), SUpdateMgr::eHandlingNone, nullptr))
        << testing::PrintToString(m_Host->messages);
    EXPECT_EQ((std::vector<std::string>{"Code=Success", "Tool=Success", "Plug-in=Success", "Found=Success"}), m_Host->statuses);
    struct Placed
    {
        const char* path;
        int mode;
        const char* content;
    };
    // The literals are split after \x7f because a hex escape takes in every hex digit that
    // follows, and the E of ELF is one. The tool must be executable and gets 0555; the plug-in and
    // the settings are only read and get 0444.
    const Placed placed[] = {{"app/tool", 0555, "\x7f" "ELF tool\n"},
                             {"plugins/export.so", 0444, "\x7f" "ELF plug-in\n"},
                             {"app/share/conf/settings.cfg", 0444, "new settings\n"}};
    for (const Placed& p : placed)
    {
        EXPECT_EQ(p.mode, Mode(m_Fixture.m_Tree.Path(p.path))) << p.path;
        EXPECT_EQ(p.content, TempTree::Read(m_Fixture.m_Tree.Path(p.path))) << p.path;
    }
    EXPECT_EQ("a backup\n", TempTree::Read(m_Fixture.m_Tree.Path("app/share/Settings.CFG.bak")));
    EXPECT_FALSE(std::filesystem::exists(Queue()));
}

// Takes InstallFile through its conditions in turn: the kind of file, an install already running,
// the question to the user, and a library download that skips the question.
TEST_F(UpdateInstallTest, ThePackageKindDecidesWhetherTheListIsShown)
{
    // Only "twup" and "twdl" are packages; a second install while one runs is refused at once.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_Manager->InstallFile(m_Fixture.m_Tree.Spec("pk/readme.txt"), SUpdateMgr::eHandlingNone, nullptr));
    EXPECT_FALSE(m_Manager->InstallFile(m_Fixture.m_Tree.Spec("pk/README"), SUpdateMgr::eHandlingNone, nullptr));
    // The first message quotes the ending; a name without one is quoted whole.
    EXPECT_EQ("Unrecognized filetype 'txt'\nNo filetype information for 'README'\n", testing::internal::GetCapturedStdout());
    // The lock is a static member, shared by all managers of the process. Left set, it would make
    // the later installs in this test refuse as well.
    SUpdateMgr::s_bInstallLock = true;
    EXPECT_FALSE(m_Manager->InstallFile(Package("Star.TWUP"), SUpdateMgr::eHandlingNone, nullptr));
    SUpdateMgr::s_bInstallLock = false;
    EXPECT_TRUE(m_Host->asked.empty());

    // A TWUP package asks first: the window's stand-in answers "later" and nothing installs.
    SUpdateHost::Set(nullptr);
    EXPECT_FALSE(m_Manager->InstallFile(Package("Star.TWUP"), SUpdateMgr::eHandlingNone, nullptr));
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star")));
    EXPECT_TRUE(std::filesystem::exists(Queue())) << "the package stays queued for a later run";
    // Puts the fixture's host back, so that "asked" and "statuses" record again for the part that
    // follows.
    SUpdateHost::Set(m_Host);

    // A library download installs without asking; without its store it fails and stays queued.
    std::filesystem::remove(Queue());
    // The test expects no server at port 1 of the loopback, so the package's download from its
    // store must fail.
    m_Manager->storeHost = "127.0.0.1:1";
    EXPECT_FALSE(m_Manager->InstallFile(Package("Library.TWDL"), SUpdateMgr::eHandlingLibraryDownload, nullptr));
    EXPECT_TRUE(m_Host->asked.empty());
    ASSERT_EQ(1u, m_Host->statuses.size());
    // Only the failure is looked for; the entry's name before it and the number after it are left
    // open.
    EXPECT_NE(std::string::npos, m_Host->statuses[0].find("=Failed"));
}

TEST_F(UpdateInstallTest, APackageDroppedIntoTheUpdatePacksFolderInstallsAtTheNextStart)
{
    // The ending is in small letters here and must still be recognised. The copy with a leading
    // dot is a hidden file, which the start passes over and leaves in place.
    std::filesystem::copy_file(Package("Star.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("packs/Star.twup"));
    std::filesystem::copy_file(Package("Star.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("packs/.hidden.twup"));
    EXPECT_TRUE(m_Manager->StartupUpdateCheck(true, nullptr));
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Star.twup"))) << "a dropped package is used up";
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/.hidden.twup")));
    EXPECT_EQ(1, m_Manager->rescans);
    // The dropped package has been deleted and the hidden one does not count, so a second look
    // finds no pending file.
    EXPECT_EQ(0, m_Manager->CheckForPendingLocalFiles());
}

// Queues a hostile and a good package as two purchases and runs them together. The failure of one
// must neither stop the other nor let the store hear that the failed one was installed.
TEST_F(UpdateInstallTest, EachPurchaseIsReportedOnlyWhenItsOwnEntriesInstalled)
{
    SPurchaseItemInfo broken;
    broken.m_ListingURL = U8("https://store.test/dl/broken");
    broken.m_Name = U8("Broken");
    SPurchaseItemInfo good;
    good.m_ListingURL = U8("https://store.test/dl/good");
    good.m_Name = U8("Good");
    std::filesystem::copy_file(Package("hostile-dotdot.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("packs/broken.TWUP"));
    std::filesystem::copy_file(Package("Star.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("packs/good.TWUP"));
    // What is queued after SetCurrentTie belongs to that purchase until the tie changes.
    // AddDownloadInfo records the purchase as an ItemInfo element whose "item" is the same text,
    // which the XPath checks below look up.
    m_Manager->SetCurrentTie(U8("broken"));
    ASSERT_TRUE(m_Manager->AddDownloadInfo(broken));
    ASSERT_TRUE(m_Manager->PrepareUpdate(m_Fixture.m_Tree.Spec("packs/broken.TWUP"), true, 0));
    m_Manager->SetCurrentTie(U8("good"));
    ASSERT_TRUE(m_Manager->AddDownloadInfo(good));
    ASSERT_TRUE(m_Manager->PrepareUpdate(m_Fixture.m_Tree.Spec("packs/good.TWUP"), true, 0));
    // The empty tie ends the grouping, so that nothing queued later is counted towards the
    // purchase "good".
    m_Manager->SetCurrentTie(SString());

    // The result is true although one package failed, so it cannot be read as "everything was
    // installed". What failed shows in the queue.
    EXPECT_TRUE(m_Manager->ProcessPendingUpdates(true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"good"}, m_Manager->reported);
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
    // The broken purchase stays: its entry and record, for the next run.
    std::vector<SUpdateInfo> list;
    ASSERT_TRUE(m_Manager->GetUpdates(list, true));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("broken.TWUP", Str(list[0].GetFile()));
    EXPECT_TRUE(m_Manager->FindOneOf(U8("/Updates/ItemInfo[@item=\"broken\"]")) != nullptr);
    EXPECT_TRUE(m_Manager->FindOneOf(U8("/Updates/ItemInfo[@item=\"good\"]")) == nullptr);
    list.clear();
    m_Manager->Close();

    // The pending-download list shows its own entries only and leaves the rest of the queue alone.
    m_Host->answer = SUpdateHost::eChoiceInstallNow;
    EXPECT_EQ(SUpdateHost::eChoiceInstallNow, m_Manager->DisplayPendingList({good, broken}, nullptr));
    // "asked" holds one number for each question, the count of entries shown. One window with both
    // purchases gives {2}; two windows would give two numbers.
    EXPECT_EQ(std::vector<size_t>{2}, m_Host->asked);
    EXPECT_TRUE(m_Host->askedPending);
    ASSERT_TRUE(m_Manager->GetUpdates(list, true));
    // Still the one entry of the broken purchase. Showing the pending list has neither removed it
    // nor added the two entries it displayed.
    EXPECT_EQ(1u, list.size());
    list.clear();
    m_Manager->Close();
    m_Manager->SetRunMode(SUpdateMgr::eRunBackground);
    EXPECT_EQ(SUpdateHost::eChoiceLater, m_Manager->DisplayPendingList({good}, nullptr));
    m_Manager->SetRunMode(SUpdateMgr::eRunNormal);
    EXPECT_EQ(std::vector<size_t>{2}, m_Host->asked) << "nothing is shown during a background run";
}

// Takes a package through the background path: queued in a file of its own, handed to a worker,
// run by the loop, with the library's catalogue rebuild put off. A second package then meets an
// interrupt.
TEST_F(UpdateInstallTest, ABackgroundRunDefersItsMovesAndReportsToTheMonitor)
{
    // The background queue holds the package; the worker stand-in is this test.
    m_Manager->SetRunMode(SUpdateMgr::eRunBackground);
    // The run mode decides which queue file PrepareUpdate writes. It is set to background for this
    // call only, and the check of "BG Updates.sxml" below confirms where the entry went.
    ASSERT_TRUE(m_Manager->PrepareUpdate(Package("Locations.TWUP"), false, 0));
    m_Manager->SetRunMode(SUpdateMgr::eRunNormal);
    ASSERT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/BG Updates.sxml")));
    m_Host->worker = true;
    EXPECT_TRUE(m_Manager->RestartBackgroundUpdates());
    // RestartBackgroundUpdates hands the package to the worker and leaves the manager in
    // background mode, which the loop below relies on. No thread is started here: the test calls
    // the loop itself.
    EXPECT_EQ(std::vector<std::string>{Package("Locations.TWUP").GetNativePath()}, m_Host->handedOver);
    ASSERT_EQ(SUpdateMgr::eRunBackground, m_Manager->GetRunMode());

    EXPECT_TRUE(m_Manager->RunBackgroundUpdateLoop());
    m_Manager->SetRunMode(SUpdateMgr::eRunNormal);
    // The monitor's texts are checked at both ends and for one phase between them; what else is
    // reported in the middle is left open.
    EXPECT_EQ("init cancel -", m_Host->monitor.front());
    EXPECT_NE(m_Host->monitor.end(), std::find(m_Host->monitor.begin(), m_Host->monitor.end(), "phase 5"));
    EXPECT_EQ("phase 7", m_Host->monitor.back());
    // The sound file was moved by the file-moves entry; the catalogue rebuild is left for later.
    EXPECT_EQ(0644, Mode(m_Fixture.m_Tree.Path("lib1/Sound Files/tone.wav")));
    EXPECT_NE(m_Host->statuses.end(), std::find(m_Host->statuses.begin(), m_Host->statuses.end(), "Tone=Success"));
    EXPECT_EQ(0, m_Manager->rebuilds);
    // The rebuild that a normal run does itself is kept as one library update. ApplyLibraryUpdates
    // fails below and must keep it, or the catalogue would never be rebuilt for the new files.
    ASSERT_EQ(1u, m_Manager->GetLibraryUpdates().size());
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/BG Updates.sxml")));
    EXPECT_FALSE(m_Manager->ApplyLibraryUpdates()) << "no background library manager to apply them to";
    EXPECT_EQ(1u, m_Manager->GetLibraryUpdates().size());

    // An interrupted run ends before its next entry and reports failure.
    m_Host->interrupt = true;
    // Background mode is needed before PrepareUpdate, so that the package goes into the queue the
    // loop reads.
    m_Manager->SetRunMode(SUpdateMgr::eRunBackground);
    ASSERT_TRUE(m_Manager->PrepareUpdate(Package("Star.TWUP"), false, 0));
    EXPECT_FALSE(m_Manager->RunBackgroundUpdateLoop());
    m_Manager->SetRunMode(SUpdateMgr::eRunNormal);
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star")));
}

// Leads the check through its states on one set of preferences: switched off, not due yet, due
// with a list that cannot be fetched, due with one that can. The stored times show which of them
// counted as a check.
TEST_F(UpdateInstallTest, TheAutomaticCheckWaitsForItsTimeAndRetriesAListItCouldNotFetch)
{
    m_Manager->m_Address = "https://unknown.test/updatesystem5.zip"; // refused: not a store host
    m_Fixture.m_Prefs->SetAutoUpdate(false);
    EXPECT_FALSE(m_Manager->PerformUpdateIfRequired(nullptr));
    // Switched off, the check leaves the next time as it was and does not plan one.
    EXPECT_EQ(0.0, m_Fixture.m_Prefs->GetNextUpdateTime());
    m_Fixture.m_Prefs->SetAutoUpdate(true);
    SDateTime later;
    later.SetCurrentDateTime();
    later.AddWeek();
    m_Fixture.m_Prefs->SetNextUpdateTime(later.GetDateTimeNative());
    EXPECT_FALSE(m_Manager->PerformUpdateIfRequired(nullptr));
    // The same value must come back, so comparing doubles for equality is right here. A check that
    // ran would have set a new time.
    EXPECT_EQ(later.GetDateTimeNative(), m_Fixture.m_Prefs->GetNextUpdateTime());
    // Due, but the list cannot be fetched: the next start asks again, and no check is
    // recorded (the Internet page's "Last update occurred on" names only checks made).
    m_Fixture.m_Prefs->SetNextUpdateTime(1.0);
    EXPECT_FALSE(m_Manager->PerformUpdateIfRequired(nullptr));
    // The time 1.0 lies long in the past, so the check is due, and it differs from the 0.0 of a
    // preference never set. Finding it unchanged means that the failed fetch planned nothing.
    EXPECT_EQ(1.0, m_Fixture.m_Prefs->GetNextUpdateTime());
    EXPECT_EQ(0.0, m_Fixture.m_Prefs->GetLastUpdateTime());
    // A list that needs nothing here: the next check is a week away.
    LoopbackServer server;
    const std::string zip = m_Fixture.m_Tree.Path("list.zip");
    // The only entry is for the platform WIN and is filtered out here. The list is valid all the
    // same, so the check counts as made and nobody is asked.
    WriteZip(zip, {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update platform=\"WIN\">"
                                        "<Message lang=\"en\">elsewhere</Message></Update></Updates>\n"}});
    server.Add("/updatesystem5.zip", {200, TempTree::Read(zip)});
    m_Manager->m_Address = server.URL("/updatesystem5.zip");
    m_Manager->m_AllowLoopback = true;
    EXPECT_TRUE(m_Manager->PerformUpdateIfRequired(nullptr));
    EXPECT_TRUE(m_Host->asked.empty());
    SDateTime now;
    now.SetCurrentDateTime();
    // A day has 86400 seconds. The test asks for more than six days and not for exactly seven,
    // since the check read the clock a little earlier than this line does.
    EXPECT_GT(m_Fixture.m_Prefs->GetNextUpdateTime(), now.GetDateTimeNative() + 6 * 86400.0);
}


// One automatic check from start to end, with a package opened in the middle of its fetch. It
// shows which thread waits, that the list is fetched once for two readers, and in what order check
// and package finish.
TEST_F(UpdateInstallTest, TheAutomaticCheckFetchesItsListAsideAndTheUpdateWindowReadsThatList)
{
    // Used in place of the fixture's manager. It counts the fetches and notes whether one ran on
    // the message thread and whether the message loop turned meanwhile.
    WatchingUpdateMgr manager(m_Fixture.m_Prefs.get(), m_Fixture.m_Tree);
    LoopbackServer server;
    const std::string zip = m_Fixture.m_Tree.Path("list.zip");
    WriteZip(zip, {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update>"
                                        "<Message lang=\"en\" title=\"Fresh\">news</Message></Update></Updates>\n"}});
    server.Add("/updatesystem5.zip", {200, TempTree::Read(zip)});
    manager.m_Address = server.URL("/updatesystem5.zip");
    manager.m_AllowLoopback = true;
    m_Fixture.m_Prefs->SetNextUpdateTime(1.0);
    // A package opened while the list is fetched waits for the check, and is installed after it.
    bool installedDuringFetch = true;
    // Both flags start with the value that fails the test, so a hook that was never called cannot
    // pass for a good result.
    bool placedDuringFetch = true;
    // The hook opens the package while the fetch is under way. InstallFile has to return false at
    // once, and the package has to be remembered until the check is over.
    manager.duringFetch = [&] {
        installedDuringFetch = manager.InstallFile(Package("Star.TWUP"), SUpdateMgr::eHandlingNone, nullptr);
        placedDuringFetch = std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star"));
    };

    EXPECT_TRUE(manager.PerformUpdateIfRequired(nullptr));
    EXPECT_FALSE(installedDuringFetch) << "not installed while the list is fetched";
    EXPECT_FALSE(placedDuringFetch);
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav"))) << "installed after the check";
    // Taken off before the second check below, which would otherwise open the package again during
    // its own fetch.
    manager.duringFetch = nullptr;
    EXPECT_FALSE(manager.fetchedOnMessageThread) << "the wait on the network is not the message thread's";
    EXPECT_TRUE(manager.loopTurnedDuringFetch) << "the message loop handles events while the list is fetched";
    EXPECT_EQ(1, manager.fetches.load()) << "the update window's check reads the list the automatic check fetched";
    EXPECT_EQ((std::vector<size_t>{1, 1}), m_Host->asked) << "the check's list, then the package's";
    EXPECT_EQ((std::vector<std::string>{"Fresh=Success", "Star=Success", "All wav=Success"}), m_Host->statuses);
    SDateTime now;
    now.SetCurrentDateTime();
    EXPECT_GT(m_Fixture.m_Prefs->GetNextUpdateTime(), now.GetDateTimeNative() + 6 * 86400.0);
    EXPECT_FALSE(TempTree::Exists(m_Fixture.m_Tree.Path("common/updatesystem.xml"))) << "the fetched list is deleted";
    // A later check fetches afresh.
    m_Fixture.m_Prefs->SetNextUpdateTime(1.0);
    // The check is made due again by hand. The count of 2 shows that the list of the first check
    // was not used a second time.
    EXPECT_TRUE(manager.PerformUpdateIfRequired(nullptr));
    EXPECT_EQ(2, manager.fetches.load());
}

// Follows a purchased sound file whose library folders are missing: it fails, the step that tells
// the store fails with it, and both are made up for by the next run.
TEST_F(UpdateInstallTest, ASoundFileWithNowhereToGoFailsKeepsItsSourceAndIsNotReported)
{
    if (!std::filesystem::exists(m_Fixture.m_Tree.Path("pk/payload/tone.ogg")))
        GTEST_SKIP() << "vorbis-tools are not installed";
    // A purchased cue queued as a library download queues it: installed, whatever the filter says.
    std::filesystem::copy_file(m_Fixture.m_Tree.Path("pk/payload/tone.ogg"), m_Fixture.m_Tree.Path("packs/cue.OGG"));
    SPurchaseItemInfo item;
    item.m_ListingURL = U8("https://store.test/dl/c9");
    m_Manager->SetCurrentTie(U8("c9"));
    ASSERT_TRUE(m_Manager->AddDownloadInfo(item));
    ASSERT_TRUE(m_Manager->PrepareUpdate(m_Fixture.m_Tree.Spec("packs/cue.OGG"), true, 1));
    // Queues the step that reports the purchase, behind the sound file and under the same tie, so
    // that it runs when the outcome of the sound file is known.
    ASSERT_TRUE(m_Manager->AddNotifyStep());
    m_Manager->SetCurrentTie(SString());
    m_Manager->noLibraryFolders = true;

    EXPECT_TRUE(m_Manager->ProcessPendingUpdates(true, nullptr));
    ASSERT_EQ(2u, m_Host->statuses.size());
    // Failed and not discarded: the entry stays in the queue with its source file, and so the
    // purchase can still be completed. A discarded entry would be gone for good.
    EXPECT_EQ("cue=Failed/1", m_Host->statuses[0]);
    EXPECT_NE(std::string::npos, m_Host->statuses[1].find("=Failed/1")) << "the store is not told";
    EXPECT_TRUE(m_Manager->reported.empty());
    EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/cue.OGG")));
    ASSERT_TRUE(std::filesystem::exists(Queue()));

    // With its library folder back the next run installs it and reports the purchase.
    m_Manager->noLibraryFolders = false;
    m_Host->statuses.clear();
    EXPECT_TRUE(m_Manager->ProcessPendingUpdates(true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"c9"}, m_Manager->reported) << testing::PrintToString(m_Host->statuses);
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/cue.OGG")));
    EXPECT_FALSE(std::filesystem::exists(Queue()));
}

// Tests the limit for each format from both sides: with exactly the room needed the file is
// installed, with one byte less it is not.
TEST_F(UpdateInstallTest, AnOggNeedsRoomForItsDecodedFormOnTheLibraryVolume)
{
    if (!std::filesystem::exists(m_Fixture.m_Tree.Path("pk/payload/tone.ogg")))
        GTEST_SKIP() << "vorbis-tools are not installed";
    const uint64_t size = std::filesystem::file_size(m_Fixture.m_Tree.Path("pk/payload/tone.ogg"));
    struct Case
    {
        const char* format;
        // How many times the size of the Ogg file must be free. An Ogg of 20000 bytes for "44k"
        // needs 20000 * 10 = 200000 bytes: 200000 free is enough, 199999 is not.
        uint64_t factor;
    };
    // The empty format stands for an entry that names none; it is expected to count like "44k".
    for (const Case& c : {Case{"22k", 5}, Case{"44k", 10}, Case{"", 10}, Case{"48k", 11}})
        for (const bool enough : {false, true})
        {
            SCOPED_TRACE(std::string(c.format) + (enough ? " with room" : " without room"));
            // Each round starts with empty folders. The outcome is read from whether the library
            // folder holds something, and copy_file without an overwrite option would fail on a
            // tone.ogg left from the round before.
            std::filesystem::remove_all(m_Fixture.m_Tree.Path("lib1/Sound Files"));
            std::filesystem::create_directories(m_Fixture.m_Tree.Path("lib1/Sound Files"));
            std::filesystem::remove_all(m_Fixture.m_Tree.Path("in"));
            std::filesystem::create_directories(m_Fixture.m_Tree.Path("in"));
            std::filesystem::copy_file(m_Fixture.m_Tree.Path("pk/payload/tone.ogg"), m_Fixture.m_Tree.Path("in/tone.ogg"));
            // Without a format the whole attribute is left out, which is a different case from an
            // attribute with an empty value.
            const std::string format = *c.format ? std::string(" format=\"") + c.format + "\"" : std::string();
            ASSERT_TRUE(m_Fixture.OpenList("<Update><File type=\"OGG\" location=\"SoundFiles\" mode=\"Add\">tone.ogg</File>"
                                           "<Source local=\"True\"" + format + ">tone.ogg</Source><LocalPath>" +
                                           m_Fixture.m_Tree.Path("in") + "</LocalPath></Update>"));
            const uint64_t needed = size * c.factor;
            m_Manager->freeSpace = [&](const std::string&) { return enough ? needed : needed - 1; };
            std::vector<SUpdateInfo> list;
            ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
            // Calls the sound file step directly with the entry and its source. 2 is its result
            // for missing room.
            EXPECT_EQ(enough ? 0 : 2, m_Manager->ProcessSoundFile(list[0], m_Fixture.m_Tree.Spec("in/tone.ogg")));
            EXPECT_EQ(enough ? SUpdateInfo::eStatusSuccess : SUpdateInfo::eStatusFailed, list[0].GetUpdateStatus());
            EXPECT_EQ(enough, !std::filesystem::is_empty(m_Fixture.m_Tree.Path("lib1/Sound Files")));
            list.clear();
            m_Manager->Close();
        }
}

// Unpacks a package whose list tries to use elements that the updater keeps for entries of its
// own, and looks at what has reached the queue.
TEST_F(UpdateInstallTest, EntriesFromAPackageLoseWhatOnlyTheUpdaterWrites)
{
    ASSERT_TRUE(m_Manager->PrepareUpdate(Package("hostile-moves.TWUP"), false, 0));
    std::vector<SUpdateInfo> list;
    ASSERT_TRUE(m_Manager->GetUpdates(list, true));
    ASSERT_EQ(1u, list.size());
    // The one entry is the package itself. Processing it unpacks the package and adds the entries
    // of its list to the queue behind it, those that are allowed.
    EXPECT_EQ(0, m_Manager->ProcessUpdate(list[0]));
    list.clear();
    // Of the three entries only the clean-up one was copied, without its clean-up paths.
    EXPECT_EQ(2ul, m_Manager->GetCountOf(U8("/Updates/Update")));
    // Any of these in the queue would let a package name files to be moved or deleted. XPath
    // counts from 1, so Update[2] is the entry copied from the package, behind the package's own.
    for (const char* path : {"//Move", "//Remove", "/Updates/Update[@name=\"MoveFiles\"]", "//File[@mode=\"Move\"]",
                             "/Updates/Update[2]/CleanupPath", "/Updates/Update[2]/CleanupFile"})
        EXPECT_FALSE(m_Manager->Exists(U8(path))) << path;
    // The folder to read from is the work folder the updater unpacked into, hostile-moves.TWUP
    // giving hostile-moves_Ex, so the entry takes its files from there.
    EXPECT_EQ(m_Fixture.m_Tree.Path("packs/hostile-moves_Ex"), Str(m_Manager->GetValueString(U8("/Updates/Update[2]/LocalPath"))));
    // The entry was processed by hand and not by ProcessPendingUpdates, so the queue run is
    // finished by hand too.
    m_Manager->QueueRun().FinishQueueRun();
}

TEST_F(UpdateInstallTest, APackageTheUpdaterPlacedFromAListKeepsThatListsTrustAtTheNextStart)
{
    // The same package reaches the update-packs folder from a list that may not install program
    // code (a list read from a file, not the store's over TLS), or from the user.
    struct Case
    {
        const char* why;
        bool placedByList;
        std::vector<std::string> statuses;
        bool codeInstalled;
    };
    // The package is the same both times and so is the start. Placed by the list, only the
    // package's own entry gets a status; dropped by the user, its three code entries run as well.
    const std::vector<Case> cases = {
        {"placed by the list", true, {"Code=Success"}, false},
        {"dropped by the user", false, {"Code=Success", "Tool=Success", "Plug-in=Success", "Found=Success"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Written anew in each round, since the round's end deletes app/share.
        m_Fixture.m_Tree.Write("app/share/conf/settings.cfg", "old settings\n");
        if (c.placedByList)
        {
            // The list's file is moved into place from a folder of its own.
            std::filesystem::create_directories(m_Fixture.m_Tree.Path("offered"));
            std::filesystem::copy_file(Package("Code.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("offered/Code.TWUP"));
            // The entry calls the file XML and not TWUP, and its mode is Add. So the package is
            // merely put into the update-packs folder in this step, and it is the next start that
            // finds and opens it.
            ASSERT_TRUE(m_Fixture.OpenList("<Update><Message lang=\"en\" title=\"Placed\">p</Message>"
                                           "<File type=\"XML\" location=\"UpdatePackages\" mode=\"Add\">Code.TWUP</File>"
                                           "<Source local=\"True\">Code.TWUP</Source><LocalPath>" + m_Fixture.m_Tree.Path("offered") +
                                           "</LocalPath></Update>"));
            std::vector<SUpdateInfo> list;
            ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
            EXPECT_EQ(0, m_Manager->ProcessUpdate(list[0]));
            list.clear();
            m_Manager->Close();
        }
        else
            std::filesystem::copy_file(Package("Code.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("packs/Code.TWUP"));
        // An ASSERT, since without the package in place the checks for code that was not installed
        // would hold for the wrong reason.
        ASSERT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Code.TWUP")));

        // The next start.
        m_Host->statuses.clear();
        EXPECT_TRUE(m_Manager->StartupUpdateCheck(false, nullptr));
        EXPECT_EQ(c.statuses, m_Host->statuses);
        EXPECT_EQ(c.codeInstalled, std::filesystem::exists(m_Fixture.m_Tree.Path("app/tool")));
        EXPECT_EQ(c.codeInstalled, std::filesystem::exists(m_Fixture.m_Tree.Path("plugins/export.so")));
        EXPECT_EQ(c.codeInstalled ? "new settings\n" : "old settings\n", TempTree::Read(m_Fixture.m_Tree.Path("app/share/conf/settings.cfg")));
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Code.TWUP"))) << "the package is used up";
        EXPECT_FALSE(std::filesystem::exists(Queue()));
        EXPECT_TRUE(std::filesystem::is_empty(m_Fixture.m_Tree.Path("packs"))) << "nothing is left of it, its record included";
        // remove_all does not mind a path that is missing, so the same clean-up serves the round
        // that installed no code.
        for (const char* path : {"app/tool", "app/share", "plugins/export.so"})
            std::filesystem::remove_all(m_Fixture.m_Tree.Path(path));
    }
}

// A list that may not install program code places the package as its file or inside its
// compressed file (a download is placed so too: see the stand-in store's tests). The package bears its name only once its record is written:
// when the record cannot be written the step fails, nothing bears the name, and the next start
// installs no code. With the record written the package keeps the list's trust.
TEST_F(UpdateInstallTest, APackageAListPlacesBearsItsNameOnlyOnceItsRecordIsWritten)
{
    std::filesystem::create_directories(m_Fixture.m_Tree.Path("offered"));
    // The second way of placing takes the package out of this zip file, where it lies under its
    // own name.
    WriteZip(m_Fixture.m_Tree.Path("offered/packed.zip"), {{"Code.TWUP", TempTree::Read(Package("Code.TWUP").GetNativePath())}});
    const std::string offered = "<LocalPath>" + m_Fixture.m_Tree.Path("offered") + "</LocalPath>";
    const std::string file = "<File type=\"XML\" location=\"UpdatePackages\" mode=\"Add\">Code.TWUP</File>";
    struct Way
    {
        const char* how;
        std::string update;
    };
    const std::vector<Way> ways = {
        {"as the entry's file", "<Message lang=\"en\" title=\"Placed\">p</Message>" + file +
                                    "<Source local=\"True\">Code.TWUP</Source>" + offered},
        {"inside its compressed file", "<Message lang=\"en\" title=\"Placed\">p</Message>" + file +
                                           "<Source local=\"True\" compressed=\"True\">packed.zip</Source>" + offered},
    };
    const std::string record = m_Fixture.m_Tree.Path("packs/Placed Packages");
    for (const Way& way : ways)
        for (const bool recordWritable : {false, true})
        {
            SCOPED_TRACE(std::string(way.how) + (recordWritable ? ", the record written" : ", the record not writable"));
            m_Fixture.m_Tree.Write("app/share/conf/settings.cfg", "old settings\n");
            // Copied again for each round, over any copy that a failed round has left.
            std::filesystem::copy_file(Package("Code.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("offered/Code.TWUP"),
                                       std::filesystem::copy_options::overwrite_existing);
            // A folder with something in it at the record's path stands for a record that cannot
            // be written: a file can neither be opened there nor be renamed over it.
            if (!recordWritable)
                std::filesystem::create_directories(record + "/held");
            ASSERT_TRUE(m_Fixture.OpenList("<Update>" + way.update + "</Update>"));
            std::vector<SUpdateInfo> list;
            ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
            // Without the record the whole step counts as failed, although the package's bytes
            // could have been put in place.
            EXPECT_EQ(recordWritable ? 0 : 1, m_Manager->ProcessUpdate(list[0]));
            list.clear();
            m_Manager->Close();
            EXPECT_EQ(recordWritable, std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Code.TWUP")));
            // rfind with position 0 gives 0 only when the name starts with ".placing-". No such
            // file may remain, whether the step failed or not.
            for (const std::string& name : TempTree::Entries(m_Fixture.m_Tree.Path("packs")))
                EXPECT_NE(0u, name.rfind(".placing-", 0)) << "left under its temporary name: " << name;

            // The next start, the record writable again.
            if (!recordWritable)
                std::filesystem::remove_all(record);
            m_Host->statuses.clear();
            EXPECT_TRUE(m_Manager->StartupUpdateCheck(false, nullptr));
            // The two rounds get here by different ways. Without the record there is no package
            // for the start to open; with it, the package is opened and its code is held back.
            EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("app/tool")));
            EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("plugins/export.so")));
            EXPECT_EQ("old settings\n", TempTree::Read(m_Fixture.m_Tree.Path("app/share/conf/settings.cfg")));
            EXPECT_TRUE(std::filesystem::is_empty(m_Fixture.m_Tree.Path("packs")));
            // "packs" is deleted along with the rest and made again, so no package, queue or
            // record from this round can decide the next one.
            for (const char* path : {"app/tool", "app/share", "plugins/export.so", "packs"})
                std::filesystem::remove_all(m_Fixture.m_Tree.Path(path));
            std::filesystem::create_directories(m_Fixture.m_Tree.Path("packs"));
        }
}

// The file steps a list's Move and Remove entries ask for touch only what an update unpacked
// into a package's work folder, and a move puts files only into a library folder: never the
// updater's own files, a package, a library database, a path leading out or through a link.
TEST_F(UpdateInstallTest, AListsMovesAndRemovalsTouchOnlyWhatAnUpdateUnpacked)
{
    const std::string root = m_Fixture.m_Tree.Path();
    struct Case
    {
        const char* what;
        std::string step; // the Move or Remove element, "%T" the tree's root
        // The paths the step takes away, in the tree. An empty list also marks the step as one
        // that must be refused, which the test reads off below.
        std::vector<std::string> gone;
        // The paths the step adds. A removal has none, a move has one.
        std::vector<std::string> made;
    };
    // Several steps start in the allowed work folder and leave it again: Star_Ex/../../lib1 goes
    // up two folders to the tree's root, and the linked folders lead elsewhere without any "..". A
    // check that only compared the beginning of the path would let them through.
    const std::vector<Case> cases = {
        {"removing the queue", "<Remove>%T/packs/Master Updates.sxml</Remove>", {}, {}},
        {"removing the background queue", "<Remove>%T/packs/BG Updates.sxml</Remove>", {}, {}},
        {"removing the record of placed packages", "<Remove>%T/packs/Placed Packages</Remove>", {}, {}},
        {"removing a library sound file", "<Remove>%T/lib1/Sound Files/cue.SDS</Remove>", {}, {}},
        {"removing Master.twdb", "<Remove>%T/lib1/Libraries/Master.twdb</Remove>", {}, {}},
        {"removing Local.twdb", "<Remove>%T/lib1/Libraries/Local.twdb</Remove>", {}, {}},
        {"removing a path that leads out with ..", "<Remove>%T/packs/Star_Ex/../../lib1/Sound Files/cue.SDS</Remove>", {}, {}},
        {"removing through a linked folder", "<Remove>%T/packs/Star_Ex/linked/cue.SDS</Remove>", {}, {}},
        {"removing a link", "<Remove>%T/packs/Star_Ex/link.wav</Remove>", {}, {}},
        {"removing a package", "<Remove>%T/packs/Star_Ex/inner.TWUP</Remove>", {}, {}},
        {"moving a file over the queue", "<Move Source=\"%T/packs/Star_Ex/a.wav\">%T/packs/Master Updates.sxml</Move>", {}, {}},
        {"moving a plain file to a package's name", "<Move Source=\"%T/packs/notes.txt\">%T/packs/evil.TWUP</Move>", {}, {}},
        {"moving an unpacked file to a package's name", "<Move Source=\"%T/packs/Star_Ex/a.wav\">%T/packs/evil.TWUP</Move>", {}, {}},
        {"moving a library sound file away", "<Move Source=\"%T/lib1/Sound Files/cue.SDS\">%T/lib2/Sound Files/cue.SDS</Move>", {}, {}},
        {"moving a file over Master.twdb", "<Move Source=\"%T/packs/Star_Ex/a.wav\">%T/lib1/Libraries/Master.twdb</Move>", {}, {}},
        {"moving through a linked folder", "<Move Source=\"%T/packs/Star_Ex/a.wav\">%T/lib2/Sound Files/packs/Master Updates.sxml</Move>",
         {}, {}},
        {"removing an unpacked file", "<Remove>%T/packs/Star_Ex/a.wav</Remove>", {"packs/Star_Ex/a.wav"}, {}},
        {"moving an unpacked file into a library", "<Move Source=\"%T/packs/Star_Ex/a.wav\">%T/lib1/Sound Files/a.wav</Move>",
         {"packs/Star_Ex/a.wav"}, {"lib1/Sound Files/a.wav"}},
    };
    m_Manager->GetMasterUpdatesFile(); // the update-packs folder is made private first
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each file holds its own path as content. A file moved over another therefore shows as
        // changed content, even though no name has come or gone.
        for (const char* path : {"packs/Master Updates.sxml", "packs/BG Updates.sxml", "packs/Placed Packages", "packs/notes.txt",
                                 "packs/Star_Ex/a.wav", "packs/Star_Ex/inner.TWUP", "lib1/Sound Files/cue.SDS",
                                 "lib1/Libraries/Master.twdb", "lib1/Libraries/Local.twdb"})
            m_Fixture.m_Tree.Write(path, std::string(path) + "\n");
        std::error_code ignored;
        // The three links lead from the work folder into a library, as a folder and as a file, and
        // from a library back into "packs". With an error_code the calls do not throw.
        std::filesystem::create_directory_symlink(root + "/lib1/Sound Files", root + "/packs/Star_Ex/linked", ignored);
        std::filesystem::create_symlink(root + "/lib1/Sound Files/cue.SDS", root + "/packs/Star_Ex/link.wav", ignored);
        std::filesystem::create_directory_symlink(root + "/packs", root + "/lib2/Sound Files/packs", ignored);
        std::string step = c.step;
        // Replaces every %T, each time searching from the start. That ends as long as the root's
        // own path contains no %T.
        for (std::string::size_type at; (at = step.find("%T")) != std::string::npos;)
            step.replace(at, 2, root);
        const auto before = Contents({"config", "list.xml"});
        // The step is wrapped in an entry named MoveFiles and read from a list file. From a
        // package such an entry would not even reach the queue, as the test of a package's entries
        // shows.
        ASSERT_TRUE(m_Fixture.OpenList("<Update name=\"MoveFiles\"><Message lang=\"en\" title=\"Moves\">m</Message>"
                                       "<File location=\"SoundFiles\" mode=\"Move\">" + root + "/packs</File>" + step + "</Update>"));
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
        const bool allowed = !c.gone.empty();
        EXPECT_EQ(allowed ? 0 : 1, m_Manager->ProcessUpdate(list[0]));
        EXPECT_EQ(allowed ? SUpdateInfo::eStatusSuccess : SUpdateInfo::eStatusDiscarded, list[0].GetUpdateStatus());
        list.clear();
        m_Manager->Close();
        // The expected tree is the earlier one less the files that go. The files that are made are
        // taken out of the later tree, and an erase that returns 1 shows that the file was there.
        // What remains must be equal.
        auto expected = before;
        for (const std::string& gone : c.gone)
            expected.erase(gone);
        auto after = Contents({"config", "list.xml"});
        for (const std::string& made : c.made)
            EXPECT_EQ(1u, after.erase(made)) << made;
        EXPECT_TRUE(expected == after);
        for (const auto& [path, content] : after)
            if (expected.count(path) == 0 || expected.at(path) != content)
                ADD_FAILURE() << "changed " << path;
        for (const auto& [path, content] : expected)
            if (after.count(path) == 0)
                ADD_FAILURE() << "gone " << path;
        // The folders are emptied for the next round. remove_all deletes a link itself and not
        // what it leads to, so no folder is emptied by way of another.
        for (const char* path : {"packs", "lib1/Sound Files", "lib2/Sound Files", "lib1/Libraries"})
        {
            std::filesystem::remove_all(m_Fixture.m_Tree.Path(path));
            std::filesystem::create_directories(m_Fixture.m_Tree.Path(path));
        }
    }
}

// A journal, write-ahead log or shared-memory file of a library database is part of it: SQLite
// rolls a hot journal found beside a database into it at its next opening. No step of a list
// puts one there or takes one, at either end, and no entry installs a file under such a name.
TEST_F(UpdateInstallTest, NoStepOfAListPutsAJournalBesideALibraryDatabase)
{
    const std::string root = m_Fixture.m_Tree.Path();
    const std::string master = m_Fixture.m_Tree.Path("lib1/Libraries/Master.twdb");
    const std::string work = m_Fixture.m_Tree.Path("packs/Star_Ex");
    struct Case
    {
        const char* what;
        std::string entry; // the Update element, "%T" the tree's root, "%W" the work folder
        const char* left;  // the file the entry names that must stay where it is, in the tree
    };
    // The opening part that the move and remove cases share. Each of them adds its step and the
    // closing tag.
    const std::string moves = "<Update name=\"MoveFiles\"><Message lang=\"en\" title=\"Moves\">m</Message>"
                              "<File location=\"SoundFiles\" mode=\"Move\">%T/packs</File>";
    // One target is spelled Master.TWDB-shm, so the letters' case must not matter. In the copying
    // case the source would stay even after a copy, and the checks beside Master.twdb decide.
    const std::vector<Case> cases = {
        {"moving a hot journal beside Master.twdb", moves + "<Move Source=\"%W/hot\">%T/lib1/Libraries/Master.twdb-journal</Move></Update>",
         "packs/Star_Ex/hot"},
        {"copying it there", moves + "<Move Source=\"%W/hot\" copy=\"True\">%T/lib1/Libraries/Master.twdb-journal</Move></Update>",
         "packs/Star_Ex/hot"},
        {"moving it there as a write-ahead log", moves + "<Move Source=\"%W/hot\">%T/lib1/Libraries/Master.twdb-wal</Move></Update>",
         "packs/Star_Ex/hot"},
        {"moving it there as shared memory", moves + "<Move Source=\"%W/hot\">%T/lib1/Libraries/Master.TWDB-shm</Move></Update>",
         "packs/Star_Ex/hot"},
        {"moving an unpacked journal away", moves + "<Move Source=\"%W/Local.twdb-journal\">%T/lib1/Sound Files/a.wav</Move></Update>",
         "packs/Star_Ex/Local.twdb-journal"},
        {"removing an unpacked journal", moves + "<Remove>%W/Local.twdb-journal</Remove></Update>", "packs/Star_Ex/Local.twdb-journal"},
        {"installing an entry's file as Master.twdb-journal",
         "<Update><Message lang=\"en\" title=\"Journal\">j</Message><File location=\"Libraries\" mode=\"Add\">Master.twdb-journal</File>"
         "<Source local=\"True\">hot</Source><LocalPath>%W</LocalPath></Update>",
         "packs/Star_Ex/hot"},
    };
    m_Manager->GetMasterUpdatesFile(); // the update-packs folder is made private first
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(work);
        // Master.twdb, and a hot journal of an older copy of it: a transaction left half written
        // by a process that died, the journal holding the pages the copy had before.
        const std::string older = m_Fixture.m_Tree.Path("older.twdb");
        // 200 rows of 900 bytes spread the table over many pages, so that the journal made from it
        // has something to put back.
        ASSERT_TRUE(InstallTestSql(master, "CREATE TABLE t(x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < 200) INSERT INTO t SELECT zeroblob(900) FROM n;"));
        std::filesystem::copy_file(master, older, std::filesystem::copy_options::overwrite_existing);
        sqlite3* writer = nullptr;
        // A cache of one page makes SQLite write changed pages to the file before the transaction
        // ends, and for that the old pages must be in the journal first. There is no COMMIT, and
        // the connection is kept open, so the journal stays.
        ASSERT_TRUE(InstallTestSql(older, "PRAGMA cache_size = 1; BEGIN; UPDATE t SET x = randomblob(900); DELETE FROM t WHERE rowid > 50;",
                                   &writer));
        // Copied while the writer is still open. Closing it rolls the transaction back and deletes
        // the journal.
        std::filesystem::copy_file(older + "-journal", work + "/hot");
        sqlite3_close(writer);
        std::filesystem::copy_file(work + "/hot", work + "/Local.twdb-journal");
        // Master.twdb moves on: it is smaller now, so the older pages do not fit it.
        ASSERT_TRUE(InstallTestSql(master, "DELETE FROM t WHERE rowid > 120; VACUUM;"));
        const std::string bytes = TempTree::Read(master);
        // The control before the step: the database is whole and has the 120 rows left of 200. The
        // same text is expected after the step.
        ASSERT_EQ("ok 120", InstallTestIntegrity(master));

        std::string entry = c.entry;
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"%T", root}, {"%W", work}})
            for (std::string::size_type at; (at = entry.find(mark)) != std::string::npos;)
                entry.replace(at, 2, text);
        ASSERT_TRUE(m_Fixture.OpenList(entry));
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
        // Each of the cases returns 1, whether it moves, copies, removes or installs.
        EXPECT_EQ(1, m_Manager->ProcessUpdate(list[0]));
        list.clear();
        m_Manager->Close();

        EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path(c.left)));
        for (const char* beside : {"Master.twdb-journal", "Master.twdb-wal", "Master.TWDB-shm", "Master.twdb-shm"})
            EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("lib1/Libraries/") + beside)) << beside;
        // The database as the library opens it next: as it was, whole.
        EXPECT_EQ("ok 120", InstallTestIntegrity(master));
        // Compared after the opening above and not before it, since it is the opening that would
        // write a journal's pages into the file.
        EXPECT_TRUE(bytes == TempTree::Read(master)) << "Master.twdb was changed";
        for (const char* path : {"packs", "lib1/Libraries", "lib1/Sound Files"})
        {
            std::filesystem::remove_all(m_Fixture.m_Tree.Path(path));
            std::filesystem::create_directories(m_Fixture.m_Tree.Path(path));
        }
        // This copy lies at the tree's root, outside the folders emptied above.
        std::filesystem::remove(older);
    }
}

namespace {

/** A progress box that ends the process the moment an unpack reports its first file done. */
class KillingProgressBox : public FakeProgressBox
{
public:
    // SIGKILL cannot be caught, so no destructor and no handler runs. What lies on the disk then
    // is what a sudden end leaves behind.
    void SetCurrentValue(long) override { std::raise(SIGKILL); }
};

} // namespace

// A package's install that is killed while it unpacks leaves its work folder; the next start
// leaves none, whether the package came from the queue (it installs then) or from a list.
TEST_F(UpdateInstallTest, AnInstallKilledWhileUnpackingLeavesNoWorkFolderAfterTheNextStart)
{
    // In the "fast" style the child is forked right here and goes on with this manager, this tree
    // and the queue as prepared. The "threadsafe" style would run the test from its start again in
    // a new process.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case
    {
        const char* from;
        bool queued;
    };
    const std::vector<Case> cases = {{"the queue", true}, {"a list", false}};
    std::filesystem::create_directories(m_Fixture.m_Tree.Path("offered"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        std::filesystem::copy_file(Package("Star.TWUP").GetNativePath(), m_Fixture.m_Tree.Path("offered/Star.TWUP"),
                                   std::filesystem::copy_options::overwrite_existing);
        // Runs in the child only. What it changes in memory is lost with the child; the parent
        // sees just the files.
        const auto install = [this, &c] {
            KillingProgressBox box;
            m_Manager->SetProgressBox(&box);
            std::vector<SUpdateInfo> list;
            if (c.queued)
                m_Manager->GetUpdates(list, true);
            else
                m_Fixture.OpenList("<Update><Message lang=\"en\" title=\"Star\">s</Message>"
                                   "<File type=\"TWUP\" location=\"UpdatePackages\" mode=\"Install\">Star.TWUP</File>"
                                   "<Source local=\"True\">Star.TWUP</Source><LocalPath>" +
                                   m_Fixture.m_Tree.Path("offered") + "</LocalPath></Update>") &&
                    m_Manager->ReadXMLUpdates(list) == 1;
            // If the list could not be read, the child falls through to the exit with 0. That is
            // not a death by SIGKILL, so the EXPECT_EXIT below fails and does not pass by mistake.
            if (list.size() == 1)
                m_Manager->ProcessUpdate(list[0]);
            std::exit(0); // not killed: the unpack was never reached
        };
        if (c.queued)
        {
            // Queued by the parent before the fork: the child reads the entry from the queue file,
            // and the entry is still there for the next start.
            ASSERT_TRUE(m_Manager->PrepareUpdate(m_Fixture.m_Tree.Spec("offered/Star.TWUP"), false, 0));
        }
        EXPECT_EXIT(install(), testing::KilledBySignal(SIGKILL), "");
        // Makes sure that there was a work folder to clean up. Without it the check after the next
        // start would prove nothing.
        ASSERT_TRUE(std::filesystem::is_directory(m_Fixture.m_Tree.Path("packs/Star_Ex"))) << "the kill came while unpacking";
        EXPECT_TRUE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Star_Ex/updatesystem.xml")));

        // The next start.
        m_Host->statuses.clear();
        EXPECT_TRUE(m_Manager->StartupUpdateCheck(false, nullptr));
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Star_Ex")));
        EXPECT_EQ(c.queued, std::filesystem::exists(m_Fixture.m_Tree.Path("previews/star/a.wav")));
        EXPECT_TRUE(std::filesystem::is_empty(m_Fixture.m_Tree.Path("packs")));
        // The files of the first round would make the second one fail, which expects that nothing
        // was installed.
        std::filesystem::remove_all(m_Fixture.m_Tree.Path("previews/star"));
    }
}

// A write of one of the updater's files that is killed before it ends leaves the temporary it
// wrote (".Placed Packages.twpart…"); the next start deletes it, and keeps one a live writer holds.
TEST_F(UpdateInstallTest, AWriteKilledBeforeItEndsLeavesNoTemporaryAfterTheNextStart)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    m_Manager->GetMasterUpdatesFile(); // the update-packs folder is made private first
    // Lists the temporaries in "packs". The names are sorted because a directory is read in no
    // fixed order.
    const auto temporaries = [this] {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(m_Fixture.m_Tree.Path("packs")))
            if (item.path().filename().string().find(".twpart") != std::string::npos)
                names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const std::string name : {SPlacedPackages::kFileName, "Master Updates.sxml", "Star.TWUP"})
    {
        const SFileSpec file = m_Fixture.m_Tree.Spec("packs/" + name);
        // Runs in the child. The four bytes go to the temporary, and the kill comes before the
        // writer could put the file under its final name.
        const auto write = [&file] {
            SReplacementFile writing(file);
            writing.Write("half", 4);
            std::raise(SIGKILL);
        };
        EXPECT_EXIT(write(), testing::KilledBySignal(SIGKILL), "");
    }
    // One temporary for each of the three children. They must be there, or their absence later
    // would say nothing.
    ASSERT_EQ(3u, temporaries().size());
    // This writer lives on in the test's own process while the start below cleans up, so its
    // temporary is in use and must be spared.
    SReplacementFile live(m_Fixture.m_Tree.Spec("packs/BG Updates.sxml"));
    ASSERT_TRUE(live.Write("live", 4));

    // The next start.
    EXPECT_TRUE(m_Manager->StartupUpdateCheck(false, nullptr));
    EXPECT_EQ(std::vector<std::string>{live.GetTemporary().GetFileName().GetJuceString().toStdString()}, temporaries());
    // The killed write has not produced a file under the final name either.
    EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("packs/Placed Packages")));
}

// Installs entries whose source is an archive. The files the list does not mention are checked
// like the one it names, and one bad name stops the whole entry.
TEST_F(UpdateInstallTest, ACompressedEntryUnpacksItsSubFoldersAndChecksEveryFileAsANamedOne)
{
    struct Placed
    {
        const char* path;
        int mode;
    };
    struct Case
    {
        const char* why;
        std::string file; // the entry's File element
        std::vector<ZipEntry> archive;
        // What ProcessUpdate returns: 0 for an installed entry, 1 for a failed and for a discarded
        // one. The status tells the last two apart.
        long result;
        SUpdateInfo::eUpdateStatus status;
        std::vector<Placed> placed; // empty: nothing in the tree changes
    };
    const std::string docs = "<File location=\"Documentation\" mode=\"Add\" SubFolder=\"Manual\">index.html</File>";
    const std::string packs = "<File location=\"UpdatePackages\" mode=\"Add\">notes.txt</File>";
    const std::string news = "<File location=\"News\" mode=\"Add\">today.html</File>";
    // The archive's folders are kept below the entry's SubFolder: css/site/style.css lands at
    // help/Manual/css/site/style.css. In the last three cases notes.txt would be fine by itself,
    // but the forbidden file next to it has the entry discarded before anything is placed.
    const std::vector<Case> cases = {
        {"sub folders are kept",
         docs,
         {{"index.html", "<p>manual</p>\n"}, {"images/", ""}, {"images/logo.png", "png\n"}, {"css/site/style.css", "p {}\n"}},
         0,
         SUpdateInfo::eStatusSuccess,
         {{"help/Manual/index.html", 0444}, {"help/Manual/images/logo.png", 0444}, {"help/Manual/css/site/style.css", 0444}}},
        {"the file the list names is missing", news, {{"other.txt", "x\n"}}, 1, SUpdateInfo::eStatusFailed, {}},
        {"a name leading out", news, {{"today.html", "x\n"}, {"../escaped.txt", "x\n"}}, 1, SUpdateInfo::eStatusFailed, {}},
        {"a queue file", packs, {{"notes.txt", "x\n"}, {"Master Updates.sxml", "a queue of the list's\n"}}, 1,
         SUpdateInfo::eStatusDiscarded, {}},
        {"the record of placed packages", packs, {{"notes.txt", "x\n"}, {"Placed Packages", "0 1 41\n"}}, 1,
         SUpdateInfo::eStatusDiscarded, {}},
        {"a package's work folder", packs, {{"notes.txt", "x\n"}, {"Star_Ex/updatesystem.sxml", "a list\n"}}, 1,
         SUpdateInfo::eStatusDiscarded, {}},
    };
    m_Manager->GetMasterUpdatesFile(); // the update-packs folder is made private first
    // A queue with known text, so that an archive's file of the same name would show as changed
    // content.
    m_Fixture.m_Tree.Write("packs/Master Updates.sxml", "the queue\n");
    std::filesystem::create_directories(m_Fixture.m_Tree.Path("offered"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        WriteZip(m_Fixture.m_Tree.Path("offered/archive.zip"), c.archive);
        const auto before = Contents({"offered", "config", "list.xml"});
        ASSERT_TRUE(m_Fixture.OpenList("<Update><Message lang=\"en\" title=\"Packed\">p</Message>" + c.file +
                                       "<Source local=\"True\" compressed=\"True\">archive.zip</Source><LocalPath>" +
                                       m_Fixture.m_Tree.Path("offered") + "</LocalPath></Update>"));
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
        EXPECT_EQ(c.result, m_Manager->ProcessUpdate(list[0]));
        EXPECT_EQ(c.status, list[0].GetUpdateStatus());
        list.clear();
        m_Manager->Close();
        const auto after = Contents({"offered", "config", "list.xml"});
        // Only the refused cases must leave the tree as it was. The installed one is judged by its
        // files and their modes.
        if (c.placed.empty())
        {
            EXPECT_TRUE(before == after);
            for (const auto& [path, content] : after)
                if (!before.count(path))
                    ADD_FAILURE() << "made " << path;
        }
        for (const Placed& placed : c.placed)
            EXPECT_EQ(placed.mode, Mode(m_Fixture.m_Tree.Path(placed.path))) << placed.path;
        EXPECT_FALSE(std::filesystem::exists(m_Fixture.m_Tree.Path("escaped.txt")));
    }
    // Checked once more after all the cases, as none of them may have touched the queue.
    EXPECT_EQ("the queue\n", TempTree::Read(m_Fixture.m_Tree.Path("packs/Master Updates.sxml")));
}

TEST_F(UpdateInstallTest, NoEntryNamesTheUpdatersOwnFiles)
{
    struct Case
    {
        const char* why;
        std::string file;
    };
    // The last case lies one folder deeper, in Lib_twdl/x, where a check of the innermost folder's
    // name alone would miss the work folder.
    const std::vector<Case> cases = {
        {"the queue", "<File location=\"UpdatePackages\" mode=\"Add\">Master Updates.sxml</File>"},
        {"the background queue", "<File location=\"UpdatePackages\" mode=\"Replace\">BG Updates.sxml</File>"},
        {"the record of placed packages", "<File location=\"UpdatePackages\" mode=\"Add\">Placed Packages</File>"},
        {"a package's work folder", "<File location=\"UpdatePackages\" mode=\"Add\" SubFolder=\"Code_Ex\">updatesystem.sxml</File>"},
        {"a library download's work folder", "<File location=\"UpdatePackages\" mode=\"Add\" SubFolder=\"Lib_twdl/x\">a.TWUP</File>"},
    };
    // Called for its effect on the update-packs folder, ahead of the first picture of the tree, so
    // that the folder's preparation does not count as a change.
    m_Manager->GetMasterUpdatesFile();
    m_Fixture.m_Tree.Write("packs/BG Updates.sxml", "the background queue\n");
    std::filesystem::create_directories(m_Fixture.m_Tree.Path("offered"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        m_Fixture.m_Tree.Write("offered/payload", "the list's\n");
        const auto before = Contents({"offered", "config", "list.xml"});
        ASSERT_TRUE(m_Fixture.OpenList("<Update><Message lang=\"en\" title=\"Own\">o</Message>" + c.file +
                                       "<Source local=\"True\">payload</Source><LocalPath>" + m_Fixture.m_Tree.Path("offered") +
                                       "</LocalPath></Update>"));
        std::vector<SUpdateInfo> list;
        ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
        std::vector<SFileSpec> targets;
        m_Manager->DetermineFileLocations(list[0], targets);
        ASSERT_EQ(1u, targets.size());
        // One target comes back, but an invalid one: the place is already refused when the
        // locations are worked out. ProcessUpdate then returns 1 and the tree stays the same.
        EXPECT_FALSE(targets[0].IsValid());
        EXPECT_EQ(1, m_Manager->ProcessUpdate(list[0]));
        list.clear();
        m_Manager->Close();
        EXPECT_TRUE(before == Contents({"offered", "config", "list.xml"}));
    }

    // Nor does a download from the store, whose name the address gives: it is not even fetched.
    const SWebHosts saved = SLocation::Get()->GetWebHosts();
    SWebHosts hosts;
    // With store.test configured the address itself is one the store may use. The name Code_Ex,
    // that of a work folder, is left as the reason for the refusal.
    hosts.shipping = U8("store.test");
    SLocation::Get()->SetWebHosts(hosts);
    ASSERT_TRUE(m_Fixture.OpenList("<Update><instruction>Download</instruction><Source>https://store.test/files/Code_Ex</Source></Update>"));
    std::vector<SUpdateInfo> list;
    ASSERT_EQ(1, m_Manager->ReadXMLUpdates(list));
    EXPECT_EQ(1, m_Manager->ProcessUpdate(list[0]));
    EXPECT_EQ(SUpdateInfo::eStatusDiscarded, list[0].GetUpdateStatus()) << "refused, not a failed download";
    list.clear();
    m_Manager->Close();
    // The hosts belong to the one SLocation of the process, so the earlier ones are put back for
    // the tests that follow.
    SLocation::Get()->SetWebHosts(saved);
}
