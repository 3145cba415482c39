// Cue records, the cue list of the user interface and where each cue's file lies.
#include "library/database/SLibSQLDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "library/database/SLibSQLText.h"
#include "library/records/SCueInfo.h"
#include "library/records/SCueLibraryBase.h"

namespace {

/** The value of a named column of a callback row; null when the row has no such column or it is NULL. */
const char* ColumnValue(int count, char** values, char** names, const char* name)
{
    for (int column = 0; column < count; ++column)
        if (names[column] != nullptr && std::strcmp(names[column], name) == 0)
            return values[column];
    return nullptr;
}

// The joins are all LEFT, so a cue without a library, a user record or a location still yields a
// row, with NULL in those columns. A cue linked to two libraries yields two rows. The callback
// looks the values up by unqualified column name, so a column added here needs its own name there.
const char* const kCueListColumns =
    "SELECT Cues.CueID, Cues.CueName, Cues.Intensity, Cues.IsMLM, Cues.Tempo, Cues.Tempo2, Libs.LibID, "
    "Libs.LibName, UserCueInfo.IsOwned, UserCueInfo.IsFavorite, Locations.IsOnline FROM Cues LEFT JOIN Links ON "
    "Links.LinkCueID = Cues.CueID LEFT JOIN Libs ON Links.LinkLibID = Libs.LibID LEFT JOIN UserCueInfo ON "
    "Cues.CueID = UserCueInfo.CueID LEFT JOIN Locations ON UserCueInfo.LocationID = Locations.LocationID LEFT JOIN "
    "UserLibInfo ON Libs.LibID = UserLibInfo.LibID";

} // namespace

// Turns one result row into an entry of the target, as m_Kind says. The casts are unchecked, so
// the kind must agree with the object behind m_Target: 1 a cue list, 2 a list of ids, 3 a vector
// of libraries. It returns 0 even for rows it skips, because a nonzero result would stop an SQLite
// query.
int SLibSQLDatabase::Callback(void* context, int count, char** values, char** names)
{
    const auto* call = static_cast<const SCallbackContext*>(context);
    if (call == nullptr || call->m_Target == nullptr || values == nullptr || names == nullptr)
        return 0;
    switch (call->m_Kind)
    {
    case 1:
    {
        const auto column = [&](const char* name) { return ColumnValue(count, values, names, name); };
        const char* cueId = column("CueID");
        // Only the id is required; the other columns go on as null pointers when they are NULL.
        if (cueId == nullptr)
            break;
        static_cast<SCueLibraryBase*>(call->m_Target)
            ->AddOrUpdateCue(cueId, column("CueName"), column("Intensity"), column("LibID"), column("LibName"),
                             column("Tempo"), column("Tempo2"), column("IsMLM"), column("IsOnline"),
                             column("IsOwned"), column("IsFavorite"));
        break;
    }
    case 2:
        // The id is read by position, not by name, so a kind 2 statement must select it first.
        if (count > 0 && values[0] != nullptr)
            static_cast<std::list<long>*>(call->m_Target)->push_back(std::strtol(values[0], nullptr, 10));
        break;
    case 3:
    {
        // Tested before emplace_back, so that a row without a library adds no blank entry.
        if (ColumnValue(count, values, names, "LibID") == nullptr)
            break;
        SSQLRow row;
        // NULL values are left out of the row, so a missing key stands for NULL.
        for (int index = 0; index < count; ++index)
            if (names[index] != nullptr && values[index] != nullptr)
                row[FromUtf8(names[index])] = FromUtf8(values[index]);
        auto* libraries = static_cast<std::vector<SLibraryInfo>*>(call->m_Target);
        libraries->emplace_back();
        libraries->back().SetLibInfoValues(row);
        break;
    }
    default:
        break;
    }
    return 0;
}

long SLibSQLDatabase::LoadCueLibraryAllCues(SCueLibraryBase& list) const
{
    SCallbackContext context{1, &list};
    std::string sql = kCueListColumns;
    // Rows of one cue stay together, with unowned libraries before owned ones and hidden before
    // visible ones. The preferred library is therefore handed over last, the reverse of
    // QueryCueById, which takes the first row.
    sql += " ORDER BY Cues.CueID, UserLibInfo.IsOwned, Hidden DESC, Libs.LicAgree DESC";
    return ExecuteCallback(sql.c_str(), &SLibSQLDatabase::Callback, &context);
}

