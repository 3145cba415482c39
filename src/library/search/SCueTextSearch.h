#pragma once

#include <atomic>
#include <cstddef>
#include <list>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SLibSQLDatabase;

/**
    One text search of the catalogue in two parts: its first cues, walked from the title index
    so that a table can show its first page before the rest is known, then the whole result,
    which may be found on another thread and cancelled from any thread. Both parts list the
    cues in the same order (by title, equal titles by id), so the first cues are the start of
    the whole list.
*/
class SCueTextSearch
{
public:
    /**
        The first part stops after about as many of SQLite's steps as a few thousand cues take
        on a sparse result; what it found by then is the start of the list all the same.
    */
    static constexpr long kFirstPartQuestions = 400;

    SCueTextSearch(const SLibSQLDatabase& database, const SString& text, const std::list<long>& scope,
                   long firstPartQuestions = kFirstPartQuestions);

    /**
        The first cues, up to the count, into GetFirstCues. True when they are the whole
        result (a code, or fewer cues than the count); the whole part is then not needed.
    */
    bool FindFirst(size_t count);
    /** What FindFirst found. */
    const std::list<long>& GetFirstCues() const { return m_First; }

    /**
        The whole result, on any thread, through a connection of its own to the catalogue's
        file (the catalogue's own when that cannot open). False when cancelled before the end
        or failed.
    */
    bool FindAll();
    /** What FindAll found; read it only after FindAll returned (on its thread, or after hearing from it). */
    const std::list<long>& GetAllCues() const { return m_All; }

    /** From any thread: FindAll ends as soon as it can, and a FindAll not begun finds nothing. */
    void Cancel() { m_bCancelled = true; }
    bool IsCancelled() const { return m_bCancelled; }

    const SString& GetText() const { return m_Text; }
    const std::list<long>& GetScope() const { return m_Scope; }

private:
    const SLibSQLDatabase& m_Database;
    const SFileSpec m_File;
    const SString m_Text;
    const std::list<long> m_Scope;
    const long m_lFirstPartQuestions;
    std::list<long> m_First;
    std::list<long> m_All;
    std::atomic<bool> m_bCancelled{false};
};
