#pragma once

#include <array>
#include <string>
#include <string_view>

class SString;

/**
    The three values the hidden form of an account string depends on. They come from the
    program's configuration, never from the source, and are never shown or logged. Values
    hidden under one set can be read back only with the same set.
*/
struct SObfuscatorKeys
{
    /** The AES-192 key. */
    std::array<unsigned char, 24> key{};
    /** Where in the record the length byte lies, chosen by the index in byte 3. */
    std::array<unsigned char, 16> positions{};
    /** The printable characters that fill the record around the string. */
    std::string alphabet;

    /** True when the set can hide every string of up to 100 bytes: 68 printable alphabet
        characters, and positions from 4 to 58, so that neither the index byte nor the final
        zero byte is overwritten. */
    bool IsUsable() const;
};

/**
    Turns a short account string into a printable form that can be kept in the preferences,
    and back. It is a reversible transformation under configured keys, kept so that stored
    values stay readable, not a protection of secrets: passwords go to the credential store.

    The hidden form is the Base64 text of the AES-192 (ECB, PKCS #7) encryption of a 160-byte
    record of random alphabet characters. The low four bits of byte 3 select one of 16 record
    positions; there the record holds the string's length (0 to 100) and then its bytes;
    byte 159 is 0. The hidden form is 236 characters long.

    Until keys are configured every operation gives the empty text.
*/
class SStringObfuscator
{
public:
    /** Installs the keys; false, keeping no keys, when they are not usable. */
    static bool Configure(const SObfuscatorKeys& keys);

    /** Forgets the keys and wipes them from memory. */
    static void Forget();

    /** True once usable keys are configured. */
    static bool IsConfigured();

    /** The hidden form of the text's Mac Roman bytes; empty when the text is longer than 100
        bytes, has no Mac Roman form, or no keys are configured. */
    static SString Hide(const SString& text);

    /** The text a hidden form stands for; empty when it cannot be read back. */
    static SString Recover(const SString& hidden);

    /** The hidden form of a string of Mac Roman bytes; empty for 101 bytes or more, a null
        text, or when no keys are configured. */
    static std::string Hide(const char* text);

    /** The bytes a hidden form stands for; empty when it cannot be read back. */
    static std::string Recover(const char* hidden);

    /** The longest string that can be hidden, in bytes. */
    static constexpr size_t kMaxTextBytes = 100;

private:
    static std::string HideBytes(std::string_view bytes);
    static std::string RecoverBytes(std::string_view hidden);
};
