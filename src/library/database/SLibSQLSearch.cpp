// The music search: the statements of the category search, the text search and similar
// cues. Each starts from the cues, joins the user's data and every library holding the cue,
// keeps the cues the scope allows, adds its criteria and lists the cue ids found.
#include "library/database/SLibSQLSearch.h"
#include "library/database/SLibSQLText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

const SString sTextOR(u"OR");
const SString sTextAND(u"AND");

namespace {

constexpr unichar kBlanks[] = u" \t\r\n";

bool IsKeywordType(eQueryCueType type)
{
    switch (type)
    {
    case eQueryInstrument:
    case eQueryKeyword:
    case eQueryStyle:
    case eQueryAlbumSeries:
    case eQueryProjectType:
        return true;
    default:
        return false;
    }
}

/** The whole number at the start of a value's text; 0 when there is none. */
long NumberOf(const SString* value)
{
    return value ? value->GetLongValue() : 0;
}

/**
 * Lists the cue ids of a statement whose first column is the cue id, in the order of its
 * rows, read straight from the statement.
 */
long RunIds(const SSQLDatabase& database, const SString& statement, const SSQLValues& values, std::list<long>& cues)
{
    return database.ExecuteEachRow(
        statement,
        [&cues](sqlite3_stmt* row) {
            if (sqlite3_column_type(row, 0) != SQLITE_NULL)
                cues.push_back(static_cast<long>(sqlite3_column_int64(row, 0)));
        },
        values);
}

/**
 * The cues a search found, with their titles as the title column compares them (NOCASE on
 * UTF-8 text: bytes compared with ASCII capitals made small letters, a title before a longer
 * one it begins, a missing title first), equal titles by id.
 *
 * The folded titles lie one after the other in one buffer, and each row keeps their first
 * sixteen bytes as two numbers whose order is theirs, so most comparisons of the sort compare
 * numbers only.
 */
class SFoundTitles
{
public:
    SFoundTitles()
    {
        m_Rows.reserve(4096);
        m_Titles.reserve(128 * 1024);
    }

