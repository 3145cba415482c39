/*
 * Packs a text of at most 100 bytes into a 160-byte record of random filler, encrypts the record
 * with AES and writes it as Base64; reading back undoes these steps in reverse. The public
 * overloads convert the text and bound its length, then HideBytes and RecoverBytes do the work.
 * One process-wide key set, guarded by a mutex, has to be installed by Configure first. Refused
 * input, missing keys and Crypto++ errors give an empty string.
 */
#include "foundation/text/SStringObfuscator.h"

#include "foundation/text/SString.h"
#include "foundation/text/STextCodec.h"

#include <cstring>
#include <mutex>
#include <optional>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>

namespace
{
constexpr size_t kRecordBytes = 160;
constexpr size_t kIndexByte = 3;
constexpr size_t kAlphabetSize = 68;
// Base64 of the 176 enciphered bytes of a record is 236 characters; longer input is refused.
constexpr size_t kMaxHiddenChars = 255;

struct Keys
{
    CryptoPP::SecByteBlock key;
    std::array<unsigned char, 16> positions{};
    std::string alphabet;
};

std::mutex& KeysMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<Keys>& InstalledKeys()
{
    static std::optional<Keys> keys;
    return keys;
}

// Copying under the lock lets the encryption run without holding it, and a Configure or Forget on
// another thread cannot change the keys halfway through an operation.
std::optional<Keys> CopyKeys()
{
    std::lock_guard lock(KeysMutex());
    return InstalledKeys();
}

void StringObfuscatorWipe(std::string& text)
{
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(text.data()), text.size());
    text.clear();
}

// Crypto++'s decoder skips characters outside the alphabet; a hidden form must be Base64
// through and through, with "=" only as padding at the end.
bool IsStrictBase64(const char* text, size_t length)
{
    if (length == 0 || length % 4 != 0)
        return false;
    size_t padding = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (c == '=')
        {
            ++padding;
            continue;
        }
        // Once a "=" has been seen only more "=" may follow: "QUI=" passes, "QQ=A" does not.
        if (padding > 0)
            return false;
        const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!inAlphabet)
            return false;
    }
    return padding <= 2;
}
} // namespace

