/*
 * Turns a path from a host into a file reference and decides whether an existing file there may be
 * replaced. Canonical settles the path, IsOurExport looks inside the file, and ReplaceableOrUnique
 * uses that answer to keep the name or pick a new one.
 */
#include "app/host/SHostTargetPath.h"

#include <filesystem>
#include <system_error>

#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"

SFileSpec SHostTargetPath::Canonical(const SString& hostPath)
{
    namespace fs = std::filesystem;
    const std::string text = Utf8(hostPath);
    if (text.empty() || text.front() != '/')
        return {};
    std::error_code error;
    // Resolves the part that exists and only tidies the rest, so a file not yet written passes.
    const fs::path canonical = fs::weakly_canonical(fs::path(text), error);
    if (error || !canonical.has_filename())
        return {};
    // A link left after resolving points nowhere: where a write through it would land is not ours to choose.
    if (fs::is_symlink(fs::symlink_status(canonical, error)))
        return {};
    // A missing file is an expected answer, so the status type decides here, not the error.
    const fs::file_status status = fs::status(canonical, error);
    if (fs::exists(status))
    {
        if (!fs::is_regular_file(status))
            return {};
    }
    else if (!fs::is_directory(canonical.parent_path(), error))
        return {};
    return SFileSpec::FromNativePath(canonical.string());
}

bool SHostTargetPath::IsOurExport(const SFileSpec& file)
{
    SChunkFile chunks;
    // A file that cannot be opened counts as foreign, so it is never chosen for overwriting.
    if (!file.IsValid() || !chunks.Open(kFilePermRead, file))
        return false;
    SDataBlock data;
    const bool found = chunks.ReadChunk(SString(kOurChunkId), data);
    chunks.Close();
    return found;
}

SFileSpec SHostTargetPath::ReplaceableOrUnique(const SFileSpec& target)
{
    SFileSpec result(target);
    if (result.IsValid() && result.Exists() && !IsOurExport(result))
        result.MakeUnique();
    return result;
}
