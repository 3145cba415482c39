#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "sequence/hitfiles/SHitFileInfo.h"

/**
    The index of the hit files: one set per folder of the hit-files folder, by set name, each
    set ordered by entry name. It answers the menus (sets, then the files of a set), finds the
    entry of a file, and cycles from a file to the next one through every set. The default set
    is "Cymbal Swells" when it has files, and its default file "Cymbal Swell 1"; otherwise the
    first set and the first file.

    Every look-up answers false or null instead of failing.
*/
class SHitFileCollection
{
public:
    using HitFileSet = std::set<SHitFileInfo>;

    /** The set and the file preferred when nothing else is asked for. */
    static constexpr const char16_t* kDefaultSetName = u"Cymbal Swells";
    static constexpr const char16_t* kDefaultFileName = u"Cymbal Swell 1";

    SHitFileCollection() = default;
    SHitFileCollection(const SHitFileCollection&) = delete;
    SHitFileCollection& operator=(const SHitFileCollection&) = delete;

    /**
        Enters the file under the set of its folder, making the set when it is new; a set keeps
        the first entry of a name. False for an invalid reference or a file without a folder name.
    */
    bool AddHitFile(const SFileSpec& file);

    /** Replaces the list with the set names in order. */
    void GetSubDirectoryNames(std::vector<SString>& names) const;
    /** The set of that name; null for an empty name or no such set. */
    const HitFileSet* GetHitFileSet(const SString& setName) const;
    /** "Cymbal Swells" when it has entries, else the first set with entries; null when there is none. */
    const HitFileSet* GetDefaultHitFileSet() const;
    /** "Cymbal Swell 1" of the set when it has one, else the set's first entry; false for no or an empty set. */
    bool GetDefaultHitFileInfo(const HitFileSet* set, SHitFileInfo& info) const;
    /**
        The entry of that name in the named set, or that set's default entry when it has none
        of the name; the default set's default entry when the set name is empty or unknown.
    */
    bool GetHitFileInfo(const SString& setName, const SString& name, SHitFileInfo& info) const;
    /** The first entry of the file, sets and entries walked in order. */
    bool GetHitFileInfo(const SFileSpec& file, SHitFileInfo& info) const;
    /**
        The entry after the file's: the next of its set, or the first of the next set after the
        last one of a set (the first set after the last set). A file that is not in the index
        gives the default set's default entry.
    */
    bool GetNextHitFileInfo(const SFileSpec& file, SHitFileInfo& info) const;
    /** The set after the given one in name order, the first after the last; null for a set not in the index. */
    const HitFileSet* GetNextFileFileSet(const HitFileSet* set) const;

    bool IsEmpty() const { return m_Sets.empty(); }

private:
    std::map<SString, std::unique_ptr<HitFileSet>> m_Sets;
};
