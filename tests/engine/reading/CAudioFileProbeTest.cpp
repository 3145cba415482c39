#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/reading/CAudioFileProbe.h"
#include "engine/reading/CReaderPool.h"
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
