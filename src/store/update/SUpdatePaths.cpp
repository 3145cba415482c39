/*
 * Gathers the conversions between the application's file and text types and the standard
 * library's, plus two lookups that go with them: named XML children and the permissions of an
 * installed file. The functions are static and keep no state, so they can be called in any order.
 */
#include "store/update/SUpdatePaths.h"

#include <system_error>

#include "JuceHeader.h"

namespace fs = std::filesystem;

std::string SUpdatePaths::ToUtf8(const SString& text)
{
    return text.GetJuceString().toStdString();
}

SString SUpdatePaths::Utf8ToText(const std::string& text)
{
    return SString(juce::String::fromUTF8(text.c_str()));
}

fs::path SUpdatePaths::Native(const SFileSpec& file)
{
    return fs::path(file.GetNativePath());
}

SFileSpec SUpdatePaths::Spec(const fs::path& path, bool folder)
{
    return SFileSpec::FromNativePath(path.string(), folder);
}

fs::path SUpdatePaths::Resolved(const SFileSpec& file)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(file.GetNativePath()), error);
    // For "/a/b/" the last component is empty, so the parent path "/a/b" is taken; comparisons by
    // component then need no special case.
    if (!resolved.empty() && !resolved.has_filename())
        resolved = resolved.parent_path(); // a folder's trailing separator
    return error ? fs::path() : resolved;
}

std::vector<xmlNodePtr> SUpdatePaths::Children(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> children;
    // A null node gives an empty result, and text or comment nodes between the elements are
    // skipped.
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            children.push_back(child);
    return children;
}

fs::perms SUpdatePaths::InstalledMode(const SUpdateInfo& entry, const SFileSpec& file)
{
    constexpr fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms runnable = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    SString extension = file.GetFileNameExtension();
    extension.MakeUpper();
    const SUpdateInfo::eUpdateFileType type = entry.GetFileType();
    // The extension was upper-cased above, so "blx" matches too, while the name "Master" is
    // compared as it stands.
    const bool writable = extension == SString(u"BLX") ||
                          (type == SUpdateInfo::eFileTWDB && file.GetFileNameNoExtension() == SString(u"Master"));
    return writable ? kReadWrite : type == SUpdateInfo::eFileBinary ? runnable : readOnly;
}
