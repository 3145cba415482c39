/*
 * Changes the bound cue record inside Announce, so listeners hear of it before and after; the
 * favourite and notes setters leave an invalid record untouched and silent.
 */
#include "library/records/MCueInfo.h"

void MCueInfo::SetCueInfo(const SCueInfo* cue)
{
    Announce({"valid", "cueInfo", "favorite", "userNotes"}, [&] { m_CueInfo = cue != nullptr ? *cue : SCueInfo(); });
}

void MCueInfo::SetFavorite(bool favourite)
{
    if (!IsValid())
        return;
    Announce({"favorite"}, [&] { m_CueInfo.SetFavorite(favourite); });
}

void MCueInfo::SetUserNotes(const SString& notes)
{
    if (!IsValid())
        return;
    Announce({"userNotes"}, [&] { m_CueInfo.SetUserNotes(notes); });
}
