#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/video/CMediaInput.h"
#include "engine/video/VideoFixture.h"
#include "support/TempTree.h"

namespace
{
juce::String MediaInputText(const std::string& path)
{
    return juce::String::fromUTF8(path.c_str());
}
} // namespace

TEST(CMediaInputTest, OpensMediaFilesByContentWhateverTheirExtension)
{
    const VideoFiles& files = VideoFiles::Get();
    for (const std::string& path : {files.mov, files.mp4, files.avi, files.silent, files.unknown})
    {
        CMediaInput input;
        int error = -1;
        ASSERT_TRUE(input.open(MediaInputText(path), error)) << path << ": " << input.lastError();
        EXPECT_NEAR(10.0, input.durationInSeconds(), 0.05) << path;
        EXPECT_GE(input.bestStream(AVMEDIA_TYPE_VIDEO), 0) << path;
        EXPECT_EQ(path == files.silent, input.bestStream(AVMEDIA_TYPE_AUDIO) < 0) << path;
    }
}

// A path names a local regular file, and the file is read by its own container only: playlists
// and lists of files, which would make FFmpeg read other files or addresses, are refused
// before they read anything.
TEST(CMediaInputTest, RefusesWhatIsNoLocalMediaFileAndContainersThatReadOtherFiles)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    // A playlist and lists of files naming a movie beside them: FFmpeg on its own reads them
    // (ffprobe shows their duration), the program must not open them at all.
    ASSERT_TRUE(MakeWithFfmpeg({"-i", files.mov, "-c", "copy", "-f", "mpegts", tree.Path("part.ts")}, tree.Path("part.ts")));
    std::filesystem::copy_file(files.mov, tree.Path("part.mov"));
    const std::string playlist = tree.Write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\npart.ts\n#EXT-X-ENDLIST\n");
    const std::string concat = tree.Write("list.txt", "ffconcat version 1.0\nfile 'part.mov'\n");
    const std::string concatNamed = tree.Write("movie.mp4", "ffconcat version 1.0\nfile 'part.mov'\n");
    EXPECT_EQ("hls", Probe(playlist, "format=format_name"));
    EXPECT_NEAR(10.0, ProbeNumber(playlist, "format=duration"), 0.1);
    EXPECT_EQ("concat", Probe(concat, "format=format_name"));
    EXPECT_EQ("concat", Probe(concatNamed, "format=format_name"));
    const std::string fifo = tree.Path("pipe.mp4");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string link = tree.Path("link.mp4");
    std::filesystem::create_symlink(files.mp4, link);

    const struct
    {
        std::string path;
        int error;
    } cases[] = {
        {playlist, 1},
        {concat, 1},
        {concatNamed, 1},
        {tree.Write("text.mp4", "not a movie at all"), 1},
        {tree.Path("missing.mp4"), 2},
        {tree.Path(), 2},
        {fifo, 2},
        {"/dev/zero", 2},
        {"http://127.0.0.1:9/clip.mp4", 2},
        {"file:" + files.mp4, 2},
        {"subfile,,start,0,end,0,,:" + files.mp4, 2},
        {"", 2},
    };
    for (const auto& each : cases)
    {
        CMediaInput input;
        int error = 0;
        EXPECT_FALSE(input.open(MediaInputText(each.path), error)) << each.path;
        EXPECT_EQ(each.error, error) << each.path << ": " << input.lastError();
        EXPECT_FALSE(input.isOpen());
    }
    // A symbolic link to a media file is that file.
    CMediaInput input;
    int error = 0;
    EXPECT_TRUE(input.open(MediaInputText(link), error)) << input.lastError();
}

TEST(CMediaInputTest, RefusedContainerNames)
{
    for (const char* name : std::initializer_list<const char*>{"hls", "dash", "concat", "mov,hls", nullptr})
        EXPECT_TRUE(CMediaInput::isRefusedFormat(name)) << (name == nullptr ? "null" : name);
    for (const char* name : {"mov,mp4,m4a,3gp,3g2,mj2", "avi", "asf", "matroska,webm", "mp3", "wav", "concatx"})
        EXPECT_FALSE(CMediaInput::isRefusedFormat(name)) << name;
}
