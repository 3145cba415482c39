/*
 * Checks which files the engine may delete from its temporary folder, both directly and when the
 * video soundtrack is removed. The fixture points TMPDIR into the test's own tree, so the folder
 * and the files around it can be created and inspected freely. A file counts as the engine's when
 * it lies directly in that folder and is no link; a track counts as the soundtrack by its flag.
 */
#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/session/CEngineTemporaryFiles.h"
#include "engine/session/CEngineTypes.h"
#include "support/ScopedEnvironment.h"

namespace
{
// Converts explicitly from UTF-8, because juce::String's plain char constructor expects ASCII
// only.
juce::File JuceFile(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}
} // namespace

// The constructor redirects the temporary folder before a test body asks for it; m_Tree belongs to
// the base class and already exists by then.
class EngineTemporaryFilesTest : public EngineTest
{
protected:
    EngineTemporaryFilesTest() { m_Environment.Set("TMPDIR", m_Tree.Folder("tmp")); }

    // A track of the session with one region on the file.
    CAudioTrack* TrackOn(const juce::File& file, const juce::String& name)
    {
        CAudioTrack* track = m_Session.createTrack(nullptr);
        track->setName(name);
        AddRegion(*track, file.getFullPathName().toStdString(), 0, 0, 100);
        return track;
    }

    ScopedEnvironment m_Environment;
};

TEST_F(EngineTemporaryFilesTest, OnlyTheMarkedTracksFilesInTheEnginesFolderAreDeleted)
{
    const juce::File folder = CEngineTemporaryFiles::folder();
    ASSERT_TRUE(folder.isDirectory());
    EXPECT_TRUE(folder.getFullPathName().startsWith(juce::String::fromUTF8(m_Tree.Path("tmp").c_str())));

    const juce::File extracted = CEngineTemporaryFiles::newFile(".wav");
    EXPECT_EQ(folder, extracted.getParentDirectory());
    // newFile only chooses a name, so the test has to write the file itself before a deletion can
    // be seen.
    EXPECT_FALSE(extracted.exists());
    ASSERT_TRUE(WriteAudioFile(extracted.getFullPathName().toStdString(), AudioFileKind::Wav, 48000, 2, 1000, Level(0.1f)));
    const juce::File users = JuceFile(Write("My Song.wav", AudioFileKind::Wav, 48000, 2, 1000));

    // The video soundtrack's name alone deletes nothing.
    TrackOn(users, CEngine::kVideoSoundtrackName);
    EXPECT_FALSE(m_Session.deleteVideoSoundtrack());
    EXPECT_EQ(1, m_Session.numTracks());
    EXPECT_TRUE(users.existsAsFile());

    // A marked track goes; of its files only the one the engine made in its folder is deleted.
    CAudioTrack* soundtrack = TrackOn(extracted, "any name");
    AddRegion(*soundtrack, users.getFullPathName().toStdString(), 100, 0, 100);
    soundtrack->setVideoSoundtrack(true);
    EXPECT_TRUE(m_Session.deleteVideoSoundtrack());
    // The unmarked track from above remains; only the marked one was removed.
    EXPECT_EQ(1, m_Session.numTracks());
    EXPECT_FALSE(extracted.exists());
    EXPECT_TRUE(users.existsAsFile());
    EXPECT_FALSE(m_Session.deleteVideoSoundtrack());
}

TEST_F(EngineTemporaryFilesTest, LinksAndPathsThatLeaveTheFolderAreNeverDeleted)
{
    const juce::File folder = CEngineTemporaryFiles::folder();
    const juce::File outside = JuceFile(m_Tree.Write("keep.wav", "audio"));
    const juce::File link = folder.getChildFile("link.wav");
    std::filesystem::create_symlink(outside.getFullPathName().toStdString(), link.getFullPathName().toStdString());
    // A file one level down is refused as well: lying somewhere below the folder is not enough.
    const juce::File sub = folder.getChildFile("sub");
    ASSERT_TRUE(sub.createDirectory());
    const juce::File nested = sub.getChildFile("deep.wav");
    ASSERT_TRUE(nested.replaceWithText("x"));
    const juce::File beside = folder.getParentDirectory().getChildFile("beside.wav");
    ASSERT_TRUE(beside.replaceWithText("x"));

    // In order: a link to a file outside, a path that climbs out through the parent, a file in a
    // subfolder, the folder itself and an empty path.
    const juce::File cases[] = {link, juce::File(folder.getFullPathName() + "/../beside.wav"), nested, folder, juce::File()};
    for (const juce::File& file : cases)
    {
        EXPECT_FALSE(CEngineTemporaryFiles::isEngineFile(file)) << file.getFullPathName();
        EXPECT_FALSE(CEngineTemporaryFiles::deleteEngineFile(file)) << file.getFullPathName();
    }
    EXPECT_TRUE(outside.existsAsFile());
    // Asks for the link itself, as an existence check would follow it to its target.
    EXPECT_TRUE(link.isSymbolicLink());
    EXPECT_TRUE(nested.existsAsFile());
    EXPECT_TRUE(beside.existsAsFile());

    // The counter-check: without a plain file that does get deleted, a function refusing
    // everything would pass.
    const juce::File own = folder.getChildFile("own.wav");
    ASSERT_TRUE(own.replaceWithText("x"));
    EXPECT_TRUE(CEngineTemporaryFiles::deleteEngineFile(own));
    EXPECT_FALSE(own.exists());
}
