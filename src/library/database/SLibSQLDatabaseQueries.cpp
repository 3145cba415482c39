// The catalogue queries and the writes of the user's own data on the working database.
#include "library/database/SLibSQLDatabase.h"
#include "library/database/SLibSQLText.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

namespace {

using libsql::IdList;
using libsql::LikeLiteral;
using libsql::Number;

// Turns a missing column into an empty text, so callers need only one test, IsEmpty, for both
// cases.
SString ColumnText(const SSQLRow& row, const char16_t* name)
{
    const SString* value = FindColumn(row, name);
    return value ? *value : SString();
}

// The clause is appended to a WHERE that already has a condition, hence the leading AND. A type
// not listed here gives no clause and so lets contributors of every type through.
const char* ContributorTypeClause(SLibSQLDatabase::eContributorType type)
{
    switch (type)
    {
    case SLibSQLDatabase::eContributorComposer:
        return " AND Contribs.Type = 'Composer'";
    case SLibSQLDatabase::eContributorPublisher:
        return " AND Contribs.Type = 'Publisher'";
    default:
        return "";
    }
}

// Works like ContributorTypeClause. Key words are matched by prefix, so each type that begins with
// "Key" counts as a key.
const char* WordTypeClause(SLibSQLDatabase::eWordType type)
{
    switch (type)
    {
    case SLibSQLDatabase::eWordInstrument:
        return " AND Words.Type = 'Instrument'";
    case SLibSQLDatabase::eWordKey:
        return " AND Words.Type Like 'Key%'";
    case SLibSQLDatabase::eWordStyle:
        return " AND Words.Type = 'Style'";
    // The parentheses are needed because AND binds tighter than OR: without them the style words
    // of all cues would match, not just those of the cues asked for.
    case SLibSQLDatabase::eWordKeyOrStyle:
        return " AND (Words.Type Like 'Key%' OR Words.Type = 'Style')";
    case SLibSQLDatabase::eWordSeries:
        return " AND Words.Type = 'Series'";
    case SLibSQLDatabase::eWordProject:
        return " AND Words.Type = 'Project'";
    default:
        return "";
    }
}

/** A list of (text, id) pairs from two columns; rows without an id are left out. */
void AppendPairs(const SSQLRows& rows, const char16_t* idColumn, const char16_t* textColumn,
                 std::vector<std::pair<SString, long>>& pairs)
{
    for (const SSQLRow& row : rows)
    {
        const SString* id = FindColumn(row, idColumn);
        const SString* text = FindColumn(row, textColumn);
        // A text that is present but empty is kept; only a missing one drops the row.
        if (id && text && !id->IsEmpty())
            pairs.emplace_back(*text, id->GetLongValue());
    }
}

/** "Ann Lee": the first name, a blank and the last name, whichever are not empty. */
SString ContributorName(const SSQLRow& row)
{
    SString name = ColumnText(row, u"FirstName");
    const SString last = ColumnText(row, u"LastName");
    if (!last.IsEmpty())
    {
        if (!name.IsEmpty())
            name += SString(u" ");
        name += last;
    }
    // The mark follows the whole name, as in "Ann Lee Arr.".
    if (ColumnText(row, u"IsArranger") == SString(u"1"))
        name += SString(u" Arr.");
    return name;
}

/**
 * The share of a contributor: the stored percentage, or, without one, an even split of the
 * cue among its contributors marked "*" as estimated when there are several.
 */
SString ContributorShare(const SSQLRow& row, size_t contributors)
{
    const SString percent = ColumnText(row, u"Percent");
    // A stored 0 counts as no percentage and falls through to the even split.
    if (!percent.IsEmpty() && percent.GetLongValue() != 0)
    {
        // The column holds decimals: a whole share reads "60%", not "60.0%".
        const double value = percent.GetDoubleValue();
        // A value such as 33.5 is not whole and keeps its stored text, giving "33.5%".
        const SString shown = value == std::floor(value) ? SString(static_cast<long>(value)) : percent;
        return shown + SString(u"%");
    }
    // The division drops the remainder: three contributors get "33%*" each, which adds up to 99. A
    // single one gets "100%" without the mark, and a count of 0 is kept away from the division.
    const long even = contributors > 0 ? 100 / static_cast<long>(contributors) : 100;
    return SString(even) + SString(contributors >= 2 ? u"%*" : u"%");
}

// All overloads of QueryContributorsForCue run this statement, so ids, text and lists come in the
// same order: largest share first, then by name. The names of the selected columns are the keys by
// which ContributorName and ContributorShare read a row.
std::string ContributorsOfCueStatement(SLibSQLDatabase::eContributorType type, long cueId)
{
    return "SELECT Contribs.FirstName, Contribs.LastName, ContribLinks.Afil, ContribLinks.Percent, "
           "ContribLinks.IsArranger, Contribs.ContribID FROM Contribs JOIN ContribLinks ON Contribs.ContribID = "
           "ContribLinks.LinkContribID WHERE ContribLinks.LinkCueID = " +
           Number(cueId) + ContributorTypeClause(type) +
           " ORDER BY ContribLinks.Percent DESC,Contribs.LastName,Contribs.FirstName;";
}

// Compares the text exactly: "44" gives 2, while an empty rate or any other spelling gives 0.
int RateClass(const SString& rate)
{
    if (rate == SString(u"22"))
        return 1;
    if (rate == SString(u"44"))
        return 2;
    if (rate == SString(u"48"))
        return 3;
    return 0;
}

int Flag(bool value)
{
    return value ? 1 : 0;
}

} // namespace