    void Add(sqlite3_stmt* row)
    {
        // The id is the cue table's integer key, never NULL; a NULL title reads as no text.
        const long id = static_cast<long>(sqlite3_column_int64(row, 0));
        // A cue in several libraries comes once per library, one row after the other.
        if (!m_Rows.empty() && m_Rows.back().id == id)
            return;
        SRow found;
        found.id = id;
        if (const auto* text = sqlite3_column_text(row, 1))
        {
            const auto length = static_cast<size_t>(sqlite3_column_bytes(row, 1));
            found.hasTitle = true;
            found.offset = m_Titles.size();
            found.length = length;
            m_Titles.resize(m_Titles.size() + length);
            char* folded = m_Titles.data() + found.offset;
            for (size_t i = 0; i < length; ++i)
            {
                const unsigned char c = text[i];
                folded[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                if (i < 16)
                    found.prefix[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(folded[i]))
                                           << (56 - 8 * (i % 8));
            }
        }
        m_Rows.push_back(found);
    }

    /** Appends the cues in title order, each once. */
    void ListInOrder(std::list<long>& cues)
    {
        const char* titles = m_Titles.data();
        std::sort(m_Rows.begin(), m_Rows.end(), [titles](const SRow& a, const SRow& b) {
            if (a.hasTitle != b.hasTitle)
                return !a.hasTitle;
            // Where the first sixteen bytes differ, their numbers order the titles as the bytes do.
            if (a.prefix[0] != b.prefix[0])
                return a.prefix[0] < b.prefix[0];
            if (a.prefix[1] != b.prefix[1])
                return a.prefix[1] < b.prefix[1];
            const size_t common = std::min(a.length, b.length);
            const size_t from = std::min<size_t>(common, 16);
            if (const int order = std::memcmp(titles + a.offset + from, titles + b.offset + from, common - from))
                return order < 0;
            if (a.length != b.length)
                return a.length < b.length;
            return a.id < b.id;
        });
        long last = 0;
        bool first = true;
        for (const SRow& row : m_Rows)
        {
            // The parts of a text search may both find a cue; its rows sort together.
            if (!first && row.id == last)
                continue;
            cues.push_back(row.id);
            last = row.id;
            first = false;
        }
    }

private:
    struct SRow
    {
        long id = 0;
        /** The first sixteen folded bytes, the first in the highest byte, zeros after the end. */
        uint64_t prefix[2] = {0, 0};
        size_t offset = 0;
        size_t length = 0;
        bool hasTitle = false;
    };
    std::vector<SRow> m_Rows;
    std::string m_Titles;
};

/**
 * Lists the cues of a statement whose rows are (cue id, title), unordered and possibly a
 * cue once per library, in title order, each cue once, equal titles by id.
 *
 * Ordering here rather than in the statement: SQLite's sorter spends about a microsecond on
 * each row, most of a search's time when it finds tens of thousands of cues, and walking the
 * title index instead reads the cue rows in random order (both measured at two to three
 * times the unordered statement on 50,000 cues).
 */
long RunByTitle(const SSQLDatabase& database, const SString& statement, const SSQLValues& values,
                std::list<long>& cues, const SSQLCarryOn& carryOn = {})
{
    SFoundTitles found;
    const long code = database.ExecuteRowsWhile(
        statement,
        [&found](sqlite3_stmt* row) {
            found.Add(row);
            return true;
        },
        values, carryOn);
    if (code == SQLITE_INTERRUPT)
        return code;
    found.ListInOrder(cues);
    return code;
}

/**
 * The first cues of a statement ordered by title and id (a cue once per library, one row
 * after the other), each once, up to the count. `whole` tells whether the statement ended
 * before the count did.
 */
long LibSQLSearchRunFirstByTitle(const SSQLDatabase& database, const SString& statement, const SSQLValues& values,
                                 size_t count, std::list<long>& cues, bool& whole, const SSQLCarryOn& carryOn)
{
    whole = false;
    if (count == 0)
        return SQLITE_OK;
    bool full = false;
    const long code = database.ExecuteRowsWhile(
        statement,
        [&](sqlite3_stmt* row) {
            const long id = static_cast<long>(sqlite3_column_int64(row, 0));
            if (!cues.empty() && cues.back() == id)
                return true;
            if (cues.size() == count)
            {
                full = true;
                return false;
            }
            cues.push_back(id);
            return true;
        },
        values, carryOn);
    if (code == SQLITE_INTERRUPT)
        return SQLITE_OK;
    whole = code == SQLITE_OK && !full;
    return code;
}

/** True for the texts the search reads as a code (a letter, then a number above 0). */
bool LibSQLSearchTextIsCode(const SString& text)
{
    SString upper = text;
    upper.MakeUpper();
    if (upper.Length() < 2 || upper.Middle(1, 0).GetLongValue() <= 0)
        return false;
    switch (upper.GetCharAtIndex(0))
    {
    case u'C':
    case u'Q':
    case u'I':
    case u'T':
    case u'L': return true;
    default: return false;
    }
}

/** The rows every category and text search lists, for RunByTitle. */
constexpr unichar kFoundCues[] = u"SELECT Cues.CueID, Cues.CueName FROM Cues";

/** The columns the text search looks in. */
const unichar* const kTextSearchColumns[] = {
    u"Cues.CueName",
    u"Libs.LibName",
    u"Cues.Description",
    u"Words.Word",
    u"Contribs.FirstName || ' ' || Contribs.LastName",
    u"UserCueInfo.UserNotes",
};

} // namespace

bool SLibSQLSearch::IsValueInList(const std::list<long>& scope, eQueryScopeValue value)
{
    return std::find(scope.begin(), scope.end(), static_cast<long>(value)) != scope.end();
}

bool SLibSQLSearch::AddJoinsToSearch(SString& statement, const std::list<long>&) const
{
    statement += u" LEFT JOIN UserCueInfo ON Cues.CueID = UserCueInfo.CueID";
    statement += u" JOIN Links ON Cues.CueID = Links.LinkCueID LEFT JOIN UserLibInfo ON Links.LinkLibID = "
                 u"UserLibInfo.LibID";
    statement += u" LEFT JOIN Libs ON Links.LinkLibID = Libs.LibID";
    return true;
}

void SLibSQLSearch::AddWheresToSearch(SString& statement, const std::list<long>& scope) const
{
    const bool owned = IsValueInList(scope, eQueryScopeOwned);
    const bool store = IsValueInList(scope, eQueryScopeStore);
    if (owned && !store)
        statement += u" AND (UserCueInfo.IsOwned = 1 OR UserLibInfo.IsOwned = 1)";
    else if (store && !owned)
        statement += u" AND (UserCueInfo.IsOwned = 0 AND UserLibInfo.IsOwned = 0)";

    const bool multiLayer = IsValueInList(scope, eQueryScopeMultiLayer);
    const bool singleLayer = IsValueInList(scope, eQueryScopeSingleLayer);
    const bool effects = IsValueInList(scope, eQueryScopeSoundEffects);
    const bool music = multiLayer || singleLayer;
    SString layers;
    if (multiLayer && !singleLayer)
        layers = u" AND Cues.IsMLM = 1";
    else if (singleLayer && !multiLayer)
        layers = u" AND Cues.IsMLM = 0";
    if (music && effects)
    {
        // Every kind is every cue; otherwise music of the chosen kind or a sound effect
        // (AND binds before OR).
        if (!(multiLayer && singleLayer))
            statement += SString(u" AND (Cues.Type = 'Music'") + layers + SString(u" OR Cues.Type = 'SFX')");
    }
    else if (music)
    {
        statement += SString(u" AND Cues.Type = 'Music'") + layers;
    }
    else if (effects)
    {
        statement += u" AND Cues.Type = 'SFX'";
    }

    // A hidden library's cues are found only when bought singly or when the user owns it.
    statement += u" AND (UserCueInfo.IsSingle = 1 OR UserLibInfo.IsOwned = 1 OR Libs.Hidden = 0)";

    if (IsValueInList(scope, eQueryScopeConsumer))
        statement += u" AND Cues.IsConsumer = 1";
}

void SLibSQLSearch::AddToQueryString(SString& statement, eQueryCueType type, const SString* value,
                                       const SString* value2, bool second, SSQLValues& values) const
{
    if (!value)
        return;

    const auto bound = [&](const unichar* condition) {
        statement += condition;
        values.push_back(*value);
    };
    // low to high, where a high bound of 0 means "no upper limit".
    const auto range = [&](const char* column, long unbounded) {
        const long low = NumberOf(value);
        long high = value2 ? NumberOf(value2) : low;
        if (high == 0)
            high = unbounded;
        statement += FromUtf8(std::string(" AND ") + column + " BETWEEN " + libsql::Number(low) + " AND " +
                              libsql::Number(high));
    };

    switch (type)
    {
    case eQueryInstrument:
    case eQueryKeyword:
    case eQueryStyle:
    case eQueryAlbumSeries:
    case eQueryProjectType:
        bound(second ? u" AND Word2.LinkWordID = ?" : u" AND WordLinks.LinkWordID = ?");
        break;
    case eQueryIntensity:
        range("Cues.Intensity", 1000);
        break;
    case eQueryTempo:
        // The search tempo counts as a whole number, as the tempo lists show it.
        range("CAST(Cues.Tempo2 AS INTEGER)", 999);
        break;
    case eQueryLibrary:
        bound(u" AND Links.LinkLibID = ?");
        break;
    case eQueryComposer:
        bound(second ? u" AND Contrib2.LinkContribID = ?" : u" AND ContribLinks.LinkContribID = ?");
        break;
    case eQueryFavoritesAndNotes:
        switch (NumberOf(value))
        {
        case 1:
            statement += u" AND UserCueInfo.IsFavorite = 1";
            break;
        case 2:
            statement += u" AND UserCueInfo.UserNotes != ''";
            break;
        default:
            break;
        }
        break;
    case eQueryReleaseDate: {
        long months = 999;
        switch (NumberOf(value))
        {
        case 1: months = 1; break;
        case 2: months = 3; break;
        case 3: months = 6; break;
        case 4: months = 12; break;
        default: break;
        }
        statement += FromUtf8(" AND Libs.ReleaseDate >  (DATE(current_date, '-" + libsql::Number(months) +
                              " MONTHS'))");
        break;
    }
    case eQueryCueID:
        bound(u" AND Cues.CueID = ?");
        break;
    default:
        break;
    }
}

long SLibSQLSearch::QueryCuesBy(std::list<long>& cues, const std::list<long>& scope, eQueryCueType type1,
                                  const SString* value1a, const SString* value1b, eQueryCueType type2,
                                  const SString* value2a, const SString* value2b) const
{
    cues.clear();
    SString statement(kFoundCues);
    AddJoinsToSearch(statement, scope);

    // Two criteria on the same link table each need a copy of it: both must hold on one cue.
    bool secondCopy = false;
    if (IsKeywordType(type1) && IsKeywordType(type2))
    {
        statement += u" JOIN WordLinks ON Cues.CueID = WordLinks.LinkCueID JOIN WordLinks AS Word2 on Cues.CueID = "
                     u"Word2.LinkCueID";
        secondCopy = true;
    }
    else if (IsKeywordType(type1) || IsKeywordType(type2))
    {
        statement += u" JOIN WordLinks ON Cues.CueID = WordLinks.LinkCueID";
    }
    if (type1 == eQueryComposer && type2 == eQueryComposer)
    {
        statement += u" JOIN ContribLinks ON Cues.CueID = ContribLinks.LinkCueID JOIN ContribLinks AS Contrib2 ON "
                     u"Cues.CueID = Contrib2.LinkCueID";
        secondCopy = true;
    }
    else if (type1 == eQueryComposer || type2 == eQueryComposer)
    {
        statement += u" JOIN ContribLinks ON Cues.CueID = ContribLinks.LinkCueID";
    }

    statement += u" WHERE 1";
    AddWheresToSearch(statement, scope);
    SSQLValues values;
    AddToQueryString(statement, type1, value1a, value1b, false, values);
    AddToQueryString(statement, type2, value2a, value2b, secondCopy, values);
    statement += u";";
    return RunByTitle(m_Database, statement, values, cues);
}

void SLibSQLSearch::CompoundSearchStr(SString& condition, const SString& text, const SString& column,
                                        const SString& columnConnector, const SString& wordConnector,
                                        SSQLValues& values) const
{
    SString rest = text;
    rest.Trim(kBlanks);
    bool firstWord = true;
    while (!rest.IsEmpty())
    {
        const long blank = rest.Find(SString(u" "));
        SString word = blank < 0 ? rest : rest.Left(static_cast<unsigned long>(blank));
        rest = blank < 0 ? SString() : rest.Middle(static_cast<unsigned long>(blank) + 1, 0);
        word.Trim(kBlanks);
        rest.Trim(kBlanks);
        if (word.IsEmpty())
            continue;
        if (!condition.IsEmpty())
            condition += SString(u" ") + (firstWord ? columnConnector : wordConnector);
        condition += SString(u" ") + column + SString(u" LIKE ?");
        // The word anywhere in the column; a "%" or "_" the user typed is a wildcard.
        values.push_back(SString(u"%") + word + SString(u"%"));
        firstWord = false;
    }
}

long SLibSQLSearch::QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                                        const SSQLCarryOn& carryOn) const
{
    const long code = QueryCuesByString(cues, text, scope, sTextOR, sTextAND, carryOn);
    if (code != SQLITE_OK || !cues.empty())
        return code;
    return QueryCuesByString(cues, text, scope, sTextOR, sTextOR, carryOn);
}

