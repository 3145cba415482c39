#include <gtest/gtest.h>

#include "engine/reading/CAudioFileProbe.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
TEST(CAudioFileProbe, ReportsRateLengthAndChannelsOrWhyNot)
{
    TempTree tree;
    ASSERT_TRUE(WriteAudioFile(tree.Path("a.wav"), AudioFileKind::Wav, 44100, 2, 4410, SineSignal(44100, 220)));
    ASSERT_TRUE(WriteAudioFile(tree.Path("b.aif"), AudioFileKind::Aiff, 48000, 1, 960, SineSignal(48000, 220)));
    ASSERT_TRUE(WriteAudioFile(tree.Path("c"), AudioFileKind::Sdtw, 96000, 2, 9600, SineSignal(96000, 220)));
    tree.Write("text.wav", "RIFF but nothing after it");
    tree.Folder("folder.wav");
    const std::string sdtwBytes = TempTree::Read(tree.Path("c"));

    const struct
    {
        const char* name;
        bool readable;
        int error;
        unsigned long rate;
        unsigned long long length;
        unsigned short channels;
    } cases[] = {{"a.wav", true, 0, 44100, 4410, 2},  {"b.aif", true, 0, 48000, 960, 1},
                 {"c", true, 0, 96000, 9600, 2},      {"text.wav", false, 1, 0, 0, 0},
                 {"missing.wav", false, 2, 0, 0, 0},  {"folder.wav", false, 2, 0, 0, 0}};
    for (const auto& c : cases)
    {
        unsigned long rate = 0;
        unsigned long long length = 0;
        unsigned short channels = 0;
        unsigned short bits = 77;
        int error = -1;
        EXPECT_EQ(CAudioFileProbe::canReadAudioFile(tree.Spec(c.name), rate, length, channels, bits, error), c.readable)
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
        EXPECT_EQ(bits, 77) << "not written";
    }
    EXPECT_EQ(TempTree::Read(tree.Path("c")), sdtwBytes) << "a library file is read in memory, never rewritten";

    unsigned long rate = 0;
    unsigned long long length = 0;
    unsigned short channels = 0, bits = 0;
    int error = -1;
    EXPECT_FALSE(CAudioFileProbe::canReadAudioFile(SFileSpec(), rate, length, channels, bits, error));
    EXPECT_EQ(error, 2) << "an empty reference is a missing file";
}
} // namespace