// Cues

long SLibSQLDatabase::QueryCueIdByFileName(long& cueId, const SString& fileName) const
{
    // Set first, so that a name not found and a failed query both leave 0.
    cueId = 0;
    // Library makers fold names fully or as SQLite does (ASCII only): either form matches. Each
    // form is looked up on its own, which lets the index answer it at once; a name that is all
    // ASCII has one form.
    std::u16string ascii(fileName.View());
    bool onlyAscii = true;
    // One pass lowers A to Z and notes whether any other character lies outside ASCII. "ÉTUDE.WAV"
    // becomes "Étude.wav" here, while the full folding below makes it "étude.wav".
    for (char16_t& c : ascii)
    {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        onlyAscii = onlyAscii && c < 0x80;
    }
    const SString asciiLower(std::move(ascii));
    SString lower = asciiLower;
    if (!onlyAscii)
    {
        lower = fileName;
        lower.MakeLower();
    }
    // The fully folded form is tried first, the ASCII form only if that finds nothing.
    const SString* const forms[] = {&lower, &asciiLower};
    long code = SQLITE_OK;
    for (const SString* form : forms)
    {
        // The address tells that this is the second form; if its text equals the first, the same
        // query would run again. "Rain.WAV" is therefore looked up once, as "rain.wav".
        if (form == &asciiLower && asciiLower == lower)
            break;
        SString value;
        code = Execute("SELECT CueID FROM Files WHERE FilenameLower = ? AND OrderNum ISNULL", value, 0, {*form});
        if (code != SQLITE_OK)
            return code;
        // An empty value means that no row matched, so the loop goes on to the other form.
        if (!value.IsEmpty())
        {
            cueId = value.GetLongValue();
            break;
        }
    }
    return code;
}

unsigned long SLibSQLDatabase::QueryNumCuesByLibraryId(long libId) const
{
    // Counts the links themselves, without looking at whether the cues are owned or present on a
    // disk; QueryNumLocalCuesByLibraryId narrows that down.
    return QueryRowCount(FromUtf8("SELECT COUNT() FROM Links WHERE LinkLibID = " + Number(libId) + ";"));
}

unsigned long SLibSQLDatabase::QueryNumCuesBySingles() const
{
    return QueryRowCount(u"SELECT COUNT() FROM UserCueInfo WHERE IsSingle = 1;");
}

unsigned long SLibSQLDatabase::QueryNumLocalCuesByLibraryId(long libId) const
{
    // The inner joins drop cues without a user record and cues whose location has no record. What
    // remains counts only if the location is online.
    return QueryRowCount(FromUtf8("SELECT COUNT() FROM Links JOIN UserCueInfo ON CueID = LinkCueID JOIN Locations ON "
                                  "Locations.LocationID = UserCueInfo.LocationID WHERE LinkLibID = " +
                                  Number(libId) + " AND UserCueInfo.LocationID > 0 AND Locations.IsOnline > 0;"));
}

unsigned long SLibSQLDatabase::QueryNumLocalCuesBySingles() const
{
    // A single whose LocationID matches no row of Locations falls out of the inner join and is not
    // counted.
    return QueryRowCount(u"SELECT COUNT() FROM UserCueInfo JOIN Locations ON UserCueInfo.LocationID = "
                         u"Locations.LocationID WHERE IsSingle = 1 AND IsOnline = 1;");
}

// Values of a set of cues

