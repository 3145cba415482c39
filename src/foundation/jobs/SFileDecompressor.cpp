#include "foundation/jobs/SFileDecompressor.h"

#include <unzip.h>

#include <string>
#include <vector>

#include "foundation/text/FileText.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/files/SRawFile.h"
#include "foundation/files/SReplacementFile.h"

namespace
{
constexpr unsigned long kUTF8NameFlag = 1u << 11; // general-purpose flag: the name is UTF-8

// An entry name that stays inside the folder: relative, no "." or ".." component, no empty one.
bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

SFileDecompressor::SFileDecompressor(const SFileSpec& archive, const SFileSpec& destinationFolder)
    : m_archive(archive), m_destinationFolder(destinationFolder)
{
}

SFileDecompressor::~SFileDecompressor()
{
    Close();
}

void SFileDecompressor::SetProgressBox(SProgressBoxBase* progress, const SString& message)
{
    m_progress = progress;
    m_message = message;
}

bool SFileDecompressor::Open(const SFileSpec& archive, const SFileSpec& destinationFolder)
{
    if (archive.IsValid())
        m_archive = archive;
    if (destinationFolder.IsValid())
        m_destinationFolder = destinationFolder;
    Close();
    const std::string path = m_archive.IsLocal() ? m_archive.GetNativePath() : std::string();
    if (path.empty())
        return false;
    m_zip = unzOpen64(path.c_str());
    if (m_zip == nullptr)
        return false;
    m_totalSize = 0;
    for (int status = unzGoToFirstFile(m_zip); status == UNZ_OK; status = unzGoToNextFile(m_zip))
    {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
            m_totalSize += static_cast<int64_t>(info.uncompressed_size);
    }
    unzGoToFirstFile(m_zip);
    return true;
}

bool SFileDecompressor::Close()
{
    m_output.reset();
    m_replacement.reset();
    if (m_zip != nullptr)
    {
        unzClose(m_zip);
        m_zip = nullptr;
    }
    return true;
}

SFileSpec SFileDecompressor::CurrentDestination()
{
    char name[256] = {};
    unz_file_info64 info{};
    if (m_zip == nullptr ||
        unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return SFileSpec();
    // Names are Mac Roman text unless the archive marks them as UTF-8.
    std::string utf8;
    if ((info.flag & kUTF8NameFlag) != 0)
        utf8 = name;
    else
    {
        SString text;
        text.AssignCString(name);
        utf8 = FileText::ToUTF8(text);
    }
    const std::string folder = m_destinationFolder.GetNativePath();
    if (!IsSafeEntryName(utf8) || folder.empty())
        return SFileSpec();
    return SFileSpec::FromNativePath(folder + (folder == "/" ? "" : "/") + utf8);
}

bool SFileDecompressor::FirstFileInArchive(SFileSpec* name)
{
    if (m_zip == nullptr || unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    if (name != nullptr)
        *name = CurrentDestination();
    return true;
}

bool SFileDecompressor::NextFileInArchive(SFileSpec* name)
{
    if (m_zip == nullptr || unzGoToNextFile(m_zip) != UNZ_OK)
        return false;
    if (name != nullptr)
        *name = CurrentDestination();
    return true;
}

void SFileDecompressor::UpdateProgressValue()
{
    if (m_progress != nullptr && m_totalSize > 0)
        m_progress->SetCurrentValue(static_cast<long>(m_bytesExpanded * 100 / m_totalSize));
}

bool SFileDecompressor::ExpandCurrentFile()
{
    if (m_zip == nullptr)
        return false;
    m_output.reset();
    m_replacement.reset();

    const SFileSpec destination = CurrentDestination();
    if (!destination.IsValid())
        return false;
    m_replacement = std::make_unique<SReplacementFile>(destination);
    m_output = std::make_unique<SRawFile>(m_replacement->GetTemporary(), kFilePermWrite);
    if (!m_replacement->GetTemporary().IsValid() || !m_output->Open(true))
        return false;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return false;

    bool ok = true;
    int64_t sinceUpdate = 0;
    SDataBlock piece(kPieceBytes, 0);
    while (true)
    {
        const int read = unzReadCurrentFile(m_zip, piece.GetPtr(), kPieceBytes);
        if (read < 0)
        {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        piece.SetValidDataSize(static_cast<unsigned long>(read));
        if (m_output->Write(piece) != read)
        {
            ok = false; // a full disk must not pass for a complete file
            break;
        }
        piece.SetValidDataSize(kPieceBytes);
        m_bytesExpanded += read;
        sinceUpdate += read;
        if (m_progress != nullptr)
        {
            if (m_progress->IsCancelled())
            {
                ok = false;
                break;
            }
            if (sinceUpdate >= kProgressStepBytes)
            {
                UpdateProgressValue();
                sinceUpdate = 0;
            }
        }
    }
    if (unzCloseCurrentFile(m_zip) != UNZ_OK)
        ok = false; // the entry's checksum did not match
    m_output->Close();
    m_output.reset();
    if (ok)
        ok = m_replacement->Commit() == 0;
    m_replacement.reset();
    return ok;
}

bool SFileDecompressor::Process()
{
    m_bytesExpanded = 0;
    if (m_progress != nullptr)
    {
        m_progress->Begin();
        m_progress->SetProgressMessage(m_message);
        m_progress->SetMaximumValue(100);
    }
    auto finish = [this](bool result) {
        if (m_progress != nullptr)
            m_progress->Finish();
        return result;
    };
    if (!FirstFileInArchive())
        return finish(false);
    bool ok = ExpandCurrentFile();
    while (ok && NextFileInArchive())
    {
        if (m_progress != nullptr)
        {
            UpdateProgressValue();
            // Entries are left unexpanded: a cancelled job did not run to its end.
            if (m_progress->IsCancelled())
                return finish(false);
        }
        ok = ExpandCurrentFile();
    }
    return finish(ok);
}
