/*
 * Creates, checks, copies, empties and drops one table of an SSQLDatabase by building SQL text
 * from the object's table name and column list. Creation runs the table statement, then the index
 * statement, then the default entries, and emptying the table also ends with the default entries.
 * Copying reads from a schema named OTHER, which has to be attached to the same connection
 * beforehand.
 */
#include "foundation/sql/SSQLTable.h"

#include <sqlite3.h>

#include <string>

SSQLTable::SSQLTable(SSQLDatabase& database) : m_Database(database) {}

SSQLTable::~SSQLTable() = default;

// The format needs exactly one "%s", which takes the table name as it stands, since SQLite cannot
// bind an identifier to a placeholder.
long SSQLTable::ExecuteOnTable(const char* format) const
{
    char* sql = m_Database.AllocPrintf(format, Utf8(m_TableName).c_str());
    const long code = m_Database.ExecuteCallback(sql);
    m_Database.ReleasePrintf(sql);
    return code;
}

long SSQLTable::CreateTable() const
{
    return CreateTableBase(GetCreateString(), GetCreateIndexString());
}

SString SSQLTable::GetCreateString() const
{
    return SString();
}

SString SSQLTable::GetCreateIndexString() const
{
    return SString();
}

long SSQLTable::CreateTableBase(const SString& create, const SString& index) const
{
    long code = m_Database.ExecuteCallback(create);
    m_Database.SQLASSERT(code);
    if (code == SQLITE_OK && !index.IsEmpty())
    {
        code = m_Database.ExecuteCallback(index);
        m_Database.SQLASSERT(code);
    }
    // A table that could not be made (a full disk, say) is no success, whatever its rows say.
    if (code != SQLITE_OK)
        return code;
    return CreateDefaultEntries();
}

long SSQLTable::CreateDefaultEntries() const
{
    return SQLITE_OK;
}

bool SSQLTable::VerifyTable() const
{
    // Naming the columns makes the statement fail when the table or a listed column is missing,
    // even if the table has no rows.
    char* sql = m_Database.AllocPrintf("SELECT %s FROM %s LIMIT 1", Utf8(m_ColumnList).c_str(),
                                       Utf8(m_TableName).c_str());
    const long code = m_Database.ExecuteCallback(sql);
    m_Database.ReleasePrintf(sql);
    if (code != SQLITE_OK)
        return false;
    // TableRowCount gives 0 on an error, so a failed count also fails a nonzero minimum.
    return m_MinimumRowCount == 0 || m_Database.TableRowCount(m_TableName) >= m_MinimumRowCount;
}

long SSQLTable::CopyTable(long /*version*/, eTablePriority priority) const
{
    return CopyTableBase(m_ColumnList, m_ColumnList, priority, SString(), SString());
}

long SSQLTable::CopyTableBase(const SString& selectList, const SString& insertColumns, eTablePriority priority,
                              const SString& tail, const SString& sourceTable) const
{
    const char* rule = priority == eTablePriorityIgnore ? "OR IGNORE"
                       : priority == eTablePriorityReplace ? "OR REPLACE"
                                                            : "";
    const SString& source = sourceTable.IsEmpty() ? m_TableName : sourceTable;
    // Columns pair up by position, so both lists need the same order and length. With
    // eTablePriorityIgnore, table T and columns "a,b" this gives "INSERT OR IGNORE INTO 'T'(a,b)
    // SELECT a,b FROM OTHER.T ;".
    char* sql = m_Database.AllocPrintf("INSERT %q INTO '%q'(%s) SELECT %s FROM OTHER.%q %s;", rule,
                                       Utf8(m_TableName).c_str(), Utf8(insertColumns).c_str(),
                                       Utf8(selectList).c_str(), Utf8(source).c_str(), Utf8(tail).c_str());
    const long code = m_Database.ExecuteCallback(sql);
    m_Database.ReleasePrintf(sql);
    return code;
}

bool SSQLTable::OtherHasTable(const SString& table) const
{
    const SString& name = table.IsEmpty() ? m_TableName : table;
    // An error counts as 0, so the answer is also false when no OTHER is attached.
    return m_Database.QueryRowCount(
               FromUtf8("SELECT COUNT() FROM OTHER.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
               {name}) > 0;
}

bool SSQLTable::HasCopySource() const
{
    return OtherHasTable();
}

bool SSQLTable::UpdateTable(long /*version*/) const
{
    return true;
}

long SSQLTable::DeleteDataFromTable() const
{
    ExecuteOnTable("DELETE FROM %s");
    return CreateDefaultEntries();
}

long SSQLTable::DropTable() const
{
    return ExecuteOnTable("DROP TABLE %s");
}

long SSQLTable::DropAndCreateTable() const
{
    // The drop's code is not looked at, so a table that does not exist yet is still created.
    DropTable();
    return CreateTable();
}
