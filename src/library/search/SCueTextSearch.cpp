#include "library/search/SCueTextSearch.h"

#include "library/database/SLibSQLDatabase.h"

SCueTextSearch::SCueTextSearch(const SLibSQLDatabase& database, const SString& text, const std::list<long>& scope,
                               long firstPartQuestions)
    : m_Database(database),
      m_File(database.GetFile()),
      m_Text(text),
      m_Scope(scope),
      m_lFirstPartQuestions(firstPartQuestions)
{
}

bool SCueTextSearch::FindFirst(size_t count)
{
    long asked = 0;
    bool whole = false;
    const long code = m_Database.QueryFirstCuesByString(m_First, m_Text, m_Scope, count, whole,
                                                        [this, &asked] { return ++asked <= m_lFirstPartQuestions; });
    return code == 0 && whole;
}

bool SCueTextSearch::FindAll()
{
    if (m_bCancelled)
        return false;
    m_All.clear();
    // A connection of its own, so that the catalogue's stays free for the window while this
    // one works; without a memory map, so that the file's pages are not mapped twice.
    SLibSQLDatabase own;
    own.SetMemoryMapSize(0);
    own.SetThreadMode(true);
    const SLibSQLDatabase& database = m_File.GetPath().IsEmpty() || own.Open(m_File) != 0 ? m_Database : own;
    const long code = database.QueryCuesByString(m_All, m_Text, m_Scope, [this] { return !m_bCancelled; });
    return code == 0 && !m_bCancelled;
}
