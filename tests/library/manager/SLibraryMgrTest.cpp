/*
 * Exercises the library manager against a synthetic catalogue: look-ups, per-user writes, the cue
 * list, purchasing, the search for sound files and the clean-up of database files. Tests typically
 * act through a manager or record method and then check the outcome with raw SQL or a freshly
 * loaded record, so that a change made only in memory is noticed. The expected values rest on the
 * catalogue's fixed ids; cue 102 lies in library 1 and in the hidden library 2, and so serves
 * wherever one library must be chosen over another. The message answerer and the store services
 * are global, and the test that sets them also resets them.
 */
#include <gtest/gtest.h>

#include "support/TempTree.h"

#include "library/SyntheticCatalogue.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "library/manager/SStoreServices.h"
#include "library/records/SCueLibraryBase.h"
#include "library/records/SUICueLibrary.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_mgr_test
{
using namespace fixture;

namespace {

// Order and duplicates are kept, so comparing the result checks the sequence of the cues as well
// as which ones came back.
std::vector<long> Ids(const std::vector<SCueInfo>& cues)
{
    std::vector<long> ids;
    for (const SCueInfo& cue : cues)
        ids.push_back(cue.GetCueID());
    return ids;
}

class LibraryMgrTest : public CatalogueTest
{
protected:
    // Asks Get() on every call instead of keeping a pointer, so nothing stale is left behind when
    // a test destroys the instance.
    SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    const SLibSQLDatabase& Database() { return Manager().GetDatabase(); }
    // Reads through the singleton's own connection. Several columns are joined with '|' in the SQL
    // itself, so one string comparison covers a whole row.
    std::string Sql(const std::string& sql) { return Value(Database(), sql); }
};

} // namespace

// A record carries one library even when its cue is linked to several. Cue 102 first gets library
// 1, because library 2 is hidden and not owned; once library 2 is owned it outranks the visible
// one.
TEST_F(LibraryMgrTest, CueRecordsTakeTheOwnedThenTheVisibleLibrary)
{
    SCueInfo cue = Cue(102);
    EXPECT_EQ(102, cue.GetCueID());
    EXPECT_EQ("Night Drive", Utf8(cue.GetCueName()));
    EXPECT_EQ(0, cue.GetType());
    EXPECT_EQ("Streets after dark", Utf8(cue.GetDescriptionText()));
    EXPECT_EQ("--- This track has no lyrics ---", Utf8(cue.GetLyrics()));
    EXPECT_EQ("http://p/102.mp3?x", Utf8(cue.GetPreviewURL()));
    EXPECT_FLOAT_EQ(90, cue.GetTempo());
    EXPECT_FLOAT_EQ(96, cue.GetTempo2());
    EXPECT_EQ(700, cue.GetIntensity());
    EXPECT_EQ(1, cue.GetLibraryID()) << "the visible library, not the hidden one";
    EXPECT_EQ("Alpha Strings", Utf8(cue.GetLibraryName()));
    EXPECT_FALSE(cue.IsOwned());
    EXPECT_FALSE(cue.IsMultiLayer());

    ASSERT_TRUE(Manager().SetLibOwned(2, true));
    // The record is a snapshot, so it has to be loaded again before the new ownership shows in it.
    cue = Cue(102);
    EXPECT_EQ(2, cue.GetLibraryID()) << "the owned library first, hidden or not";
    EXPECT_TRUE(cue.IsOwned());

    cue = Cue(101);
    EXPECT_EQ("La la", Utf8(cue.GetLyrics()));
    EXPECT_EQ("http://p/101.mp3", Utf8(cue.GetPreviewURL()));
    EXPECT_TRUE(cue.IsMultiLayer());
    EXPECT_EQ(1, Cue(201).GetType());
    EXPECT_EQ("--- This track has no lyrics ---", Utf8(Cue(103).GetLyrics())) << "NULL lyrics";
}

TEST_F(LibraryMgrTest, CueLookUpsThatFindNothingLeaveTheRecordAlone)
{
    SCueInfo cue;
    cue.SetCueName(Text("kept"));
    // An id of -1, an empty name, a layer's name and an unknown name are all refused with false,
    // and the name set beforehand must survive each of them.
    EXPECT_FALSE(Manager().GetCueFromID(-1, cue));
    EXPECT_FALSE(Manager().GetCueFromFileName(SString(), cue));
    EXPECT_FALSE(Manager().GetCueFromFileName(Text("Morning Light Drums"), cue)) << "a layer names no cue";
    EXPECT_FALSE(Manager().GetCueFromFileName(Text("Nobody"), cue));
    EXPECT_EQ("kept", Utf8(cue.GetCueName()));
    EXPECT_EQ(0, cue.GetCueID());
    // True only says that the query ran: no cue 5000 exists and the id stays 0. A caller has to
    // look at GetCueID() to know whether a cue was found.
    EXPECT_TRUE(Manager().GetCueFromID(5000, cue));
    EXPECT_EQ(0, cue.GetCueID());

    ASSERT_TRUE(Manager().GetCueFromFileName(Text("NIGHT DRIVE"), cue));
    EXPECT_EQ(102, cue.GetCueID());
    // The point belongs to the name; cutting the text at it as if an extension followed would
    // leave "take" and miss cue 104.
    ASSERT_TRUE(Manager().GetCueFromFileName(Text("take.two"), cue));
    EXPECT_EQ(104, cue.GetCueID());
}

TEST_F(LibraryMgrTest, CuesOfLibrariesAndSingles)
{
    std::vector<SCueInfo> cues;
    ASSERT_TRUE(Manager().GetCuesFromLibraryID(1, cues));
    EXPECT_EQ((std::vector<long>{101, 102, 104}), Ids(cues));
    ASSERT_TRUE(Manager().GetCuesFromLibraryID(2, cues));
    EXPECT_EQ((std::vector<long>{102, 103}), Ids(cues));
    // The id -1 stands for the cues marked IsSingle, whatever library they are linked to. None is
    // marked yet, and the two cues left in the vector by the previous call must be cleared.
    ASSERT_TRUE(Manager().GetCuesFromLibraryID(-1, cues));
    EXPECT_TRUE(cues.empty());
    EXPECT_EQ(0, Manager().GetNumCuesForLibrary(-1));

    // Marks one cue of library 1 and one of library 3 as singles, and links library 1 to a cue id
    // that has no row in Cues.
    ASSERT_EQ(0, Database().ExecuteCallback("UPDATE UserCueInfo SET IsSingle = 1 WHERE CueID IN (104, 201);"
                                            "INSERT INTO Links VALUES(999, 1)"));
    ASSERT_TRUE(Manager().GetCuesFromLibraryID(-1, cues));
    EXPECT_EQ((std::vector<long>{104, 201}), Ids(cues));
    ASSERT_TRUE(Manager().GetCuesFromLibraryID(1, cues));
    EXPECT_EQ((std::vector<long>{101, 102, 104}), Ids(cues)) << "a link to a missing cue is skipped";
    EXPECT_EQ(2, Manager().GetNumCuesForLibrary(-1));
    // The count includes the link to the missing cue 999, so it gives 4 where the list above holds
    // 3 cues. The two must not be used interchangeably.
    EXPECT_EQ(4, Manager().GetNumCuesForLibrary(1));
    EXPECT_EQ(0, Manager().GetNumLocalCuesForLibrary(1));

    std::vector<SCueFilePtr> files;
    ASSERT_TRUE(Manager().GetFilesForCue(files, 101));
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("Morning Light", Utf8(files[0]->m_FileName));
    ASSERT_TRUE(Manager().GetLayersForCue(files, 101));
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ("Drums", Utf8(files[0]->m_LayerName));
    EXPECT_EQ("Bass", Utf8(files[1]->m_LayerName));
    // The vector still holds the two layers of cue 101, so finding it empty afterwards shows that
    // the call clears it first.
    ASSERT_TRUE(Manager().GetLayersForCue(files, 102));
    EXPECT_TRUE(files.empty());
}

TEST_F(LibraryMgrTest, LibrariesTheirCountsAndLicences)
{
    SLibraryInfo library;
    ASSERT_TRUE(Manager().GetLibraryFromID(3, library));
    EXPECT_EQ("Gamma Effects", Utf8(library.GetLibraryName()));
    EXPECT_EQ(2, library.GetNumCues());
    // The word comes from comparing the local cues with the library's two cues: 0 of 2 is "No", 1
    // of 2 is "Partial" and 2 of 2 is "Yes". This first call also fixes the cached count at 0.
    EXPECT_EQ("No", Utf8(library.IsOnlineString()));
    EXPECT_EQ("Effects terms.", Utf8(library.GetLicenseAgreement(false)));

    // Location 1 (the built-in one) is online: a cue recorded there is local.
    ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(201, 1, SFileSpec::FromNativePath("/x/Door Slam.sds"),
                                                             false));
    EXPECT_EQ("No", Utf8(library.IsOnlineString())) << "the count is cached";
    // Writes to the cues do not reach an existing SLibraryInfo; its count moves from 0 to 1 only
    // through this call.
    EXPECT_EQ(1, library.RecacheNumCuesLocal());
    EXPECT_EQ("Partial", Utf8(library.IsOnlineString()));
    ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(202, 1, SFileSpec::FromNativePath("/x/Glass.sds"), false));
    library.RecacheNumCuesLocal();
    EXPECT_EQ("Yes", Utf8(library.IsOnlineString()));
    SLibraryInfo copy(library);
    // The value -1 means not counted yet, which keeps it apart from a real count of 0.
    EXPECT_EQ(-1, copy.GetCachedNumCuesLocal()) << "a copy counts afresh";

    std::vector<SLibraryInfo> owned;
    EXPECT_EQ(0, Manager().GetLibrariesOwned(owned)) << "owning cue files does not own the library yet";
    ASSERT_TRUE(library.SetOwned(true));
    ASSERT_EQ(1, Manager().GetLibrariesOwned(owned));
    EXPECT_EQ(3, owned[0].GetLibraryID());
    SLibraryInfo none;
    // A record without a library behind it refuses the write, and its own flag stays off too.
    EXPECT_FALSE(none.SetOwned(true));
    EXPECT_FALSE(none.IsOwned());

    // This library exists only as a record built by the manager. Its id -1 is the one under which
    // GetCuesFromLibraryID returns the singles.
    const SLibraryInfo singles = Manager().CreateOnlinePurchaseLibrary();
    EXPECT_EQ(-1, singles.GetLibraryID());
    EXPECT_EQ("Purchased Online", Utf8(singles.GetLibraryName()));
    EXPECT_FALSE(singles.GetDescription().IsEmpty());
    EXPECT_EQ("http://store.test/support/licenseinfo", Utf8(Manager().GetLicenseLinkError()));
    EXPECT_FALSE(Manager().GetLicenseAgreementError().IsEmpty());
}

