/*
 * Defines three tables on top of SSQLTable: each constructor hands the base a name, a column list
 * and a minimum row count, and the overrides supply the SQL that creates the table. Two of the
 * classes can also add a missing column to an older table. UserLibInfo is filled by a trigger on
 * Libs rather than by code here.
 */
#include "library/database/SUserTables.h"

#include <sqlite3.h>

// UserCueInfo

SUserCueInfoTable::SUserCueInfoTable(SSQLDatabase& database) : SSQLTable(database)
{
    // CueLicAgree, the column added last, is not asked for by verification.
    SetTableName(u"UserCueInfo");
    SetColumnList(u"CueID, IsFavorite, UserNotes, IsOwned, IsSingle, LocationID, Path");
    SetMinimumRowCount(1);
}

SString SUserCueInfoTable::GetCreateString() const
{
    return u"CREATE TABLE UserCueInfo(CueID INTEGER PRIMARY KEY, IsFavorite INTEGER, UserNotes TEXT, IsOwned INTEGER, "
           u"IsSingle INTEGER, LocationID INTEGER, Path TEXT, CueLicAgree TEXT);";
}

bool SUserCueInfoTable::ModifyTable(long minorVersion) const
{
    // False means either that the version is too new or that the ALTER failed, for instance
    // because the column already exists.
    if (minorVersion > 2)
        return false;
    return GetDatabase().ExecuteCallback("ALTER TABLE UserCueInfo ADD COLUMN CueLicAgree TEXT;") == SQLITE_OK;
}

// UserLibInfo

SUserLibInfoTable::SUserLibInfoTable(SSQLDatabase& database) : SSQLTable(database)
{
    SetTableName(u"UserLibInfo");
    SetColumnList(u"LibID, IsOwned");
    SetMinimumRowCount(1);
}

SString SUserLibInfoTable::GetCreateString() const
{
    // The trigger text is repeated in CreateLibsTrigger, so change both together. SQLite rejects a
    // trigger on a missing table, so Libs must exist first. OR IGNORE keeps the ownership already
    // stored when a LibID is inserted again, unless the outer INSERT names its own conflict rule.
    return u"CREATE TABLE UserLibInfo(LibID INTEGER PRIMARY KEY, IsOwned INTEGER);CREATE TRIGGER AddUserLibInfo INSERT "
           u"ON Libs BEGIN INSERT OR IGNORE INTO UserLibInfo(LibID,IsOwned) VALUES (NEW.LibID,0); END;";
}

SString SUserLibInfoTable::GetCreateIndexString() const
{
    return u"CREATE INDEX UserLibInfoIndex ON UserLibInfo(IsOwned);";
}

long SUserLibInfoTable::CreateLibsTrigger() const
{
    return GetDatabase().ExecuteCallback("CREATE TRIGGER IF NOT EXISTS AddUserLibInfo INSERT ON Libs BEGIN INSERT OR "
                                         "IGNORE INTO UserLibInfo(LibID,IsOwned) VALUES (NEW.LibID,0); END;");
}

// Locations

SLocationsTable::SLocationsTable(SSQLDatabase& database) : SSQLTable(database)
{
    SetTableName(u"Locations");
    SetColumnList(u"LocationID,Path,RefName,IsOnline,IsWritable,OldStyle,Flags");
    SetMinimumRowCount(1);
}

SString SLocationsTable::GetCreateString() const
{
    return u"CREATE TABLE Locations(LocationID INTEGER PRIMARY KEY,Path TEXT,RefName TEXT,IsOnline INTEGER,IsWritable "
           u"INTEGER,OldStyle INTEGER,Flags INTEGER);";
}

SString SLocationsTable::GetCreateIndexString() const
{
    return u"CREATE INDEX LocationIDIndex ON Locations(LocationID);CREATE INDEX IsOnlineIndex ON Locations(IsOnline);";
}

bool SLocationsTable::UpdateTable(long structure) const
{
    if (structure > 10)
        return false;
    // DEFAULT 0 gives existing rows a value. A table made by GetCreateString has no such default,
    // so an INSERT there must name Flags or it stays NULL.
    return GetDatabase().ExecuteCallback("ALTER TABLE Locations ADD COLUMN Flags INTEGER DEFAULT 0;") == SQLITE_OK;
}

long SLocationsTable::CreateDefaultEntries() const
{
    // A plain INSERT: if location 1 exists, the primary key makes it fail and the old row stays.
    return GetDatabase().ExecuteCallback("INSERT INTO Locations(LocationID, Path, RefName, IsOnline, IsWritable, "
                                         "OldStyle, Flags) VALUES(1, '', '', 1, 1, 0, 0);");
}
