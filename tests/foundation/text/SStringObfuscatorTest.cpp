#include <gtest/gtest.h>

#include <set>
#include <string>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include "foundation/text/SString.h"
#include "foundation/text/SStringObfuscator.h"

namespace
{
// Test values only; the program's own values come from its configuration.
SObfuscatorKeys TestKeys()
{
    SObfuscatorKeys keys;
    for (size_t i = 0; i < keys.key.size(); ++i)
        keys.key[i] = static_cast<unsigned char>(0x11 * (i + 1));
    // Sixteen entries, because a record picks one with a four-bit index. They run from 4, just
    // after the index byte at 3, to 58, the last start that leaves room for a length byte and 100
    // text bytes before byte 159.
    const unsigned char positions[16] = {4, 9, 17, 23, 30, 36, 41, 47, 52, 58, 5, 12, 20, 28, 44, 55};
    std::copy(std::begin(positions), std::end(positions), keys.positions.begin());
    keys.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*";
    return keys;
}

std::string StringObfuscatorEncipher(const std::string& record, const SObfuscatorKeys& keys)
{
    std::string hidden;
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption cipher(keys.key.data(), keys.key.size());
    // Passing true pumps the whole input inside the constructor, so the result is complete on
    // return. Each filter owns the one attached to it, hence the bare new. The false keeps the
    // encoder from inserting line breaks, which would change the length of the form.
    CryptoPP::StringSource source(record, true,
        new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(hidden), false)));
    return hidden;
}

std::string Decipher(const std::string& hidden, const SObfuscatorKeys& keys)
{
    std::string record;
    CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption cipher(keys.key.data(), keys.key.size());
    // Decoding and deciphering also finish in this constructor. The filter throws on invalid
    // padding, so pass only forms made under the same key.
    CryptoPP::StringSource source(hidden, true,
        new CryptoPP::Base64Decoder(new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(record))));
    return record;
}

class SStringObfuscatorTest : public testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs without keys.
    void SetUp() override { ASSERT_TRUE(SStringObfuscator::Configure(TestKeys())); }
    void TearDown() override { SStringObfuscator::Forget(); }
};

TEST_F(SStringObfuscatorTest, HidesInTheStoredRecordLayout)
{
    const SObfuscatorKeys keys = TestKeys();
    // Covers the empty text, an ordinary one, the longest allowed (100 bytes), and bytes outside
    // printable ASCII.
    const std::string texts[] = {"", "user@example.com", std::string(100, 'x'), "caf\x8e \x01\xff"};
    for (const std::string& text : texts)
    {
        const std::string hidden = SStringObfuscator::Hide(text.c_str());
        // The 160-byte record is a whole number of cipher blocks, so padding adds a full block:
        // 176 bytes. Base64 makes that 59 groups of 4 characters, 236 for every text length.
        ASSERT_EQ(hidden.size(), 236u) << text;
        EXPECT_EQ(SStringObfuscator::Recover(hidden.c_str()), text);

        const std::string record = Decipher(hidden, keys);
        ASSERT_EQ(record.size(), 160u);
        EXPECT_EQ(record[159], '\0');
        // Only the low four bits of byte 3 select the position; 0x59, for example, gives index 9
        // and position 58.
        const size_t position = keys.positions[record[3] & 0x0f];
        EXPECT_EQ(static_cast<unsigned char>(record[position]), text.size());
        EXPECT_EQ(record.substr(position + 1, text.size()), text);
        for (size_t i = 0; i < 159; ++i)
        {
            // Skips the index byte, the length byte and the text. With position 9 and five bytes
            // of text, bytes 9 to 14 are left out; everything else must be filler from the
            // alphabet.
            if (i == 3 || (i >= position && i <= position + text.size()))
                continue;
            EXPECT_NE(keys.alphabet.find(record[i]), std::string::npos) << "byte " << i;
        }
    }
}

TEST_F(SStringObfuscatorTest, HidingTwiceGivesDifferentForms)
{
    std::set<std::string> forms;
    for (int i = 0; i < 8; ++i)
    {
        const std::string hidden = SStringObfuscator::Hide("login");
        EXPECT_EQ(SStringObfuscator::Recover(hidden.c_str()), "login");
        // The set drops duplicates, so its final size shows whether any two forms were equal.
        forms.insert(hidden);
    }
    EXPECT_EQ(forms.size(), 8u);
}

TEST_F(SStringObfuscatorTest, TextValuesTravelAsMacRoman)
{
    const SString login(std::u16string(u"Zo\u00e9 M\u00fcller"));
    const SString hidden = SStringObfuscator::Hide(login);
    ASSERT_EQ(hidden.GetStringRef().size(), 236u);
    EXPECT_EQ(SStringObfuscator::Recover(hidden).GetStringRef(), login.GetStringRef());
    // The same record read through the byte form gives the Mac Roman bytes.
    const std::string ascii(hidden.GetStringRef().begin(), hidden.GetStringRef().end());
    EXPECT_EQ(SStringObfuscator::Recover(ascii.c_str()), "Zo\x8e M\x9fller");

    // A text without a Mac Roman form cannot be hidden faithfully, and a hidden form is ASCII.
    EXPECT_TRUE(SStringObfuscator::Hide(SString(std::u16string(u"\u65e5"))).GetStringRef().empty());
    std::u16string wide = hidden.GetStringRef();
    // é does have a Mac Roman byte, so this checks that the form is held to ASCII and not merely
    // to what Mac Roman can express.
    wide[10] = u'\u00e9';
    EXPECT_TRUE(SStringObfuscator::Recover(SString(wide)).GetStringRef().empty());
}

