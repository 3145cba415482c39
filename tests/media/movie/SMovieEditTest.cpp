/*
 * Tests opening movie files and reading their tracks, times and user data. Fixture movies are
 * written into a temporary folder and opened through SMovieEdit, while damaged ones go from memory
 * straight to SMovie::ReadBoxes. RetrieveContainer turns a user-data item into an atom container,
 * which the tests hand to SAtomParams for single values or to SAtomArray for lists. The last open
 * result in SMovieEdit::m_err and the movie count in SQuickTime are shared by all movies, so the
 * tests compare the count with its value at the start.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/text/SString.h"
#include "foundation/types/SDataBlock.h"
#include "media/LegacyMovieFixture.h"
#include "media/MediaTools.h"
#include "media/movie/SAtomArray.h"
#include "media/movie/SBoxReader.h"
#include "media/movie/SMovie.h"
#include "media/movie/SMovieEdit.h"
#include "media/movie/SQuickTime.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

using legacymovie::Bytes;
using legacymovie::Code;
using legacymovie::Param;

namespace
{
legacymovie::UserDataItem Item(uint32_t type, Bytes data)
{
    return {type, std::move(data)};
}

/** A movie of three sound tracks and a video track, 2.5 s long at a scale of 600, with user data. */
legacymovie::Movie ProjectLikeMovie()
{
    legacymovie::Movie movie;
    movie.timeScale = 600;
    movie.duration = 1500;
    // Two items have the type vers, with the values 0x200 and 9, so a lookup has to settle on one.
    // The name ends in 0x8E, é in Mac Roman, and is also used as an item that is no atom
    // container.
    movie.userData = {
        Item(Code("vers"), {0, 0, 2, 0}),
        Item(Code("name"), {'M', 'i', 'x', ' ', 0x8E}),
        Item(Code("marK"), legacymovie::ArrayContainer({{Param::Text(Code("Mnam"), "Hit"), Param::Long(Code("Msta"), 22050)}})),
        Item(Code("vers"), {0, 0, 0, 9}),
    };
    // The video track sits between the sound tracks, so a search by type has to skip it. The sound
    // tracks differ in media time scale, which tells the tests which one they were given.
    movie.tracks = {{Code("soun"), 44100, 44100, {Item(Code("trkN"), {1})}},
                    {Code("vide"), 2997, 100, {}},
                    {Code("soun"), 48000, 48000, {}},
                    {Code("soun"), 22050, 22050, {}}};
    return movie;
}

class SMovieEditTest : public testing::Test
{
protected:
    std::string WriteMovie(const std::string& name, const legacymovie::Movie& movie)
    {
        const std::string path = m_Tree.Path(name);
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and so does not
        // compile in a function that returns a string.
        EXPECT_TRUE(legacymovie::WriteMovie(path, movie));
        return path;
    }

    TempTree m_Tree;
};
} // namespace