bool SObfuscatorKeys::IsUsable() const
{
    if (alphabet.size() != kAlphabetSize)
        return false;
    for (char c : alphabet)
    {
        // Where char is signed, a byte from 0x80 up is negative and fails the first test; where it
        // is unsigned, the second test catches it.
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    for (unsigned char position : positions)
    {
        // The longest text must end before byte 159. Position 58 gives 58 + 1 + 100 = 159 and
        // passes; 59 gives 160 and is refused.
        if (position <= kIndexByte || position + 1 + SStringObfuscator::kMaxTextBytes > kRecordBytes - 1)
            return false;
    }
    return true;
}

bool SStringObfuscator::Configure(const SObfuscatorKeys& keys)
{
    std::lock_guard lock(KeysMutex());
    // The old set goes before the new one is checked, so a refused set does not leave the former
    // keys in use.
    InstalledKeys().reset();
    if (!keys.IsUsable())
        return false;
    Keys installed{CryptoPP::SecByteBlock(keys.key.data(), keys.key.size()), keys.positions, keys.alphabet};
    InstalledKeys() = std::move(installed);
    return true;
}

void SStringObfuscator::Forget()
{
    std::lock_guard lock(KeysMutex());
    // SecByteBlock clears its own memory when destroyed, but std::string does not, so the alphabet
    // is overwritten by hand before the reset.
    if (InstalledKeys())
        StringObfuscatorWipe(InstalledKeys()->alphabet);
    InstalledKeys().reset();
}

bool SStringObfuscator::IsConfigured()
{
    std::lock_guard lock(KeysMutex());
    return InstalledKeys().has_value();
}

SString SStringObfuscator::Hide(const SString& text)
{
    const auto bytes = textcodec::UTF16ToMacRoman(text.GetStringRef());
    if (!bytes)
        return SString();
    const std::string hidden = HideBytes(*bytes);
    return SString(std::u16string(hidden.begin(), hidden.end()));
}

SString SStringObfuscator::Recover(const SString& hidden)
{
    const std::u16string& units = hidden.GetStringRef();
    std::string ascii;
    ascii.reserve(units.size());
    for (char16_t unit : units)
    {
        // Narrowing would fold foreign characters onto Base64 ones: U+0141 would become 0x41, "A".
        if (unit == 0 || unit > 0x7f)
            return SString();
        ascii += static_cast<char>(unit);
    }
    std::string bytes = RecoverBytes(ascii);
    auto text = textcodec::MacRomanToUTF16(bytes);
    StringObfuscatorWipe(bytes);
    return text ? SString(std::move(*text)) : SString();
}

std::string SStringObfuscator::Hide(const char* text)
{
    if (text == nullptr)
        return {};
    // Counting stops one byte past the limit, however long the text is: a length of 101 is enough
    // for HideBytes to refuse it.
    return HideBytes(std::string_view(text, strnlen(text, kMaxTextBytes + 1)));
}

std::string SStringObfuscator::Recover(const char* hidden)
{
    if (hidden == nullptr)
        return {};
    return RecoverBytes(std::string_view(hidden, strnlen(hidden, kMaxHiddenChars + 1)));
}

std::string SStringObfuscator::HideBytes(std::string_view text)
{
    const size_t length = text.size();
    if (length > kMaxTextBytes)
        return {};
    std::optional<Keys> keys = CopyKeys();
    if (!keys)
        return {};

    try
    {
        CryptoPP::AutoSeededRandomPool random;
        CryptoPP::SecByteBlock record(kRecordBytes);
        // The whole record is filled first and the fields are then written over it. The random
        // filler makes two hidden forms of one text differ, which ECB alone would not do.
        for (size_t i = 0; i + 1 < kRecordBytes; ++i)
            record[i] = static_cast<CryptoPP::byte>(keys->alphabet[random.GenerateWord32(0, kAlphabetSize - 1)]);
        record[kRecordBytes - 1] = 0;

        const unsigned index = random.GenerateWord32(0, 15);
        // Only the low four bits carry the index; the high ones keep their filler. Filler 0x4b
        // with index 5 becomes 0x45.
        record[kIndexByte] = static_cast<CryptoPP::byte>((record[kIndexByte] & 0xf0) | index);
        const size_t position = keys->positions[index];
        record[position] = static_cast<CryptoPP::byte>(length);
        if (length > 0)
            std::memcpy(record.data() + position + 1, text.data(), length);

        CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption cipher(keys->key, keys->key.size());
        std::string hidden;
        // The true argument runs the whole chain inside this constructor, so hidden is complete
        // afterwards. Each filter deletes the one attached to it, while cipher is only referenced
        // and must outlive source. As 160 is a multiple of 16, the padding adds a full block,
        // giving 176 bytes.
        CryptoPP::StringSource source(record.data(), record.size(), true,
            new CryptoPP::StreamTransformationFilter(cipher,
                new CryptoPP::Base64Encoder(new CryptoPP::StringSink(hidden), false),
                CryptoPP::StreamTransformationFilter::PKCS_PADDING));
        return hidden;
    }
    catch (const CryptoPP::Exception&)
    {
        return {};
    }
}

// An empty result can stand for a hidden empty text as well as for a failure; the caller cannot
// tell them apart.
std::string SStringObfuscator::RecoverBytes(std::string_view hidden)
{
    const size_t length = hidden.size();
    if (length == 0 || length > kMaxHiddenChars || !IsStrictBase64(hidden.data(), length))
        return {};
    std::optional<Keys> keys = CopyKeys();
    if (!keys)
        return {};

    std::string record;
    try
    {
        CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption cipher(keys->key, keys->key.size());
        CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(hidden.data()), length, true,
            new CryptoPP::Base64Decoder(
                new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(record),
                    CryptoPP::StreamTransformationFilter::PKCS_PADDING)));
    }
    catch (const CryptoPP::Exception&)
    {
        // The sink may have received decrypted blocks before the padding check threw.
        StringObfuscatorWipe(record);
        return {};
    }

    // The length byte is trusted only as far as the record reaches: a forged or damaged
    // record must not make the reader run past its end.
    std::string text;
    // A short hidden form can decrypt to fewer than four bytes, and then there is no index byte to
    // read.
    if (record.size() > kIndexByte)
    {
        const size_t position = keys->positions[static_cast<unsigned char>(record[kIndexByte]) & 0x0f];
        if (position < record.size())
        {
            const size_t count = static_cast<unsigned char>(record[position]);
            if (count <= kMaxTextBytes && position + 1 + count <= record.size())
                text.assign(record, position + 1, count);
        }
    }
    StringObfuscatorWipe(record);
    return text;
}