TEST_F(LibraryMgrTest, PerUserWritesAreReadBackAsTyped)
{
    // The notes hold what a statement or its escaping could spoil: both kinds of quote, the
    // wildcards % and _, a backslash, and a quote that would end a literal early. The empty one
    // comes last, so it also has to replace a longer note.
    const char* notes[] = {"it's \"great\"", "100% _sure_ \\ back", "'; DROP TABLE Cues; --", ""};
    for (const char* note : notes)
    {
        SCueInfo cue = Cue(103);
        EXPECT_TRUE(cue.SetUserNotes(Text(note)));
        // Read through a newly loaded record, since the one just written would return its own copy
        // of the text.
        EXPECT_EQ(note, Utf8(Cue(103).GetUserNotes()));
    }
    SCueInfo cue = Cue(103);
    EXPECT_TRUE(cue.SetFavorite(true));
    EXPECT_TRUE(Cue(103).IsFavorite());
    EXPECT_TRUE(cue.SetFavorite(false));
    EXPECT_FALSE(Cue(103).IsFavorite());
    cue.SetLicenseCode(Text("it's"));
    EXPECT_EQ("it's", Utf8(Cue(103).GetLicenseCode()));
    // All six cues are still there, so the note containing a DROP statement was stored as text and
    // not run.
    EXPECT_EQ("6", Sql("SELECT COUNT() FROM Cues"));

    SCueInfo nothing;
    EXPECT_FALSE(nothing.SetFavorite(true)) << "no cue id: nothing is written";
    // The record takes the new value even though nothing was stored, so success has to be read
    // from the return value and not from the record.
    EXPECT_TRUE(nothing.IsFavorite());
}

