/*
 * Keeps the cue rows in two parallel arrays, ids and rows, sorted by id without duplicates. Adding
 * and looking up both go through LowerBound, which relies on that order. A row's repeated texts
 * are swapped for the copies in the shared map after each add or update. Updating a row resets its
 * icon, so cart icons have to be set after the rows are loaded.
 */
#include "library/records/SUICueLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace {

int UICueLibraryInCartIcon(const SUICueInfo& row)
{
    // These icon types are forced through SetIcon, because the row's own GetIcon computes its type
    // without the cart.
    return row.IsMultiLayer() ? 1 : 2;
}

bool UICueLibraryContains(const std::list<long>& ids, long id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

size_t SUICueLibrary::LowerBound(long cueId) const
{
    // Ids that run without a gap, as a catalogue's usually do, give the index at once.
    if (!m_Ids.empty() && static_cast<unsigned long>(m_Ids.back()) - static_cast<unsigned long>(m_Ids.front()) ==
                              m_Ids.size() - 1)
    {
        if (cueId < m_Ids.front())
            return 0;
        if (cueId > m_Ids.back())
            return m_Ids.size();
        // Ids 5 to 9 span 4, one less than their count of 5, so cue 7 lies at index 7 - 5 = 2. The
        // unsigned subtraction cannot overflow as a signed one could.
        return static_cast<size_t>(static_cast<unsigned long>(cueId) - static_cast<unsigned long>(m_Ids.front()));
    }
    return static_cast<size_t>(std::lower_bound(m_Ids.begin(), m_Ids.end(), cueId) - m_Ids.begin());
}

const SString& SUICueLibrary::Shared(const SString& text)
{
    const auto found = m_SharedTexts.find(text.View());
    if (found != m_SharedTexts.end())
        return found->second;
    // The key views the kept value's own units, which no copy or move of the value changes.
    SString kept = text;
    const std::u16string_view units = kept.View();
    return m_SharedTexts.emplace(units, std::move(kept)).first->second;
}

bool SUICueLibrary::AddOrUpdateCue(const char* id, const char* name, const char* intensity, const char* libraryId,
                                   const char* libraryName, const char* tempo, const char* tempo2,
                                   const char* isMLM, const char* isOnline, const char* isOwned,
                                   const char* isFavorite)
{
    // Converted as the row's constructor does it, so the stored id equals the row's GetCueID.
    const long cueId = id == nullptr ? -1 : std::strtol(id, nullptr, 10);
    // The catalogue lists its cues by id, a cue in several libraries once per library in a row.
    size_t index = m_Ids.size();
    // An id above the last one skips the search and is appended; a repeat of the last id is also
    // found at once.
    if (!m_Ids.empty() && cueId <= m_Ids.back())
        index = cueId == m_Ids.back() ? m_Ids.size() - 1 : LowerBound(cueId);
    SUICueInfo* row = nullptr;
    if (index < m_Ids.size() && m_Ids[index] == cueId)
    {
        row = m_Rows[index].get();
        // The row object stays the same, so holders of its shared pointer see the new values.
        row->UpdateCue(name, intensity, libraryId, libraryName, tempo, tempo2, isMLM, isOnline, isOwned,
                       isFavorite);
    }
    else
    {
        auto made = std::make_shared<SUICueInfo>(id, name, intensity, libraryId, libraryName, tempo, tempo2, isMLM,
                                                 isOnline, isOwned, isFavorite);
        row = made.get();
        // Both arrays grow at the same index, or ids and rows would no longer match.
        m_Ids.insert(m_Ids.begin() + static_cast<std::ptrdiff_t>(index), cueId);
        m_Rows.insert(m_Rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(made));
    }
    // Three references into the map are held at once. An unordered_map keeps references to its
    // elements valid when a later insert rehashes it.
    row->ShareTexts(Shared(row->GetLibraryID()), Shared(row->GetLibraryName()), Shared(row->GetTempoText()));
    return true;
}

void SUICueLibrary::SetCuesInCart(const std::list<long>& cartIds)
{
    // Clearing every row first takes the cart icon from cues that have left the cart.
    for (const SUICueInfoPtr& row : m_Rows)
        row->SetIcon(0);
    for (const long id : cartIds)
        if (const SUICueInfoPtr row = GetCue(id))
            row->SetIcon(UICueLibraryInCartIcon(*row));
}

void SUICueLibrary::SetCueCartStatus(long cueId, const std::list<long>& cartIds)
{
    if (!UICueLibraryContains(cartIds, cueId))
        return;
    if (const SUICueInfoPtr row = GetCue(cueId))
        row->SetIcon(UICueLibraryInCartIcon(*row));
}

SUICueInfoPtr SUICueLibrary::GetCue(long cueId) const
{
    const size_t index = LowerBound(cueId);
    return index < m_Ids.size() && m_Ids[index] == cueId ? m_Rows[index] : SUICueInfoPtr();
}

bool SUICueLibrary::GetCuesFromIds(const std::list<long>& ids, std::vector<SUICueInfoPtr>& rows) const
{
    rows.clear();
    if (ids.empty() || m_Rows.empty())
        return false;
    rows.reserve(ids.size());
    for (const long id : ids)
        rows.push_back(GetCue(id));
    return true;
}
