// The log file as it lies on disk: private to its owner, bounded by moving the older half aside,
// and without the queries of the addresses it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "foundation/log/SLogFile.h"
#include "foundation/log/SLogFileWriter.h"
#include "support/TempTree.h"

namespace
{
namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

/** The lines of a file written with "\r\n" endings. */
std::vector<std::string> LinesOf(const std::string& path)
{
    std::vector<std::string> lines;
    const std::string text = TempTree::Read(path);
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(at) + "<cut>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(SLogFileWriterTest, AddressesAreWrittenWithoutTheirQueries)
{
    const struct
    {
        const char* text;
        const char* written;
    } cases[] = {
        {"Download https://store.test/get/12?key=abc&sig=9 done", "Download https://store.test/get/12 done"},
        {"https://store.test/page#top", "https://store.test/page"},
        {"\"http://a.test/x?t=1\" then ftp://b.test/f?q=2, kept", "\"http://a.test/x\" then ftp://b.test/f kept"},
        {"two: https://a.test/?x https://b.test/y?z end", "two: https://a.test/ https://b.test/y end"},
        {"no address? here #1", "no address? here #1"},
        {"a path /tmp/a?b and file:///tmp/c d?e", "a path /tmp/a?b and file:///tmp/c d?e"},
        {"", ""},
        // The user part of an address: a name and its password.
        {"GET https://u:PASS@store.test/p?k=1 ok", "GET https://store.test/p ok"},
        {"https://bob@store.test:8443", "https://store.test:8443"},
        {"from https://a:b@c@store.test/x@y", "from https://store.test/x@y"},
        {"mail bob@example.test about https://store.test/x", "mail bob@example.test about https://store.test/x"},
        // Addresses written without their scheme.
        {"Opening store.test/get/12?key=abc&sig=9 now", "Opening store.test/get/12 now"},
        {"store.test:8443?session=s3cret", "store.test:8443"},
        {"127.0.0.1:4567/tok/page#frag", "127.0.0.1:4567/tok/page"},
        {"localhost/x?t=1", "localhost/x"},
        {"Is it in notes.txt? Or 1.5?x", "Is it in notes.txt? Or 1.5?x"},
        {"GET user:pw@store.test/x ok", "GET store.test/x ok"},
        {"as u:p@store.test:8443?k=1", "as store.test:8443"},
        {"[::1]:8443/p?k=v", "[::1]:8443/p"},
        {"at [2001:db8::7]/x?k=v or [::1]?t=2", "at [2001:db8::7]/x or [::1]"},
        {"time 10:30 [x]?y", "time 10:30 [x]?y"},
        // Addresses relative to the page's scheme.
        {"link //store.test/p?q=secret done", "link //store.test/p done"},
        {"//u:pw@store.test:8443/p#f", "//store.test:8443/p"},
        {"// a comment, //tmp/a?b", "// a comment, //tmp/a?b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SLogFileWriter::WithoutQueries(c.text), c.written) << c.text;
}

TEST(SLogFileWriterTest, TheFileIsPrivateAndBoundedAndKeepsWholeLines)
{
    TempTree tree;
    const std::string fresh = tree.Path("fresh.txt");
    const std::string older = tree.Write("older.txt", "an older line\r\n");
    ::chmod(older.c_str(), 0644);
    for (const std::string& path : {fresh, older})
    {
        SLogFileWriter writer(path, "Debug log started", 2000);
        writer.logMessage("one line");
        EXPECT_EQ(ModeOf(path), 0600u) << path;
    }
    EXPECT_EQ(TempTree::Read(older).rfind("an older line\r\n", 0), 0u) << "what was there stays";

    // Lines of 100 bytes against a limit of 2,000: the file moves aside before it would pass
    // the limit, the moved one is private too, and the latest lines are all there, in order.
    const std::string path = tree.Path("log.txt");
    std::vector<std::string> written;
    {
        SLogFileWriter writer(path, "Debug log started", 2000);
        for (int i = 0; i < 100; ++i)
        {
            std::string line = "line " + std::to_string(i) + " ";
            line.resize(98, 'x');
            writer.logMessage(juce::String(line));
            written.push_back(line);
            ASSERT_LE(fs::file_size(path), 2000u) << i;
        }
    }
    const std::string rotated = SLogFileWriter::RotatedPath(path);
    ASSERT_TRUE(fs::exists(rotated));
    EXPECT_LE(fs::file_size(rotated), 2000u);
    EXPECT_EQ(ModeOf(rotated), 0600u);
    std::vector<std::string> kept = LinesOf(rotated);
    const std::vector<std::string> current = LinesOf(path);
    kept.insert(kept.end(), current.begin(), current.end());
    ASSERT_GE(kept.size(), 20u);
    const std::vector<std::string> latest(written.end() - 20, written.end());
    EXPECT_EQ(std::vector<std::string>(kept.end() - 20, kept.end()), latest);

    // A file already past the limit when the log opens moves aside first.
    tree.Write("big.txt", std::string(5000, 'y') + "\r\n");
    SLogFileWriter writer(tree.Path("big.txt"), "Debug log started", 2000);
    EXPECT_LT(fs::file_size(tree.Path("big.txt")), 2000u);
    EXPECT_EQ(fs::file_size(SLogFileWriter::RotatedPath(tree.Path("big.txt"))), 5002u);
}

// The program's log file itself: created for its owner only, addresses logged without their
// queries, and never more than its limit however much is logged.
TEST(SLogFileWriterTest, TheProgramsLogFileIsPrivateBoundedAndWithoutQueries)
{
    TempTree tree;
    SLogFile::Get()->SetDirectory(tree.Spec("", true));
    SLogFile::Get()->SetEnabled(true);
    const std::string file = tree.Path("logfile.txt");
    SLogFile::Get()->Log("Downloading https://store.test/files/pack.zip?token=SECRET-TOKEN");
    std::string text = TempTree::Read(file);
    EXPECT_NE(text.find("Debug log started"), std::string::npos);
    EXPECT_NE(text.find("Downloading https://store.test/files/pack.zip"), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRET-TOKEN"), std::string::npos) << text;
    EXPECT_EQ(ModeOf(file), 0600u);

    const std::string line(1000, 'z');
    for (long long written = 0; written < SLogFile::kSizeLimit + 100000; written += 1002)
        SLogFile::Get()->Log(line.c_str());
    EXPECT_LE(static_cast<long long>(fs::file_size(file)), SLogFile::kSizeLimit);
    EXPECT_TRUE(fs::exists(tree.Path("logfile.txt.1")));
    SLogFile::Destroy();
}
} // namespace