TEST_F(LibraryMgrTest, LocationAndPathWrites)
{
    const SFileSpec plain = SFileSpec::FromNativePath("/m/Night Drive.sds");
    const SFileSpec tagged = SFileSpec::FromNativePath("/m/Night Drive~89322744.sds");
    // The cases run in order on the same cue. A "~number" tag in the file name sets IsSingle when
    // there is a location, as in the first case, but not at location 0, as in the third. Losing
    // the location alone leaves IsOwned at 1; the last case, with reset true, brings it to 0.
    const struct
    {
        long location;
        const SFileSpec* file;
        bool reset;
        const char* row; // LocationID|IsOwned|IsSingle|Path
    } cases[] = {
        {3, &tagged, false, "3|1|1|/m/Night Drive~89322744.sds"},
        {2, &plain, false, "2|1|0|/m/Night Drive.sds"},
        {0, &tagged, false, "0|1|0|/m/Night Drive~89322744.sds"},
        {0, &plain, true, "0|0|0|/m/Night Drive.sds"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(102, c.location, *c.file, c.reset));
        EXPECT_EQ(c.row, Sql("SELECT LocationID || '|' || IsOwned || '|' || IsSingle || '|' || Path FROM "
                             "UserCueInfo WHERE CueID = 102"))
            << c.location;
    }
    // A cue id of 0 names no cue, so the write is refused.
    EXPECT_FALSE(Manager().UpdateUserInfoForLocationIdAndPath(0, 2, plain, false));
}

