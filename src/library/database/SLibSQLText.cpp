/*
 * Turns ids and search text into pieces of SQL statements, joining the ids and escaping the LIKE
 * wildcards.
 */
#include "library/database/SLibSQLText.h"

namespace libsql {

std::string IdList(const std::list<long>& ids)
{
    std::string list;
    for (const long id : ids)
    {
        if (!list.empty())
            list += ",";
        list += Number(id);
    }
    return list;
}

SString LikeLiteral(const SString& text)
{
    std::u16string escaped;
    escaped.reserve(text.Length());
    for (const char16_t c : text.View())
    {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return SString(std::move(escaped));
}

} // namespace libsql
