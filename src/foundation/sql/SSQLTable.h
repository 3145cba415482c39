#pragma once

#include "foundation/sql/SSQLDatabase.h"

/**
 * The base of every table class: a table's name, the column list that verifies and copies
 * it, and the number of rows a valid table must hold. Subclasses set those three in their
 * constructors and supply the create statements and default rows.
 *
 * Copies read from the same-named table of a database attached under the name OTHER; the
 * caller attaches and detaches it.
 */
class SSQLTable
{
public:
    explicit SSQLTable(SSQLDatabase& database);
    virtual ~SSQLTable();

    SSQLTable(const SSQLTable&) = delete;
    SSQLTable& operator=(const SSQLTable&) = delete;

    /**
        Runs the create statement, then the index statements, then the default rows; the code
        of the first statement that failed, else that of the default rows.
    */
    virtual long CreateTable() const;
    /** The CREATE TABLE statement (a text may hold several statements). */
    virtual SString GetCreateString() const;
    /** The CREATE INDEX statements; empty when the table has none. */
    virtual SString GetCreateIndexString() const;
    /** Copies the rows of the attached database's table; `version` is its structure number. */
    virtual long CopyTable(long version, eTablePriority priority) const;
    /** True when the table and every listed column exist and it holds enough rows. */
    virtual bool VerifyTable() const;
    /** Brings an older table up to the current structure. */
    virtual bool UpdateTable(long version) const;
    /** Adds the rows a fresh or emptied table must hold. */
    virtual long CreateDefaultEntries() const;
    /** Removes every row, then adds the default rows again. */
    virtual long DeleteDataFromTable() const;
    virtual long DropTable() const;

    /** Drops the table (with its rows, indexes and triggers) and creates it anew. */
    long DropAndCreateTable() const;
    /** CreateTable's work for the given statements. */
    long CreateTableBase(const SString& create, const SString& index) const;
    /**
     * "INSERT <rule> INTO table(insertColumns) SELECT selectList FROM OTHER.source tail;".
     * The source is the table of the same name unless `sourceTable` is given. Every argument
     * is text the program supplies, never outside input.
     */
    long CopyTableBase(const SString& selectList, const SString& insertColumns, eTablePriority priority,
                       const SString& tail, const SString& sourceTable) const;
    /** Whether the attached database holds the named table (this table when empty). */
    bool OtherHasTable(const SString& table = SString()) const;
    /** Whether the attached database holds anything CopyTable reads; a table it lacks is not copied. */
    virtual bool HasCopySource() const;

    void SetTableName(const SString& name) { m_TableName = name; }
    const SString& GetTableName() const { return m_TableName; }
    void SetColumnList(const SString& columns) { m_ColumnList = columns; }
    const SString& GetColumnList() const { return m_ColumnList; }
    void SetMinimumRowCount(unsigned long count) { m_MinimumRowCount = count; }
    unsigned long GetMinimumRowCount() const { return m_MinimumRowCount; }

protected:
    SSQLDatabase& GetDatabase() const { return m_Database; }
    /** Runs a statement formatted with SQLite's printf from one table name (the "%s"). */
    long ExecuteOnTable(const char* format) const;

private:
    SSQLDatabase& m_Database;
    SString m_TableName;
    SString m_ColumnList;
    unsigned long m_MinimumRowCount = 0;
};
