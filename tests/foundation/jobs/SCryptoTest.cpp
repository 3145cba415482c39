/*
 * Checks AES-128 file encryption and decryption and the in-memory deciphering of blocks, against a
 * standard test vector and by round trips. Encrypt and Decrypt build a job from two paths and pass
 * it to RunJob, which opens, processes and closes it. With a null key the work uses the content
 * key held by SCryptoBase, so the tests that need it configure a pass phrase first and forget it
 * afterwards. Failed and cancelled jobs must leave an existing destination as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/FakeProgressBox.h"
#include "support/TempTree.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/types/SDataBlock.h"

namespace
{
// FIPS-197, appendix C.1: an AES-128 key, a plain block and its cipher block.
const unsigned char kKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
const char kPlain[] = "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff";
const char kCipher[] = "\x69\xc4\xe0\xd8\x6a\x7b\x04\x30\xd8\xcd\xb7\x80\x70\xb4\xc5\x5a";

// A pass phrase of the configured form, for the tests only.
std::string TestPassPhrase()
{
    // Gives 157 printable ASCII characters, from '!' up to 'z'. The step of 7 shares no factor
    // with 90, so 90 different characters pass before any repeats.
    std::string phrase;
    for (int i = 0; phrase.size() < 157; ++i)
        phrase += static_cast<char>('!' + (i * 7) % 90);
    return phrase;
}

std::string Pattern(size_t size)
{
    // Each value is below 251, so 0xFE, the padding byte, never occurs and a pattern cannot lose
    // its own end when padding is stripped. The sequence starts 7, 38, 69 and repeats only after
    // 251 bytes, so misplaced blocks or chunks show up.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) % 251);
    return bytes;
}

template <typename Job>
bool RunJob(Job& job)
{
    // Process runs only after a successful Open, but Close runs in either case. The result is read
    // before Close and does not reflect it.
    const bool opened = job.Open();
    const bool processed = opened && job.Process();
    job.Close();
    return processed;
}

// Passing nullptr as the key selects the configured content key; leaving the argument out selects
// kKey.
bool Encrypt(const std::string& from, const std::string& to, const unsigned char* key = kKey)
{
    SFileEncrypt job(SFileSpec(U8(from)), SFileSpec(U8(to)), key, 16);
    return RunJob(job);
}

bool Decrypt(const std::string& from, const std::string& to, const unsigned char* key = kKey,
             SProgressBoxBase* progress = nullptr)
{
    SFileDecrypt job(SFileSpec(U8(from)), SFileSpec(U8(to)), key, 16);
    job.SetShowProgress(progress);
    return RunJob(job);
}

// The length is explicit because kPlain begins with a zero byte: taken as a C string it would be
// empty.
std::string Literal(const char* bytes)
{
    return std::string(bytes, 16);
}
} // namespace

TEST(SFileCipher, EnciphersEachBlockWithAES128)
{
    TempTree tree;
    const std::string plain = tree.Write("plain.bin", Literal(kPlain));
    ASSERT_TRUE(Encrypt(plain, tree.Path("cipher.bin")));
    // Comparing the whole file also shows that nothing is added around the data: 16 bytes in, 16
    // bytes out.
    EXPECT_EQ(Literal(kCipher), TempTree::Read(tree.Path("cipher.bin")));
}

TEST(SFileCipher, PaddingAndRoundTrips)
{
    TempTree tree;
    struct Case
    {
        std::string content;
        // The content's length rounded up to a multiple of 16: 20 becomes 32 and 16380 becomes
        // 16384, while 32 and 40000 gain no extra block.
        size_t enciphered;
        std::string back;
    };
    // 30 + 2 = 32 bytes fill whole blocks, so no padding is added. Decryption cannot tell these
    // two bytes from padding and returns 30.
    const std::string endsInPad = Pattern(30) + "\xFE\xFE";
    const Case cases[] = {
        {Pattern(20), 32, Pattern(20)},
        {Pattern(32), 32, Pattern(32)},
        {endsInPad, 32, Pattern(30)},                   // the content's own trailing 0xFE bytes go too
        {Pattern(16380), 16384, Pattern(16380)},        // padding found in a full last chunk
        {Pattern(40000), 40000, Pattern(40000)},        // several chunks
        {std::string(48, '\xFE'), 48, ""},
        {"", 0, ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content.size());
        const std::string name = std::to_string(n++);
        const std::string plain = tree.Write("p" + name, c.content);
        ASSERT_TRUE(Encrypt(plain, tree.Path("e" + name)));
        EXPECT_EQ(c.enciphered, TempTree::Read(tree.Path("e" + name)).size());
        ASSERT_TRUE(Decrypt(tree.Path("e" + name), tree.Path("d" + name)));
        EXPECT_EQ(c.back, TempTree::Read(tree.Path("d" + name)));
    }
}

TEST(SFileCipher, TheContentKeyComesFromTheConfiguration)
{
    TempTree tree;
    const std::string plain = tree.Write("plain", Pattern(100));
    // The pass phrase is shared state, so any left by earlier code is cleared before testing the
    // unconfigured case.
    SCryptoBase::ForgetContentPassPhrase();
    EXPECT_FALSE(Encrypt(plain, tree.Path("none"), nullptr)) << "no content key configured";
    EXPECT_FALSE(TempTree::Exists(tree.Path("none")));

    EXPECT_FALSE(SCryptoBase::ConfigureContentPassPhrase("too short"));
    // 156 + 1 = 157 bytes, the same length as the accepted phrase, so this one is refused for its
    // last byte, which is not ASCII.
    EXPECT_FALSE(SCryptoBase::ConfigureContentPassPhrase(std::string(156, 'a') + "\xC3"));
    ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(TestPassPhrase()));
    ASSERT_TRUE(Encrypt(plain, tree.Path("enc"), nullptr));
    // Deciphering with another key is allowed to report success; it must only not yield the
    // original content. The file is read only if the job succeeded.
    EXPECT_FALSE(Decrypt(tree.Path("enc"), tree.Path("wrong"), kKey) &&
                 TempTree::Read(tree.Path("wrong")) == Pattern(100));
    ASSERT_TRUE(Decrypt(tree.Path("enc"), tree.Path("dec"), nullptr));
    EXPECT_EQ(Pattern(100), TempTree::Read(tree.Path("dec")));

    // In memory, with the same key, blocks decipher in place.
    const std::string enciphered = TempTree::Read(tree.Path("enc"));
    // The 100 bytes were enciphered to 112. The first two blocks can be deciphered without the
    // rest.
    SDataBlock data(enciphered.data(), 32, 0);
    SDecrypt decrypt;
    ASSERT_TRUE(decrypt.Decrypt(data));
    EXPECT_EQ(Pattern(32), std::string(static_cast<const char*>(data.GetPtr()), 32));
    // Leaves no key for later tests, and makes the keyless SDecrypt below fail even with a whole
    // block.
    SCryptoBase::ForgetContentPassPhrase();
    SDataBlock unused(16, 0);
    EXPECT_FALSE(SDecrypt().Decrypt(unused));
}

TEST(SFileCipher, BlockDecryptionNeedsWholeBlocks)
{
    const SDataBlock key(kKey, 16, 0);
    SDecrypt decrypt(&key);
    // The seventeenth byte is the literal's terminating zero, so the copy stays within the array.
    SDataBlock odd(kCipher, 17, 0);
    EXPECT_FALSE(decrypt.Decrypt(odd));
    EXPECT_EQ(0, memcmp(odd.GetPtr(), kCipher, 16)) << "left unchanged";
    SDataBlock two(32, 0);
    memcpy(two.GetPtr(), kCipher, 16);
    memcpy(static_cast<char*>(two.GetPtr()) + 16, kCipher, 16);
    ASSERT_TRUE(decrypt.Decrypt(two));
    // Equal cipher blocks give equal plain blocks, so each is deciphered on its own, with no
    // chaining from the one before.
    EXPECT_EQ(Literal(kPlain) + Literal(kPlain), std::string(static_cast<const char*>(two.GetPtr()), 32));
    EXPECT_EQ(16u, SDecrypt::GetOptimalBlockSize());
}

TEST(SFileCipher, FailuresAndCancelsLeaveTheOldDestination)
{
    TempTree tree;
    const std::string plain = tree.Write("plain", Pattern(50000));
    // 50000 is 3125 whole blocks, so the enciphered file has the same size, which is the total the
    // progress box reports below.
    ASSERT_TRUE(Encrypt(plain, tree.Path("enc")));
    tree.Write("dest", "old");

    FakeProgressBox cancelling(1);
    SFileDecrypt job(SFileSpec(U8(tree.Path("enc"))), SFileSpec(U8(tree.Path("dest"))), kKey, 16);
    job.SetShowProgress(&cancelling);
    job.SetMessage(U8("Deciphering"));
    ASSERT_TRUE(job.Open());
    EXPECT_FALSE(job.Process());
    job.Close();
    EXPECT_EQ("old", TempTree::Read(tree.Path("dest")));
    EXPECT_EQ(1, cancelling.begun);
    // Finish must follow begin exactly once even when the job is cancelled, or the box would stay
    // open.
    EXPECT_EQ(1, cancelling.finished);
    EXPECT_EQ(100, cancelling.maximum);
    EXPECT_EQ(50000.0, cancelling.total);
    EXPECT_EQ("Deciphering", Str(cancelling.task));

    // 33 bytes are two blocks and one byte over, so this cannot be an enciphered file.
    const std::string odd = tree.Write("odd", Pattern(33));
    EXPECT_FALSE(Decrypt(odd, tree.Path("dest")));
    EXPECT_FALSE(Decrypt(tree.Path("missing"), tree.Path("dest")));
    EXPECT_EQ("old", TempTree::Read(tree.Path("dest")));
    // The four are plain, enc, dest and odd. The iterator also returns hidden names, so a leftover
    // temporary would raise the count.
    EXPECT_EQ(3u + 1u, std::distance(std::filesystem::directory_iterator(tree.Path()), {}))
        << "no partial results are left beside the destination";

    FakeProgressBox watching;
    ASSERT_TRUE(Decrypt(tree.Path("enc"), tree.Path("dest"), kKey, &watching));
    EXPECT_EQ(Pattern(50000), TempTree::Read(tree.Path("dest")));
    // Calling back() on an empty vector is undefined, so the test must stop here if no progress
    // was reported.
    ASSERT_FALSE(watching.transferred.empty());
    EXPECT_EQ(50000.0, watching.transferred.back());
}
