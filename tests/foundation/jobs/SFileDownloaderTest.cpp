#include <gtest/gtest.h>

#include <string>

#include "support/FakeProgressBox.h"
#include "support/LoopbackServer.h"
#include "support/TempTree.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SFileDownloader.h"

namespace
{
const unsigned char kFileDownloaderKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};

std::string FileDownloaderPattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + 5) % 253);
    return bytes;
}

// Enciphers content the way content files are made, through a file.
std::string Encipher(const TempTree& tree, const std::string& content)
{
    const std::string plain = tree.Write("to-encipher", content);
    SFileEncrypt job(SFileSpec(U8(plain)), SFileSpec(U8(tree.Path("enciphered"))), kFileDownloaderKey, 16);
    EXPECT_TRUE(job.Open() && job.Process());
    job.Close();
    return TempTree::Read(tree.Path("enciphered"));
}

bool Download(const std::string& url, const std::string& file, bool decipher = false,
              SProgressBoxBase* progress = nullptr, SString* error = nullptr)
{
    SFileDownloader downloader(SFileSpec(U8(url)), SFileSpec(U8(file)));
    downloader.SetShowProgress(progress);
    if (decipher)
    {
        downloader.SetDecipher(true);
        downloader.SetKey(SDataBlock(kFileDownloaderKey, 16, 0));
    }
    const bool ok = downloader.Open() && downloader.Process();
    downloader.Close();
    if (error != nullptr)
        *error = downloader.GetLastError();
    return ok;
}
} // namespace

TEST(SFileDownloader, DownloadsWhatArrivesInPieces)
{
    TempTree tree;
    LoopbackServer server;
    const std::string body = FileDownloaderPattern(50000) + "\xFE\xFE";
    server.Add("/plain", {200, body, true, {7, 1000, 23, 4096}});
    server.Add("/unannounced", {200, body, false, {333}});

    FakeProgressBox progress;
    ASSERT_TRUE(Download(server.URL("/plain"), tree.Path("plain.bin"), false, &progress));
    EXPECT_EQ(body, TempTree::Read(tree.Path("plain.bin"))) << "a plain download keeps trailing 0xFE bytes";
    EXPECT_EQ(static_cast<double>(body.size()), progress.total);
    ASSERT_FALSE(progress.transferred.empty());
    EXPECT_EQ(static_cast<double>(body.size()), progress.transferred.back());
    EXPECT_EQ(1, progress.begun);
    EXPECT_EQ(1, progress.finished);

    ASSERT_TRUE(Download(server.URL("/unannounced"), tree.Path("unannounced.bin")));
    EXPECT_EQ(body, TempTree::Read(tree.Path("unannounced.bin")));

    ASSERT_TRUE(Download("file://" + tree.Path("plain.bin"), tree.Path("copy.bin")));
    EXPECT_EQ(body, TempTree::Read(tree.Path("copy.bin")));
}

TEST(SFileDownloader, DeciphersWhileItArrives)
{
    TempTree tree;
    LoopbackServer server;
    struct Case
    {
        std::string content;
        std::string expected;
    };
    const Case cases[] = {
        {FileDownloaderPattern(1000), FileDownloaderPattern(1000)},
        {FileDownloaderPattern(999) + "\xFE\xFE", FileDownloaderPattern(999)},       // the content's own trailing 0xFE go with the padding
        {FileDownloaderPattern(40) + "\xFE" + FileDownloaderPattern(40), FileDownloaderPattern(40) + "\xFE" + FileDownloaderPattern(40)},
        {std::string(64, '\xFE'), ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string enciphered = Encipher(tree, c.content);
        const std::string name = std::to_string(n++);
        server.Add("/announced" + name, {200, enciphered, true, {7, 23, 100, 5}});
        server.Add("/unannounced" + name, {200, enciphered, false, {17, 3}});
    }
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        const std::string name = std::to_string(i);
        for (const char* kind : {"/announced", "/unannounced"})
        {
            ASSERT_TRUE(Download(server.URL(kind + name), tree.Path("out"), true));
            EXPECT_EQ(cases[i].expected, TempTree::Read(tree.Path("out"))) << kind;
        }
    }
}

TEST(SFileDownloader, FailuresLeaveTheOldFileAlone)
{
    TempTree tree;
    LoopbackServer server;
    tree.Write("keep.bin", "old");
    server.Add("/error", {500, "<html>server error page</html>"});
    server.Add("/redirect", {302, "", true, {}, "Location: " + server.URL("/error") + "\r\n"});
    server.Add("/slow", {200, FileDownloaderPattern(20000), true, {100}, "", 5});

    struct Case
    {
        std::string url;
        int cancelAfter;
    };
    const Case cases[] = {
        {server.URL("/missing"), -1},
        {server.URL("/error"), -1},    // an error page is no content
        {server.URL("/redirect"), -1}, // redirects go to https only
        {server.URL("/slow"), 3},      // cancelled in the progress box
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        FakeProgressBox progress(c.cancelAfter);
        SString error;
        EXPECT_FALSE(Download(c.url, tree.Path("keep.bin"), false, &progress, &error));
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ("old", TempTree::Read(tree.Path("keep.bin")));
    }
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(tree.Path()), {}))
        << "no partial download is left beside the file";

    SFileDownloader noKey(SFileSpec(U8(server.URL("/slow"))), SFileSpec(U8(tree.Path("keep.bin"))));
    noKey.SetDecipher(true);
    SCryptoBase::ForgetContentPassPhrase();
    EXPECT_FALSE(noKey.Process()) << "deciphering needs a key";
}

TEST(SFileDownloader, ARedirectWithoutANextAddressFailsAndLeavesTheOldFile)
{
    TempTree tree;
    LoopbackServer server;
    const int statuses[] = {300, 301, 302, 303, 307, 308};
    for (const int status : statuses)
        server.Add("/moved" + std::to_string(status), {status, "<html>moved, but not said where</html>"});
    for (const bool withRule : {true, false})
        for (const int status : statuses)
        {
            SCOPED_TRACE(std::to_string(status) + (withRule ? " with an address rule" : " without one"));
            tree.Write("keep.bin", "old");
            SFileDownloader downloader(SFileSpec(U8(server.URL("/moved" + std::to_string(status)))),
                                       SFileSpec(U8(tree.Path("keep.bin"))));
            if (withRule)
                downloader.SetAddressRule([&](const std::string& url) { return url.rfind(server.URL("/"), 0) == 0; });
            EXPECT_FALSE(downloader.Open() && downloader.Process());
            EXPECT_FALSE(downloader.GetLastError().IsEmpty());
            EXPECT_EQ("old", TempTree::Read(tree.Path("keep.bin")));
        }
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(tree.Path()), {}))
        << "no partial download is left beside the file";
}

TEST(SFileDownloader, OpenTellsWhetherTheAddressCanBeRequested)
{
    struct Case
    {
        const char* url;
        bool requestable;
    };
    const Case cases[] = {
        {"https://example.com/a.zip", true},
        {"http://example.com/a.zip", true},
        {"file:///tmp/x", true},
        {"gopher://example.com/x", false},
        {"ldap://example.com/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.requestable, SFileDownloader(SFileSpec(U8(c.url)), SFileSpec(U8("/tmp/out"))).Open()) << c.url;
    EXPECT_FALSE(SFileDownloader(SFileSpec(), SFileSpec(U8("/tmp/out"))).Open());
}
