#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/types/SDataBlock.h"
#include "foundation/jobs/SFileProcessor.h"
#include "foundation/files/SRawFile.h"

class SReplacementFile;

/**
    The base of the content cipher jobs: AES in ECB mode, each 16-byte block on its own, with
    the content key unless a job is given its own key.

    The content key is the MD5 digest of the content pass phrase, a value of 157 ASCII
    characters that the program's configuration supplies at start-up (it is never in the source,
    never logged and never shown). Until it is configured, jobs that need it fail.
*/
class SCryptoBase : public SFileProcessor
{
public:
    using SFileProcessor::SFileProcessor;

    /** Installs the content pass phrase; false, keeping none, unless it is 157 ASCII characters. */
    static bool ConfigureContentPassPhrase(const std::string& passPhrase);
    /** Forgets the content key. */
    static void ForgetContentPassPhrase();
    /** True once a content pass phrase is configured. */
    static bool IsContentKeyConfigured();

    /** The content key, kept by this job once computed; null while none is configured. */
    const unsigned char* GetDefaultKey();
    /** The length of the content key in bytes. */
    static constexpr unsigned GetDefaultKeyLength() { return 16; }

    /** The content's padding byte, added up to the next multiple of 16 bytes. */
    static constexpr unsigned char kPadByte = 0xFE;
    /** The cipher's block size. */
    static constexpr unsigned kBlockSize = 16;

    /** The length of deciphered bytes without their trailing padding bytes. */
    static size_t LengthWithoutPadding(const unsigned char* data, size_t length);

protected:
    /** The given key bytes, or the content key when none were given; empty when neither exists. */
    std::vector<unsigned char> KeyOrDefault(const std::vector<unsigned char>& given);

private:
    std::unique_ptr<std::array<unsigned char, 16>> m_defaultKey;
};

/**
    Enciphers or deciphers a whole file in chunks of 16,384 bytes. Enciphering pads the content
    with 0xFE bytes up to a multiple of 16; deciphering removes trailing 0xFE bytes from the last
    chunk (so content that itself ends in 0xFE loses those bytes). The result is written beside
    the destination and takes its place only when the job succeeds: a failed or cancelled job
    leaves the old destination as it was.
*/
class SFileCipherJob : public SCryptoBase
{
public:
    SFileCipherJob(const SFileSpec& source, const SFileSpec& destination, const unsigned char* key,
                   unsigned length, bool encrypt);
    ~SFileCipherJob() override;

    bool Open() override;
    bool Process() override;
    void Close() override;

    static constexpr long kChunkBytes = 16384;

private:
    bool RunChunks();

    const bool m_encrypt;
    std::vector<unsigned char> m_key; // empty: the content key
    std::unique_ptr<SDataBlock> m_input;
    std::unique_ptr<SDataBlock> m_output;
    SRawFile m_sourceFile;
    SRawFile m_destinationFile;
    std::unique_ptr<SReplacementFile> m_replacement;
};

/** Deciphers a file enciphered by SFileEncrypt. A null key selects the content key. */
class SFileDecrypt : public SFileCipherJob
{
public:
    SFileDecrypt(const SFileSpec& source, const SFileSpec& destination, const unsigned char* key = nullptr,
                 unsigned length = 0)
        : SFileCipherJob(source, destination, key, length, false)
    {
    }
};

/** Enciphers a file in the content layout. A null key selects the content key. */
class SFileEncrypt : public SFileCipherJob
{
public:
    SFileEncrypt(const SFileSpec& source, const SFileSpec& destination, const unsigned char* key = nullptr,
                 unsigned length = 0)
        : SFileCipherJob(source, destination, key, length, true)
    {
    }
};

/** Deciphers blocks of data in memory, as a download arrives. No padding is removed here. */
class SDecrypt : public SCryptoBase
{
public:
    /** A null key selects the content key. */
    explicit SDecrypt(const SDataBlock* key = nullptr);
    ~SDecrypt() override;

    /** Deciphers the data in place; false, leaving it unchanged, unless its size is a multiple of 16. */
    bool Decrypt(SDataBlock& data);
    /** The cipher's block size. */
    static constexpr unsigned GetOptimalBlockSize() { return kBlockSize; }

    bool Open() override { return false; }
    bool Process() override { return false; }
    void Close() override {}

private:
    struct Cipher;
    std::vector<unsigned char> m_key;
    std::unique_ptr<Cipher> m_cipher;
};
