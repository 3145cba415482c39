#include "library/database/SMiscTable.h"

#include <sqlite3.h>

const SString ksMiscDefaultLocation(u"DefaultLocation");
const SString ksMiscStructure(u"Structure");
const SString ksMiscMinorVersion(u"MinorVersion");
const SString ksMiscSignature(u"Signature");
const SString ksMiscDate(u"Date");
const SString ksMiscMergeFailed(u"MergeFailed");

SMiscTable::SMiscTable(SSQLDatabase& database) : SSQLTable(database)
{
    SetTableName(u"Misc");
    SetColumnList(u"Code,Data");
    SetMinimumRowCount(2);
}

SString SMiscTable::GetCreateString() const
{
    return u"CREATE TABLE Misc(Code TEXT,Data TEXT);";
}

SString SMiscTable::GetCreateIndexString() const
{
    return u"CREATE UNIQUE INDEX MiscCode ON Misc(Code);";
}

long SMiscTable::CopyTable(long /*version*/, eTablePriority priority) const
{
    // The library's own identity and structure stay behind. The default location is the
    // user's and the minor version describes this file's tables, so neither is taken from
    // a library database either.
    return CopyTableBase(GetColumnList(), GetColumnList(), priority,
                         u"WHERE Code NOT LIKE '%Structure%' AND Code NOT LIKE '%Signature%'"
                         u" AND Code != 'DefaultLocation' AND Code != 'MinorVersion'"
                         u" AND Code NOT LIKE '%-MergeFailed'",
                         SString());
}

long SMiscTable::CreateDefaultEntries() const
{
    GetDatabase().ExecuteCallback("INSERT OR IGNORE INTO Misc VALUES('DefaultLocation',1);");
    SetMiscByCode(SString(kCurrentStructureVersion), ksMiscStructure);
    return SetMiscByCode(SString(kCurrentMinorVersion), ksMiscMinorVersion);
}

long SMiscTable::DeleteDataFromTable() const
{
    // The libraries that failed to merge are remembered across rebuilds, so that a broken
    // library does not make every start rebuild the catalogue.
    GetDatabase().ExecuteCallback("DELETE FROM Misc WHERE Code != 'DefaultLocation' AND Code NOT LIKE '%-MergeFailed'");
    return CreateDefaultEntries();
}

long SMiscTable::SetMiscByCode(const SString& value, const SString& code) const
{
    return GetDatabase().ExecuteCallback("INSERT OR REPLACE INTO Misc(Code,Data) VALUES(?,?);", {code, value});
}

long SMiscTable::QueryMiscByCode(SString& value, const SString& code, bool other) const
{
    value.Clear();
    return GetDatabase().Execute(other ? "SELECT Data FROM OTHER.Misc WHERE Code = ?"
                                       : "SELECT Data FROM Misc WHERE Code = ?",
                                 value, 0, {code});
}

long SMiscTable::GetStructureVersion(bool other) const
{
    SString value;
    QueryMiscByCode(value, ksMiscStructure, other);
    return value.GetLongValue();
}

long SMiscTable::GetMinorVersion() const
{
    SString value;
    QueryMiscByCode(value, ksMiscMinorVersion, false);
    return value.GetLongValue();
}

SString SMiscTable::GetFileSignature(bool other) const
{
    SString value;
    QueryMiscByCode(value, ksMiscSignature, other);
    return value;
}

SString SMiscTable::GetFileInfo(const SString& signature, const SString& suffix, bool other) const
{
    SString value;
    QueryMiscByCode(value, signature + SString(u"-") + suffix, other);
    return value;
}

SDateTime SMiscTable::GetFileDate(const SString& signature, bool other) const
{
    SDateTime date;
    const SString text = GetFileInfo(signature, ksMiscDate, other);
    if (!text.IsEmpty())
        date.SetDBDate(text);
    return date;
}

SDateTime SMiscTable::GetFileDate() const
{
    return GetFileDate(GetFileSignature(false), false);
}

void SMiscTable::ReadStructureAndDates(long& structure, SDateTime& otherDate, SDateTime& localDate) const
{
    structure = GetStructureVersion(true);
    const SString signature = GetFileSignature(true);
    otherDate = GetFileDate(signature, true);
    localDate = GetFileDate(signature, false);
}

namespace {

/** A column of the first row of a statement's rows; empty without a row. */
SString FirstRowColumn(const SSQLRows& rows, const SString& name)
{
    const SString* value = rows.empty() ? nullptr : FindColumn(rows.front(), name);
    return value ? *value : SString();
}

} // namespace

SMiscTable::LibraryEntries SMiscTable::ReadLibraryEntries() const
{
    // Each entry is read by the statement QueryMiscByCode runs for it, as a subquery: the
    // same row is found when a code is there twice, and a missing row or NULL reads empty.
    // The codes that hold the signature are made here, as GetFileInfo makes them.
    LibraryEntries entries;
    SSQLRows identity;
    GetDatabase().Execute("SELECT (SELECT Data FROM OTHER.Misc WHERE Code = 'Structure') AS Structure,"
                          " (SELECT Data FROM OTHER.Misc WHERE Code = 'Signature') AS Signature",
                          identity);
    entries.structure = FirstRowColumn(identity, u"Structure").GetLongValue();
    entries.signature = FirstRowColumn(identity, u"Signature");
    if (entries.structure == 0)
        return entries;

    SSQLRows dates;
    GetDatabase().Execute("SELECT (SELECT Data FROM OTHER.Misc WHERE Code = ?1) AS Date,"
                          " (SELECT Data FROM Misc WHERE Code = ?1) AS LocalDate,"
                          " (SELECT Data FROM Misc WHERE Code = ?2) AS MergeFailed",
                          dates,
                          {entries.signature + SString(u"-") + ksMiscDate,
                           entries.signature + SString(u"-") + ksMiscMergeFailed});
    entries.date = FirstRowColumn(dates, u"Date");
    entries.localDate = FirstRowColumn(dates, u"LocalDate");
    entries.mergeFailed = FirstRowColumn(dates, u"MergeFailed");
    return entries;
}
