#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "engine/reading/CAudioFileProbe.h"
#include "engine/reading/CReaderPool.h"
#include "engine/reading/CSoundEngineUtil.h"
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

/**
    A FIFO with a writer waiting on its own thread: the writer's open returns once anybody
    opens the FIFO for reading, then it writes its bytes and closes. Whoever opened it first
    gets them; Drain opens it without blocking afterwards, so the writer never waits for ever,
    and gives what was still unread.
*/
class WaitingFifoWriter
{
public:
    explicit WaitingFifoWriter(std::string path) : m_Path(std::move(path))
    {
        m_bMade = ::mkfifo(m_Path.c_str(), 0600) == 0;
        if (m_bMade)
            m_Writer = std::thread([this] {
                const int fd = ::open(m_Path.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    return;
                const std::string junk(100, 'x');   // no format's header; fits the pipe's buffer
                [[maybe_unused]] const ssize_t written = ::write(fd, junk.data(), junk.size());
                ::close(fd);
            });
    }
    ~WaitingFifoWriter() { Drain(); }
    WaitingFifoWriter(const WaitingFifoWriter&) = delete;
    WaitingFifoWriter& operator=(const WaitingFifoWriter&) = delete;

    bool Made() const { return m_bMade; }

    /** The bytes nobody read before; lets the writer finish. */
    std::string Drain()
    {
        if (!m_Writer.joinable())
            return {};
        const int fd = ::open(m_Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_Writer.join();   // its open returned once ours did, at the latest
        std::string unread;
        if (fd >= 0)
        {
            char buffer[256];
            ssize_t n = 0;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                unread.append(buffer, static_cast<size_t>(n));
            ::close(fd);
        }
        return unread;
    }

private:
    std::string m_Path;
    bool m_bMade = false;
    std::thread m_Writer;
};

// A FIFO counts as a file to the toolkit, and opening one blocks until a writer comes: the
// probe and the reader pool must never open anything but a regular file.
TEST(CAudioFileProbe, NeverOpensWhatIsNoRegularFile)
{
    TempTree tree;
    {
        WaitingFifoWriter fifo(tree.Path("pipe.wav"));
        ASSERT_TRUE(fifo.Made());
        unsigned long rate = 0;
        unsigned long long length = 0;
        unsigned short channels = 0, bits = 0;
        int error = -1;
        EXPECT_FALSE(CAudioFileProbe::canReadAudioFile(tree.Spec("pipe.wav"), rate, length, channels, bits, error));
        EXPECT_EQ(error, 2) << "no regular file is there to read";
        EXPECT_EQ(fifo.Drain(), std::string(100, 'x')) << "the probe opened the FIFO";
    }
    {
        WaitingFifoWriter fifo(tree.Path("pipe.aif"));
        ASSERT_TRUE(fifo.Made());
        CReaderPool pool;
        EXPECT_EQ(pool.createReaderFor(juce::String(tree.Path("pipe.aif"))), nullptr);
        EXPECT_EQ(pool.size(), 0);
        EXPECT_EQ(fifo.Drain(), std::string(100, 'x')) << "the reader pool opened the FIFO";
    }

    // A symbolic link to a sound file is still read.
    ASSERT_TRUE(WriteAudioFile(tree.Path("a.wav"), AudioFileKind::Wav, 44100, 1, 441, SineSignal(44100, 220)));
    ASSERT_EQ(::symlink(tree.Path("a.wav").c_str(), tree.Path("link.wav").c_str()), 0);
    unsigned long rate = 0;
    unsigned long long length = 0;
    unsigned short channels = 0, bits = 0;
    int error = -1;
    EXPECT_TRUE(CAudioFileProbe::canReadAudioFile(tree.Spec("link.wav"), rate, length, channels, bits, error));
    EXPECT_EQ(length, 441u);
    CReaderPool pool;
    EXPECT_NE(pool.createReaderFor(juce::String(tree.Path("link.wav"))), nullptr);
}
} // namespace

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace
{
/** The largest single allocation while recording, seen through the sanitizer's hooks. */
std::atomic<bool> g_Recording{false};
std::atomic<std::size_t> g_Largest{0};

void OnMalloc(const volatile void*, std::size_t size)
{
    if (g_Recording && size > g_Largest)
        g_Largest = size;
}
void OnFree(const volatile void*) {}

/** Whether allocations can be watched (a sanitised build); installs the hooks once. */
bool WatchAllocations()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}

/** The file with a chunk appended that claims `claimed` bytes and holds 8, its container's length grown by 16. */
std::string WithGreedyChunk(std::string file, const char* id, juce::uint32 claimed, bool bigEndian)
{
    const auto put = [bigEndian](std::string& bytes, std::size_t at, juce::uint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * (bigEndian ? 3 - i : i))) & 0xFF);
    };
    std::string chunk = std::string(id, 4) + std::string(4, '\0') + std::string(8, '\x11');
    put(chunk, 4, claimed);
    const juce::uint32 container = bigEndian ? juce::ByteOrder::bigEndianInt(file.data() + 4)
                                             : juce::ByteOrder::littleEndianInt(file.data() + 4);
    put(file, 4, container + static_cast<juce::uint32>(chunk.size()));
    return file + chunk;
}
} // namespace

