/*
 * Keeps the engine's own files in one folder and limits deletion to them. Every operation starts
 * from folder(), which creates the directory when needed and returns an invalid File on failure;
 * the others then return an invalid File or false.
 */
#include "engine/session/CEngineTemporaryFiles.h"

#include <filesystem>
#include <system_error>

#include "foundation/files/SFileSpec.h"

namespace
{
namespace fs = std::filesystem;

// The engine's folder inside the user's private temporary folder.
constexpr const char* kFolderName = "engine";
} // namespace

juce::File CEngineTemporaryFiles::folder()
{
    SFileSpec spec;
    if (spec.SetToTempFile(SString(juce::String(kFolderName))) != 0)
        return {};
    const juce::File made(juce::String::fromUTF8(spec.GetNativePath().c_str()));
    if (!made.isDirectory() && !made.createDirectory())
        return {};
    return made;
}

juce::File CEngineTemporaryFiles::newFile(const juce::String& extension)
{
    const juce::File where = folder();
    if (where == juce::File())
        return {};
    // Only a path is built here; the file itself is not created.
    return where.getChildFile(juce::Uuid().toDashedString()).withFileExtension(extension);
}

bool CEngineTemporaryFiles::isEngineFile(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    const juce::File where = folder();
    if (where == juce::File())
        return false;
    std::error_code error;
    const fs::path target(path.toStdString());
    // symlink_status does not follow a link, so a link is rejected even when it points to a plain
    // file.
    if (!fs::is_regular_file(fs::symlink_status(target, error)) || error)
        return false;
    // Only the parent is resolved, and it must equal the folder exactly: a file in a subfolder
    // fails.
    const fs::path parent = fs::canonical(target.parent_path(), error);
    if (error)
        return false;
    const fs::path own = fs::canonical(fs::path(where.getFullPathName().toStdString()), error);
    return !error && parent == own;
}

bool CEngineTemporaryFiles::deleteEngineFile(const juce::File& file)
{
    return isEngineFile(file) && file.deleteFile();
}
