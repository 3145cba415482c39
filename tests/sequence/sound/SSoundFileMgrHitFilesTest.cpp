// The registry's index of hit files: the scan of the hit-files folder, the menus it fills, the
// look-ups through it, and a folder that is missing or empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/SyntheticCatalogue.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
namespace fs = std::filesystem;

/** The registry over the hit-files folder of a test environment of its own. */
class HitFilesRegistryTest : public testing::Test
{
protected:
    // The registry is one shared object whose index keeps what it has found, so without this the
    // next test would see this test's files. It runs before the environment member is destroyed.
    void TearDown() override { SSoundFileMgr::Destroy(); }

    fs::path Hits() const { return m_Environment.Common() / "Sound Files Hits"; }
    // Four bytes are enough because the index goes by names and extensions; these tests do not
    // open the files as audio.
    void Write(const std::string& relative) const { m_Environment.Write(Hits() / relative, "RIFF"); }

    static std::vector<std::string> Texts(const std::vector<SMenuItemInfo>& items)
    {
        std::vector<std::string> texts;
        for (const SMenuItemInfo& item : items)
            texts.push_back(Utf8(item.m_Text));
        return texts;
    }

    fixture::LibraryEnvironment m_Environment;
};

TEST_F(HitFilesRegistryTest, TheScanFillsTheMenusAndOnlyEverGrows)
{
    // Covers both sides of the extension check: .wav, .AIFF, .aif, .wave and .sds are taken,
    // whatever their case, while .txt and .mp3 are left out.
    for (const char* file : {"Booms/Boom [250].wav", "Booms/Thud.AIFF", "Booms/notes.txt", "Booms/clip.mp3",
                             "Whooshes/Whoosh Up [1500].aif", "Whooshes/Low.wave", "Whooshes/Library.sds"})
        Write(file);
    // The files are written first because the index is already filled when Get returns; no scan is
    // asked for here.
    SSoundFileMgr& registry = *SSoundFileMgr::Get();
    EXPECT_TRUE(registry.IsHitFilesAvailable());

    // Three blank items go in and two names come out, which shows that the list is replaced and
    // not added to.
    std::vector<SMenuItemInfo> items(3);
    registry.GetHitFileFolderMenuItems(items);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Booms", "Whooshes"}));
    for (const SMenuItemInfo& item : items)
    {
        EXPECT_TRUE(item.m_bSubMenu);
        EXPECT_TRUE(item.m_bEnabled);
        EXPECT_FALSE(item.m_bTicked || item.m_bSeparator);
    }
    registry.GetHitFilesMenuItems(SString(u"Whooshes"), items);
    // Sorted by name, not in the order written, and without extension or bracketed number. That
    // number is the hit in milliseconds: [1500] gives 1.5 seconds below.
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Library", "Low", "Whoosh Up"}));
    EXPECT_FALSE(items.front().m_bSubMenu);
    registry.GetHitFilesMenuItems(SString(u"Booms"), items);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Boom", "Thud"})) << "only sound files";
    registry.GetHitFilesMenuItems(SString(u"Nothing"), items);
    EXPECT_TRUE(items.empty());

    SHitFileInfo info;
    ASSERT_TRUE(registry.GetHitFileInfo(SString(u"Whooshes"), SString(u"Whoosh Up"), info));
    EXPECT_NEAR(info.GetHitOffset().GetSeconds(), 1.5, 1e-12);
    // The same object supplies the current file and receives the next one. Whoosh Up is the last
    // entry of the last set, so the search wraps round to Booms.
    ASSERT_TRUE(registry.GetNextHitFileInfo(info.GetFile(), info));
    EXPECT_EQ(Utf8(info.GetName()), "Boom") << "after the last set's last file, the first set's first";
    ASSERT_TRUE(registry.GetHitFileInfo(SFileSpec::FromNativePath((Hits() / "Booms" / "Thud.AIFF").string()), info));
    EXPECT_EQ(Utf8(info.GetName()), "Thud");
    ASSERT_TRUE(registry.GetNextHitFileInfo(SFileSpec::FromNativePath((Hits() / "Elsewhere.wav").string()), info));
    EXPECT_EQ(Utf8(info.GetName()), "Boom") << "an unknown file gives the default set's default file";

    // A later scan adds new files and keeps the entries of files that went.
    fs::remove(Hits() / "Booms" / "Thud.AIFF");
    Write("Impacts/Crash.wav");
    // Thud stays on offer after this scan although its file is gone, so an entry in the index is
    // no proof that the file exists.
    registry.LoadHitFileInfo();
    registry.GetHitFileFolderMenuItems(items);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Booms", "Impacts", "Whooshes"}));
    registry.GetHitFilesMenuItems(SString(u"Booms"), items);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"Boom", "Thud"}));
}

// Runs once with a folder that holds a set without files and once with no folder; both must look
// the same to a caller.
TEST_F(HitFilesRegistryTest, WithoutHitFilesThereIsNothingToOffer)
{
    for (const bool folder : {true, false})
    {
        // Destroyed before the folder changes, so that the Get below builds a registry whose scan
        // sees this pass's state.
        SSoundFileMgr::Destroy();
        fs::remove_all(Hits());
        if (folder)
            fs::create_directories(Hits() / "Empty Set");
        SSoundFileMgr& registry = *SSoundFileMgr::Get();
        EXPECT_FALSE(registry.IsHitFilesAvailable()) << folder;
        std::vector<SMenuItemInfo> items(2);
        registry.GetHitFileFolderMenuItems(items);
        EXPECT_TRUE(items.empty()) << folder;
        // The call above emptied the list, so it is filled again to show that this menu clears it
        // too.
        items.resize(2);
        registry.GetHitFilesMenuItems(SString(u"Empty Set"), items);
        EXPECT_TRUE(items.empty()) << folder;
        SHitFileInfo info;
        // An unknown file normally falls back to the default set's default file; with an empty
        // index there is none, and the call reports false.
        EXPECT_FALSE(registry.GetNextHitFileInfo(SFileSpec(), info)) << folder;
    }
}
} // namespace