// A damaged chunk that claims gigabytes where the file holds a few bytes is read as what the
// file holds: the reader never sets gigabytes aside for it, and the sound reads as before.
TEST(CAudioFileProbe, AChunkThatClaimsMoreThanTheFileHoldsIsReadAsWhatItHolds)
{
    TempTree tree;
    ASSERT_TRUE(WriteAudioFile(tree.Path("a.wav"), AudioFileKind::Wav, 44100, 2, 4410, SineSignal(44100, 220)));
    ASSERT_TRUE(WriteAudioFile(tree.Path("b.aif"), AudioFileKind::Aiff, 48000, 1, 960, SineSignal(48000, 220)));
    ASSERT_TRUE(WriteAudioFile(tree.Path("c"), AudioFileKind::Sdtw, 96000, 2, 9600, SineSignal(96000, 220)));
    const std::string wav = TempTree::Read(tree.Path("a.wav")), aiff = TempTree::Read(tree.Path("b.aif")),
                      sdtw = TempTree::Read(tree.Path("c"));
    const struct
    {
        std::string name;
        std::string bytes;
        unsigned long rate;
        unsigned long long length;
    } cases[] = {
        {"cue.wav", WithGreedyChunk(wav, "cue ", 0xFFFFFFF0u, false), 44100, 4410},
        {"bext.wav", WithGreedyChunk(wav, "bext", 0x7FFFFFFFu, false), 44100, 4410},
        {"smpl.sdtw", WithGreedyChunk(sdtw, "smpl", 0xC0000000u, false), 96000, 9600},
        {"inst.aif", WithGreedyChunk(aiff, "INST", 0xFFFFFFF0u, true), 48000, 960},
    };
    const bool watched = WatchAllocations();
    for (const auto& c : cases)
    {
        tree.Write(c.name, c.bytes);
        unsigned long rate = 0;
        unsigned long long length = 0;
        unsigned short channels = 0, bits = 0;
        int error = -1;
        g_Largest = 0;
        g_Recording = true;
        const bool readable = CAudioFileProbe::canReadAudioFile(tree.Spec(c.name), rate, length, channels, bits, error);
        g_Recording = false;
        EXPECT_TRUE(readable) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        if (watched)
        {
            EXPECT_LT(g_Largest.load(), std::size_t(1) << 24) << c.name << ": the largest allocation while probing";
        }
        EXPECT_EQ(TempTree::Read(tree.Path(c.name)), c.bytes) << "the file is never changed";
    }
}

// A file of more channels than the engine reads is refused by the probe and the session's
// reader alike: the toolkit's reader would never end a read of frames that wide.
TEST(CAudioFileProbe, AFileOfTooManyChannelsIsRefused)
{
    TempTree tree;
    const auto wave = [](juce::uint16 channels) {
        juce::MemoryOutputStream out;
        const juce::uint32 dataBytes = channels * 2u * 4u; // four frames of 16 bits
        out.write("RIFF", 4);
        out.writeInt(static_cast<int>(36 + dataBytes));
        out.write("WAVEfmt ", 8);
        out.writeInt(16);
        out.writeShort(1);
        out.writeShort(static_cast<short>(channels));
        out.writeInt(48000);
        out.writeInt(static_cast<int>(48000u * channels * 2u));
        out.writeShort(static_cast<short>(channels * 2));
        out.writeShort(16);
        out.write("data", 4);
        out.writeInt(static_cast<int>(dataBytes));
        out.writeRepeatedByte(1, dataBytes);
        return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
    };
    for (const juce::uint16 channels : {juce::uint16(2), juce::uint16(CSoundEngineUtil::kMaxFileChannels),
                                        juce::uint16(CSoundEngineUtil::kMaxFileChannels + 1), juce::uint16(3000)})
    {
        const std::string name = "wide" + std::to_string(channels) + ".wav";
        tree.Write(name, wave(channels));
        const bool readable = channels <= CSoundEngineUtil::kMaxFileChannels;
        unsigned long rate = 0;
        unsigned long long length = 0;
        unsigned short found = 0, bits = 0;
        int error = -1;
        EXPECT_EQ(CAudioFileProbe::canReadAudioFile(tree.Spec(name), rate, length, found, bits, error), readable) << name;
        EXPECT_EQ(error, readable ? 0 : 1) << name;
        CReaderPool pool;
        CReaderFile* file = pool.createReaderFor(juce::String(tree.Path(name)));
        EXPECT_EQ(file != nullptr, readable) << name;
        if (file != nullptr)
        {
            EXPECT_EQ(file->reader()->lengthInSamples, 4) << name;
        }
    }
}
