#pragma once
// Pieces of statement text shared by the catalogue queries and the music search.

#include <list>
#include <string>

#include "foundation/text/SString.h"

namespace libsql {

/** A number the program supplies, as it is written into a statement. */
inline std::string Number(long value)
{
    return std::to_string(value);
}

/** The ids separated by "," for an "IN (...)" list; an empty set gives an empty list. */
std::string IdList(const std::list<long>& ids);

/** A text matched with LIKE ... ESCAPE '\' as written: its "%", "_" and "\" are no wildcards. */
SString LikeLiteral(const SString& text);

} // namespace libsql
