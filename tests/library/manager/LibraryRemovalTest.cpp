// Giving up a library with or without its local files, and deleting cues' local files.
#include <gtest/gtest.h>

#include <atomic>

#include "library/DiscFixture.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_removal_test
{
using namespace fixture;

namespace {

class RemovalTest : public DiscTest
{
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        m_Tree = std::make_unique<SyntheticTree>(*m_Environment);
        // Record where every cue lies, as a scan does.
        const std::atomic<bool> run{true};
        Manager().UpdatePathsForAllCues(run);
        ASSERT_TRUE(Manager().SetLibOwned(1, true));
    }
    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    static SLibraryInfo Library(long libId)
    {
        SLibraryInfo library;
        Manager().GetLibraryFromID(libId, library);
        return library;
    }
    fs::path MorningLight() const { return SoundFiles() / "Morning Light.sds"; }
    fs::path TakeTwo() const { return SoundFiles() / Utf8(SCueInfo::EncryptFileName(Text("Take.Two.sds"), false)); }
    fs::path NightDrive() const
    {
        return m_Tree->shared / "Sound Files" / Utf8(SCueInfo::EncryptFileName(Text("Night Drive.SDS"), false));
    }

    std::unique_ptr<SyntheticTree> m_Tree;
};

} // namespace

TEST_F(RemovalTest, ALibraryIsGivenUpWithOrWithoutItsLocalFiles)
{
    ASSERT_EQ("1|1|Morning Light.sds", Where(101));

    // Cancelled: nothing changes.
    m_Answers["remove"] = 0;
    SLibraryInfo library = Library(1);
    EXPECT_FALSE(Manager().AskRemoveLibrary(library, nullptr));
    EXPECT_EQ((std::vector<std::string>{"remove"}), m_Dialogs) << "the library has local cues: the box is offered";
    EXPECT_TRUE(Owned(1));

    // Kept files: only the ownership goes.
    m_Answers["remove"] = 1;
    m_RemoveFiles = false;
    library = Library(1);
    EXPECT_TRUE(Manager().AskRemoveLibrary(library, nullptr));
    EXPECT_FALSE(Owned(1));
    EXPECT_FALSE(library.IsOwned());
    EXPECT_TRUE(fs::exists(MorningLight()));
    EXPECT_EQ("1|0|Morning Light.sds", Where(101)) << "the file stays where it lies";
    EXPECT_TRUE(m_Messages.empty());

    // Not owned any more: removing it again gives false.
    library = Library(1);
    EXPECT_FALSE(Manager().AskRemoveLibrary(library, nullptr));

    // Deleted files: the purchased singles are confirmed first, then every local file goes.
    ASSERT_TRUE(Manager().SetLibOwned(1, true));
    m_RemoveFiles = true;
    library = Library(1);
    EXPECT_TRUE(Manager().AskRemoveLibrary(library, nullptr));
    EXPECT_FALSE(Owned(1));
    EXPECT_EQ(2u, m_Messages.size()) << "Night Drive and Take Two were bought singly";
    for (const fs::path& file : {MorningLight(), TakeTwo(), NightDrive()})
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ("0|0|", Where(101));
    EXPECT_EQ("0|0|", Where(104));
    EXPECT_TRUE(fs::exists(m_Tree->shared / "Sound Files" / "Stray.wav")) << "no other file is touched";
}

TEST_F(RemovalTest, ALibraryWithoutLocalCuesIsNotOfferedFileRemoval)
{
    ASSERT_TRUE(Manager().SetLibOwned(2, true));
    fs::remove(NightDrive());
    ASSERT_TRUE(Manager().GetDatabase().ExecuteCallback(
                    "UPDATE UserCueInfo SET LocationID = 0, Path = NULL WHERE CueID IN (102, 103)") == 0);
    // Stretched copies of both cues: Night Drive, a single bought on its own, and Slow Rain.
    std::vector<fs::path> copies;
    for (const long cueId : {102L, 103L})
    {
        SFileSpec folder;
        ASSERT_TRUE(Cue(cueId).GetPathToThisCueStretchFolder(folder));
        copies.push_back(m_Environment->Write(fs::path(folder.GetNativePath()) / "1250" / "copy.sds", "x"));
    }
    m_RemoveFiles = true; // the hidden box is still ticked
    SLibraryInfo library = Library(2);
    EXPECT_TRUE(Manager().AskRemoveLibrary(library, nullptr));
    EXPECT_EQ((std::vector<std::string>{"remove without files"}), m_Dialogs);
    EXPECT_FALSE(Owned(2));
    // The ticked box runs the cue-file removal: no local file, but Slow Rain's stretched copy
    // goes. A single without files here is not asked about and keeps its purchase.
    EXPECT_TRUE(m_Messages.empty()) << "no question about a single that has no files here";
    EXPECT_TRUE(fs::exists(copies[0]));
    EXPECT_FALSE(fs::exists(copies[1]));
    EXPECT_TRUE(Cue(102).IsSingle());
}

TEST_F(RemovalTest, CuesTheUserKeepsKeepTheirLocation)
{
    std::vector<SCueInfo> cues(2);
    ASSERT_TRUE(Manager().GetCueFromID(101, cues[0]));
    ASSERT_TRUE(Manager().GetCueFromID(104, cues[1]));
    m_MessageAnswer = 0; // keep the purchased single

    EXPECT_TRUE(Manager().RemoveCues(cues, SLibSQLDatabase::eScopeAll, nullptr));
    EXPECT_EQ(1u, m_Messages.size());
    EXPECT_FALSE(fs::exists(MorningLight()));
    EXPECT_EQ("0|1|", Where(101));
    EXPECT_EQ(0, cues[0].GetLocationID());
    EXPECT_TRUE(fs::exists(TakeTwo()));
    EXPECT_EQ("1|1|" + TakeTwo().filename().string(), Where(104)) << "the kept single still lies where it lies";
}

TEST_F(RemovalTest, StretchedCopiesGoWithTheCue)
{
    SCueInfo cue;
    ASSERT_TRUE(Manager().GetCueFromID(101, cue));
    SFileSpec stretched;
    ASSERT_TRUE(cue.GetPathToThisCueStretchFolder(stretched));
    const fs::path folder = fs::path(stretched.GetNativePath()) / "1250";
    m_Environment->Write(folder / "Morning Light.sds", LibrarySoundContent());

    std::vector<SCueInfo> cues{cue};
    EXPECT_TRUE(Manager().RemoveCues(cues, SLibSQLDatabase::eScopeMain, nullptr));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(MorningLight()));
}

} // namespace library_removal_test
