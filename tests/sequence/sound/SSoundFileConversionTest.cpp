// The registry's conversion of files the toolkit's readers cannot open, done by the installed
// services' own answer: FFmpeg decodes them into 16-bit 48 kHz stereo WAV files in the
// program's folder for converted files, which the registry then plays.
#include "sequence/sound/RegistryFixture.h"

#include "platform/process/Process.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace sound_file_conversion_test
{
using namespace registry;

namespace
{
std::string Tool(const std::string& program, const std::vector<std::string>& args)
{
    std::string output, errors;
    platform::RunProgram(program, args, &output, &errors);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

/** Makes a file with the ffmpeg command; false when it could not. */
bool Make(const fs::path& path, std::vector<std::string> args)
{
    args.insert(args.begin(), {"-hide_banner", "-nostdin", "-v", "error", "-y"});
    args.push_back(path.string());
    std::string output, errors;
    platform::RunProgram("/usr/bin/ffmpeg", args, &output, &errors);
    std::error_code error;
    return fs::file_size(path, error) > 0 && !error;
}

class ConversionTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The services' own answers: the conversion is the real one.
        SetSoundFileServices(nullptr);
    }
};
} // namespace

TEST_F(ConversionTest, FilesOnlyFfmpegReadsPlayFromA48kStereoWavInTheProgramsFolder)
{
    const std::vector<std::string> tone = {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=3"};
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        bool converted;
    } cases[] = {
        {"tune.mp3", {"-c:a", "libmp3lame", "-ac", "1"}, true},
        {"tune.m4a", {"-c:a", "aac", "-ac", "2"}, true},
        {"movie.mov", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-c:v", "mpeg4", "-c:a", "aac",
                       "-ac", "6"}, true},
        {"tune.flac", {"-c:a", "flac"}, false}, // the toolkit reads FLAC itself
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path source = Root() / "media" / c.name;
        fs::create_directories(source.parent_path());
        std::vector<std::string> args = tone;
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!Make(source, args))
            GTEST_SKIP() << "the ffmpeg command cannot write " << c.name << " here";

        short result = -1;
        SSoundFile* file = Open(SFileSpec::FromNativePath(source.string()), SSoundFileFlags::eProjectFile, &result);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(file->IsOpened());
        EXPECT_NEAR(file->GetFileLength().GetSeconds(), 3.0, 0.06);
        const fs::path played = file->GetFile().GetNativePath();
        if (!c.converted)
        {
            EXPECT_EQ(played, source);
            continue;
        }
        EXPECT_EQ(played.parent_path(), Common() / "Sound Files Converted");
        EXPECT_EQ(played.extension(), ".wav");
        EXPECT_EQ(file->GetSampleRate(), 48000);
        EXPECT_EQ(Tool("/usr/bin/sox", {"--i", "-r", played.string()}), "48000");
        EXPECT_EQ(Tool("/usr/bin/sox", {"--i", "-c", played.string()}), "2");
        EXPECT_EQ(Tool("/usr/bin/sox", {"--i", "-b", played.string()}), "16");
        EXPECT_TRUE(fs::exists(source)) << "the source stays";
    }
    EXPECT_EQ(Registry().GetOpenFiles().size(), 4u);
}

// A file that neither the toolkit nor FFmpeg reads opens nothing, with the converter's code,
// and leaves nothing in the folder.
TEST_F(ConversionTest, AFileNothingReadsOpensNothing)
{
    const fs::path junk = Root() / "junk.mp3";
    fs::create_directories(junk.parent_path());
    std::ofstream(junk) << "no audio in here";
    short result = 0;
    EXPECT_EQ(Open(SFileSpec::FromNativePath(junk.string()), SSoundFileFlags::eProjectFile, &result), nullptr);
    EXPECT_EQ(result, 1);
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(Common() / "Sound Files Converted", error) || error) << "no partial conversion left";
    EXPECT_TRUE(Registry().GetOpenFiles().empty());
}

} // namespace sound_file_conversion_test
