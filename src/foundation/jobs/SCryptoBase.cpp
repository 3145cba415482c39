/*
 * Enciphers and deciphers content with AES in ECB mode, whole files through a temporary
 * replacement or memory blocks in place. One content key, derived from a configured pass phrase,
 * is shared by the process under a mutex; an object given no key of its own takes a copy of it on
 * first need. A file job runs Open, Process, Close: Process pumps chunks from source to temporary
 * and commits only when all of them succeeded. The in-memory decryptor sets its key once, when
 * constructed, and then serves repeated calls.
 */
#include "foundation/jobs/SCryptoBase.h"

// Crypto++ keeps MD5 in its Weak namespace and expects this to be defined before md5.h is
// included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/md5.h>
#include <cryptopp/misc.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/log/SLog.h"
#include "foundation/files/SReplacementFile.h"

namespace
{
constexpr size_t kPassPhraseLength = 157;

std::mutex s_keyMutex;
std::optional<std::array<unsigned char, 16>> s_contentKey;

bool IsAESKeyLength(size_t length)
{
    return length == 16 || length == 24 || length == 32;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SCryptoBase

bool SCryptoBase::ConfigureContentPassPhrase(const std::string& passPhrase)
{
    // Zero bytes fail the first test. Bytes from 0x80 up fail it too where char is signed, and
    // fail the second where it is unsigned.
    const bool ascii = std::all_of(passPhrase.begin(), passPhrase.end(),
                                   [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
    std::lock_guard<std::mutex> lock(s_keyMutex);
    if (passPhrase.size() != kPassPhraseLength || !ascii)
    {
        // A rejected phrase also drops a key configured earlier, so objects that have not yet
        // copied that key find none.
        s_contentKey.reset();
        return false;
    }
    std::array<unsigned char, 16> digest{};
    // The 16-byte digest serves directly as the key, which makes the default cipher AES-128.
    CryptoPP::Weak::MD5().CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(passPhrase.data()),
                                          passPhrase.size());
    s_contentKey = digest;
    CryptoPP::SecureWipeArray(digest.data(), digest.size());
    return true;
}

void SCryptoBase::ForgetContentPassPhrase()
{
    std::lock_guard<std::mutex> lock(s_keyMutex);
    // Wiped first, because reset alone would leave the key bytes in memory.
    if (s_contentKey)
        CryptoPP::SecureWipeArray(s_contentKey->data(), s_contentKey->size());
    s_contentKey.reset();
}

bool SCryptoBase::IsContentKeyConfigured()
{
    std::lock_guard<std::mutex> lock(s_keyMutex);
    return s_contentKey.has_value();
}

// Returns null when no key is configured. Once copied, the key belongs to this object: forgetting
// or changing the phrase later does not affect it, and the mutex is not taken again.
const unsigned char* SCryptoBase::GetDefaultKey()
{
    if (!m_defaultKey)
    {
        std::lock_guard<std::mutex> lock(s_keyMutex);
        if (!s_contentKey)
        {
            // Said once per run (under the key mutex): the job fails, and the log tells why.
            static bool s_told = false;
            if (!std::exchange(s_told, true))
                SLog::Get()->Log(SString(u"No content pass phrase is configured (content_pass_phrase in the secrets "
                                         u"file): enciphered content cannot be read or written."),
                                 eLogError);
            return nullptr;
        }
        m_defaultKey = std::make_unique<std::array<unsigned char, 16>>(*s_contentKey);
    }
    return m_defaultKey->data();
}

std::vector<unsigned char> SCryptoBase::KeyOrDefault(const std::vector<unsigned char>& given)
{
    // A given key wins whatever its length. Callers check the length afterwards, which also
    // catches the empty vector that stands for "no key".
    if (!given.empty())
        return given;
    const unsigned char* key = GetDefaultKey();
    return key != nullptr ? std::vector<unsigned char>(key, key + GetDefaultKeyLength()) : std::vector<unsigned char>();
}

// Strips the whole run of trailing pad bytes, so 32 bytes ending in 12 of them give 20, and a
// buffer of nothing else gives 0.
size_t SCryptoBase::LengthWithoutPadding(const unsigned char* data, size_t length)
{
    while (length > 0 && data[length - 1] == kPadByte)
        --length;
    return length;
}

// ---------------------------------------------------------------------------------------------
// SFileCipherJob

SFileCipherJob::SFileCipherJob(const SFileSpec& source, const SFileSpec& destination, const unsigned char* key,
                               unsigned length, bool encrypt)
    : SCryptoBase(source, destination), m_encrypt(encrypt)
{
    if (key != nullptr)
        m_key.assign(key, key + length);
}

SFileCipherJob::~SFileCipherJob()
{
    Close();
    if (!m_key.empty())
        CryptoPP::SecureWipeArray(m_key.data(), m_key.size());
}

// The source is opened first, so an unreadable one leaves no temporary behind. The destination
// file is then opened on the temporary's name, not on the final one.
bool SFileCipherJob::Open()
{
    if (!m_sourceFile.Open(kFilePermRead, true, m_source))
        return false;
    m_replacement = std::make_unique<SReplacementFile>(m_destination);
    return m_replacement->GetTemporary().IsValid() &&
           m_destinationFile.Open(kFilePermWrite, true, m_replacement->GetTemporary());
}

// Harmless after a successful Process: the commit has marked the replacement done, so dropping it
// removes nothing.
void SFileCipherJob::Close()
{
    m_sourceFile.Close();
    m_destinationFile.Close();
    m_replacement.reset(); // removes the partial result of a job that did not succeed
    m_input.reset();
    m_output.reset();
}

// Needs a successful Open before each call, since the destination file is closed here either way.
// On failure or cancellation the old destination keeps its content.
bool SFileCipherJob::Process()
{
    if (!m_sourceFile.HasFileRef() || !m_destinationFile.HasFileRef() || !m_replacement)
        return false;
    const bool ok = RunChunks();
    // Closed before the commit, so that nothing still writes to the temporary when it is synced
    // and renamed.
    m_destinationFile.Close();
    if (ok && m_replacement->Commit() == 0)
        return true;
    m_replacement->Discard();
    return false;
}

bool SFileCipherJob::RunChunks()
{
    const std::vector<unsigned char> key = KeyOrDefault(m_key);
    if (!IsAESKeyLength(key.size()))
        return false;
    m_input = std::make_unique<SDataBlock>(kChunkBytes, kPadByte);
    m_output = std::make_unique<SDataBlock>(kChunkBytes, 0);
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption encryptor;
    CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption decryptor;
    if (m_encrypt)
        encryptor.SetKey(key.data(), key.size());
    else
        decryptor.SetKey(key.data(), key.size());

    const int64_t size = m_sourceFile.GetFileSize();
    if (!m_encrypt && size % kBlockSize != 0)
        return false; // not content this cipher made
    StartProgress(static_cast<double>(size));
    // An empty source skips the loop and succeeds, giving an empty destination.
    int64_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        const long want = static_cast<long>(std::min<int64_t>(kChunkBytes, size - done));
        const long read = m_sourceFile.Read(*m_input, want);
        if (read <= 0)
        {
            ok = false;
            break;
        }
        done += read;
        size_t length = static_cast<size_t>(read);
        if (m_encrypt)
        {
            // Rounds up to whole cipher blocks: with 16-byte blocks, 20 bytes become 32, while 32
            // stay 32 and gain no padding.
            length = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
            m_input->SetValidDataSize(static_cast<unsigned long>(length)); // the new bytes take the pad byte
        }
        else if (length % kBlockSize != 0)
        {
            ok = false;
            break;
        }
        auto* in = static_cast<const CryptoPP::byte*>(m_input->GetPtr());
        auto* out = static_cast<CryptoPP::byte*>(m_output->GetPtr(static_cast<unsigned long>(length)));
        if (m_encrypt)
            encryptor.ProcessData(out, in, length);
        else
        {
            decryptor.ProcessData(out, in, length);
            // Only the end of the file can hold padding; pad-valued bytes that end an earlier
            // chunk are content and must stay.
            if (done == size)
                length = LengthWithoutPadding(out, length);
        }
        if (length > 0)
        {
            m_output->SetValidDataSize(static_cast<unsigned long>(length));
            // These writes bypass the replacement's own descriptor, so Commit would not learn of a
            // failed one; comparing the count is what stops the job.
            ok = m_destinationFile.Write(*m_output) == static_cast<long>(length);
        }
        // A false result from the progress update ends the job as a failure, so Process discards
        // the temporary.
        if (ok && !UpdateProgress(static_cast<double>(done)))
            ok = false;
    }
    UpdateProgress(static_cast<double>(done));
    StopProgress();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// SDecrypt

struct SDecrypt::Cipher
{
    CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption decryptor;
};

// A key of unusable length, or no key at all, leaves the cipher null; the constructor reports
// nothing, and Decrypt then returns false.
SDecrypt::SDecrypt(const SDataBlock* key) : SCryptoBase(SFileSpec(), SFileSpec())
{
    if (key != nullptr && key->GetPtr() != nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*>(key->GetPtr());
        m_key.assign(bytes, bytes + key->GetSize());
    }
    const std::vector<unsigned char> bytes = KeyOrDefault(m_key);
    if (IsAESKeyLength(bytes.size()))
    {
        m_cipher = std::make_unique<Cipher>();
        m_cipher->decryptor.SetKey(bytes.data(), bytes.size());
    }
}

SDecrypt::~SDecrypt()
{
    if (!m_key.empty())
        CryptoPP::SecureWipeArray(m_key.data(), m_key.size());
}

// Deciphers in place and keeps the size, leaving padding for the caller to handle. A size that is
// not a whole number of blocks is refused before a byte changes. ECB carries no state between
// blocks, so calls are independent of each other.
bool SDecrypt::Decrypt(SDataBlock& data)
{
    if (!m_cipher || data.GetSize() % kBlockSize != 0)
        return false;
    if (data.GetSize() == 0)
        return true;
    auto* bytes = static_cast<CryptoPP::byte*>(data.GetPtr());
    m_cipher->decryptor.ProcessData(bytes, bytes, data.GetSize());
    return true;
}

#undef CRYPTOPP_ENABLE_NAMESPACE_WEAK