long SLibSQLDatabase::QueryWordsForCues(std::vector<std::pair<SString, long>>& words, eWordType type,
                                        const std::list<long>& cues) const
{
    words.clear();
    SSQLRows rows;
    // DISTINCT covers the id and the text, so a word shared by several cues comes once, while two
    // words of the same text with different ids both stay.
    const long code = Execute(FromUtf8("SELECT DISTINCT Words.WordID, Words.Word FROM Words JOIN WordLinks ON "
                                       "Words.WordID = WordLinks.LinkWordID WHERE WordLinks.LinkCueID IN (" +
                                       IdList(cues) + ")" + WordTypeClause(type) + " ORDER BY Words.Word;"),
                              rows);
    AppendPairs(rows, u"WordID", u"Word", words);
    return code;
}

long SLibSQLDatabase::QueryContributorsForCues(std::vector<std::pair<SString, long>>& contributors,
                                               eContributorType type, const std::list<long>& cues) const
{
    contributors.clear();
    SSQLRows rows;
    const long code = Execute(FromUtf8("SELECT DISTINCT Contribs.ContribID, Contribs.LastName, Contribs.FirstName FROM "
                                       "Contribs JOIN ContribLinks ON Contribs.ContribID = ContribLinks.LinkContribID "
                                       "WHERE ContribLinks.LinkCueID IN (" +
                                       IdList(cues) + ")" + ContributorTypeClause(type) +
                                       " ORDER BY LastName,FirstName;"),
                              rows);
    for (const SSQLRow& row : rows)
    {
        const SString* id = FindColumn(row, u"ContribID");
        if (!id || id->IsEmpty())
            continue;
        const SString last = ColumnText(row, u"LastName");
        const SString first = ColumnText(row, u"FirstName");
        // The name is built for a list sorted by last name: "Lee, Ann", not "Ann Lee" as
        // ContributorName has it. If one part is empty the other stands alone, without the comma.
        SString name = last;
        if (!last.IsEmpty() && !first.IsEmpty())
            name += SString(u", ") + first;
        else if (last.IsEmpty())
            name = first;
        contributors.emplace_back(name, id->GetLongValue());
    }
    return code;
}

long SLibSQLDatabase::QueryIntensityForCues(std::list<long>& values, const std::list<long>& cues) const
{
    values.clear();
    SSQLRows rows;
    // The result is the set of values that occur, in ascending order, not one value for each cue,
    // so it cannot be matched to the cues by position.
    const long code = Execute(FromUtf8("SELECT DISTINCT Cues.Intensity FROM Cues WHERE Cues.CueID IN (" + IdList(cues) +
                                       ") ORDER BY Cues.Intensity;"),
                              rows);
    for (const SSQLRow& row : rows)
        values.push_back(ColumnText(row, u"Intensity").GetLongValue());
    return code;
}

long SLibSQLDatabase::QueryTemposForCues(std::list<long>& values, const std::list<long>& cues) const
{
    values.clear();
    SSQLRows rows;
    const long code = Execute(FromUtf8("SELECT DISTINCT Cues.Tempo2 FROM Cues WHERE Cues.CueID IN (" + IdList(cues) +
                                       ") ORDER BY Cues.Tempo2;"),
                              rows);
    // The fraction is cut off here, after DISTINCT has run on the stored values: 120.2 and 120.7
    // both arrive as 120.
    for (const SSQLRow& row : rows)
        values.push_back(static_cast<long>(ColumnText(row, u"Tempo2").GetDoubleValue()));
    return code;
}

long SLibSQLDatabase::QueryLibsForCues(std::vector<std::pair<SString, long>>& libraries,
                                       const std::list<long>& cues) const
{
    libraries.clear();
    SSQLRows rows;
    // A hidden library is listed only if the user owns it. The inner join also requires a
    // UserLibInfo record, so a library without one is left out even when it is visible. The
    // parentheses keep the OR from bypassing the restriction to the given cues.
    const long code = Execute(FromUtf8("SELECT DISTINCT Libs.LibID, Libs.LibName FROM Libs JOIN Links ON Libs.LibID = "
                                       "Links.LinkLibID JOIN UserLibInfo ON UserLibInfo.LibID = Libs.LibID WHERE "
                                       "(UserLibInfo.IsOwned = 1 OR Libs.Hidden = 0) AND Links.LinkCueID IN (" +
                                       IdList(cues) + ") ORDER BY Libs.LibName;"),
                              rows);
    AppendPairs(rows, u"LibID", u"LibName", libraries);
    return code;
}

// Contributors of one cue

long SLibSQLDatabase::QueryContributorsForCue(SSQLRows& rows, eContributorType type, long cueId) const
{
    // The other overloads all go through this one and only shape its rows differently, so a change
    // of columns or order reaches each of them.
    return Execute(FromUtf8(ContributorsOfCueStatement(type, cueId)), rows);
}

