#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "library/records/SCueLibraryBase.h"
#include "library/records/SUICueInfo.h"

using SUICueInfoPtr = std::shared_ptr<SUICueInfo>;

/**
 * The user interface's cue list: one shared row per cue id, kept by the library manager in
 * step with the catalogue. Rows are updated in place and never removed.
 */
class SUICueLibrary : public SCueLibraryBase
{
public:
    int GetLibraryType() const override { return 1; }

    /** Updates the row of the cue id (the first text as a number), or adds one. Returns true. */
    bool AddOrUpdateCue(const char* id, const char* name, const char* intensity, const char* libraryId,
                        const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
                        const char* isOnline, const char* isOwned, const char* isFavorite) override;
    virtual long GetNumberCues() const { return static_cast<long>(m_Cues.size()); }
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
    std::map<long, SUICueInfoPtr> m_Cues;
};