long SLibSQLSearch::QueryFirstCuesByString(std::list<long>& cues, const SString& text,
                                             const std::list<long>& scope, size_t count, bool& whole,
                                             const SSQLCarryOn& carryOn) const
{
    cues.clear();
    whole = false;
    if (LibSQLSearchTextIsCode(text))
    {
        // A code finds its cues at once.
        whole = true;
        return QueryCuesByString(cues, text, scope);
    }
    for (const SString* wordConnector : {&sTextAND, &sTextOR})
    {
        // The same cues as the text search's pass, in title order from the title index: one
        // statement, every part of the condition tested on each cue as the index lists it;
        // the keywords and contributors looked up by the cue's own links.
        SString statement(kFoundCues);
        AddJoinsToSearch(statement, scope);
        statement += u" WHERE 1";
        AddWheresToSearch(statement, scope);
        SSQLValues values;
        SString condition;
        const auto term = [&](const unichar* column, const unichar* before, const unichar* after) {
            SString words;
            CompoundSearchStr(words, text, SString(column), sTextOR, *wordConnector, values);
            if (words.IsEmpty())
                return;
            if (!condition.IsEmpty())
                condition += SString(u" OR ");
            condition += SString(before) + words + SString(after);
        };
        term(u"Words.Word",
             u"EXISTS (SELECT 1 FROM WordLinks WHERE WordLinks.LinkCueID = Cues.CueID AND WordLinks.LinkWordID IN "
             u"(SELECT Words.WordID FROM Words WHERE",
             u"))");
        term(u"Contribs.FirstName || ' ' || Contribs.LastName",
             u"EXISTS (SELECT 1 FROM ContribLinks WHERE ContribLinks.LinkCueID = Cues.CueID AND "
             u"ContribLinks.LinkContribID IN (SELECT Contribs.ContribID FROM Contribs WHERE",
             u"))");
        term(u"Cues.CueName", u"(", u")");
        term(u"UserCueInfo.UserNotes", u"(", u")");
        term(u"Cues.Description", u"(", u")");
        term(u"Libs.LibName", u"Links.LinkLibID IN (SELECT Libs.LibID FROM Libs WHERE", u")");
        if (condition.IsEmpty())
            condition = u"1"; // no words: every cue in scope
        statement += SString(u" AND (") + condition + SString(u") ORDER BY Cues.CueName, Cues.CueID;");
        const long code = LibSQLSearchRunFirstByTitle(m_Database, statement, values, count, cues, whole, carryOn);
        // The words in any column, as the text search does, only when none holds them all.
        if (code != SQLITE_OK || !whole || !cues.empty())
            return code;
    }
    return SQLITE_OK;
}