long SLibSQLDatabase::QueryContributorsForCue(std::list<long>& ids, eContributorType type, long cueId) const
{
    ids.clear();
    SSQLRows rows;
    const long code = QueryContributorsForCue(rows, type, cueId);
    for (const SSQLRow& row : rows)
    {
        const SString id = ColumnText(row, u"ContribID");
        if (!id.IsEmpty())
            ids.push_back(id.GetLongValue());
    }
    return code;
}

// Writes one line for each contributor, for example "Ann Lee (XYZ) 60%" and a line break; the last
// line ends with a break too. The affiliation and its parentheses are left out when it is empty.
long SLibSQLDatabase::QueryContributorsForCue(SString& text, eContributorType type, long cueId) const
{
    text.Clear();
    SSQLRows rows;
    const long code = QueryContributorsForCue(rows, type, cueId);
    for (const SSQLRow& row : rows)
    {
        SString line = ContributorName(row);
        const SString affiliation = ColumnText(row, u"Afil");
        if (!affiliation.IsEmpty())
            line += SString(u" (") + affiliation + SString(u")");
        // rows.size() counts only contributors of the requested type. With two composers and one
        // publisher, asking for composers without stored shares gives each composer "50%*", not
        // "33%*".
        line += SString(u" ") + ContributorShare(row, rows.size()) + SString(u"\n");
        text += line;
    }
    return code;
}

// The three lists run in parallel: the same index in each belongs to the same contributor. An
// empty affiliation is therefore still added, since skipping it would shift all later entries.
long SLibSQLDatabase::QueryContributorsForCue(std::vector<SString>& names, std::vector<SString>& affiliations,
                                              std::vector<SString>& shares, eContributorType type, long cueId) const
{
    names.clear();
    affiliations.clear();
    shares.clear();
    SSQLRows rows;
    const long code = QueryContributorsForCue(rows, type, cueId);
    for (const SSQLRow& row : rows)
    {
        names.push_back(ContributorName(row));
        affiliations.push_back(ColumnText(row, u"Afil"));
        shares.push_back(ContributorShare(row, rows.size()));
    }
    return code;
}

// Files

long SLibSQLDatabase::QueryFilesForCue(std::vector<SCueFilePtr>& files, long cueId, eScope scope) const
{
    files.clear();
    std::string sql = "SELECT Files.CueID, Files.CDPath, Files.Filename, Files.LayerName, Files.Rate FROM Files WHERE "
                      "Files.CueID = " +
                      Number(cueId);
    // A file without a layer name belongs to the main scope. Any scope other than these two adds
    // no condition and returns main files and layers together.
    if (scope == eScopeMain)
        sql += " AND LayerName ISNULL";
    else if (scope == eScopeLayers)
        sql += " AND LayerName NOTNULL";
    // The highest rate comes first. Within a rate SQLite sorts NULL before numbers, so the file
    // without an OrderNum, the one QueryCueIdByFileName looks for, leads its group.
    sql += " ORDER BY Files.Rate DESC, Files.OrderNum;";
    SSQLRows rows;
    const long code = Execute(FromUtf8(sql), rows);
    for (const SSQLRow& row : rows)
    {
        const SString* id = FindColumn(row, u"CueID");
        if (!id)
            continue;
        // Each row gets its own object, held by a shared pointer, so a caller can keep a file
        // after the list is cleared.
        auto file = std::make_shared<SCueFile>();
        file->m_CueID = id->GetLongValue();
        file->m_CDPath = ColumnText(row, u"CDPath");
        file->m_FileName = ColumnText(row, u"Filename");
        // Only the class of the rate is kept; the stored text is not passed on.
        file->m_RateClass = RateClass(ColumnText(row, u"Rate"));
        file->m_LayerName = ColumnText(row, u"LayerName");
        files.push_back(std::move(file));
    }
    return code;
}

// Libraries

long SLibSQLDatabase::QueryLib(SLibraryInfo& library, const SString& condition, const SSQLValues& values) const
{
    // The condition becomes part of the statement as it stands, so it may hold only fixed text or
    // formatted numbers. Text from outside goes through values, one for each placeholder. If
    // several libraries match, the first row is taken; if none does, the library stays unchanged.
    SSQLRows rows;
    const long code = Execute(FromUtf8("SELECT Libs.*, UserLibInfo.IsOwned FROM Libs LEFT JOIN UserLibInfo ON "
                                       "Libs.LibID = UserLibInfo.LibID WHERE " +
                                       Utf8(condition) + ";"),
                              rows, values);
    if (!rows.empty())
        library.SetLibInfoValues(rows.front());
    return code;
}

