/*
 * Checks the management of support locations, the folders in which sound files, libraries and
 * encoding files may lie. Location 1 is the built-in common folder, 2 a shared folder with its own
 * subfolders and 3 an old-style folder that holds sound files directly. The tests choose defaults,
 * list, add and remove locations, refresh their online state and take them over from older user
 * data files. They read the outcome through the manager and with SQL from the database, and answer
 * dialogs by callbacks that must be set before the call that opens them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "library/DialogFixture.h"
#include "library/SyntheticCatalogue.h"
#include "foundation/volumes/SVolume.h"
#include "library/manager/SLibraryMgr.h"
#include "library/dialogs/SRequestSupportFolderDlg.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_mgr_locations_test
{
using namespace fixture;

namespace {

class LocationsTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        m_Tree = std::make_unique<SyntheticTree>(*m_Environment);
        // Each message box is answered with 1 and its text kept, so a test can check both what was
        // shown and that nothing was shown.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        // The callbacks refer to this fixture and to locals of the tests, so they must not outlive
        // the test.
        SMessageDialog::SetAnswerer(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        CatalogueTest::TearDown();
    }

    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    static SFileSpec Folder(const fs::path& path) { return SFileSpec::FromNativePath(path.string(), true); }
    // Removes trailing slashes, so that folder paths compare equal however they were built:
    // "/a/b/" becomes "/a/b", while "/" alone stays as it is.
    static std::string PathOf(const SFileSpec& folder)
    {
        std::string path = folder.GetNativePath();
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    // The result of the query is not checked; for an unknown id the caller gets whatever the query
    // left in a fresh record.
    static SLocationInfo Location(long id)
    {
        SLocationInfo location;
        Manager().GetDatabase().QueryLocationById(location, id);
        return location;
    }
    std::string Sql(const std::string& sql) { return Value(Manager().GetDatabase(), sql); }

    std::unique_ptr<SyntheticTree> m_Tree;
    std::vector<std::string> m_Shown;
};

} // namespace

// Goes through the kinds of default in turn: built-in, shared, old-style, vanished and unset. Each
// one changes where the subfolders are found, and the built-in location steps in whenever the
// chosen one cannot serve.
TEST_F(LocationsTest, TheDefaultLocationFallsBackToTheBuiltInOne)
{
    SLocationInfo location = Manager().GetLocations().GetDefaultLocation();
    EXPECT_EQ(1, location.GetLocationID());
    EXPECT_EQ(PathOf(Folder(m_Environment->Common())), PathOf(location.GetFolder()));
    EXPECT_TRUE(Manager().GetLocations().IsDefaultFolderShared());

    SLocationInfo shared = Location(2);
    ASSERT_TRUE(Manager().SetDefaultLocation(shared));
    EXPECT_EQ(2, Manager().GetLocations().GetDefaultLocation().GetLocationID());
    EXPECT_EQ(PathOf(Folder(m_Tree->shared)), PathOf(Manager().GetLocations().GetDefaultFolder()));
    // Tells whether the subfolder was found as a proper subfolder of the default location. It is
    // true for the shared location's Encoding folder.
    bool inLocation = false;
    EXPECT_EQ(PathOf(Folder(m_Tree->shared / "Encoding")),
              PathOf(Manager().GetDefaultSubFolder(eEncodingFolder, &inLocation)));
    EXPECT_TRUE(inLocation);

    SLocationInfo oldStyle = Location(3);
    ASSERT_TRUE(Manager().SetDefaultLocation(oldStyle));
    bool isOldStyle = false;
    EXPECT_EQ(PathOf(Folder(m_Tree->oldStyle)), PathOf(Manager().GetLocations().GetDefaultFolder(&isOldStyle)));
    EXPECT_TRUE(isOldStyle);
    EXPECT_FALSE(Manager().GetLocations().IsDefaultFolderShared());
    // An old-style location has no subfolders: its sound files lie in its root, so the root is
    // returned and the flag is false. Encoding files cannot lie there and come from the common
    // folder instead.
    EXPECT_EQ(PathOf(Folder(m_Tree->oldStyle)), PathOf(Manager().GetDefaultSubFolder(eSoundFilesFolder, &inLocation)));
    EXPECT_FALSE(inLocation);
    EXPECT_EQ(PathOf(Folder(m_Environment->Common() / "Encoding")),
              PathOf(Manager().GetDefaultSubFolder(eEncodingFolder, &inLocation)));

    // A default whose folder went offline gives way to the built-in location.
    fs::remove_all(m_Tree->oldStyle);
    EXPECT_EQ(1, Manager().GetLocations().GetDefaultLocation().GetLocationID());
    EXPECT_EQ(PathOf(Folder(m_Environment->Common() / "Sound Files")),
              PathOf(Manager().GetDefaultSubFolder(eSoundFilesFolder, &inLocation)));

    // An empty record stands for "back to the built-in one". The call fills in the caller's
    // record, so its id is 1 afterwards, and it stores that id.
    SLocationInfo none;
    ASSERT_TRUE(Manager().SetDefaultLocation(none));
    EXPECT_EQ(1, none.GetLocationID());
    EXPECT_EQ("1", Sql("SELECT Data FROM Misc WHERE Code = 'DefaultLocation'"));
    // A read-only location is refused as the default, and the stored setting must stay as it was.
    shared.SetReadOnly(true);
    EXPECT_FALSE(Manager().SetDefaultLocation(shared));
    EXPECT_EQ("1", Sql("SELECT Data FROM Misc WHERE Code = 'DefaultLocation'"));
}

TEST_F(LocationsTest, ListsOfLocationsAndTheirFolders)
{
    // Both new locations are offline. They differ in the sixth value, which makes 5 an old-style
    // location, so the shared list holds 2 and 4 but neither 3 nor 5.
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                     "INSERT INTO Locations VALUES(4,'/nowhere/x','x',0,0,0,0),(5,'/nowhere/y','y',0,0,1,0)"));
    std::vector<SLocationInfo> locations;
    EXPECT_EQ(2, Manager().GetLocations().GetSharedLocations(false, locations));
    EXPECT_EQ(2, locations[0].GetLocationID());
    EXPECT_EQ(4, locations[1].GetLocationID());
    // The argument true keeps only locations that are online. This leaves location 2 here and, in
    // the call for all support locations below, the three of the fixture out of five.
    EXPECT_EQ(1, Manager().GetLocations().GetSharedLocations(true, locations));

    ASSERT_EQ(5, Manager().GetSupportLocations(false, locations));
    EXPECT_EQ(1, locations[0].GetLocationID());
    EXPECT_EQ(PathOf(Folder(m_Environment->Common())), PathOf(locations[0].GetFolder()));
    EXPECT_EQ(3, Manager().GetSupportLocations(true, locations));

    std::vector<SFileSpec> folders;
    // Locations 4 and 5 are offline and drop out. The old-style location contributes its root, the
    // other two their "Sound Files" subfolder.
    ASSERT_EQ(3, Manager().GetSupportSubFolders(eSoundFilesFolder, SLibraryMgr::eSupportDropOffline, folders));
    EXPECT_EQ(PathOf(Folder(m_Environment->Common() / "Sound Files")), PathOf(folders[0]));
    EXPECT_EQ(PathOf(Folder(m_Tree->shared / "Sound Files")), PathOf(folders[1]));
    EXPECT_EQ(PathOf(Folder(m_Tree->oldStyle)), PathOf(folders[2]));
    EXPECT_EQ(3, Manager().GetSupportSubFolders(eLibrariesFolder, SLibraryMgr::eSupportAll, folders))
        << "an old-style location has no Libraries folder";
    // Of the three locations that have a Libraries folder (1, 2 and 4), the first two are writable
    // and are dropped, which leaves the folder under /nowhere/x.
    EXPECT_EQ(1, Manager().GetSupportSubFolders(eLibrariesFolder, SLibraryMgr::eSupportDropWritable, folders));
    EXPECT_EQ(PathOf(Folder("/nowhere/x/Libraries")), PathOf(folders[0]));

    // Location 1 must be available without any row to read, with its state filled in as online,
    // writable and not old-style.
    Manager().GetDatabase().Close();
    ASSERT_EQ(1, Manager().GetSupportLocations(false, locations)) << "a closed database knows the built-in one";
    EXPECT_EQ(1, locations[0].GetLocationID());
    EXPECT_TRUE(locations[0].IsOnline());
    EXPECT_TRUE(locations[0].IsWritable());
    EXPECT_FALSE(locations[0].IsOldStyle());
}

TEST_F(LocationsTest, QuestionsAboutFolders)
{
    EXPECT_FALSE(Manager().GetLocations().IsSharedFolder(SFileSpec()));
    EXPECT_TRUE(Manager().GetLocations().IsSharedFolder(Location(2).GetFolder()));
    EXPECT_FALSE(Manager().GetLocations().IsSharedFolder(Location(3).GetFolder()));
    // A folder that is not in the table counts as shared, but it is neither writable nor
    // acceptable as a default, as the checks below show. Code that asks only the first question
    // learns nothing about whether the folder is known.
    EXPECT_TRUE(Manager().GetLocations().IsSharedFolder(Folder(m_Environment->Root() / "unknown")));
    EXPECT_TRUE(Manager().GetLocations().IsSharedStructurePresent(Location(2).GetFolder()));
    EXPECT_FALSE(Manager().GetLocations().IsSharedStructurePresent(Location(3).GetFolder()));
    EXPECT_TRUE(Manager().GetLocations().IsSharedFolderWritable(Location(2).GetFolder(), true));
    EXPECT_FALSE(Manager().GetLocations().IsSharedFolderWritable(Folder(m_Environment->Root() / "unknown"), true));
    EXPECT_TRUE(Manager().IsAcceptableAsDefaultFolder(Folder(m_Environment->Common()), true));
    EXPECT_TRUE(Manager().IsAcceptableAsDefaultFolder(Location(2).GetFolder(), true));
    EXPECT_FALSE(Manager().IsAcceptableAsDefaultFolder(Folder(m_Environment->Root() / "unknown"), true));
    // The stored name is "shared", so the comparison ignores case. The percent sign on the next
    // line must be taken literally; as a wildcard, "sha%" would match.
    EXPECT_TRUE(Manager().GetLocations().IsSubNamePresent(Text("SHARED")));
    EXPECT_FALSE(Manager().GetLocations().IsSubNamePresent(Text("sha%")));
    EXPECT_FALSE(Manager().GetLocations().IsSubNamePresent(SString()));

    // The same common folder is refused with false and accepted with true, but the "Sound Files"
    // folder inside it is refused even with true.
    EXPECT_FALSE(Manager().GetLocations().CanAddFolder(Folder(m_Environment->Common()), false));
    EXPECT_TRUE(Manager().GetLocations().CanAddFolder(Folder(m_Environment->Common()), true));
    EXPECT_FALSE(Manager().GetLocations().CanAddFolder(Folder(m_Environment->Common() / "Sound Files"), true));
    EXPECT_FALSE(Manager().GetLocations().CanAddFolder(SFileSpec(), false));
    EXPECT_TRUE(Manager().GetLocations().CanAddFolder(Folder(m_Environment->Root() / "new"), true));
}

TEST_F(LocationsTest, AddingLocations)
{
    const fs::path first = m_Environment->Root() / "music one";
    const fs::path second = m_Environment->Root() / "music two";
    fs::create_directories(first);
    fs::create_directories(second);
    // The reference name is taken from the volume the folder lies on, which depends on the
    // machine, so the expected names are worked out from it.
    const std::string volume = Utf8(SVolume(Folder(first)).GetName());
    SResult result;
    ASSERT_TRUE(Manager().AddSupportFolder(Folder(first), false, nullptr, &result));
    // Adding a known folder again succeeds without a second row. It does not change the existing
    // row either: its OldStyle is still 0 below, although this call passes true.
    ASSERT_TRUE(Manager().AddSupportFolder(Folder(first), true, false, nullptr, &result)) << "known already";
    ASSERT_TRUE(Manager().AddSupportFolder(Folder(second), true, true, nullptr, &result));
    EXPECT_EQ(0, result.m_lErrorCode);
    EXPECT_TRUE(m_Shown.empty());
    // Both folders lie on one volume. If it has a name, say "data", the first location is called
    // "data" and the second "data_1". If it has none, the folder names are used, and these differ
    // already.
    const std::string base = volume.empty() ? "music one" : volume;
    EXPECT_EQ((std::vector<std::string>{"shared", "oldstyle", base, volume.empty() ? "music two" : base + "_1"}),
              Column(Manager().GetDatabase(), "SELECT RefName FROM Locations WHERE LocationID > 1 ORDER BY LocationID"));
    EXPECT_EQ("0|0|1|1", Sql("SELECT OldStyle || '|' || Flags || '|' || IsOnline || '|' || IsWritable FROM Locations "
                             "WHERE RefName = '" + base + "'"));
    // The fixture uses the ids 1 to 3, so the two new locations have the ids 4 and 5.
    EXPECT_EQ("1|1", Sql("SELECT OldStyle || '|' || Flags FROM Locations WHERE LocationID = 5"));

    // The built-in folder cannot be added as a location. The failure gives an error code and a
    // message; the silent run below fails as well but shows nothing.
    EXPECT_FALSE(Manager().AddSupportFolder(Folder(m_Environment->Common()), false, nullptr, &result));
    EXPECT_EQ(5, result.m_lErrorCode);
    ASSERT_EQ(1u, m_Shown.size());
    EXPECT_NE(std::string::npos, m_Shown[0].find("cannot be added")) << m_Shown[0];
    SRunModeInfo silent;
    silent.m_bSilent = true;
    EXPECT_FALSE(Manager().AddSupportFolder(Folder(m_Environment->Common()), false, &silent, &result));
    EXPECT_EQ(1u, m_Shown.size()) << "a silent run shows nothing";
}

// Two locations are protected, the built-in one and the current default, each with its own error
// code and message. Any cue recorded in a removed location must not keep pointing to it.
TEST_F(LocationsTest, RemovingLocations)
{
    SResult result;
    SLocationInfo location = Location(1);
    EXPECT_FALSE(Manager().RemoveLocation(location, nullptr, &result));
    EXPECT_EQ(8, result.m_lErrorCode);
    location = Location(3);
    ASSERT_TRUE(Manager().SetDefaultLocation(location));
    EXPECT_FALSE(Manager().RemoveLocation(location, nullptr, &result));
    EXPECT_EQ(9, result.m_lErrorCode);
    EXPECT_EQ(2u, m_Shown.size());

    // Places cue 102 in location 2, so that the removal has a cue to reset.
    ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(102, 2, SFileSpec::FromNativePath("/s/Night Drive.sds"),
                                                             false));
    EXPECT_TRUE(Manager().RemoveLocation(Location(2), nullptr, &result));
    EXPECT_EQ("", Sql("SELECT LocationID FROM Locations WHERE LocationID = 2"));
    // Joining text with NULL gives NULL in SQLite, so the result "0|" also shows that the path was
    // set to an empty text and not to NULL.
    EXPECT_EQ("0|", Sql("SELECT LocationID || '|' || Path FROM UserCueInfo WHERE CueID = 102"));
    EXPECT_EQ("1", Sql("SELECT COUNT() FROM Locations WHERE LocationID = 1"));
}

// Three states are set up against the folders on disk: 3 is marked offline but its folder exists,
// 4 is read-only and its folder is missing, and 5 is missing until the user acts on the request.
TEST_F(LocationsTest, StatusesAtStartUp)
{
    const fs::path later = m_Environment->Root() / "mounted later";
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                     "INSERT INTO Locations VALUES(4,'/nowhere/ro','ro',1,1,0,1),(5,?,'later',1,1,0,0);"
                     "UPDATE Locations SET IsOnline = 0, IsWritable = 0 WHERE LocationID = 3;",
                     {Text(later.string())}));
    // The user is asked to mount the folder, mounts it and dismisses the request.
    std::vector<std::string> asked;
    // The folder appears while the dialog is open, and the dialog is then cancelled. Location 5
    // must still end up online, so the folder is looked at again after the dialog, whatever the
    // answer was.
    Answer<SQueryRequestSupportFolderDlg>([&](SQueryRequestSupportFolderDlg& request) {
        asked.push_back(request.GetLabel().getText().toStdString());
        fs::create_directories(later);
        return Click(request, request.GetCancelButton());
    });
    // The result tells whether a location was removed. The second run below only marks one as
    // offline and gives false.
    EXPECT_TRUE(Manager().UpdateAllLocationsStatuses(nullptr, nullptr)) << "the offline read-only one is removed";
    ASSERT_EQ(1u, asked.size()) << "the missing read-only location is removed without asking";
    EXPECT_NE(std::string::npos, asked[0].find(later.string())) << asked[0];
    EXPECT_EQ("2,3,5", Sql("SELECT group_concat(LocationID) FROM Locations WHERE LocationID > 1"));
    EXPECT_EQ("1|1", Sql("SELECT IsOnline || '|' || IsWritable FROM Locations WHERE LocationID = 3"));
    EXPECT_EQ("1|1", Sql("SELECT IsOnline || '|' || IsWritable FROM Locations WHERE LocationID = 5"));

    // Unmounted and not brought back: marked offline, kept.
    fs::remove_all(later);
    Answer<SQueryRequestSupportFolderDlg>([&](SQueryRequestSupportFolderDlg& request) {
        asked.push_back("again");
        return Close(request);
    });
    EXPECT_FALSE(Manager().UpdateAllLocationsStatuses(nullptr, nullptr));
    EXPECT_EQ("0|0", Sql("SELECT IsOnline || '|' || IsWritable FROM Locations WHERE LocationID = 5"));
    EXPECT_EQ(2u, asked.size());
}

// Each migration reads a user data file from the Libraries folder and merges it into the database.
// What the user already has wins: known folders are not doubled and existing notes are not
// replaced.
TEST_F(LocationsTest, MigratingUserDataOfEarlierVersions)
{
    const fs::path keep = m_Environment->Root() / "keep";
    const fs::path sounds = m_Environment->Root() / "sounds";
    fs::create_directories(keep);
    fs::create_directories(sounds);
    // The three folders cover three cases: a shared one that is to become the default, a sound
    // file folder that becomes old-style, and the fixture's own shared folder, which is known
    // already. The note with an apostrophe and a percent sign must reach the database unchanged.
    m_Environment->Write(m_Environment->Libraries() / "UserData4.sxl",
                         "<Libraries><SharedFolders>"
                         "<SharedFolder soundFileFolder=\"false\" default=\"true\">" + keep.string() + "</SharedFolder>"
                         "<SharedFolder soundFileFolder=\"true\">" + sounds.string() + "</SharedFolder>"
                         "<SharedFolder>" + m_Tree->shared.string() + "</SharedFolder>"
                         "</SharedFolders>"
                         "<Library status=\"44k\" LibID=\"3\"><Cue UID=\"201\" favorite=\"Yes\"><UserNotes>it's 100%"
                         "</UserNotes></Cue></Library>"
                         "<Library status=\"User File\" LibID=\"2\"><Cue UID=\"103\"><UserNotes>new</UserNotes></Cue>"
                         "</Library></Libraries>");
    // Written before the migration, so that the file's note "new" for the same cue meets an
    // existing one.
    ASSERT_TRUE(Manager().SetUserNotes(103, Text("mine")));
    ASSERT_TRUE(Manager().MigrateUserDataFromQVR4(nullptr, nullptr));
    // The second part compares the new location's id with the stored default and gives 1 when they
    // are equal.
    EXPECT_EQ("0|1", Sql("SELECT OldStyle || '|' || (LocationID = (SELECT Data FROM Misc WHERE Code = "
                         "'DefaultLocation')) FROM Locations WHERE Path LIKE '%keep%'"));
    EXPECT_EQ("1", Sql("SELECT OldStyle FROM Locations WHERE Path LIKE '%sounds%'"));
    // Locations 2 and 3 from the fixture plus the two new ones make 4.
    EXPECT_EQ("4", Sql("SELECT COUNT() FROM Locations WHERE LocationID > 1")) << "the known one is not added again";
    EXPECT_EQ("1", Sql("SELECT IsOwned FROM UserLibInfo WHERE LibID = 3"));
    EXPECT_EQ("0", Sql("SELECT IsOwned FROM UserLibInfo WHERE LibID = 2")) << "user files own nothing";
    EXPECT_EQ("1|it's 100%", Sql("SELECT IsFavorite || '|' || UserNotes FROM UserCueInfo WHERE CueID = 201"));
    EXPECT_EQ("mine", Sql("SELECT UserNotes FROM UserCueInfo WHERE CueID = 103")) << "notes already there stay";

    const fs::path old = m_Environment->Root() / "old sounds";
    fs::create_directories(old);
    // This earlier file has a plain list of sound folders without attributes, and a folder taken
    // from it becomes an old-style location.
    m_Environment->Write(m_Environment->Libraries() / "UserData.SXL",
                         "<Libraries><SoundFolders><SoundFolder>" + old.string() + "</SoundFolder></SoundFolders>"
                         "</Libraries>");
    ASSERT_TRUE(Manager().MigrateUserDataFromQVR3(nullptr, nullptr));
    EXPECT_EQ("1", Sql("SELECT OldStyle FROM Locations WHERE Path LIKE '%old sounds%'"));

    // A file that cannot be parsed is a failure, while a missing file is a success with nothing to
    // do. Callers can thus tell damaged data from a new installation.
    m_Environment->Write(m_Environment->Libraries() / "UserData.SXL", "<Libraries><unclosed>");
    EXPECT_FALSE(Manager().MigrateUserDataFromQVR3(nullptr, nullptr));
    fs::remove(m_Environment->Libraries() / "UserData4.sxl");
    EXPECT_TRUE(Manager().MigrateUserDataFromQVR4(nullptr, nullptr)) << "nothing to migrate";
    // The value 2 is outside the migration types used above and must be turned down.
    EXPECT_FALSE(Manager().GetLocations().MigrateUserData(static_cast<SLibraryMgr::eMigrationType>(2), nullptr, nullptr));
}

} // namespace library_mgr_locations_test