TEST_F(SMovieEditTest, OpensAMovieWithItsTracksTimesAndUserData)
{
    const std::string path = WriteMovie("Project.mov", ProjectLikeMovie());
    const long before = SQuickTime::GetMovieCount();
    {
        // The inner scope ends the movie's life before the last check, which counts on the
        // destructor having run.
        SMovieEdit movie;
        ASSERT_EQ(0, movie.Open(SFileSpec::FromNativePath(path), false));
        EXPECT_EQ(0, SMovieEdit::m_err);
        EXPECT_EQ(before + 1, SQuickTime::GetMovieCount());
        // The file's own scale is 600, yet the movie reports 44100 and converts with it: 2.0 s is
        // 88200 units, and 22050 units are 0.5 s. The length still comes from the file's numbers,
        // 1500 / 600.
        EXPECT_EQ(44100, movie.GetTimeScale());
        EXPECT_DOUBLE_EQ(2.5, movie.GetLength().GetSeconds());
        EXPECT_EQ(88200, movie.STime2MovieTime(2.0));
        EXPECT_DOUBLE_EQ(0.5, movie.MovieTime2STime(22050).GetSeconds());

        // Type 0 stands for tracks of any type.
        EXPECT_EQ(4, movie.NumTracks(0));
        EXPECT_EQ(3, movie.NumTracks(Code("soun")));
        EXPECT_EQ(0, movie.NumTracks(Code("text")));

        // The position goes in as the place to search after and comes out as the place found. It
        // counts tracks of every type: from 2, the next sound track is the third track of the
        // movie, not the third sound track. When none is left, the result is null and the position
        // goes back to 0.
        long position = 0;
        STrack* first = movie.GetNextTrack(&position, Code("soun"));
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(1, position);
        EXPECT_EQ(44100, first->GetMediaTimeScale());
        EXPECT_EQ(0, first->GetUserDataLong(Code("trkN"))) << "1 byte is no long";
        // The long getter gives 0 for an item of the wrong size as well as for a missing one; Find
        // tells the two apart.
        EXPECT_NE(nullptr, first->TheUserData()->Find(Code("trkN")));
        EXPECT_EQ(44100, first->GetTimeScale()) << "the movie's";
        EXPECT_EQ("STrack - 'soun'", Str(first->LogObject()));
        position = 2;
        STrack* third = movie.GetNextTrack(&position, Code("soun"));
        ASSERT_NE(nullptr, third);
        EXPECT_EQ(3, position);
        EXPECT_EQ(48000, third->GetMediaTimeScale());
        position = 3;
        EXPECT_EQ(22050, movie.GetNextTrack(&position, Code("soun"))->GetMediaTimeScale());
        EXPECT_EQ(4, position);
        EXPECT_EQ(nullptr, movie.GetNextTrack(&position, Code("soun")));
        EXPECT_EQ(0, position);
        // Without a position the search starts at the first track.
        EXPECT_EQ(Code("vide"), movie.GetNextTrack(nullptr, Code("vide"))->GetMediaType());

        EXPECT_EQ(0x200, movie.GetUserDataLong(Code("vers"))) << "the first item of the type";
        SString name;
        EXPECT_TRUE(movie.GetUserDataString(name, Code("name")));
        EXPECT_EQ("Mix é", Str(name));
        EXPECT_FALSE(movie.GetUserDataString(name, Code("nope")));
        EXPECT_TRUE(name.IsEmpty());

        // Starts as 1 so that the 0 checked below must have been written by the call.
        int error = 1;
        SAtomArray markers(Code("list"));
        markers.SetContainer(movie.RetrieveContainer(Code("marK"), &error), true);
        EXPECT_EQ(0, error);
        ASSERT_EQ(1, markers.GetCount());
        EXPECT_EQ(22050, markers.SetCurrent(1).GetLongParam(Code("Msta"), 1));
        // Both failures return null, and the error tells them apart: here there is no such item,
        // while the name exists but its bytes do not parse as a container.
        EXPECT_EQ(nullptr, movie.RetrieveContainer(Code("filL"), &error));
        EXPECT_EQ(SUserDataMixin::kUserDataItemNotFound, error);
        EXPECT_EQ(nullptr, movie.RetrieveContainer(Code("name"), &error)) << "no container";
        EXPECT_EQ(SAtomContainer::kInvalidAtomContainerErr, error);

        // Disposing takes effect at once, and the object stays usable: its getters give zero or
        // null, and it can open a file again.
        movie.Dispose();
        EXPECT_EQ(before, SQuickTime::GetMovieCount());
        EXPECT_EQ(0, movie.GetTimeScale());
        EXPECT_EQ(nullptr, movie.TheUserData());
        EXPECT_EQ(0, movie.GetUserDataLong(Code("vers")));
        // Opened again so that the destructor has a movie to dispose of; otherwise the count would
        // already be right without it.
        ASSERT_EQ(0, movie.Open(SFileSpec::FromNativePath(path)));
    }
    EXPECT_EQ(before, SQuickTime::GetMovieCount()) << "the destructor disposes";
}

TEST_F(SMovieEditTest, AMissingOrForeignFileIsNoMovie)
{
    SMovieEdit movie;
    EXPECT_EQ(-43, movie.Open(m_Tree.Spec("Gone.mov")));
    EXPECT_EQ(-43, SMovieEdit::m_err);
    // A folder gives the same error as a missing file. A file that exists but holds no movie gets
    // a different one.
    EXPECT_EQ(-43, movie.Open(SFileSpec::FromNativePath(m_Tree.Folder("AFolder"), true)));
    EXPECT_EQ(SMovie::kNoMovieFound, movie.Open(SFileSpec::FromNativePath(m_Tree.Write("garbage.xyz", "<<not a movie>> just words"))));
    EXPECT_EQ(SMovie::kNoMovieFound, SMovieEdit::m_err);
    EXPECT_FALSE(movie.HasMovie());
}

