/*
 * Makes a uniquely named temporary directory on construction and deletes it on destruction; an
 * empty m_Path marks failure.
 */
#include "store/packages/SPrivateFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

SPrivateFolder::SPrivateFolder()
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tw-updates-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real path.
    if (!error && ::mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
}

SPrivateFolder::~SPrivateFolder()
{
    std::error_code ignored;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, ignored);
}

SFileSpec SPrivateFolder::File(const std::string& name) const
{
    return SFileSpec::FromNativePath((m_Path / name).string());
}

SFileSpec SPrivateFolder::Folder() const
{
    return SFileSpec::FromNativePath(m_Path.string(), true);
}
