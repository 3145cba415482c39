#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <libxml/tree.h>

#include "foundation/files/SFileSpec.h"
#include "store/update/SUpdateInfo.h"

/** The path and text conversions the updater's parts share. */
struct SUpdatePaths
{
    static std::string ToUtf8(const SString& text);
    static SString Utf8ToText(const std::string& text);
    static std::filesystem::path Native(const SFileSpec& file);
    static SFileSpec Spec(const std::filesystem::path& path, bool folder = false);
    /** The path resolved through its links, without a trailing separator; empty when it cannot be. */
    static std::filesystem::path Resolved(const SFileSpec& file);
    /** The children of an element with a name, in document order. */
    static std::vector<xmlNodePtr> Children(xmlNodePtr node, const char* name);
    /** The mode an installed file gets: nothing is left writable for everybody. The files the
        library rewrites keep the owner's write permission, a binary may be run, every other file
        is read-only. */
    static std::filesystem::perms InstalledMode(const SUpdateInfo& entry, const SFileSpec& file);
    static constexpr std::filesystem::perms kReadWrite =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
        std::filesystem::perms::others_read;
};
