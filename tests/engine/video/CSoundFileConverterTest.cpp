/*
 * Runs CSoundFileConverter on sources made with ffmpeg and inspects the WAV files it leaves on
 * disk. Each test gets two trees: one stands in for the common folder, so the converted files in
 * it can be counted, and the other holds the sources. A source path goes in as an SFileSpec, and
 * convertToWav hands back the converted file's spec and an error code. The tests then probe that
 * file's format, length, sound, place and time stamp.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/video/CSoundFileConverter.h"
#include "engine/video/SoundtrackFixture.h"
#include "foundation/system/SLocation.h"
#include "support/FakeProgressBox.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{
/** A common folder of the test's own. */
class CSoundFileConverterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variable is set before SLocation is destroyed, so that whatever SLocation sets up
        // next finds this test's folder and not an earlier one.
        m_Environment.Set("TW_COMMON_FOLDER", m_Common.Path());
        SLocation::Destroy();
    }
    // Runs before the fixture's members are destroyed, so no SLocation set up during the test
    // outlasts its folder.
    void TearDown() override { SLocation::Destroy(); }

    // Built from the test's own tree without asking SLocation, so comparing against it also checks
    // that the converter follows TW_COMMON_FOLDER.
    std::string Folder() const { return m_Common.Path(CSoundFileConverter::kFolderName); }

    TempTree m_Common;
    TempTree m_Sources;
    ScopedEnvironment m_Environment;
};
} // namespace

// Files the toolkit cannot read become 16-bit 48 kHz stereo WAV files in the folder of converted
// sound files, sounding like their source.
TEST_F(CSoundFileConverterTest, ConvertsCompressedSoundAndVideoSoundToWav)
{
    // The source is at 44.1 kHz, so the 48000 probed below shows that the sound was resampled.
    const std::string wav = WriteSoundtrack(m_Sources.Path("source.wav"), 3.0, 44100.0);
    const struct
    {
        const char* name;
        std::vector<std::string> codec;
    } kinds[] = {
        {"song.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"song.flac", {"-c:a", "flac"}},
        {"song.m4a", {"-c:a", "aac"}},
    };
    std::vector<std::string> sources;
    for (const auto& kind : kinds)
    {
        // ffmpeg applies options to the file named after them, so the codec arguments must stand
        // between the input and the output path.
        std::vector<std::string> args = {"-i", wav};
        args.insert(args.end(), kind.codec.begin(), kind.codec.end());
        args.push_back(m_Sources.Path(kind.name));
        ASSERT_TRUE(MakeWithFfmpeg(args, m_Sources.Path(kind.name)));
        sources.push_back(m_Sources.Path(kind.name));
    }
    for (const std::string& source : sources)
    {
        SFileSpec converted;
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int error = -1;
        ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(source), converted, nullptr, error)) << source;
        EXPECT_EQ(0, error);
        const std::string path = converted.GetNativePath();
        EXPECT_EQ(fs::path(Folder()), fs::path(path).parent_path());
        EXPECT_EQ(".wav", fs::path(path).extension().string());
        EXPECT_EQ(0u, fs::path(path).filename().string().find("song-")) << path;
        EXPECT_EQ("pcm_s16le", Probe(path, "stream=codec_name"));
        EXPECT_EQ("48000", Probe(path, "stream=sample_rate"));
        EXPECT_EQ("2", Probe(path, "stream=channels"));
        // Lossy codecs can pad the sound at its ends, hence a tolerance of 0.06 s, which is 2880
        // samples at 48 kHz.
        EXPECT_NEAR(3.0, ProbeNumber(path, "stream=duration"), 0.06) << source;
        EXPECT_GT(StepCorrelation(path, 0, 3.0), 0.95) << source;
        EXPECT_GT(StepCorrelation(path, 1, 3.0), 0.95) << source;
    }
    // Three sources of one name and different kinds never share a converted file.
    EXPECT_EQ(3u, static_cast<size_t>(std::distance(fs::directory_iterator(Folder()), {})));

    // The video comes after the count of three because its conversion puts one more file into the
    // same folder.
    const VideoFiles& files = VideoFiles::Get();
    SFileSpec converted;
    int error = -1;
    ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(files.mov), converted, nullptr, error));
    EXPECT_NEAR(10.0, ProbeNumber(converted.GetNativePath(), "stream=duration"), 0.05);
}