TEST_F(LibraryMgrTest, CueListKeepsTheLibraryTheUserOwnsAndSees)
{
    ASSERT_EQ(0, Manager().CreateUILibrary());
    SUICueLibrary* list = Manager().GetLibrary();
    ASSERT_NE(nullptr, list);
    // Six rows for six cues, although cue 102 is linked to two libraries: rows are kept by cue id,
    // and a further link updates the row that is there.
    EXPECT_EQ(6, list->GetNumberCues());
    SUICueInfoPtr row = list->GetCue(102);
    ASSERT_TRUE(row);
    EXPECT_EQ("1", Utf8(row->GetLibraryID()));
    EXPECT_EQ("Alpha Strings", Utf8(row->GetLibraryName()));
    EXPECT_EQ("90 - 96", Utf8(row->GetTempoText()));
    EXPECT_EQ("++++", Utf8(row->GetIntensityText()));
    EXPECT_EQ(8, row->GetIcon());
    EXPECT_EQ(7, list->GetCue(101)->GetIcon());
    EXPECT_EQ("n/a", Utf8(list->GetCue(201)->GetTempoText()));

    ASSERT_TRUE(Manager().SetLibOwned(2, true));
    ASSERT_TRUE(Manager().SetFavorite(102, true));
    EXPECT_TRUE(row->IsFavorite()) << "the row follows at once";
    // Feeds the rows of cue 102 into the existing list again. The pointer taken earlier must stay
    // the current row, because a holder of it would otherwise go on showing the old library.
    ASSERT_EQ(0, Database().LoadCueLibraryByCueID(*list, 102));
    EXPECT_EQ(row, list->GetCue(102)) << "rows are updated in place";
    EXPECT_EQ("Beta Vault", Utf8(row->GetLibraryName()));
    EXPECT_TRUE(row->IsOwned());
    EXPECT_EQ(6, row->GetIcon());
    // A second call refills the same list object, so a pointer from GetLibrary() stays good and no
    // cue appears twice.
    EXPECT_EQ(0, Manager().CreateUILibrary());
    EXPECT_EQ(6, list->GetNumberCues());
    EXPECT_EQ(list, Manager().GetLibrary());
}