TEST_F(SMovieEditTest, EveryTruncationOfAMovieFileIsAnErrorAndNeverAReadPastItsEnd)
{
    const Bytes bytes = legacymovie::MovieBytes(ProjectLikeMovie());
    // Starts at 8, the size of one complete box header.
    for (std::size_t size = 8; size < bytes.size(); ++size)
    {
        // The source is told of the first size bytes only, although the rest of the movie follows
        // in memory. Reading on would find valid data, so the error code is what shows that the
        // cut was noticed.
        const SMemoryBoxSource source(bytes.data(), size);
        std::shared_ptr<SMovie> movie;
        const int error = SMovie::ReadBoxes(source, movie);
        // Cut right after the file-type box, what is left is a box file without a movie.
        EXPECT_EQ(size == 20 ? SMovie::kNoMovieFound : SMovie::kInvalidMovie, error) << "cut to " << size;
        EXPECT_EQ(nullptr, movie);
    }
    // The whole file has to be accepted, or the loop above would prove nothing more than that
    // every input is refused.
    const SMemoryBoxSource whole(bytes);
    std::shared_ptr<SMovie> movie;
    EXPECT_EQ(0, SMovie::ReadBoxes(whole, movie));
}

TEST_F(SMovieEditTest, LyingSizesInsideTheMovieAreErrors)
{
    // The user data: an item whose size says more than the user data holds.
    legacymovie::Movie lying = ProjectLikeMovie();
    // With no tracks and no terminator, the item's 4 data bytes are the last of the file, so its
    // header can be found by counting back 12 bytes.
    lying.tracks.clear();
    lying.userData = {Item(Code("sDoc"), {1, 2, 3, 4})};
    lying.userDataTerminator = false;
    Bytes bytes = legacymovie::MovieBytes(lying);
    const std::size_t item = bytes.size() - 12; // the item's header: 8 bytes, then 4 of data
    // Makes sure that the type code is where the count puts it before the size in front of it is
    // changed.
    ASSERT_EQ('s', bytes[item + 4]);
    // The size was 12, so 13 claims a single byte more than there is.
    bytes[item + 3] = 13;
    std::shared_ptr<SMovie> movie;
    EXPECT_EQ(SMovie::kInvalidMovie, SMovie::ReadBoxes(SMemoryBoxSource(bytes), movie));

    // A movie header too short for its times.
    const Bytes mvhd = legacymovie::Box(Code("mvhd"), Bytes(12, 0));
    const Bytes moov = legacymovie::Box(Code("moov"), mvhd);
    EXPECT_EQ(SMovie::kInvalidMovie, SMovie::ReadBoxes(SMemoryBoxSource(moov), movie));
    EXPECT_EQ(SMovie::kInvalidMovie, SMovie::ReadBoxes(SMemoryBoxSource(legacymovie::Box(Code("moov"), {})), movie))
        << "no movie header";
}

TEST_F(SMovieEditTest, OtherMediaFilesOpenThroughFFmpegWithoutUserData)
{
    const std::string wav = m_Tree.Path("tone.wav");
    ASSERT_TRUE(WriteAudioFile(wav, AudioFileKind::Wav, 48000, 2, 48000, SineSignal(48000, 440)));
    SMovieEdit movie;
    ASSERT_EQ(0, movie.Open(SFileSpec::FromNativePath(wav)));
    ASSERT_FALSE(movie.GetMovie()->HasMovieBox());
    EXPECT_EQ(1, movie.NumTracks(Code("soun")));
    EXPECT_EQ(48000, movie.GetNextTrack(nullptr, 0)->GetMediaTimeScale());
    EXPECT_NEAR(1.0, movie.GetLength().GetSeconds(), 0.01);
    // An open movie without user data gives an empty list, not null; null is what a disposed movie
    // gives.
    EXPECT_TRUE(movie.TheUserData()->Items().empty());
    EXPECT_EQ(nullptr, movie.RetrieveContainer(Code("sDoc")));
}

TEST_F(SMovieEditTest, UserDataAddedToAMovieWrittenByFFmpegIsFoundBesideItsTracks)
{
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string path = m_Tree.Path("clip.mov");
    ASSERT_TRUE(RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "mjpeg",
                         "-c:a", "pcm_s16be", "-shortest", path}));
    const Bytes document = legacymovie::ParamsContainer({Param::Long(Code("xxx1"), 150)});
    // Changes the file in place, so ffprobe, when installed, checks with a second reader that the
    // streams survived.
    ASSERT_TRUE(legacymovie::AddUserDataToMovie(path, {Item(Code("sDoc"), document)}));
    if (HaveTool("ffprobe"))
    {
        std::string streams;
        EXPECT_TRUE(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path}, &streams));
        EXPECT_EQ("video\naudio\n", streams) << "the rewritten file is still a movie";
    }

    SMovieEdit movie;
    ASSERT_EQ(0, movie.Open(SFileSpec::FromNativePath(path)));
    EXPECT_TRUE(movie.GetMovie()->HasMovieBox());
    EXPECT_EQ(1, movie.NumTracks(Code("vide")));
    EXPECT_EQ(1, movie.NumTracks(Code("soun")));
    EXPECT_NEAR(1.0, movie.GetLength().GetSeconds(), 0.05);
    SAtomParams settings;
    settings.SetContainer(movie.RetrieveContainer(Code("sDoc")), true);
    // Also proves that the item was found: without a container the getter would give 0.
    EXPECT_EQ(150, settings.GetLongParam(Code("xxx1"), 1));
}

