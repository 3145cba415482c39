// The checks on a path a host editor hands over: where an export may be written.

#include <sys/stat.h>
#include <unistd.h>

#include "app/host/HostLinkFixture.h"
#include "app/host/SHostTargetPath.h"

namespace
{
using HostTargetPathTest = HostLinkTest;
} // namespace

// The table pairs each path with the form Canonical should give back, an empty result meaning
// refusal. The paths lead to real entries made on disk first, because the answer depends on what
// stands at a path and not just on its spelling.
TEST_F(HostTargetPathTest, OnlyAFileOrAMissingFileInAnExistingFolderIsTaken)
{
    const std::string spot = Folder("Spot");
    // The content is no sound on purpose of the check: Canonical accepts this file all the same,
    // so it looks at the kind of entry and leaves the content to IsOurExport.
    m_Tree.Write("Spot/Music.wav", "not sound");
    ::symlink((spot + "/Music.wav").c_str(), (spot + "/Link.wav").c_str());
    ::mkfifo((spot + "/Pipe.wav").c_str(), 0600);
    ::symlink((m_Tree.Path("Elsewhere") + "/Target.wav").c_str(), (spot + "/Dangling.wav").c_str());
    struct Case
    {
        std::string path;
        std::string canonical; ///< empty: refused
    };
    // Dots and links are resolved before the answer: "/../Spot/./New.aif" comes back as
    // Spot/New.aif, and Link.wav as the Music.wav it points to. A name that exists as a folder,
    // pipe, device or link to a missing target is refused, as are relative paths.
    const Case cases[] = {
        {spot + "/Music.wav", spot + "/Music.wav"},
        {spot + "/New.aif", spot + "/New.aif"},
        {spot + "/../Spot/./New.aif", spot + "/New.aif"},
        {spot + "/Link.wav", spot + "/Music.wav"},
        {"Spot/Music.wav", ""},
        {"", ""},
        {spot, ""},
        {spot + "/", ""},
        {spot + "/Missing/New.aif", ""},
        {spot + "/Pipe.wav", ""},
        {spot + "/Dangling.wav", ""},
        {"/dev/null", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.canonical, SHostTargetPath::Canonical(FromUtf8(c.path)).GetNativePath()) << c.path;
}

TEST_F(HostTargetPathTest, AnExistingFileIsReplacedOnlyWhenItIsOneOfOurExports)
{
    const std::string spot = Folder("Spot");
    ASSERT_TRUE(WriteSoundFile(spot + "/Ours.wav", true));
    ASSERT_TRUE(WriteSoundFile(spot + "/Theirs.wav", false));
    // The bytes QVR4 stand here as plain text behind "RIFF", so finding them somewhere in a file
    // must not be enough to call it an export.
    m_Tree.Write("Spot/Notes.wav", "RIFF....QVR4 in the text");
    // This name is in use, so Theirs.wav moves on to Theirs(3).wav, while Notes.wav has no such
    // neighbour and gets Notes(2).wav. Numbering therefore begins at 2.
    m_Tree.Write("Spot/Theirs(2).wav", "taken as well");

    EXPECT_TRUE(SHostTargetPath::IsOurExport(SFileSpec::FromNativePath(spot + "/Ours.wav")));
    EXPECT_FALSE(SHostTargetPath::IsOurExport(SFileSpec::FromNativePath(spot + "/Theirs.wav")));
    EXPECT_FALSE(SHostTargetPath::IsOurExport(SFileSpec::FromNativePath(spot + "/Notes.wav")));

    struct Case
    {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"Ours.wav", "Ours.wav"},
        {"Missing.wav", "Missing.wav"},
        {"Theirs.wav", "Theirs(3).wav"},
        {"Notes.wav", "Notes(2).wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spot + "/" + c.written,
                  SHostTargetPath::ReplaceableOrUnique(SFileSpec::FromNativePath(spot + "/" + c.name)).GetNativePath())
            << c.name;
}
