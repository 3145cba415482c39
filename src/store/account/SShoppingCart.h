#pragma once

#include <list>

#include "foundation/text/SString.h"

class SJSONParser;

/**
    The application's copy of the store cart, rebuilt whenever a store page carries the cart's
    contents. The cues of a whole library in the cart follow that library's entry.
*/
class SShoppingCart
{
public:
    /** One cue in the cart; library id 0 for a cue bought on its own. */
    struct SCartCue
    {
        SCartCue(long cueId, const SString& name, long libraryId) : m_CueID(cueId), m_LibraryID(libraryId), m_Name(name) {}
        long m_CueID;
        long m_LibraryID;
        SString m_Name;
    };

    /** One whole library in the cart. */
    struct SCartLib
    {
        SCartLib(long libraryId, const SString& name) : m_LibraryID(libraryId), m_Name(name) {}
        long m_LibraryID;
        SString m_Name;
    };

    SShoppingCart() = default;

    /** Count 0 and both lists empty. */
    void ClearCart();

    /**
        Replaces the contents with a cart text (a JSON list of entries holding a "product").
        A null text changes nothing and answers false; an empty text empties the cart (true);
        a text that is not JSON empties it and answers false.
    */
    bool SetCartContents(const char* json);

    /** Adds one cart entry: a "single" cue, an "album" with the catalogue's cues of that
        library, or another kind, which adds nothing. */
    void AddItem(SJSONParser* entry);

    /** Empties ids, then lists the cue id of every cue in order; false for an empty cart. */
    bool GetCueIDs(std::list<long>& ids) const;

    long GetEntryCount() const { return m_EntryCount; }
    const std::list<SCartCue>& GetCues() const { return m_Cues; }
    const std::list<SCartLib>& GetLibraries() const { return m_Libraries; }

private:
    long m_EntryCount = 0;
    std::list<SCartCue> m_Cues;
    std::list<SCartLib> m_Libraries;
};