TEST_F(SMovieEditTest, ALegacyProjectWrittenWithTheTestWriterReadsBackThroughTheMovieLayer)
{
    const std::string kick = m_Tree.Write("Audio/Kick.wav");
    // The project has no tracks at all; its content is entirely in user data. Items built with
    // ParamsContainer hold their values at the root, those built with ArrayContainer hold them in
    // elements.
    legacymovie::Movie project;
    project.userData = {
        Item(Code("filL"), legacymovie::ParamsContainer({
                               Param::Raw(Code("File"), legacymovie::AliasRecord({"Kick.wav", kick})),
                               Param::Raw(Code("File"), legacymovie::AliasRecord({"Snare.wav", "/Users/ann/Snare.wav"})),
                           })),
        Item(Code("seqL"), legacymovie::ArrayContainer({{
                               Param::Long(Code("Etyp"), Code("eFIL")),
                               Param::Text(Code("Enam"), "Kick"),
                               Param::Range(Code("Erng"), 44100, 132300),
                               Param::Long(Code("Eflg"), 0x100),
                               Param::Long(Code("Erfd"), 44100),
                               Param::Long(Code("Esrc"), 1),
                           }})),
        Item(Code("volU"), legacymovie::ArrayContainer({{Param::Long(Code("Msta"), 0), Param::Long(Code("Msvl"), 128)}})),
        Item(Code("sDoc"), legacymovie::ParamsContainer({Param::Long(Code("xxx1"), 150)})),
    };
    const std::string path = WriteMovie("Old Project", project);

    SMovieEdit movie;
    ASSERT_EQ(0, movie.Open(SFileSpec::FromNativePath(path)));
    EXPECT_EQ(0, movie.NumTracks(0));

    SAtomParams files;
    files.SetContainer(movie.RetrieveContainer(Code("filL")), true);
    SFileSpec first;
    // The handle is a temporary that lives to the end of this statement, long enough for the call
    // but not for keeping the raw pointer.
    ASSERT_EQ(0, SQuickTime::SetAlias(first, files.GetHandleParam(Code("File"), 1).get()));
    EXPECT_EQ(kick, first.GetNativePath());
    SFileSpec second;
    // Setting an alias succeeds even when its file is missing, so a caller has to ask Exists
    // before using the result.
    ASSERT_EQ(0, SQuickTime::SetAlias(second, files.GetHandleParam(Code("File"), 2).get()));
    EXPECT_FALSE(second.Exists()) << "the second file is missing";
    // Null after the last file is how a caller that counts upwards can find the end of the list.
    EXPECT_EQ(nullptr, files.GetHandleParam(Code("File"), 3));

    SAtomArray elements(Code("list"));
    elements.SetContainer(movie.RetrieveContainer(Code("seqL")), true);
    ASSERT_EQ(1, elements.GetCount());
    SAtomParams& element = elements.SetCurrent(1);
    EXPECT_EQ(static_cast<long>(Code("eFIL")), element.GetLongParam(Code("Etyp"), 1));
    // 132300 / 44100 is 3.0 s, the stored end of the range.
    EXPECT_DOUBLE_EQ(3.0, element.GetRangeParam(Code("Erng"), 1).GetEnd().GetSeconds());
    EXPECT_EQ(0x100, element.GetLongParam(Code("Eflg"), 1));
    EXPECT_EQ(44100, element.GetLongParam(Code("Erfd"), 1));
    // The size pointer may be null when a caller just wants to know whether the value is there.
    EXPECT_EQ(nullptr, element.GetParamData(Code("Elfd"), 1, nullptr));

    SAtomArray volume(Code("list"));
    volume.SetContainer(movie.RetrieveContainer(Code("volU")), true);
    EXPECT_EQ(128, volume.SetCurrent(1).GetLongParam(Code("Msvl"), 1));

    SAtomParams document;
    document.SetContainer(movie.RetrieveContainer(Code("sDoc")), true);
    EXPECT_EQ(150, document.GetLongParam(Code("xxx1"), 1));
    EXPECT_EQ(nullptr, document.GetParamData(Code("xxx5"), 1, nullptr));
    EXPECT_EQ(nullptr, movie.RetrieveContainer(Code("marK")));
}