long SLibSQLSearch::QueryCuesByString(std::list<long>& cues, const SString& text, const std::list<long>& scope,
                                        const SString& columnConnector, const SString& wordConnector,
                                        const SSQLCarryOn& carryOn) const
{
    // A letter followed by a number above 0 is a code. The words themselves are searched as
    // typed: LIKE ignores case in every script, and an upper-case copy may not even match
    // the text it came from ("Straße" becomes "STRASSE").
    SString upper = text;
    upper.MakeUpper();
    const SString afterCode = upper.Middle(1, 0);
    const long number = upper.Length() > 1 ? afterCode.GetLongValue() : 0;
    if (number > 0)
    {
        switch (upper.GetCharAtIndex(0))
        {
        case u'C':
        case u'Q':
            return QueryCuesBy(cues, scope, eQueryCueID, &afterCode, nullptr, eQueryNone, nullptr, nullptr);
        case u'I':
        case u'T': {
            const long dash = afterCode.Find(SString(u"-"));
            const SString high = dash >= 0 ? afterCode.Middle(static_cast<unsigned long>(dash) + 1, 0) : afterCode;
            const eQueryCueType type = upper.GetCharAtIndex(0) == u'I' ? eQueryIntensity : eQueryTempo;
            return QueryCuesBy(cues, scope, type, &afterCode, &high, eQueryNone, nullptr, nullptr);
        }
        case u'L':
            return QueryCuesLikeCue(cues, scope, number);
        default:
            break;
        }
    }

    cues.clear();
    SSQLValues values;
    if (columnConnector.CompareIgnoreCase(sTextOR) == 0)
    {
        // One column holding the words is enough, so the search is split by where a column
        // lies, each part letting SQLite drop a cue as early as it can; together they find
        // the cues of the one statement that tests every column on every joined row:
        // - the cue's own columns, its notes, and its keywords and contributors (looked up
        //   in sets found once), tested on each cue before its libraries are joined;
        // - the library's name, tested on each library row of a cue: the cues reached
        //   through the links of the libraries whose name holds the words.
        // A cue found by both parts, or through two libraries, is listed once.
        SString statement(kFoundCues);
        AddJoinsToSearch(statement, scope);
        statement += u" WHERE 1";
        AddWheresToSearch(statement, scope);
        SString condition;
        const auto term = [&](const unichar* column, const unichar* before, const unichar* after) {
            SString words;
            CompoundSearchStr(words, text, SString(column), columnConnector, wordConnector, values);
            if (words.IsEmpty())
                return;
            if (!condition.IsEmpty())
                condition += SString(u" ") + columnConnector + SString(u" ");
            condition += SString(before) + words + SString(after);
        };
        term(u"Words.Word",
             u"Cues.CueID IN (SELECT WordLinks.LinkCueID FROM WordLinks JOIN Words ON Words.WordID = "
             u"WordLinks.LinkWordID WHERE",
             u")");
        term(u"Contribs.FirstName || ' ' || Contribs.LastName",
             u"Cues.CueID IN (SELECT ContribLinks.LinkCueID FROM ContribLinks JOIN Contribs ON Contribs.ContribID = "
             u"ContribLinks.LinkContribID WHERE",
             u")");
        term(u"Cues.CueName", u"(", u")");
        term(u"UserCueInfo.UserNotes", u"(", u")");
        term(u"Cues.Description", u"(", u")");
        if (condition.IsEmpty())
        {
            statement += u" AND (1);"; // no words: every cue in scope
        }
        else
        {
            SString libraryWords;
            CompoundSearchStr(libraryWords, text, SString(u"Libs.LibName"), columnConnector, wordConnector, values);
            statement = statement + SString(u" AND (") + condition + SString(u") UNION ALL ") + statement +
                        SString(u" AND Links.LinkLibID IN (SELECT Libs.LibID FROM Libs WHERE") + libraryWords +
                        SString(u");");
        }
        return RunByTitle(m_Database, statement, values, cues, carryOn);
    }

    {
        SString statement(kFoundCues);
        AddJoinsToSearch(statement, scope);
        // Other connectors may tie columns of different tables together: every keyword and
        // contributor is joined to its cue and the condition is tested on each joined row.
        statement += u" LEFT JOIN WordLinks ON WordLinks.LinkCueID = Cues.CueID LEFT JOIN Words ON Words.WordID = "
                     u"WordLinks.LinkWordID LEFT JOIN ContribLinks ON Cues.CueID = ContribLinks.LinkCueID LEFT JOIN "
                     u"Contribs ON Contribs.ContribID = ContribLinks.LinkContribID";
        statement += u" WHERE 1";
        AddWheresToSearch(statement, scope);
        SString condition;
        for (const unichar* column : kTextSearchColumns)
            CompoundSearchStr(condition, text, SString(column), columnConnector, wordConnector, values);
        if (condition.IsEmpty())
            condition = u"1";
        statement += SString(u" AND (") + condition + SString(u");");
        return RunByTitle(m_Database, statement, values, cues, carryOn);
    }
}

long SLibSQLSearch::QueryCuesLikeCue(std::list<long>& cues, const std::list<long>& scope, long cueId) const
{
    cues.clear();
    SString statement(u"SELECT Cues.CueID FROM Cues");
    AddJoinsToSearch(statement, scope);
    statement += u" JOIN WordLinks ON Cues.CueID = WordLinks.LinkCueID WHERE 1";
    AddWheresToSearch(statement, scope);
    statement += FromUtf8(" AND Libs.LicAgree != 'KD' AND WordLinks.LinkWordID IN (SELECT WordLinks.LinkWordID FROM "
                          "WordLinks WHERE WordLinks.LinkCueID = " +
                          libsql::Number(cueId) +
                          ") GROUP BY Cues.CueID HAVING COUNT(WordLinks.LinkWordID) > 5 ORDER BY "
                          "COUNT(WordLinks.LinkWordID) DESC, +Cues.CueName, Cues.CueID;");
    return RunIds(m_Database, statement, {}, cues);
}