long SLibSQLDatabase::QueryLibById(SLibraryInfo& library, long libId) const
{
    return QueryLib(library, FromUtf8("Libs.LibID = " + Number(libId)));
}

long SLibSQLDatabase::QueryLibByEnablerName(SLibraryInfo& library, const SString& name) const
{
    // LIKE serves here to compare ASCII letters without regard to case, not to search by pattern.
    // The ESCAPE clause makes a backslash turn the next % or _ into a plain character: 'A\_B'
    // matches "a_b" but not "axb".
    return QueryLib(library, u"BlockingFilename LIKE ? ESCAPE '\\'", {LikeLiteral(name)});
}

long SLibSQLDatabase::QueryLibByVolumeName(SLibraryInfo& library, const SString& volumeName) const
{
    return QueryLib(library, u"VolName LIKE ? ESCAPE '\\'", {LikeLiteral(volumeName)});
}

long SLibSQLDatabase::QueryLibsOwned(std::vector<SLibraryInfo>& libraries, bool clear) const
{
    // Without clear the owned libraries are added behind those already in the list, and nothing
    // checks for duplicates.
    if (clear)
        libraries.clear();
    SSQLRows rows;
    const long code = Execute("SELECT Libs.*, UserLibInfo.IsOwned FROM Libs LEFT JOIN UserLibInfo ON Libs.LibID = "
                              "UserLibInfo.LibID WHERE UserLibInfo.IsOwned = 1",
                              rows);
    for (const SSQLRow& row : rows)
    {
        if (!FindColumn(row, u"LibID"))
            continue;
        libraries.emplace_back();
        libraries.back().SetLibInfoValues(row);
    }
    return code;
}

long SLibSQLDatabase::QueryMiscByCode(SString& value, const SString& code) const
{
    return m_Misc.QueryMiscByCode(value, code, false);
}

// Purchase options

long SLibSQLDatabase::QueryPurchase2ById(std::vector<SPurchaseInfo>& options, long cueId, double minimumPrice) const
{
    // A purchase option belongs to the cue if it names the cue itself or a library the cue is
    // linked to. The LEFT JOINs keep options that have no link or no preview SKU. Options of one
    // URL come together, the dearest first.
    return QueryPurchaseById("SELECT Purchase2.*, PreviewSKUs.PreviewSKU From Purchase2 LEFT JOIN Links ON "
                             "Purchase2.LibID = Links.LinkLibID LEFT JOIN PreviewSKUs ON Purchase2.SKU = "
                             "PreviewSKUs.SKU WHERE Price >= %f AND (Purchase2.CueID = %d OR Links.LinkCueID = %d) "
                             "ORDER BY URL, Price DESC;",
                             options, cueId, minimumPrice);
}

// The statement is a printf template that must hold one %f for the price and then two %d for the
// cue id, in that order, because nothing checks them against the arguments.
long SLibSQLDatabase::QueryPurchaseById(const char* statement, std::vector<SPurchaseInfo>& options, long cueId,
                                        double minimumPrice) const
{
    // The id is cast to int because %d reads an int, while long is wider on some platforms.
    char* sql = AllocPrintf(statement, minimumPrice, static_cast<int>(cueId), static_cast<int>(cueId));
    const long code = RunQuery(sql, options);
    // The text must outlive RunQuery, so it is released only after the query has finished.
    ReleasePrintf(sql);
    return code;
}

// Appends to the options and does not clear them, so results of several calls add up in one list.
long SLibSQLDatabase::RunQuery(const char* statement, std::vector<SPurchaseInfo>& options) const
{
    SSQLRows rows;
    const long code = Execute(statement, rows);
    for (const SSQLRow& row : rows)
    {
        options.emplace_back();
        options.back().SetPurchaseInfoValues(row);
    }
    return code;
}

// Locations

long SLibSQLDatabase::SetDefaultLocation(long locationId) const
{
    return m_Misc.SetMiscByCode(SString(locationId), ksMiscDefaultLocation);
}

long SLibSQLDatabase::AddLocation(const SLocationInfo& location) const
{
    // Placeholders stand only for the two texts; the flags are written in as 0 or 1. The Flags
    // column receives just the read-only state. The id of the new record is not handed back, so a
    // caller has to look the location up afterwards, for example by its path.
    const std::string sql = "INSERT INTO Locations(Path, RefName, IsOnline, IsWritable, OldStyle, Flags) VALUES(?, ?, " +
                            Number(Flag(location.IsOnline())) + ", " + Number(Flag(location.IsWritable())) + ", " +
                            Number(Flag(location.IsOldStyle())) + ", " + Number(Flag(location.IsReadOnly())) + ");";
    return ExecuteCallback(sql.c_str(), {location.GetFolder().GetPath(), location.GetRefName()});
}

