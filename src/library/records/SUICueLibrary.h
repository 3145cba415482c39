#pragma once

#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/records/SCueLibraryBase.h"
#include "library/records/SUICueInfo.h"

using SUICueInfoPtr = std::shared_ptr<SUICueInfo>;

/**
 * The user interface's cue list: one shared row per cue id, kept by the library manager in
 * step with the catalogue. Rows are updated in place and never removed.
 *
 * The rows lie in a flat array in the order of their ids (the catalogue hands them over in
 * that order, so adding one appends it), found by a binary search, or at once while the ids
 * run without a gap. Texts that many rows hold
 * alike (the library's id and name, the tempo text) are kept once and shared by the rows.
 */
class SUICueLibrary : public SCueLibraryBase
{
public:
    int GetLibraryType() const override { return 1; }

    /** Updates the row of the cue id (the first text as a number), or adds one. Returns true. */
    bool AddOrUpdateCue(const char* id, const char* name, const char* intensity, const char* libraryId,
                        const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
                        const char* isOnline, const char* isOwned, const char* isFavorite) override;
    virtual long GetNumberCues() const { return static_cast<long>(m_Rows.size()); }
    /** Every row's icon recomputed on its next GetIcon, then the listed rows shown as in the cart. */
    virtual void SetCuesInCart(const std::list<long>& cartIds);
    /** When the cue is among the ids and has a row, that row is shown as in the cart; else nothing. */
    virtual void SetCueCartStatus(long cueId, const std::list<long>& cartIds);

    /** The row of the cue; empty when the list has none. */
    SUICueInfoPtr GetCue(long cueId) const;
    /**
     * One entry per id, in order, empty for ids without a row. False, with `rows` empty, when
     * the ids or the list are empty.
     */
    bool GetCuesFromIds(const std::list<long>& ids, std::vector<SUICueInfoPtr>& rows) const;

private:
    /** The index of the first id not below the cue id (the end when none). */
    size_t LowerBound(long cueId) const;
    /** The kept copy of a text equal to this one; this one is kept when there is none yet. */
    const SString& Shared(const SString& text);

    /** The ids in ascending order, and the row of each at the same index. */
    std::vector<long> m_Ids;
    std::vector<SUICueInfoPtr> m_Rows;
    /** The shared texts, by their units (which the kept value holds). */
    std::unordered_map<std::u16string_view, SString> m_SharedTexts;
};
