/*
 * Keeps a two-level index, from set name to a name-ordered set of entries, which AddHitFile fills
 * and the other methods search. A look-up by set and entry name falls back in steps, first to the
 * named set's default entry and then to the default set's, while a look-up by file alone has no
 * fallback. Each set lives behind its own pointer and is never removed, so the set pointers handed
 * out stay valid while the collection lives.
 */
#include "sequence/hitfiles/SHitFileCollection.h"

#include <algorithm>

bool SHitFileCollection::AddHitFile(const SFileSpec& file)
{
    if (!file.IsValid())
        return false;
    const SHitFileInfo entry(file);
    if (entry.GetSetName().IsEmpty())
        return false;
    auto found = m_Sets.find(entry.GetSetName());
    if (found != m_Sets.end())
    {
        // A set keeps the entry it has of a name.
        found->second->insert(entry);
        // True even when the name was taken and nothing was inserted: with "Boom [250].wav"
        // entered, "Boom [300].wav" of the same folder is left out, because entries compare by
        // name alone.
        return true;
    }
    auto set = std::make_unique<HitFileSet>();
    set->insert(entry);
    m_Sets.emplace(entry.GetSetName(), std::move(set));
    return true;
}

void SHitFileCollection::GetSubDirectoryNames(std::vector<SString>& names) const
{
    names.clear();
    for (const auto& [name, set] : m_Sets)
        names.push_back(name);
}

const SHitFileCollection::HitFileSet* SHitFileCollection::GetHitFileSet(const SString& setName) const
{
    if (setName.IsEmpty())
        return nullptr;
    const auto found = m_Sets.find(setName);
    return found != m_Sets.end() ? found->second.get() : nullptr;
}

const SHitFileCollection::HitFileSet* SHitFileCollection::GetDefaultHitFileSet() const
{
    if (const HitFileSet* preferred = GetHitFileSet(SString(kDefaultSetName)); preferred != nullptr && !preferred->empty())
        return preferred;
    for (const auto& [name, set] : m_Sets)
        if (!set->empty())
            return set.get();
    return nullptr;
}

bool SHitFileCollection::GetDefaultHitFileInfo(const HitFileSet* set, SHitFileInfo& info) const
{
    if (set == nullptr || set->empty())
        return false;
    const SString preferred(kDefaultFileName);
    const auto found = std::find_if(set->begin(), set->end(),
                                    [&preferred](const SHitFileInfo& entry) { return entry.GetName() == preferred; });
    // The set is known not to be empty here, so it has a first entry to fall back on.
    info = found != set->end() ? *found : *set->begin();
    return true;
}

bool SHitFileCollection::GetHitFileInfo(const SString& setName, const SString& name, SHitFileInfo& info) const
{
    if (const HitFileSet* set = GetHitFileSet(setName); set != nullptr)
    {
        for (const SHitFileInfo& entry : *set)
            if (entry.GetName() == name)
            {
                info = entry;
                return true;
            }
        return GetDefaultHitFileInfo(set, info);
    }
    return GetDefaultHitFileInfo(GetDefaultHitFileSet(), info);
}

bool SHitFileCollection::GetHitFileInfo(const SFileSpec& file, SHitFileInfo& info) const
{
    for (const auto& [name, set] : m_Sets)
        for (const SHitFileInfo& entry : *set)
            if (entry.GetFile() == file)
            {
                info = entry;
                return true;
            }
    // The caller's info is left untouched when no entry matches.
    return false;
}

bool SHitFileCollection::GetNextHitFileInfo(const SFileSpec& file, SHitFileInfo& info) const
{
    // The folder name is the key AddHitFile files entries under. An invalid reference gives an
    // empty name, which finds no set and so leads to the default entry.
    const HitFileSet* set = GetHitFileSet(file.IsValid() ? file.GetParentName() : SString());
    if (set == nullptr)
        return GetDefaultHitFileInfo(GetDefaultHitFileSet(), info);
    // Compares files, not names, so a file left out because its name was taken is not found and
    // gives the default entry.
    const auto found = std::find_if(set->begin(), set->end(),
                                    [&file](const SHitFileInfo& entry) { return entry.GetFile() == file; });
    if (found == set->end())
        return GetDefaultHitFileInfo(GetDefaultHitFileSet(), info);
    if (const auto next = std::next(found); next != set->end())
    {
        info = *next;
        return true;
    }
    // With a single set, the following set is that set itself, and the cycle starts again at its
    // first entry.
    const HitFileSet* following = GetNextFileFileSet(set);
    if (following == nullptr || following->empty())
        return false;
    info = *following->begin();
    return true;
}

const SHitFileCollection::HitFileSet* SHitFileCollection::GetNextFileFileSet(const HitFileSet* set) const
{
    // Sets are matched by address, so the argument must be a pointer this collection gave out; an
    // equal copy gives null.
    for (auto at = m_Sets.begin(); at != m_Sets.end(); ++at)
        if (at->second.get() == set)
        {
            const auto next = std::next(at);
            return next != m_Sets.end() ? next->second.get() : m_Sets.begin()->second.get();
        }
    return nullptr;
}