long SLibSQLDatabase::QueryLocations(std::vector<SLocationInfo>& locations) const
{
    // The join condition names only the Misc row, so every location is paired with that one row,
    // and IsDefault becomes 1 where the ids agree. The row has to exist: without it the join
    // yields no locations.
    return QueryLocations(u"SELECT Locations.*, (Locations.LocationID = Misc.Data) AS IsDefault FROM Locations JOIN "
                          u"Misc ON Code = 'DefaultLocation';",
                          locations);
}

// Runs any statement that returns location columns and replaces the contents of the list, which is
// emptied even when the statement then fails.
long SLibSQLDatabase::QueryLocations(const SString& statement, std::vector<SLocationInfo>& locations) const
{
    locations.clear();
    SSQLRows rows;
    const long code = Execute(statement, rows);
    for (const SSQLRow& row : rows)
    {
        locations.emplace_back();
        locations.back().SetLocationInfoValues(row);
    }
    return code;
}

// Reads the first matching location. Without a row nothing is written to it, which is why the
// callers set its id to 0 beforehand.
long SLibSQLDatabase::QueryLocation(SLocationInfo& location, const SString& statement, const SSQLValues& values) const
{
    SSQLRows rows;
    const long code = Execute(statement, rows, values);
    if (!rows.empty())
        location.SetLocationInfoValues(rows.front());
    return code;
}

long SLibSQLDatabase::QueryLocationByDefault(SLocationInfo& location) const
{
    // After the call an id of 0 tells that no default location was found; otherwise an earlier id
    // could pass for a result.
    location.SetLocationID(0);
    return QueryLocation(location, u"SELECT Locations.* FROM Locations JOIN Misc ON Code = 'DefaultLocation' WHERE "
                                   u"LocationID = Misc.Data;");
}

long SLibSQLDatabase::QueryLocationById(SLocationInfo& location, long locationId) const
{
    // An id below 1 is refused before the location is touched, so here the old id remains and the
    // returned code is what tells the failure.
    if (locationId <= 0)
        return SQLITE_ERROR;
    location.SetLocationID(0);
    return QueryLocation(location, FromUtf8("SELECT * FROM Locations WHERE LocationID = " + Number(locationId) + ";"));
}

long SLibSQLDatabase::QueryLocationByOldStyle(std::vector<SLocationInfo>& locations, bool oldStyle) const
{
    return QueryLocations(oldStyle ? u"SELECT * FROM Locations WHERE OldStyle = 1;"
                                   : u"SELECT * FROM Locations WHERE OldStyle = 0;",
                          locations);
}

long SLibSQLDatabase::QueryLocationByOldStyleOnline(std::vector<SLocationInfo>& locations, bool oldStyle) const
{
    return QueryLocations(oldStyle ? u"SELECT * FROM Locations WHERE OldStyle = 1 AND IsOnline = 1;"
                                   : u"SELECT * FROM Locations WHERE OldStyle = 0 AND IsOnline = 1;",
                          locations);
}

long SLibSQLDatabase::QueryLocationOnline(std::vector<SLocationInfo>& locations) const
{
    return QueryLocations(u"SELECT * FROM Locations WHERE IsOnline = 1;", locations);
}

long SLibSQLDatabase::QueryLocationByPath(SLocationInfo& location, const SString& path) const
{
    location.SetLocationID(0);
    return QueryLocation(location, u"SELECT * FROM Locations WHERE Path = ?", {path});
}

long SLibSQLDatabase::QueryLocationByRefName(SLocationInfo& location, const SString& name) const
{
    location.SetLocationID(0);
    // The name is compared with LIKE, so case does not matter for ASCII letters, whereas
    // QueryLocationByPath compares with "=".
    return QueryLocation(location, u"SELECT * FROM Locations WHERE RefName LIKE ? ESCAPE '\\'", {LikeLiteral(name)});
}

long SLibSQLDatabase::UpdateLocation(const SLocationInfo& location) const
{
    // The built-in location's folder is supplied by the program, never stored.
    const SString path = location.GetLocationID() > 1 ? location.GetFolder().GetPath() : SString();
    const std::string sql = "UPDATE Locations SET Path = ?, RefName = ?, IsOnline = " +
                            Number(Flag(location.IsOnline())) + ", IsWritable = " +
                            Number(Flag(location.IsWritable())) + ", OldStyle = " +
                            Number(Flag(location.IsOldStyle())) + ", Flags = " + Number(Flag(location.IsReadOnly())) +
                            " WHERE LocationID = " + Number(location.GetLocationID()) + ";";
    // The values fill the placeholders from left to right, so the path has to come before the
    // name.
    return ExecuteCallback(sql.c_str(), {path, location.GetRefName()});
}

