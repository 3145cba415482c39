/*
 * Expands zip archives through minizip, which reads them by way of the stdio callbacks defined
 * first. Open must succeed before any entry is used: it sets m_zip, whose currently selected entry
 * is the state that the listing, checking and expanding methods share and move. Process can have
 * the whole directory checked first, then returns to the first entry and expands one entry after
 * another until one fails or the progress box reports a cancel. For each entry the destination
 * comes from its name, the inflated pieces go to a temporary file, and a commit puts that file in
 * place. The count of expanded bytes runs across entries and feeds both the progress value and the
 * size cap.
 */
#include "foundation/jobs/SFileDecompressor.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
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
    // The bound is inclusive so that a trailing slash yields one last empty component: "a/" gives
    // "a", then start is 2, equal to the size, and the empty part is refused. For "a" start also
    // becomes 2, past the size of 1, and the loop ends.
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

// The archive as minizip reads it. A damaged entry can make minizip read far past the end of
// the file a few bytes at a time (an extra field that claims 64 KB is walked four bytes per
// step, a seek and a read each); through stdio every step is two system calls, and a small
// file then takes seconds. Here a read at or past the end answers at once from the size known
// at opening, and a seek only records the place the next read starts from.
struct ArchiveStream
{
    std::FILE* file = nullptr;
    uint64_t size = 0;
    // May lie past size after a seek; ReadArchive then returns 0 without touching the file.
    uint64_t position = 0;
    bool placed = true; // the stream stands at `position`
};

voidpf ZCALLBACK OpenArchive(voidpf, const void* path, int mode)
{
    // The mask keeps the read and write bits only, so a mode that asks for writing as well as
    // reading is refused.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || path == nullptr)
        return nullptr;
    std::FILE* file = std::fopen(static_cast<const char*>(path), "rb");
    struct stat status{};
    if (file == nullptr || ::fstat(::fileno(file), &status) != 0 || status.st_size < 0)
    {
        if (file != nullptr)
            std::fclose(file);
        return nullptr;
    }
    auto stream = std::make_unique<ArchiveStream>();
    stream->file = file;
    stream->size = static_cast<uint64_t>(status.st_size);
    return stream.release(); // CloseArchive takes it back
}

uLong ZCALLBACK ReadArchive(voidpf, voidpf opaque, void* to, uLong size)
{
    auto* stream = static_cast<ArchiveStream*>(opaque);
    if (stream->position >= stream->size || size == 0)
        return 0;
    if (!stream->placed)
    {
        if (::fseeko(stream->file, static_cast<off_t>(stream->position), SEEK_SET) != 0)
            return 0;
        stream->placed = true;
    }
    const std::size_t read = std::fread(to, 1, size, stream->file);
    // Advances by what actually arrived, so after a short read position still matches the stdio
    // stream and placed stays true.
    stream->position += read;
    return static_cast<uLong>(read);
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void*, uLong)
{
    return 0; // archives are only read
}

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf opaque)
{
    return static_cast<ArchiveStream*>(opaque)->position;
}

long ZCALLBACK SeekArchive(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    auto* stream = static_cast<ArchiveStream*>(opaque);
    // The offset arrives unsigned, so a backward seek comes as a wrapped value; the signed cast
    // restores it. From position 100, an offset of 2^64 - 10 becomes -10 and leads to 90.
    const auto distance = static_cast<int64_t>(offset);
    int64_t from = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET: from = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: from = static_cast<int64_t>(stream->position); break;
    case ZLIB_FILEFUNC_SEEK_END: from = static_cast<int64_t>(stream->size); break;
    default: return -1;
    }
    // Only a positive distance can overflow, since from is not negative. That test stands first so
    // that the sum is computed only when it fits.
    if ((distance > 0 && from > INT64_MAX - distance) || from + distance < 0)
        return -1;
    const auto target = static_cast<uint64_t>(from + distance);
    if (target != stream->position)
    {
        stream->position = target;
        stream->placed = false;
    }
    return 0;
}

int ZCALLBACK CloseArchive(voidpf, voidpf opaque)
{
    // Takes ownership back from OpenArchive's release, so the record is freed even when fclose
    // reports an error.
    std::unique_ptr<ArchiveStream> stream(static_cast<ArchiveStream*>(opaque));
    return std::fclose(stream->file) == 0 ? 0 : -1;
}

int ZCALLBACK ArchiveError(voidpf, voidpf opaque)
{
    return std::ferror(static_cast<ArchiveStream*>(opaque)->file);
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
    // The pointer is used later by Process and ExpandCurrentFile, so the box must outlive those
    // calls. Null means no progress and no cancelling.
    m_progress = progress;
    m_message = message;
}

