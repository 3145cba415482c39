#include "library/search/SCueTextSearch.h"

#include "library/database/SLibSQLDatabase.h"

SCueTextSearch::SCueTextSearch(const SLibSQLDatabase& database, const SString& text, const std::list<long>& scope,
                               long firstPartQuestions)
    : m_Database(database), m_Text(text), m_Scope(scope), m_lFirstPartQuestions(firstPartQuestions)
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
    const long code = m_Database.QueryCuesByString(m_All, m_Text, m_Scope, [this] { return !m_bCancelled; });
    return code == 0 && !m_bCancelled;
}