long SLibSQLDatabase::LoadCueLibraryByCueID(SCueLibraryBase& list, long cueId) const
{
    SCallbackContext context{1, &list};
    std::string sql = kCueListColumns;
    sql += " WHERE Cues.CueID = ";
    sql += libsql::Number(cueId);
    sql += " ORDER BY Cues.CueID, UserLibInfo.IsOwned, Hidden DESC";
    return ExecuteCallback(sql.c_str(), &SLibSQLDatabase::Callback, &context);
}

long SLibSQLDatabase::QueryCueById(SCueInfo& cue, long cueId) const
{
    SSQLRows rows;
    // A cue in several libraries gives several rows; the order with LIMIT 1 keeps the one of an
    // owned library, and among equals a visible one.
    const long code = Execute(
        FromUtf8("SELECT Cues.*, Libs.LibID, Libs.LibName, UserCueInfo.IsFavorite, UserCueInfo.LocationID, "
                 "UserCueInfo.Path, UserCueInfo.UserNotes, Locations.IsOnline, UserCueInfo.IsOwned, "
                 "UserCueInfo.IsSingle, UserCueInfo.CueLicAgree FROM Cues LEFT JOIN Links ON Cues.CueID = "
                 "Links.LinkCueID LEFT JOIN Libs ON Links.LinkLibID = Libs.LibID LEFT JOIN UserCueInfo ON Cues.CueID = "
                 "UserCueInfo.CueID LEFT JOIN Locations ON UserCueInfo.LocationID = Locations.LocationID LEFT JOIN "
                 "UserLibInfo ON Libs.LibID = UserLibInfo.LibID WHERE Cues.CueID = " +
                 libsql::Number(cueId) + " ORDER BY UserLibInfo.IsOwned DESC, Hidden LIMIT 1"),
        rows);
    // Without a row the cue stays as it was passed in, so callers have to check its id, as
    // QueryCuesOfIds does.
    if (!rows.empty())
        cue.SetCueInfoValues(rows.front());
    return code;
}

namespace {

/** The records of the ids a statement lists, in its order; ids without a cue are skipped. */
long QueryCuesOfIds(const SLibSQLDatabase& database, const std::string& sql, std::vector<SCueInfo>& cues)
{
    cues.clear();
    std::list<long> ids;
    SLibSQLDatabase::SCallbackContext context{2, &ids};
    // The ids are collected completely before the first cue is read. The returned code is that of
    // this statement alone; a cue that fails later is just left out.
    const long code = database.ExecuteCallback(sql.c_str(), &SLibSQLDatabase::Callback, &context);
    cues.reserve(ids.size());
    for (const long id : ids)
    {
        SCueInfo cue;
        if (database.QueryCueById(cue, id) == SQLITE_OK && cue.GetCueID() > 0)
            cues.push_back(std::move(cue));
    }
    return code;
}

} // namespace

long SLibSQLDatabase::QueryCuesByLibraryId(std::vector<SCueInfo>& cues, long libId) const
{
    return QueryCuesOfIds(*this, "SELECT LinkCueID FROM Links WHERE LinkLibID = " + libsql::Number(libId) + ";", cues);
}

long SLibSQLDatabase::QueryCuesBySingles(std::vector<SCueInfo>& cues) const
{
    return QueryCuesOfIds(*this, "SELECT CueID FROM UserCueInfo WHERE IsSingle = 1;", cues);
}

long SLibSQLDatabase::SetLocationIdAndPath(long cueId, long locationId, const SFileSpec& file,
                                           bool resetOwnership) const
{
    if (cueId < 1)
        return SQLITE_ERROR;
    std::string sql;
    // A real location marks the cue as owned: id 5 with an encrypted file name gives LocationID =
    // 5, IsOwned = 1, IsSingle = 1. Below 1 the flags are cleared if resetOwnership is set, and
    // otherwise left alone.
    if (locationId >= 1)
        sql = "UPDATE UserCueInfo SET LocationID = " + libsql::Number(locationId) +
              ", IsOwned = 1, IsSingle = " + (SCueInfo::IsFileNameEncrypted(file) ? "1" : "0") + ", Path = ?";
    else if (resetOwnership)
        sql = "UPDATE UserCueInfo SET LocationID = " + libsql::Number(locationId) + ", IsOwned = 0, IsSingle = 0, Path = ?";
    else
        sql = "UPDATE UserCueInfo SET LocationID = " + libsql::Number(locationId) + ", Path = ?";
    sql += " WHERE CueID = " + libsql::Number(cueId) + ";";
    // The path is bound to the placeholder, so quotes in it cannot break the statement.
    return ExecuteCallback(sql.c_str(), {file.GetPath()});
}
