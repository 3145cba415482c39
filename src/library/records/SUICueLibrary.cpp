#include "library/records/SUICueLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace {

int InCartIcon(const SUICueInfo& row)
{
    return row.IsMultiLayer() ? 1 : 2;
}

bool Contains(const std::list<long>& ids, long id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool SUICueLibrary::AddOrUpdateCue(const char* id, const char* name, const char* intensity, const char* libraryId,
                                   const char* libraryName, const char* tempo, const char* tempo2,
                                   const char* isMLM, const char* isOnline, const char* isOwned,
                                   const char* isFavorite)
{
    const long cueId = id == nullptr ? -1 : std::strtol(id, nullptr, 10);
    const auto it = m_Cues.find(cueId);
    if (it != m_Cues.end())
        it->second->UpdateCue(name, intensity, libraryId, libraryName, tempo, tempo2, isMLM, isOnline, isOwned,
                              isFavorite);
    else
        m_Cues.emplace(cueId, std::make_shared<SUICueInfo>(id, name, intensity, libraryId, libraryName, tempo, tempo2,
                                                           isMLM, isOnline, isOwned, isFavorite));
    return true;
}

void SUICueLibrary::SetCuesInCart(const std::list<long>& cartIds)
{
    for (auto& entry : m_Cues)
        entry.second->SetIcon(0);
    for (const long id : cartIds)
        if (const SUICueInfoPtr row = GetCue(id))
            row->SetIcon(InCartIcon(*row));
}

void SUICueLibrary::SetCueCartStatus(long cueId, const std::list<long>& cartIds)
{
    if (!Contains(cartIds, cueId))
        return;
    if (const SUICueInfoPtr row = GetCue(cueId))
        row->SetIcon(InCartIcon(*row));
}

SUICueInfoPtr SUICueLibrary::GetCue(long cueId) const
{
    const auto it = m_Cues.find(cueId);
    return it == m_Cues.end() ? SUICueInfoPtr() : it->second;
}

bool SUICueLibrary::GetCuesFromIds(const std::list<long>& ids, std::vector<SUICueInfoPtr>& rows) const
{
    rows.clear();
    if (ids.empty() || m_Cues.empty())
        return false;
    rows.reserve(ids.size());
    for (const long id : ids)
        rows.push_back(GetCue(id));
    return true;
}