// A conversion newer than its source is used again; a source changed since is converted anew.
// Sources of one name in two folders get two files.
TEST_F(CSoundFileConverterTest, ReusesAConversionUntilTheSourceChanges)
{
    const std::string wav = WriteSoundtrack(m_Sources.Path("source.wav"), 1.0);
    const std::string first = m_Sources.Path("a/take.mp3");
    const std::string second = m_Sources.Path("b/take.mp3");
    // ffmpeg does not create missing folders, so both must exist before the takes are written.
    m_Sources.Folder("a");
    m_Sources.Folder("b");
    ASSERT_TRUE(MakeWithFfmpeg({"-i", wav, "-c:a", "libmp3lame", first}, first));
    // Cut to 0.5 s against 1 s for the first take, so that the length later tells which one was
    // converted.
    ASSERT_TRUE(MakeWithFfmpeg({"-i", wav, "-t", "0.5", "-c:a", "libmp3lame", second}, second));

    SFileSpec one;
    SFileSpec two;
    int error = 0;
    ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(first), one, nullptr, error));
    ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(second), two, nullptr, error));
    EXPECT_NE(one.GetNativePath(), two.GetNativePath());
    EXPECT_EQ(one.GetNativePath(), CSoundFileConverter::convertedFileFor(SFileSpec::FromNativePath(first)).GetNativePath());

    // Marked as made long ago, yet still newer than its source: used as it is.
    const auto sourceTime = fs::last_write_time(first);
    // The exact time also serves as a mark: a rewritten file would lose it, which the last check
    // of this step would notice.
    fs::last_write_time(one.GetNativePath(), sourceTime + std::chrono::seconds(1));
    SFileSpec again;
    // Passed only from here on, so its count leaves out the two conversions above: 0 after the
    // reuse, 1 after the source has changed.
    FakeProgressBox box;
    ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(first), again, &box, error));
    EXPECT_EQ(one.GetNativePath(), again.GetNativePath());
    EXPECT_EQ(0, box.begun) << "nothing was decoded";
    EXPECT_EQ(sourceTime + std::chrono::seconds(1), fs::last_write_time(one.GetNativePath()));

    // The source changes (it is now the shorter take): converted again.
    fs::copy_file(second, first, fs::copy_options::overwrite_existing);
    // The copy alone could leave the source less than a second newer than before, and so older
    // than the WAV at sourceTime + 1 s. At + 10 s it is clearly 9 s newer.
    fs::last_write_time(first, sourceTime + std::chrono::seconds(10));
    ASSERT_TRUE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(first), again, &box, error));
    EXPECT_EQ(1, box.begun);
    EXPECT_NEAR(0.5, ProbeNumber(again.GetNativePath(), "stream=duration"), 0.06);
}

TEST_F(CSoundFileConverterTest, SourcesWithoutSoundOrFileAreNotConverted)
{
    const VideoFiles& files = VideoFiles::Get();
    // Code 1 stands for a file that is there but gives no sound, code 2 for a path that names no
    // file: a missing one, a folder or, further down, an empty spec.
    const struct
    {
        std::string source;
        int error;
    } cases[] = {
        {files.silent, 1},
        {m_Sources.Write("notes.mp3", "no sound in here"), 1},
        {m_Sources.Path("missing.mp3"), 2},
        {m_Sources.Path(), 2},
    };
    for (const auto& each : cases)
    {
        // A made-up path that must survive the call: a failed conversion leaves the caller's spec
        // as it was.
        SFileSpec converted = SFileSpec::FromNativePath("/unchanged");
        int error = 0;
        EXPECT_FALSE(CSoundFileConverter::convertToWav(SFileSpec::FromNativePath(each.source), converted, nullptr, error))
            << each.source;
        EXPECT_EQ(each.error, error) << each.source;
        EXPECT_EQ("/unchanged", converted.GetNativePath());
    }
    SFileSpec converted;
    int error = 0;
    EXPECT_FALSE(CSoundFileConverter::convertToWav(SFileSpec(), converted, nullptr, error));
    EXPECT_EQ(2, error);
    std::error_code status;
    // The folder may not exist when nothing was converted, and a directory_iterator on a missing
    // folder throws. No folder therefore counts as 0 files, while a leftover partial file would
    // fail the check.
    EXPECT_EQ(0u, fs::is_directory(Folder(), status) ? static_cast<size_t>(std::distance(fs::directory_iterator(Folder()), {})) : 0u);
}

// The source's name is cleaned before it names a file, and a name of dots still names a file
// inside the folder.
TEST_F(CSoundFileConverterTest, ConvertedNamesStayInsideTheFolder)
{
    // None of these sources is created, so the name has to come from the path alone.
    for (const char* name : {"..mp3", "a:b.mp3", ".hidden.flac"})
    {
        const SFileSpec file = CSoundFileConverter::convertedFileFor(SFileSpec::FromNativePath(m_Sources.Path(name)));
        ASSERT_TRUE(file.IsValid()) << name;
        const fs::path path(file.GetNativePath());
        EXPECT_EQ(fs::path(Folder()), path.parent_path()) << name;
        // The parent check cannot catch this case: parent_path only strips the last part, so a
        // path ending in ".." would still show the folder as its parent.
        EXPECT_NE("..", path.filename().string()) << name;
        EXPECT_EQ(".wav", path.extension().string()) << name;
        EXPECT_EQ(std::string::npos, path.filename().string().find(':')) << name;
    }
}