// Looks at the loading statement apart from the list. A list that overwrites by cue id ends up
// with whatever arrives last, so the order of the rows is what decides which library a cue shows.
TEST_F(LibraryMgrTest, CueListRowsComeInTheOrderThatLeavesTheOwnedVisibleLibraryLast)
{
    // Records "cue:library" of every row the statement hands over, in order.
    struct Recorder : SCueLibraryBase
    {
        bool AddOrUpdateCue(const char* id, const char*, const char*, const char* libraryId, const char*, const char*,
                            const char*, const char*, const char*, const char*, const char*) override
        {
            // The library id can be null, and building a std::string from a null pointer is
            // undefined, hence the "-".
            rows.push_back(std::string(id) + ":" + (libraryId != nullptr ? libraryId : "-"));
            return true;
        }
        std::vector<std::string> rows;
    };
    Recorder all;
    ASSERT_EQ(0, Database().LoadCueLibraryAllCues(all));
    // For cue 102 the hidden library 2 comes first and the visible library 1 last, so library 1
    // remains in the list.
    EXPECT_EQ((std::vector<std::string>{"101:1", "102:2", "102:1", "103:2", "104:1", "201:3", "202:3"}), all.rows)
        << "hidden before visible";

    ASSERT_TRUE(Manager().SetLibOwned(2, true));
    // A new recorder for each load, because rows only grows and would mix the results of two
    // statements.
    Recorder owned;
    ASSERT_EQ(0, Database().LoadCueLibraryAllCues(owned));
    EXPECT_EQ((std::vector<std::string>{"101:1", "102:1", "102:2", "103:2", "104:1", "201:3", "202:3"}), owned.rows)
        << "the owned library last, hidden or not";
    Recorder one;
    ASSERT_EQ(0, Database().LoadCueLibraryByCueID(one, 102));
    // The statement for a single cue must use the same order as the one for all; otherwise
    // refreshing one row could switch its library.
    EXPECT_EQ((std::vector<std::string>{"102:1", "102:2"}), one.rows);
}

TEST_F(LibraryMgrTest, PurchaseOptionsAndWords)
{
    std::vector<SPurchaseInfo> options;
    // The result is the number of options, with the cue's own offer ahead of the one for its
    // library.
    ASSERT_EQ(2, Manager().GetAllPurchaseOptions(Cue(102), options));
    EXPECT_EQ("u/102", Utf8(options[0].GetURL()));
    EXPECT_EQ("u/alpha", Utf8(options[1].GetURL()));
    EXPECT_EQ(0, Manager().GetAllPurchaseOptions(Cue(103), options));

    std::vector<std::pair<SString, long>> words;
    ASSERT_TRUE(Manager().GetDistinctWords({101, 102, 201}, SLibSQLDatabase::eWordStyle, words));
    std::vector<std::string> names;
    for (const auto& word : words)
        names.push_back(Utf8(word.first));
    // Words of all the given cues are merged, without repeats and in alphabetical order.
    EXPECT_EQ((std::vector<std::string>{"Ambient", "Impact", "Jazz"}), names);
    // An empty list of cues is a valid request: it succeeds and empties the vector filled by the
    // call before.
    ASSERT_TRUE(Manager().GetDistinctWords({}, SLibSQLDatabase::eWordAll, words));
    EXPECT_TRUE(words.empty());

    std::vector<SString> shares;
    std::vector<SString> namesOf;
    std::vector<SString> affiliations;
    ASSERT_TRUE(Manager().GetContributors(SLibSQLDatabase::eContributorComposer, 102, namesOf, affiliations, shares));
    ASSERT_EQ(2u, shares.size());
    EXPECT_EQ("50%*", Utf8(shares[0]));
    SString text;
    ASSERT_TRUE(Manager().GetContributors(SLibSQLDatabase::eContributorAll, 103, text));
    // This overload writes the contributors into one text, each ending in a line break, instead of
    // filling three parallel vectors.
    EXPECT_EQ("Cy Moss Arr. (PRS) 25%\n", Utf8(text));
}

