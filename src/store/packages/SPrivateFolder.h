#pragma once

#include <filesystem>

#include "foundation/files/SFileSpec.h"

/** A new folder only this user can enter (mode 0700) in the temporary folder, removed with
    everything in it when the object goes. */
class SPrivateFolder
{
public:
    SPrivateFolder();
    ~SPrivateFolder();
    SPrivateFolder(const SPrivateFolder&) = delete;
    SPrivateFolder& operator=(const SPrivateFolder&) = delete;

    /** False when no folder could be made. */
    bool IsValid() const { return !m_Path.empty(); }
    const std::filesystem::path& GetPath() const { return m_Path; }
    /** A file of that name inside the folder. */
    SFileSpec File(const std::string& name) const;
    /** The folder itself. */
    SFileSpec Folder() const;

private:
    std::filesystem::path m_Path;
};
