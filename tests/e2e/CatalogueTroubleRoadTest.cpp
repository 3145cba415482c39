// The start on a catalogue in trouble, as a user meets it with the main window on the small demo
// library: the working database damaged after a quit, the working database held by another
// program, and a library's own database held by another program.

#include "e2e/WindowRoadFixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/ExternalTool.h"
#include "support/HeldDatabase.h"
#include "support/SharedDemoLibrary.h"

namespace catalogue_trouble_road_test
{
namespace fs = std::filesystem;

class CatalogueTroubleRoadTest : public WindowRoadTest
{
protected:
    void SetUp() override
    {
        WindowRoadTest::SetUp();
        SLibraryMgr::SetCheckBusyTimeout(5);
        SLibraryMgr::SetHeldLibraryRetryInterval(0);
    }

    void TearDown() override
    {
        SLibraryMgr::SetCheckBusyTimeout(100);
        SLibraryMgr::SetHeldLibraryRetryInterval(1000);
        WindowRoadTest::TearDown();
    }

    fs::path Libraries() const { return m_Environment->Common() / "Libraries"; }
    fs::path Local() const { return Libraries() / "Local.twdb"; }
    fs::path Master() const { return Libraries() / "Master.twdb"; }

    /**
        Starts the shell with the main window on what the test's tree holds, with message boxes
        as a user sees them: each is written down as "text|OK button|Cancel button" and answered
        by `answer` (OK when none).
    */
    ::testing::AssertionResult Start(std::function<int(SMessageDialog&)> answer = {})
    {
        m_Boxes.clear();
        SMessageDialog::SetAnswerer([this, answer](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString() + "|" + box.GetOkText().toStdString() + "|" +
                              (box.IsCancelShown() ? box.GetCancelText().toStdString() : std::string()));
            return answer ? answer(box) : 1;
        });
        m_Quits.clear();
        auto started = LaunchShell(WindowParts([] { SUserPrefs::Get()->SetShowTimelineWithNewDoc(false); }), false);
        if (!started)
            return started << ", boxes " << ::testing::PrintToString(m_Boxes);
        return ::testing::AssertionSuccess();
    }

    /** Quits as the user does, keeping the test's tree as it is. */
    void Stop()
    {
        if (m_pScanWatch)
            m_pScanWatch->WaitForEnd();
        m_pScanWatch.reset();
        m_Shell.reset();
        m_pWindow = nullptr;
        SChanges::s_bDestructionInProgress = false;
        SAccountMgr::Destroy();
        SMessageDialog::SetAnswerer(nullptr);
    }

    /** The boxes that spoke of the catalogue. */
    std::vector<std::string> CatalogueBoxes() const
    {
        std::vector<std::string> boxes;
        for (const std::string& box : m_Boxes)
            if (box.find("catalogue") != std::string::npos)
                boxes.push_back(box);
        return boxes;
    }

    bool WindowShows() const { return m_pWindow != nullptr && m_pWindow->IsInitialized() && m_pWindow->isShowing(); }

    std::vector<std::string> m_Boxes;
    std::string m_sMasterSignature;
};

TEST_F(CatalogueTroubleRoadTest, ACataloguePageDamagedAfterAQuitIsRebuiltAndTheWindowComes)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to check the files with";
    ASSERT_TRUE(WriteDemoLibrary());
    ASSERT_TRUE(Start());
    Stop();

    // dd if=/dev/urandom of=Local.twdb bs=4096 seek=3 count=2 conv=notrunc
    std::mt19937 random(4242);
    std::string garbage(2 * 4096, '\0');
    for (char& byte : garbage)
        byte = static_cast<char>(random() & 0xff);
    {
        std::fstream out(Local(), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(3 * 4096);
        out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_Quits.empty());
    EXPECT_TRUE(WindowShows());
    const std::vector<std::string> told = CatalogueBoxes();
    ASSERT_EQ(1u, told.size()) << ::testing::PrintToString(m_Boxes);
    EXPECT_NE(std::string::npos, told[0].find("was damaged")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find(Local().string() + ".bak")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("|OK|")) << told[0];
    EXPECT_GT(SLibraryMgr::Get()->GetDatabase().TableRowCount(SString(u"Cues")), 0u)
        << "the rebuilt catalogue holds the demo's cues";
    Stop();
    EXPECT_EQ("ok", RunTool({"sqlite3", Local().string(), "PRAGMA integrity_check"}).toStdString());
    EXPECT_EQ("ok", RunTool({"sqlite3", Master().string(), "PRAGMA integrity_check"}).toStdString());
    EXPECT_FALSE(fs::exists(Master().string() + ".bak")) << "the master stays where it is";

    // The next start tells nothing.
    ASSERT_TRUE(Start());
    EXPECT_TRUE(CatalogueBoxes().empty()) << ::testing::PrintToString(m_Boxes);
    Stop();
}