long SLibSQLDatabase::RemoveLocation(long locationId) const
{
    // The cues are detached before the record goes, so that none is left pointing to a location
    // that no longer exists. The returned code covers only the deletion.
    ClearUserInfoPathForLocation(locationId);
    return ExecuteCallback(("DELETE FROM Locations WHERE LocationID = " + Number(locationId) + ";").c_str());
}

long SLibSQLDatabase::ClearUserInfoPathForLocation(long locationId) const
{
    // Only the location and the path are reset. IsOwned and IsSingle keep their values, so
    // removing a location does not take the cues away from the user.
    return ExecuteCallback(
        ("UPDATE UserCueInfo SET LocationID = 0, Path = '' WHERE LocationID = " + Number(locationId) + ";").c_str());
}

// The user's own data

long SLibSQLDatabase::SetLibOwned(long libId, bool owned) const
{
    if (libId <= 0)
        return SQLITE_ERROR;
    const std::string flag = Number(Flag(owned));
    // The library's own flag is set first, then the flag of every cue linked to it. A cue that
    // also lies in another library takes the new value too. The returned code is that of the cue
    // update.
    ExecuteCallback(("UPDATE UserLibInfo SET IsOwned = " + flag + " WHERE LibID = " + Number(libId) + ";").c_str());
    return ExecuteCallback(("UPDATE UserCueInfo SET IsOwned = " + flag +
                            " WHERE UserCueInfo.CueID IN (SELECT LinkCueID FROM Links WHERE LinkLibID = " +
                            Number(libId) + ");")
                               .c_str());
}

// Derives library ownership from the owned cues in steps that build on each other: clear cases
// first, then their cues, then a guess for each cue still unexplained, and finally the cues of the
// libraries added by guessing. Flags are only ever set here, never cleared.
long SLibSQLDatabase::SetLibsOwnedBasedOnCuesOwned() const
{
    // A library holding an owned cue, not bought singly, that lies in no other library is owned.
    // Cue 50201 never counts.
    ExecuteCallback("UPDATE UserLibInfo SET IsOwned = 1 WHERE LibID IN (SELECT DISTINCT LinkLibID FROM Links JOIN "
                    "UserCueInfo ON Links.LinkCueID = UserCueInfo.CueID WHERE UserCueInfo.IsOwned = 1 AND "
                    "UserCueInfo.IsSingle = 0 AND Links.LinkCueID != 50201 GROUP BY Links.LinkCueID HAVING "
                    "Count(LinkLibID) = 1)");
    // Every cue of an owned library is owned.
    const char* ownCuesOfOwnedLibraries =
        "UPDATE UserCueInfo SET IsOwned = 1 WHERE UserCueInfo.CueID IN (SELECT LinkCueID FROM Links JOIN UserLibInfo "
        "ON LinkLibID = UserLibInfo.LibID WHERE UserLibInfo.IsOwned = 1)";
    // Has to run before the loop, because the loop ranks libraries by their share of owned cues
    // and should count the cues just gained.
    ExecuteCallback(ownCuesOfOwnedLibraries);
    // While an owned cue lies in no owned library, the library holding the largest share of
    // owned cues among its candidates (a visible one on a tie) becomes owned.
    for (;;)
    {
        // The inner SELECT finds the candidates: libraries with an owned cue, not bought singly,
        // that no owned library explains. With 3 of 5 cues owned a library scores 0.6 and beats
        // one with 4 of 10, at 0.4. Round makes the sum a floating-point number; an integer
        // division would give 0 for both. One library is chosen per pass, since owning it may
        // explain cues of the other candidates.
        const long code = ExecuteCallback(
            "UPDATE UserLibInfo SET IsOwned = 1 WHERE UserLibInfo.LibID = (SELECT LinkLibID from Links JOIN UserCueInfo "
            "ON LinkCueID = UserCueInfo.CueID JOIN Libs ON LinkLibID = Libs.LibID WHERE LinkLibID IN (SELECT LinkLibID "
            "FROM Links JOIN UserCueInfo ON Links.LinkCueID = UserCueInfo.CueID LEFT JOIN UserLibInfo ON LinkLibID = "
            "UserLibInfo.LibID WHERE Links.LinkCueID NOT IN (SELECT DISTINCT LinkCueID FROM Links JOIN UserLibInfo ON "
            "LinkLibID = LibID WHERE UserLibInfo.IsOwned = 1 OR Links.LinkCueID = 50201) AND UserCueInfo.IsOwned = 1 "
            "AND UserCueInfo.IsSingle = 0) GROUP BY LinkLibID Order By (Round(SUM(UserCueInfo.IsOwned = 1),3)/ "
            "COUNT(LinkLibID)) DESC, Hidden LIMIT 1)");
        // No changed row means that no candidate was left to mark. Each successful pass makes one
        // more library owned and takes its cues out of the search, so the loop comes to an end. An
        // error ends it as well.
        if (code != SQLITE_OK || GetAffectedRowCount() == 0)
            break;
    }
    // Repeated because the loop may have added libraries whose remaining cues are not marked yet.
    return ExecuteCallback(ownCuesOfOwnedLibraries);
}

