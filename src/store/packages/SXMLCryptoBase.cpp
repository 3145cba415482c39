/*
 * Loads and stores an XML document through SXMLDatabase, with a cipher step in between for files
 * of the enciphered type. Open deciphers into a private folder and has the base class parse that
 * copy; Save has it write a copy there, then enciphers that into the target. The change count
 * noted after each success tells a later Save whether there is anything to write.
 */
#include "store/packages/SXMLCryptoBase.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/jobs/SCryptoBase.h"
#include "store/packages/SPrivateFolder.h"

namespace {

bool RunCipher(SFileCipherJob& job)
{
    // A failed Open skips Process, but Close runs either way.
    const bool done = job.Open() && job.Process();
    job.Close();
    return done;
}

} // namespace

SXMLCryptoBase::SXMLCryptoBase(const SFileSpec* file) : SXMLDatabase(file), m_RootNodeName(UDM_NODE_UPDATES)
{
    InitializeXMLFramework();
}

SXMLCryptoBase::~SXMLCryptoBase()
{
    TerminateXMLFramework();
}

bool SXMLCryptoBase::IsEncipheredFile(const SFileSpec& file)
{
    return file.IsValid() &&
           file.GetFileNameExtension().CompareIgnoreCase(SString(FILETYPE_ENCRYPTED_UPDATE_DATABASE)) == 0;
}

bool SXMLCryptoBase::Open(const SFileSpec* file)
{
    const SFileSpec target = file ? *file : GetFile();
    m_bEnciphered = IsEncipheredFile(target);
    SetLogParseErrors(false);
    bool read = false;
    // A missing enciphered file takes neither branch, so read stays false and a new document is
    // made below.
    if (m_bEnciphered && target.Exists())
    {
        SPrivateFolder work;
        if (!work.IsValid())
            return false;
        const SFileSpec plain = work.File("document.xml");
        SFileDecrypt decipher(target, plain);
        if (!RunCipher(decipher))
        {
            SXMLDatabase::Close();
            return false;
        }
        read = SXMLDatabase::Open(&plain);
    }
    else if (!m_bEnciphered && target.IsValid())
        read = SXMLDatabase::Open(&target);
    SetFile(target);
    if (!read && !CreateDocument(m_RootNodeName))
        return false;
    SetFile(target);
    m_ulStoredChangeCount = GetChangeCount();
    return true;
}

bool SXMLCryptoBase::Save(const SFileSpec* file, bool onlyIfChanged, bool wholeDocument)
{
    if (!IsOpen())
        return false;
    const SFileSpec target = file ? *file : GetFile();
    if (onlyIfChanged && GetChangeCount() == m_ulStoredChangeCount)
        return true;
    // Recorded only after success: with 3 stored and 5 now, a failed encipher keeps 3, so the next
    // onlyIfChanged save tries again.
    const unsigned long changes = GetChangeCount();
    if (!IsEncipheredFile(target))
    {
        const bool saved = SXMLDatabase::Save(&target, false, wholeDocument);
        if (saved)
            m_ulStoredChangeCount = changes;
        return saved;
    }

    SPrivateFolder work;
    if (!work.IsValid())
        return false;
    const SFileSpec plain = work.File("document.tmp");
    const bool written = SXMLDatabase::Save(&plain, false, wholeDocument);
    // Comes before the check so that, even after a failed write, the document names the target and
    // not the temporary copy.
    SetFile(target);
    if (!written)
        return false;
    SFileEncrypt encipher(plain, target);
    if (!RunCipher(encipher))
        return false;
    m_ulStoredChangeCount = changes;
    return true;
}

void SXMLCryptoBase::Close()
{
    SXMLDatabase::Close();
    m_bQueueOpen = false;
}

void SXMLCryptoBase::DeleteDatabase()
{
    // An open queue keeps its file.
    if (m_bQueueOpen || !m_CurrentUpdateFile.IsValid() || !m_CurrentUpdateFile.Exists())
        return;
    std::error_code ignored;
    std::filesystem::remove(m_CurrentUpdateFile.GetNativePath(), ignored);
}

void SXMLCryptoBase::SetRootNodeName(const SString& name)
{
    m_RootNodeName = name;
}