TEST_F(SStringObfuscatorTest, RefusesWhatItCannotHide)
{
    // One byte over the limit. The empty result is unambiguous here, since even an empty text
    // hides to 236 characters.
    EXPECT_EQ(SStringObfuscator::Hide(std::string(101, 'x').c_str()), "");
    EXPECT_EQ(SStringObfuscator::Hide(nullptr), "");
}

TEST_F(SStringObfuscatorTest, UnreadableFormsRecoverToEmpty)
{
    const SObfuscatorKeys keys = TestKeys();
    const std::string good = SStringObfuscator::Hide("name");

    // A record whose length byte points past its end: position 4 (index 0), length 200.
    std::string overlong(160, 'A');
    // Clears the low four bits, giving index 0 and so position 4.
    overlong[3] = 'P' & 0xf0;
    overlong[4] = static_cast<char>(200);
    // A short record whose length fits in a byte but not in what was deciphered.
    std::string truncated(20, 'A');
    // Position 4 again: a text of 30 bytes would end at 35, beyond the 20 bytes present.
    truncated[3] = 'P' & 0xf0;
    truncated[4] = 30;

    // The last two entries are enciphered correctly under the current key, so only the check of
    // the length byte against the record can reject them.
    const std::string cases[] = {
        "",
        "not base64 at all!",
        good.substr(0, 232),               // whole Base64, but not a whole cipher block
        good + "AAAA",                     // one block too many: bad padding
        good.substr(1) + "=",              // shifted
        "QUJDREVGR0hJSktMTU5PUA==",        // valid Base64 of 16 bytes that do not decipher
        std::string(256, 'A'),             // too long to be a hidden form
        StringObfuscatorEncipher(overlong, keys),
        StringObfuscatorEncipher(truncated, keys),
    };
    for (const std::string& hidden : cases)
        EXPECT_EQ(SStringObfuscator::Recover(hidden.c_str()), "") << hidden;
    EXPECT_EQ(SStringObfuscator::Recover(nullptr), "");

    // The last position with the longest text still fits the record.
    std::string longest(160, 'A');
    // Index 9 selects position 58, so the text fills bytes 59 to 158 and leaves 159 for the
    // closing zero.
    longest[3] = ('P' & 0xf0) | 9;
    longest[58] = 100;
    longest.replace(59, 100, std::string(100, 'z'));
    longest[159] = 0;
    EXPECT_EQ(SStringObfuscator::Recover(StringObfuscatorEncipher(longest, keys).c_str()), std::string(100, 'z'));
}

TEST(SStringObfuscator, NeedsUsableKeys)
{
    // This test does not use the fixture, so it drops any keys itself before checking the
    // unconfigured state.
    SStringObfuscator::Forget();
    EXPECT_FALSE(SStringObfuscator::IsConfigured());
    EXPECT_EQ(SStringObfuscator::Hide("text"), "");

    SObfuscatorKeys shortAlphabet = TestKeys();
    shortAlphabet.alphabet.pop_back();
    SObfuscatorKeys controlCharacter = TestKeys();
    controlCharacter.alphabet[10] = '\n';
    SObfuscatorKeys overIndexByte = TestKeys();
    // Byte 3 holds the index, so a length byte there would collide with it.
    overIndexByte.positions[5] = 3;
    SObfuscatorKeys overFinalByte = TestKeys();
    // With 59, a text of 100 bytes would reach byte 159, which must stay zero.
    overFinalByte.positions[5] = 59;
    for (const SObfuscatorKeys& keys : {shortAlphabet, controlCharacter, overIndexByte, overFinalByte})
    {
        EXPECT_FALSE(SStringObfuscator::Configure(keys));
        EXPECT_FALSE(SStringObfuscator::IsConfigured());
    }

    // Forms hidden under one key are unreadable under another.
    ASSERT_TRUE(SStringObfuscator::Configure(TestKeys()));
    const std::string hidden = SStringObfuscator::Hide("text");
    SObfuscatorKeys other = TestKeys();
    // One changed key bit is enough. The final block is pure padding and ECB enciphers it alike
    // for every record, so the wrong key gives the same outcome on each run.
    other.key[0] ^= 1;
    ASSERT_TRUE(SStringObfuscator::Configure(other));
    EXPECT_EQ(SStringObfuscator::Recover(hidden.c_str()), "");
    SStringObfuscator::Forget();
    EXPECT_EQ(SStringObfuscator::Recover(hidden.c_str()), "");
}
} // namespace
