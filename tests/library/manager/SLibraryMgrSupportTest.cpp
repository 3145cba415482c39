/*
 * Checks how support files are reconciled between the local folders and a shared location, through
 * SynchronizeAllSupportOfType and SynchronizeSharedWithLocal. Tests put files of different
 * versions on the two sides, run the synchronisation and read the outcome back from disk; the last
 * one takes folders away instead and looks at return codes and messages. The fixture builds the
 * shared tree on top of the base environment and records the text of message boxes, so a test can
 * count and search them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "library/SyntheticCatalogue.h"
#include "library/manager/SLibraryMgr.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_mgr_support_test
{
using namespace fixture;

namespace {

// The version is the only part that varies: Blocking(12) gives
// <Libraries><Version>12</Version></Libraries>. Two files with the same version are therefore
// identical unless a test adds something.
std::string Blocking(long version)
{
    return "<Libraries><Version>" + std::to_string(version) + "</Version></Libraries>";
}

class SupportFilesTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        m_Tree = std::make_unique<SyntheticTree>(*m_Environment);
        // Each box is answered with 1 straight away, so no test waits for a user, and its text
        // lands in m_Shown.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture is destroyed; a
        // later box would otherwise write into a dead m_Shown.
        SMessageDialog::SetAnswerer(nullptr);
        CatalogueTest::TearDown();
    }

    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    fs::path Local(const std::string& name) const { return m_Environment->Common() / "Encoding" / name; }
    fs::path Shared(const std::string& name) const { return m_Tree->shared / "Encoding" / name; }
    // A file that cannot be opened reads as an empty string, so comparing with a Blocking() text
    // also fails when the copy is missing. Binary mode keeps the bytes exact.
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<SyntheticTree> m_Tree;
    std::vector<std::string> m_Shown;
};

} // namespace

TEST_F(SupportFilesTest, TheNewerCopyOfEachFileWinsBothWays)
{
    m_Environment->Write(Shared("alpha.BLX"), Blocking(12));
    m_Environment->Write(Local("alpha.BLX"), Blocking(11));
    m_Environment->Write(Shared("beta.BLX"), Blocking(12));
    m_Environment->Write(Local("beta.BLX"), Blocking(13));
    m_Environment->Write(Shared("gamma.blx"), Blocking(1));
    m_Environment->Write(Local("delta.BLX"), Blocking(2));
    // The extra space makes the two copies differ in bytes but not in version, so a copy in either
    // direction would show.
    m_Environment->Write(Shared("same.BLX"), Blocking(5) + " ");
    m_Environment->Write(Local("same.BLX"), Blocking(5));
    m_Environment->Write(Shared("notes.txt"), "not a blocking file");

    // The result is no count of files: alpha and gamma both come in from the shared side, yet it
    // is 1. The lower-case gamma.blx also shows that the type is matched without regard to case.
    EXPECT_EQ(1, Manager().SynchronizeAllSupportOfType(Text("BLX"), eEncodingFolder, nullptr, nullptr));
    EXPECT_EQ(Blocking(12), Read(Local("alpha.BLX")));
    EXPECT_EQ(Blocking(13), Read(Shared("beta.BLX")));
    EXPECT_EQ(Blocking(1), Read(Local("gamma.blx")));
    EXPECT_EQ(Blocking(2), Read(Shared("delta.BLX")));
    EXPECT_EQ(Blocking(5), Read(Local("same.BLX"))) << "equal versions stay as they are";
    EXPECT_EQ(Blocking(5) + " ", Read(Shared("same.BLX")));
    EXPECT_FALSE(fs::exists(Local("notes.txt"))) << "only files of the type";
    EXPECT_TRUE(m_Shown.empty());

    EXPECT_EQ(0, Manager().SynchronizeAllSupportOfType(Text("BLX"), eEncodingFolder, nullptr, nullptr))
        << "nothing newer came in";
}

TEST_F(SupportFilesTest, AReadOnlyLocationReceivesNoCopies)
{
    // Location 2 is the shared tree; with Flags at 1 it still hands out alpha but does not take
    // beta.
    ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback("UPDATE Locations SET Flags = 1 WHERE LocationID = 2"));
    m_Environment->Write(Shared("alpha.BLX"), Blocking(12));
    m_Environment->Write(Local("beta.BLX"), Blocking(13));
    EXPECT_EQ(1, Manager().SynchronizeAllSupportOfType(Text("BLX"), eEncodingFolder, nullptr, nullptr));
    EXPECT_TRUE(fs::exists(Local("alpha.BLX")));
    EXPECT_FALSE(fs::exists(Shared("beta.BLX")));
}

TEST_F(SupportFilesTest, LibraryDatabasesButNeverTheWorkingOne)
{
    MakeLibrary(m_Tree->shared / "Libraries" / "Master.twdb", "MAS", "2023-05-01", {});
    MakeLibrary(m_Environment->Libraries() / "Master.twdb", "MAS", "2020-01-01", {});
    // The 2030 date would win if Local.twdb were compared like Master.twdb, whose 2023 copy
    // replaces the one of 2020.
    MakeLibrary(m_Tree->shared / "Libraries" / "Local.twdb", "LOC", "2030-01-01", {});
    const std::string localBefore = Read(m_Environment->Libraries() / "Local.twdb");
    EXPECT_EQ(1, Manager().SynchronizeAllSupportOfType(Text("TWDB"), eLibrariesFolder, nullptr, nullptr));
    SSQLDatabase master;
    ASSERT_EQ(0, master.Open(SFileSpec::FromNativePath((m_Environment->Libraries() / "Master.twdb").string())));
    EXPECT_EQ("2023-05-01", Value(master, "SELECT Data FROM Misc WHERE Code = 'MAS-Date'"));
    EXPECT_EQ(localBefore, Read(m_Environment->Libraries() / "Local.twdb"));
}

TEST_F(SupportFilesTest, LocationsThatCannotBeSynchronised)
{
    SLocationInfo oldStyle;
    ASSERT_EQ(0, Manager().GetDatabase().QueryLocationById(oldStyle, 3));
    SResult result;
    EXPECT_EQ(-1, Manager().GetLocations().SynchronizeSharedWithLocal(oldStyle, eEncodingFolder, Text("BLX"), nullptr, &result));

    SLocationInfo shared;
    ASSERT_EQ(0, Manager().GetDatabase().QueryLocationById(shared, 2));
    // Only the subfolder goes, so the location itself is still reachable: that is an error with a
    // message, unlike the missing root further down, which gives 0.
    fs::remove_all(m_Tree->shared / "Encoding");
    EXPECT_EQ(-1, Manager().GetLocations().SynchronizeSharedWithLocal(shared, eEncodingFolder, Text("BLX"), nullptr, &result));
    EXPECT_EQ(7, result.m_lErrorCode);
    // One message in all, so the refusal of location 3 above was silent.
    ASSERT_EQ(1u, m_Shown.size());
    EXPECT_NE(std::string::npos, m_Shown[0].find("SEfm")) << m_Shown[0];
    EXPECT_EQ(-1, Manager().SynchronizeAllSupportOfType(Text("BLX"), eEncodingFolder, nullptr, nullptr));
    EXPECT_EQ(2u, m_Shown.size());

    fs::remove_all(m_Tree->shared);
    EXPECT_EQ(0, Manager().GetLocations().SynchronizeSharedWithLocal(shared, eEncodingFolder, Text("BLX"), nullptr, &result))
        << "an offline location";
}

} // namespace library_mgr_support_test