TEST_F(CatalogueTroubleRoadTest, ACatalogueHeldByAnotherProgramIsWaitedForAtTheUsersWord)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to hold the catalogue";
    ASSERT_TRUE(WriteDemoLibrary());
    ASSERT_TRUE(Start());
    Stop();

    // Held through the first answer (Try Again), let go before the second.
    auto other = std::make_unique<HeldDatabase>(Local().string());
    ASSERT_TRUE(other->IsHeld());
    int asked = 0;
    ASSERT_TRUE(Start([&](SMessageDialog& box) {
        if (box.GetMessageText().contains("Another program") && ++asked == 2)
            other->Release();
        return 1;
    }));
    EXPECT_TRUE(WindowShows());
    const std::vector<std::string> told = CatalogueBoxes();
    ASSERT_EQ(2u, told.size()) << ::testing::PrintToString(m_Boxes);
    for (const std::string& box : told)
    {
        EXPECT_NE(std::string::npos, box.find("Another program is using the music catalogue “" + Local().string() + "”"))
            << box;
        EXPECT_NE(std::string::npos, box.find("|Try Again|Quit")) << box;
    }
    Stop();
    other.reset();

    // Quit: the program ends without a window and without touching the catalogue.
    HeldDatabase again(Local().string());
    ASSERT_TRUE(again.IsHeld());
    EXPECT_FALSE(Start([](SMessageDialog&) { return 0; }));
    EXPECT_EQ((std::vector<int>{1}), m_Quits);
    EXPECT_EQ(nullptr, m_pWindow);
    ASSERT_EQ(1u, CatalogueBoxes().size()) << ::testing::PrintToString(m_Boxes);
    Stop();
    again.Release();
    for (const auto& entry : fs::directory_iterator(Libraries()))
        EXPECT_NE(".bak", entry.path().extension().string()) << entry.path();
}

TEST_F(CatalogueTroubleRoadTest, ALibraryHeldByAnotherProgramLetsTheWindowComeAndIsMergedOnceFree)
{
    if (!HaveTool("sqlite3"))
        GTEST_SKIP() << "no sqlite3 to hold the library database";
    ASSERT_TRUE(WriteDemoLibrary());
    m_sMasterSignature =
        RunTool({"sqlite3", Master().string(), "SELECT Data FROM Misc WHERE Code = 'Signature'"}).toStdString();
    ASSERT_FALSE(m_sMasterSignature.empty());
    // Held before the first start: nothing of the master has been merged yet.
    HeldDatabase other(Master().string());
    ASSERT_TRUE(other.IsHeld());
    int pauses = 0;
    SSQLDatabase::SetRetryPauseHook([&](long) { ++pauses; });
    const ::testing::AssertionResult started = Start();
    SSQLDatabase::SetRetryPauseHook(nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(WindowShows());
    EXPECT_EQ(0, pauses) << "the start waited for the held library database";
    EXPECT_TRUE(CatalogueBoxes().empty()) << ::testing::PrintToString(m_Boxes);
    ASSERT_EQ(1u, SLibraryMgr::Get()->GetHeldLibraries().size());
    // The catalogue records the date of each library database it merged, under its signature.
    const auto merged = [this] {
        SString signature;
        SLibraryMgr::Get()->GetDatabase().Execute("SELECT count(*) FROM Misc WHERE Code = ?", signature, 0,
                                                  {FromUtf8(m_sMasterSignature + "-Date")});
        return Utf8(signature) == "1";
    };
    EXPECT_FALSE(merged());

    // Let go: the window's timer brings the catalogue up to date.
    other.Release();
    EXPECT_TRUE(PumpUntil([] { return SLibraryMgr::Get()->GetHeldLibraries().empty(); }));
    EXPECT_TRUE(merged()) << "the master was merged once it was free";
    EXPECT_TRUE(WindowShows());
    Stop();
}

} // namespace catalogue_trouble_road_test
