// A project holding a user's audio clip opens with the clip's crossfade and trims, plays its
// two auto-fit parts, and saves the clip again as it was read.
#include "project/document/SProjectData.h"

#include "project/document/ProjectDocumentFixture.h"
#include "sequence/cues/SSeqElementFile.h"
#include "support/AudioFixture.h"

namespace projectdoc
{
namespace
{
// Opens a project with one audio-file clip, checks the values read, then the two sound clips its
// track builds, and finally what is saved. The sound lasts 60 s; trims of 2 s and 3 s leave 55 s
// of source for a clip of 40 s, so it plays as a head and a tail joined by a crossfade. A second
// open and save must reproduce the first save exactly.
const std::string kClipProject = R"(<?xml version="1.0"?>
<Project version="101">
  <FileList><File><URL>@ROOT@/take.wav</URL><Filename>take.wav</Filename><Length>60.0</Length></File></FileList>
  <SeqTrack class="Sequence"><usage>Group</usage>
    <SeqTrack class="Edit"><usage>Markers</usage></SeqTrack>
    <SeqTrack class="Sequence" name="Takes"><usage>Audio</usage>
      <Element type="FileBlock" name="Take" enabled="true" selected="false">
        <start>4.0</start><length>40.0</length><duration>40.0</duration><flags>48</flags>
        <SoundFileIndex>1</SoundFileIndex>
        <CrossFadeStart>18.0</CrossFadeStart><CrossFadeLength>6.0</CrossFadeLength>
        <TrimStart>2.0</TrimStart><TrimEnd>3.0</TrimEnd>
      </Element>
    </SeqTrack>
  </SeqTrack>
</Project>
)";

// Replaces every placeholder, six characters long, with the test's folder. The search resumes
// where the text was just inserted, so the root must not contain the placeholder itself.
std::string WithRoot(std::string text, const fs::path& root)
{
    for (size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at))
        text.replace(at, 6, root.string());
    return text;
}
} // namespace

using SProjectDataFileClipTest = ProjectDocumentTest;

TEST_F(SProjectDataFileClipTest, AnAudioFileClipOpensPlaysItsPartsAndSavesAsItWasRead)
{
    // 22050 frames a second times 60 gives the 60 s the project's file list states. The sound has
    // to exist before the project opens, because the clip's source is expected to be open later.
    ASSERT_TRUE(WriteAudioFile((Root() / "take.wav").string(), AudioFileKind::Wav, 22050.0, 1, 22050L * 60,
                               SineSignal(22050.0, 220.0)));
    const SFileSpec file = Write("clip.seq", WithRoot(kClipProject, Root()));
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    // Delivers the broadcasts still waiting from the open before the tracks are examined.
    Flush();

    SSeqTrack::TrackList tracks;
    document.GetRootTrack()->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
    ASSERT_FALSE(tracks.empty());
    auto* takes = dynamic_cast<SSeqTrack*>(tracks.front().get());
    ASSERT_NE(takes, nullptr);
    ASSERT_EQ(takes->GetNumElements(), 1u);
    const auto* clip = dynamic_cast<const SSeqElementFile*>(takes->GetElement(0).get());
    ASSERT_NE(clip, nullptr) << "the factory makes audio-file clips";
    EXPECT_NEAR(clip->GetStart().GetSeconds(), 4.0, 1e-9);
    EXPECT_NEAR(clip->GetDuration().GetSeconds(), 40.0, 1e-9);
    EXPECT_NEAR(clip->GetCrossfadeTime().GetSeconds(), 18.0, 1e-9);
    EXPECT_NEAR(clip->GetCrossfadeLength().GetSeconds(), 6.0, 1e-9);
    EXPECT_NEAR(clip->GetClipStart().GetSeconds(), 2.0, 1e-9);
    // The end trim is a distance back from the end of the sound, not a position in it.
    EXPECT_NEAR(clip->GetClipEnd().GetSeconds(), 3.0, 1e-9);
    ASSERT_NE(clip->GetSourceFile(), nullptr);
    EXPECT_TRUE(clip->DoAutoFit());

    // The track's clips: the head from the trimmed start, the tail up to the trimmed end.
    EXPECT_TRUE(clip->GetSourceFile()->IsOpened());
    // Fills the list that GetSoundClips returns, so it has to run first.
    takes->BuildSoundClipVector();
    const std::vector<SSoundClip>& clips = takes->GetSoundClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_NEAR(clips[0].GetDestination().GetSeconds(), 4.0, 1e-9);
    EXPECT_NEAR(clips[0].GetSourceRange().GetStart().GetSeconds(), 2.0, 1e-9);
    // 60 s of sound less the 3 s end trim.
    EXPECT_NEAR(clips[1].GetSourceRange().GetEnd().GetSeconds(), 57.0, 1e-9);
    // The crossfade time counts from the clip's own start, so on the timeline the tail enters at
    // 22 s.
    EXPECT_NEAR(clips[1].GetDestination().GetSeconds(), 4.0 + 18.0, 1e-9) << "the crossfade begins at 18 s";

    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "clip-again.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    const std::string text = Read(saved);
    // Times are saved with ten decimals, 18.0 becoming 18.0000000000, so the saved text cannot be
    // compared whole with the project as it was written above; single nodes are looked for
    // instead.
    for (const char* node : {"type=\"FileBlock\"", "<CrossFadeStart>18.0000000000</CrossFadeStart>",
                             "<CrossFadeLength>6.0000000000</CrossFadeLength>", "<TrimStart>2.0000000000</TrimStart>",
                             "<TrimEnd>3.0000000000</TrimEnd>", "<duration>40.0000000000</duration>"})
        EXPECT_NE(text.find(node), std::string::npos) << node << "\n" << text;
    // Read back from that save (a copy: the document holds its file) and saved again: the
    // whole file the same.
    const SFileSpec copy = Write("clip-copy.seq", text);
    SProjectData reopened;
    ASSERT_EQ(OpenSilently(reopened, copy), 0);
    const SFileSpec again = SFileSpec::FromNativePath((Root() / "clip-third.seq").string());
    ASSERT_EQ(reopened.Save(again, false, nullptr, nullptr), 0);
    // Here the whole text can be compared, since both sides were written by Save.
    EXPECT_EQ(Read(again), text);
    reopened.Destroy();
}
} // namespace projectdoc
