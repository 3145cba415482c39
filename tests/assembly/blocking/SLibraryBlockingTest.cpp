/*
 * Exercises a library of cue blockings through lookup, creation, copying, saving and reopening.
 * The fixture turns the cue descriptions into an opened library file in a folder of its own, and
 * further libraries start either from a path or as an empty document. Layer file paths get the
 * longest trace: they are read as full paths, written under a new folder, reread by a second
 * library object and written back. Each step there uses the file the previous one left on disk, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assembly/BlockingFixture.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "assembly/blocking/XName.h"

namespace
{
std::string LibraryBlockingText(const SString& s)
{
    return Utf8(s);
}

// A file that cannot be opened yields an empty string instead of an error, so the text checks of
// the caller are what fail then.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cue 202 carries one layer path relative to the library file and one absolute path, so a test can
// follow both kinds through the same save.
std::vector<BlxCue> TwoCues()
{
    BlxCue first(101, "First");
    first.Tempo(100, 4, 16).Block("Intro", 4, "B", {2}).Block("End", 4, "E", {});
    BlxCue second(202, "Second");
    second.Tempo(90).Block("Only", 6, "BE", {});
    second.File("Layers/drums.wav", "Drums", 1, true).File("/abs/bass.wav", "Bass", 2, false);
    return {first, second};
}
} // namespace

TEST(SLibraryBlocking, GivesEachCuesBlockingByCatalogueId)
{
    BlockingFixture file(TwoCues());
    ASSERT_TRUE(file.IsOpen());
    SCueBlockingInfo* first = file.Cue(101);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LibraryBlockingText(first->GetName()), "First");
    EXPECT_EQ(first->GetBlockCount(), 2);
    // Block numbers start at 1, so 2 is the block "End", the one flagged "E".
    EXPECT_TRUE(first->Get(2)->IsEnding());
    EXPECT_DOUBLE_EQ(first->GetBPM(), 100.0);
    EXPECT_EQ(LibraryBlockingText(file.Cue(202)->GetName()), "Second");
    EXPECT_EQ(file.Cue(303), nullptr);

    std::vector<std::unique_ptr<SCueBlockingInfo>> all;
    // The assertion on the count must stop the test here, because the next check indexes the
    // second element.
    ASSERT_EQ(file.File().GetBlocking(all), 2);
    EXPECT_EQ(LibraryBlockingText(all[1]->GetID()), "202");
}

TEST(SLibraryBlocking, OpeningFailsForBrokenFilesAndCreatesAnEmptyDocumentWithoutFile)
{
    BlockingFixture file(TwoCues());
    const auto broken = file.Folder() / "Broken.BLX";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened below. Both elements are left unclosed, so the XML is malformed.
    std::ofstream(broken) << "<Libraries><Library>";
    const SFileSpec brokenSpec = SFileSpec::FromNativePath(broken.string());
    SLibraryBlocking blocking(&brokenSpec);
    EXPECT_FALSE(blocking.Open(&brokenSpec));

    SLibraryBlocking fresh;
    ASSERT_TRUE(fresh.Open(nullptr));
    std::vector<std::unique_ptr<SCueBlockingInfo>> all;
    EXPECT_EQ(fresh.GetBlocking(all), 0);
    EXPECT_EQ(fresh.GetBlocking(101), nullptr);
}

TEST(SLibraryBlocking, CreatesAndCopiesBlockings)
{
    BlockingFixture source(TwoCues());
    SLibraryBlocking target;
    ASSERT_TRUE(target.Open(nullptr));
    EXPECT_EQ(target.CreateBlocking(false), nullptr);

    std::unique_ptr<SCueBlockingInfo> created = target.CreateBlocking(true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(LibraryBlockingText(created->GetID()), "0");
    EXPECT_FALSE(created->GetAttributeString(XNameText("GUID"), SString()).IsEmpty());
    EXPECT_EQ(created->GetBlockCount(), 0);

    std::unique_ptr<SCueBlockingInfo> copy = target.AddBlocking(*source.Cue(101));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetBlockCount(), 2);
    ASSERT_NE(target.GetBlocking(101), nullptr);
    EXPECT_TRUE(*target.GetBlocking(101) == *source.Cue(101));
    std::vector<std::unique_ptr<SCueBlockingInfo>> all;
    // The two are the blocking made by CreateBlocking and the copy of cue 101; creating one
    // already puts it into the document.
    EXPECT_EQ(target.GetBlocking(all), 2);
}

TEST(SLibraryBlocking, LayerFilesResolveAgainstTheFileAndMoveWithIt)
{
    BlockingFixture file(TwoCues());
    SCueBlockingInfo* second = file.Cue(202);
    std::vector<SCueAudioFileInfo> layers;
    ASSERT_EQ(second->GetSoundFiles(layers), 2);
    EXPECT_EQ(layers[0].file.GetNativePath(), (file.Folder() / "Layers/drums.wav").string());
    EXPECT_EQ(LibraryBlockingText(layers[0].name), "Drums");
    EXPECT_EQ(layers[0].layer, 1);
    EXPECT_EQ(layers[1].file.GetNativePath(), "/abs/bass.wav");
    EXPECT_EQ(layers[1].layer, 2);

    // Saved into a sub-folder, the layer file inside the old folder is stored as it is now
    // reached: absolutely, since it no longer lies below the file's folder.
    std::filesystem::create_directories(file.Folder() / "Moved");
    const auto moved = file.Folder() / "Moved" / "Library.BLX";
    const SFileSpec movedSpec = SFileSpec::FromNativePath(moved.string());
    ASSERT_TRUE(file.File().Save(&movedSpec, false, false));
    const std::string text = FileText(moved);
    // Searching backwards from position 0 can match only at the very start, so any text before the
    // root element fails the check.
    EXPECT_EQ(text.rfind("<Libraries", 0), 0u) << "the root element without declaration";
    // The enclosing ">" and "<" make the path match the whole element text, not just a part of it.
    EXPECT_NE(text.find(">" + (file.Folder() / "Layers/drums.wav").string() + "<"), std::string::npos) << text;

    // A second library object reads the saved file, so the paths compared below come from disk and
    // not from the first object's memory.
    SLibraryBlocking reopened(&movedSpec);
    ASSERT_TRUE(reopened.Open(&movedSpec));
    std::vector<SCueAudioFileInfo> again;
    ASSERT_EQ(reopened.GetBlocking(202)->GetSoundFiles(again), 2);
    EXPECT_EQ(again[0].file.GetNativePath(), layers[0].file.GetNativePath());
    EXPECT_EQ(again[1].file.GetNativePath(), "/abs/bass.wav");

    // Saved back into the original folder, the path is relative again.
    const SFileSpec back = SFileSpec::FromNativePath((file.Folder() / "Back.BLX").string());
    ASSERT_TRUE(reopened.Save(&back, false, false));
    EXPECT_NE(FileText(file.Folder() / "Back.BLX").find("relative=\"Yes\""), std::string::npos);
    EXPECT_NE(FileText(file.Folder() / "Back.BLX").find(">Layers/drums.wav<"), std::string::npos);
}