bool SFileDecompressor::Open(const SFileSpec& archive, const SFileSpec& destinationFolder)
{
    if (archive.IsValid())
        m_archive = archive;
    if (destinationFolder.IsValid())
        m_destinationFolder = destinationFolder;
    // Drops an archive opened earlier before the path is tested, so a failed Open leaves nothing
    // open.
    Close();
    const std::string path = m_archive.IsLocal() ? m_archive.GetNativePath() : std::string();
    if (path.empty())
        return false;
    // A local table is enough because minizip copies it. The closing null is the opaque value
    // handed to each callback as its first argument, which they all ignore.
    zlib_filefunc64_def functions{OpenArchive, ReadArchive, WriteArchive, TellArchive, SeekArchive,
                                  CloseArchive, ArchiveError, nullptr};
    m_zip = unzOpen2_64(path.c_str(), &functions);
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

bool SFileDecompressor::CurrentName(std::string& utf8)
{
    // One byte less than the buffer is offered to minizip, which adds no terminator to a name that
    // fills the space; the zeroed last byte then ends the string.
    char name[256] = {};
    unz_file_info64 info{};
    utf8.clear();
    if (m_zip == nullptr ||
        unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Names are Mac Roman text unless the archive marks them as UTF-8.
    if ((info.flag & kUTF8NameFlag) != 0)
        utf8 = name;
    else
    {
        SString text;
        text.AssignCString(name);
        utf8 = FileText::ToUTF8(text);
    }
    return true;
}

SFileSpec SFileDecompressor::CurrentDestination(bool* isFolder)
{
    std::string utf8;
    if (isFolder != nullptr)
        *isFolder = false;
    if (!CurrentName(utf8))
        return SFileSpec();
    // With folder making on, "maps/" becomes "maps" and counts as a folder. With it off the slash
    // stays, and IsSafeEntryName refuses the name for its empty last component.
    const bool folderEntry = m_makeFolders && utf8.size() > 1 && utf8.back() == '/';
    if (folderEntry)
        utf8.pop_back();
    const std::string folder = m_destinationFolder.GetNativePath();
    if (!IsSafeEntryName(utf8) || folder.empty())
        return SFileSpec();
    if (isFolder != nullptr)
        *isFolder = folderEntry;
    return SFileSpec::FromNativePath(folder + (folder == "/" ? "" : "/") + utf8, folderEntry);
}

bool SFileDecompressor::GetEntryNames(std::vector<std::string>& names)
{
    names.clear();
    if (m_zip == nullptr)
        return false;
    int status = unzGoToFirstFile(m_zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(m_zip))
    {
        std::string name;
        if (!CurrentName(name))
            return false;
        names.push_back(name);
    }
    unzGoToFirstFile(m_zip);
    // The loop also ends on a read error, so only the end-of-list status proves that the listing
    // is whole.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool SFileDecompressor::FirstFileInArchive(SFileSpec* name)
{
    if (m_zip == nullptr || unzGoToFirstFile(m_zip) != UNZ_OK)
        return false;
    // An entry whose name is refused is still selected: the result is true while the returned
    // destination is invalid.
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
    // A whole percentage, rounded down: 3,000,000 of 8,000,000 bytes gives 37. The test for a
    // positive total also prevents a division by zero.
    if (m_progress != nullptr && m_totalSize > 0)
        m_progress->SetCurrentValue(static_cast<long>(m_bytesExpanded * 100 / m_totalSize));
}

bool SFileDecompressor::ExpandCurrentFile()
{
    if (m_zip == nullptr)
        return false;
    // A return before the copying loop can leave these two set, so leftovers of an earlier attempt
    // are dropped here. The output goes first because it writes to the replacement's temporary
    // file.
    m_output.reset();
    m_replacement.reset();

    bool isFolder = false;
    const SFileSpec destination = CurrentDestination(&isFolder);
    if (!destination.IsValid())
        return false;
    if (m_makeFolders)
    {
        // Checked first: the folders lie inside the destination folder.
        std::error_code error;
        const std::filesystem::path path(destination.GetNativePath());
        std::filesystem::create_directories(isFolder ? path : path.parent_path(), error);
        // symlink_status does not follow links, so a link standing at the folder's path counts as
        // a failure even when it points to a folder.
        if (isFolder)
            return !error && std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
    }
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
        // Write must see only the bytes just read, and the full size is restored before the next
        // read. An entry of 600,000 bytes comes as 256,000, 256,000 and 88,000 bytes, then a read
        // of 0 ends the loop.
        piece.SetValidDataSize(static_cast<unsigned long>(read));
        if (m_output->Write(piece) != read)
        {
            ok = false; // a full disk must not pass for a complete file
            break;
        }
        piece.SetValidDataSize(kPieceBytes);
        m_bytesExpanded += read;
        sinceUpdate += read;
        // Measures bytes really inflated, over all entries since Process reset the count, whereas
        // CheckArchive can only add up the sizes the directory declares.
        if (m_checkFirst && m_bytesExpanded > m_maxTotalBytes)
        {
            ok = false; // more than the directory announced
            break;
        }
        if (m_progress != nullptr)
        {
            if (m_progress->IsCancelled())
            {
                ok = false;
                break;
            }
            // With full pieces of 256,000 bytes this is reached at the 17th piece, at 4,352,000
            // bytes.
            if (sinceUpdate >= kProgressStepBytes)
            {
                UpdateProgressValue();
                sinceUpdate = 0;
            }
        }
    }
    // Reached from every exit of the loop, and before the commit, because minizip reports a
    // checksum mismatch only on closing an entry read to its end.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK)
        ok = false; // the entry's checksum did not match
    m_output->Close();
    m_output.reset();
    if (ok)
        ok = m_replacement->Commit() == 0;
    m_replacement.reset();
    return ok;
}

void SFileDecompressor::SetLimits(uint64_t maxEntries, int64_t maxTotalBytes)
{
    m_maxEntries = maxEntries;
    m_maxTotalBytes = maxTotalBytes;
}

bool SFileDecompressor::CheckArchive(SString* reason)
{
    auto fail = [reason](const char* why) {
        if (reason != nullptr)
            reason->AssignCString(why);
        return false;
    };
    if (m_zip == nullptr)
        return fail("the archive is not open");
    std::error_code error;
    std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::path(m_destinationFolder.GetNativePath()), error);
    // "/data/out/" ends in an empty path component, which would not match the "a" of "/data/out/a"
    // in the comparison below.
    if (!folder.empty() && folder.filename().empty())
        folder = folder.parent_path(); // a trailing separator
    if (error || folder.empty())
        return fail("the destination folder cannot be resolved");
    uint64_t entries = 0;
    int64_t total = 0;
    int status = unzGoToFirstFile(m_zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(m_zip))
    {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail("an entry cannot be read");
        if (++entries > m_maxEntries)
            return fail("the archive holds too many entries");
        // The single size is compared unsigned before the cast, so a huge value cannot turn
        // negative and lower the total. With a cap of 8 GiB, entries of 5 and 4 GiB fail at the
        // second.
        if (info.uncompressed_size > static_cast<uint64_t>(m_maxTotalBytes) ||
            (total += static_cast<int64_t>(info.uncompressed_size)) > m_maxTotalBytes)
            return fail("the archive expands beyond the size limit");
        // CurrentName receives at most 255 bytes, so this limit stops any name that would reach it
        // cut.
        if (info.size_filename >= 255)
            return fail("an entry's name is too long");
        // Archives made on Unix keep the file mode in the upper 16 bits; the mask leaves the file
        // type, and octal 0120000 is a symbolic link.
        const unsigned long type = (info.external_fa >> 16) & 0170000u;
        if (type == 0120000u)
            return fail("the archive holds a symbolic link");
        const SFileSpec destination = CurrentDestination();
        if (!destination.IsValid())
            return fail("an entry's name leads outside the folder");
        const std::filesystem::path resolved =
            std::filesystem::weakly_canonical(std::filesystem::path(destination.GetNativePath()), error);
        // Compares whole components, not characters: for the folder "/data/out", "/data/out/a"
        // passes while "/data/output/a" differs at "output". A destination equal to the folder
        // itself has no component left and fails too.
        const auto [end, inside] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
        if (error || end != folder.end() || inside == resolved.end())
            return fail("an entry's destination lies outside the folder");
    }
    unzGoToFirstFile(m_zip);
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail("the archive's directory is damaged");
    return true;
}

bool SFileDecompressor::Process()
{
    // Runs before the progress box begins, so a refused archive returns without Begin or Finish.
    if (m_checkFirst && !CheckArchive())
        return false;
    m_bytesExpanded = 0;
    if (m_progress != nullptr)
    {
        m_progress->Begin();
        m_progress->SetProgressMessage(m_message);
        m_progress->SetMaximumValue(100);
    }
    // Every return after Begin goes through here, so the box is always finished.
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
            // Entries too small to reach the step inside ExpandCurrentFile move the progress value
            // here, between entries.
            UpdateProgressValue();
            // Entries are left unexpanded: a cancelled job did not run to its end.
            if (m_progress->IsCancelled())
                return finish(false);
        }
        ok = ExpandCurrentFile();
    }
    return finish(ok);
}