TEST_F(LibraryMgrTest, TheStoreIsNotAvailableWithoutOne)
{
    // The pointer is used without a check: with no store set, GetStoreServices() still returns an
    // object, one that is never logged in.
    EXPECT_FALSE(GetStoreServices()->IsAccountLoggedIn());
    EXPECT_FALSE(Manager().PurchaseCue(Cue(102), nullptr));
    EXPECT_FALSE(Manager().UpgradeCue(Cue(102), nullptr));

    struct FakeStore : SStoreServices
    {
        // The manager turns these codes into a bool: 0 counts as a purchase made and 200 as a
        // failure, while UpgradeCue below also succeeds with 127.
        long AddCueToCart(const SCueInfo& cue, juce::Component*) override { return cue.GetCueID() == 102 ? 0 : 200; }
        long UpgradeCue(const SCueInfo&, juce::Component*) override { return 127; }
    };
    SetStoreServices(std::make_shared<FakeStore>());
    EXPECT_TRUE(Manager().PurchaseCue(Cue(102), nullptr));
    EXPECT_FALSE(Manager().PurchaseCue(Cue(101), nullptr));
    EXPECT_TRUE(Manager().UpgradeCue(Cue(101), nullptr));

    // With the default folder gone the store is not opened and the user is told why.
    std::string shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown = box.GetMessageText().toStdString();
        return 1;
    });
    fs::rename(m_Environment->Common(), m_Environment->Root() / "away");
    // The fake store accepted this very cue above, so the refusal can only come from the check of
    // the folder.
    EXPECT_FALSE(Manager().PurchaseCue(Cue(102), nullptr));
    fs::rename(m_Environment->Root() / "away", m_Environment->Common());
    // The answerer holds a reference to the local string shown and must be gone before the
    // function ends. Only EXPECT checks stand between setting the hooks and resetting them, so a
    // failure cannot skip the reset.
    SMessageDialog::SetAnswerer(nullptr);
    SetStoreServices(nullptr);
    EXPECT_NE(std::string::npos, shown.find(m_Environment->Common().string())) << shown;
    EXPECT_NE(std::string::npos, shown.find("buy this cue")) << shown;
}

TEST_F(LibraryMgrTest, VerifyingACueLooksForItsFileOncePerRecord)
{
    SyntheticTree tree(*m_Environment);
    SCueInfo cue = Cue(101);
    // True means that the file was found and the row updated. The cue's untagged file at location
    // 1 makes it owned but not a single, hence 1|1|0.
    EXPECT_TRUE(Manager().VerifyAndUpdateCueStatus(cue));
    EXPECT_EQ(1, cue.GetLocationID());
    EXPECT_EQ("Morning Light.sds", Utf8(cue.GetPath().GetFileName()));
    EXPECT_EQ("1|1|0", Sql("SELECT LocationID || '|' || IsOwned || '|' || IsSingle FROM UserCueInfo WHERE CueID = 101"));
    EXPECT_FALSE(Manager().VerifyAndUpdateCueStatus(cue)) << "verified already";

    // Online with its file in place: nothing to do.
    cue = Cue(101);
    EXPECT_TRUE(cue.IsOnline());
    EXPECT_FALSE(Manager().VerifyAndUpdateCueStatus(cue));

    // Online, but the file went away and lies nowhere else: location and path are cleared.
    fs::remove(m_Environment->Common() / "Sound Files" / "Morning Light.sds");
    cue = Cue(101);
    // False says that no file was found, not that nothing was written: the row has been cleared.
    // In SQL, joining NULL with || gives NULL, so the expected text also shows that Path is empty
    // and not NULL.
    EXPECT_FALSE(Manager().VerifyAndUpdateCueStatus(cue));
    EXPECT_EQ("0||0|0", Sql("SELECT LocationID || '|' || Path || '|' || IsOwned || '|' || IsSingle FROM UserCueInfo "
                            "WHERE CueID = 101"));

    // Tagged files are found by their untagged name, also when the name has two points.
    cue = Cue(104);
    EXPECT_TRUE(Manager().UpdateCueLocation(cue));
    // The tag in the file's name marks cue 104 as a single, so IsSingle is 1 here where cue 101
    // had 0.
    EXPECT_EQ("1|1|1", Sql("SELECT LocationID || '|' || IsOwned || '|' || IsSingle FROM UserCueInfo WHERE CueID = 104"));
    cue = Cue(102);
    EXPECT_TRUE(Manager().UpdateCueLocation(cue));
    EXPECT_EQ(2, cue.GetLocationID());
    cue = Cue(202);
    EXPECT_TRUE(Manager().UpdateCueLocation(cue)) << "an old-style location's own folder, an SDTW file";
    EXPECT_EQ(3, cue.GetLocationID());
    cue = Cue(103);
    // Cue 103 has no file in any of the locations.
    EXPECT_FALSE(Manager().UpdateCueLocation(cue));
}

