#pragma once
// A cue record for the views that bind to its favourite flag and notes by name.

#include "library/records/MKeyValueSubject.h"
#include "library/records/SCueInfo.h"

/**
    A full cue record as a view binds to it: whether it is a cue at all ("valid"), the record
    ("cueInfo"), its favourite flag ("favorite") and its notes ("userNotes"). The flag and the
    notes are written to the library database for a cue with an id; a record without one shows
    neither and writes nothing.
*/
class MCueInfo final : public MKeyValueSubject
{
public:
    MCueInfo() = default;

    const SCueInfo& GetCueInfo() const { return m_CueInfo; }
    /** A copy of the record (null: an empty one); announces "valid", "cueInfo", "favorite" and "userNotes". */
    void SetCueInfo(const SCueInfo* cue);

    /** The record's cue id is above 0. */
    bool IsValid() const { return m_CueInfo.GetCueID() > 0; }
    bool IsFavorite() const { return IsValid() && m_CueInfo.IsFavorite(); }
    /** Writes the flag for a valid record, announcing "favorite"; ignored otherwise. */
    void SetFavorite(bool favourite);
    /** The notes; empty for a record that is not valid. */
    SString GetUserNotes() const { return IsValid() ? m_CueInfo.GetUserNotes() : SString(); }
    /** Writes the notes for a valid record, announcing "userNotes"; ignored otherwise. */
    void SetUserNotes(const SString& notes);

private:
    SCueInfo m_CueInfo;
};