long SLibSQLDatabase::SetFavorite(long cueId, bool favourite) const
{
    if (cueId <= 0)
        return SQLITE_ERROR;
    // This is an UPDATE, so a cue without a UserCueInfo record gains none, and SQLite does not
    // treat a statement that matches no row as an error. The same goes for the notes and the
    // licence code.
    return ExecuteCallback(("UPDATE UserCueInfo SET IsFavorite = " + Number(Flag(favourite)) +
                            " WHERE CueID = " + Number(cueId) + ";")
                               .c_str());
}

long SLibSQLDatabase::SetUserNotes(long cueId, const SString& notes) const
{
    if (cueId <= 0)
        return SQLITE_ERROR;
    // The notes are free text and are therefore bound, so quotes in them need no escaping.
    return ExecuteCallback(("UPDATE UserCueInfo SET UserNotes = ? WHERE CueID = " + Number(cueId)).c_str(), {notes});
}

long SLibSQLDatabase::SetLicenseCode(long cueId, const SString& code) const
{
    if (cueId <= 0)
        return SQLITE_ERROR;
    // The code goes into CueLicAgree, the column QueryCueById reads along with the cue.
    return ExecuteCallback(("UPDATE UserCueInfo SET CueLicAgree = ? WHERE CueID = " + Number(cueId)).c_str(), {code});
}

// Crashed audio drivers

bool SLibSQLDatabase::HasBlacklistTable() const
{
    // The table is created only when AddBlacklistDriver first needs it, so a database may lack it,
    // and a SELECT on a missing table would fail. The readers ask here first.
    SSQLRows rows;
    return Execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'BlacklistDrivers'", rows) ==
               SQLITE_OK &&
           rows.size() == 1;
}

// A missing table and a failed query both read as "not listed".
bool SLibSQLDatabase::QueryBlacklistDriverExists(const SString& name)
{
    if (!HasBlacklistTable())
        return false;
    SSQLRows rows;
    return Execute("SELECT Name FROM BlacklistDrivers WHERE Name = ?", rows, {name}) == SQLITE_OK && !rows.empty();
}

// True means that at least one name was found; a missing table and an empty one give the same
// answer, with an empty list.
bool SLibSQLDatabase::QueryBlacklistDrivers(std::vector<SString>& names)
{
    names.clear();
    if (!HasBlacklistTable())
        return false;
    SSQLRows rows;
    Execute("SELECT * FROM BlacklistDrivers;", rows);
    for (const SSQLRow& row : rows)
        if (const SString* name = FindColumn(row, u"Name"))
            names.push_back(*name);
    return !names.empty();
}

bool SLibSQLDatabase::AddBlacklistDriver(const SString& name)
{
    // Creates the table on first use; if that fails there is nowhere to put the name. UNIQUE
    // refuses a second copy, so adding a listed name makes the insert fail and the method return
    // false, although the name is in the table.
    if (!HasBlacklistTable() && ExecuteCallback("CREATE TABLE BlacklistDrivers(Name TEXT UNIQUE);") != SQLITE_OK)
        return false;
    SSQLRows rows;
    // Execute runs the insert once: a name listed already is no reason to retry.
    return Execute("INSERT INTO BlacklistDrivers(Name) VALUES(?)", rows, {name}) == SQLITE_OK;
}

bool SLibSQLDatabase::RemoveBlacklistDriver(const SString& name)
{
    // Runs without asking for the table first. The answer is true whether or not a row was
    // deleted, so it does not tell if the name had been listed.
    ExecuteCallback("DELETE FROM BlacklistDrivers WHERE Name = ?", {name});
    return true;
}

void SLibSQLDatabase::ClearBlacklistDrivers()
{
    // Removes the rows but keeps the table, so HasBlacklistTable still answers true and later
    // additions need not create it again.
    ExecuteCallback("DELETE FROM BlacklistDrivers");
}