TEST_F(LibraryMgrTest, CleanupMovesAsideOnlyWhatCannotBeUsedAndDeletesNothing)
{
    const fs::path local = m_Environment->Libraries() / "Local.twdb";
    const fs::path master = m_Environment->Libraries() / "Master.twdb";
    m_Environment->Write(master, "x");
    ASSERT_TRUE(fs::exists(local));
    // Drops the instance set up by the fixture, so the clean-up starts from a fresh one that has
    // not been used yet.
    SLibraryMgr::Destroy();
    // The result tells whether anything was moved aside. Master.twdb, holding just "x", is no
    // database and goes; Local.twdb stays.
    EXPECT_TRUE(SLibraryMgr::Get()->CleanupLibraryFiles());
    EXPECT_TRUE(fs::exists(local)) << "a working database that opens keeps the user's data";
    EXPECT_FALSE(fs::exists(master));
    EXPECT_EQ("x", TempTree::Read((m_Environment->Libraries() / "Master.twdb.bak").string()));
    EXPECT_FALSE(SLibraryMgr::Get()->CleanupLibraryFiles()) << "nothing left to move aside";

    // A working database that is no database goes aside too, beside the earlier backup.
    m_Environment->Write(local, "not a database");
    m_Environment->Write(master, "y");
    EXPECT_TRUE(SLibraryMgr::Get()->CleanupLibraryFiles());
    EXPECT_EQ("not a database", TempTree::Read((m_Environment->Libraries() / "Local.twdb.bak").string()));
    EXPECT_EQ("x", TempTree::Read((m_Environment->Libraries() / "Master.twdb.bak").string()));
    // Master.twdb.bak is taken by the first round, so the next free number is used and the older
    // backup keeps its "x".
    EXPECT_EQ("y", TempTree::Read((m_Environment->Libraries() / "Master.twdb.2.bak").string()));

    // A readable master stays whatever rows it holds (every library brings its own cues); a
    // folder where the working database belongs goes aside.
    {
        // The inner scope destroys this object before the clean-up examines the file it made. The
        // path is free, because the previous master has just been moved aside.
        SLibSQLDatabase empty;
        ASSERT_EQ(0, empty.Create(SFileSpec::FromNativePath(master.string()), true));
        ASSERT_TRUE(empty.CreateTables());
    }
    fs::create_directories(local);
    EXPECT_TRUE(SLibraryMgr::Get()->CleanupLibraryFiles());
    EXPECT_TRUE(fs::exists(master)) << "a master without cues is no damaged master";
    // Number 3 would be the next free name for a master, so its absence confirms that this one was
    // left in place.
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "Master.twdb.3.bak"));
    EXPECT_TRUE(fs::is_directory(m_Environment->Libraries() / "Local.twdb.2.bak"));
}

TEST_F(LibraryMgrTest, AThreadsInstanceAnnouncesNothing)
{
    // A second manager beside the singleton, with a database connection of its own. Loading the
    // list and requesting a cue must leave its pending ids and change flags empty.
    SLibraryMgr own(true);
    ASSERT_TRUE(own.OpenDatabase(true));
    own.CreateUILibrary();
    own.RequestLoadUIObject(101);
    EXPECT_TRUE(own.GetPendingCueIds().empty());
    EXPECT_EQ(0u, own.GetChangeFlags());
    ASSERT_TRUE(own.UpdateUserInfoForLocationIdAndPath(101, 2, SFileSpec::FromNativePath("/s/Morning Light.sds"),
                                                       true));
    // Sql() reads through the singleton's connection, so seeing location 2 here proves that the
    // write reached the database and is visible to others.
    EXPECT_EQ("2", Sql("SELECT LocationID FROM UserCueInfo WHERE CueID = 101")) << "written on its own connection";
}

} // namespace library_mgr_test
