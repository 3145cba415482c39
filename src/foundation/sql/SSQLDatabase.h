#pragma once

#include <array>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

struct sqlite3;
struct sqlite3_stmt;

/** One result row: column name (without any table qualifier) to the column's text. */
using SSQLRow = std::map<SString, SString>;
/** Result rows in the order SQLite returns them. */
using SSQLRows = std::list<SSQLRow>;
/** Text values bound, in order, to a statement's "?" placeholders. */
using SSQLValues = std::vector<SString>;
/** The value of a row's column; null when the row has no column of that name. */
inline const SString* FindColumn(const SSQLRow& row, const SString& name)
{
    const auto it = row.find(name);
    return it == row.end() ? nullptr : &it->second;
}

/** SQLite's one-shot row callback: context, column count, values, names. */
using SSQLCallback = int (*)(void*, int, char**, char**);
/**
    Reads one result row straight from the statement (sqlite3_column_int64, _text, ...),
    without the copies to text the row callback makes. The statement is only valid during
    the call.
*/
using SSQLRowReader = std::function<void(sqlite3_stmt*)>;
/** As SSQLRowReader; false ends the statement after this row. */
using SSQLRowTaker = std::function<bool(sqlite3_stmt*)>;
/**
    Asked now and then while a statement works (every few thousand of SQLite's virtual-machine
    steps, a count that depends on the data only); false interrupts the statement. It may be
    asked on the statement's thread only, and may read a flag other threads set.
*/
using SSQLCarryOn = std::function<bool()>;

/**
 * One connection to one SQLite database file.
 *
 * Every call that touches the connection holds the object's recursive mutex for its whole
 * duration, retries included, so calls from several threads on one object run one after
 * another. A failing statement is repeated by the retry policy (a pause, then again) before
 * its code is returned; statements of the same text that already ran, and a statement that
 * already handed out rows, are never run again. Every operation that runs SQL returns the SQLite result code, 0 on
 * success, and 1 when the database is closed.
 *
 * Values that come from users, files or the network are bound to "?" placeholders, never
 * written into the statement text. Connections run in SQLite's defensive mode with
 * untrusted schemas, because library databases from discs and shared folders are attached
 * to them.
 */
class SSQLDatabase
{
public:
    SSQLDatabase();
    virtual ~SSQLDatabase();

    SSQLDatabase(const SSQLDatabase&) = delete;
    SSQLDatabase& operator=(const SSQLDatabase&) = delete;

    /** Opens an existing database: 1 when the file does not exist, else OpenAndVerify. */
    long Open(const SFileSpec& file) const;
    /** Opens the file (creating it when missing) and checks that it reads as a database. */
    long OpenAndVerify(const SFileSpec& file) const;
    /**
        Opens an existing database that is not the program's own (a library's database on a
        disc or in a shared folder) for reading only, and checks that it reads as a database:
        SQLite then never writes to it nor beside it (no journal, no rollback of one found
        there). `immutable`, for read-only media, also takes no locks. 1 when missing.
    */
    long OpenReadOnly(const SFileSpec& file, bool immutable) const;
    /**
        The URI name under which SQLite opens a database file for reading only (with
        "immutable" for read-only media), as OpenReadOnly does and ATTACH takes it.
    */
    static std::string ReadOnlyURI(const std::string& path, bool immutable);
    /**
        The suffixes of the files SQLite keeps beside a database file while it writes it: the
        rollback journal, the write-ahead log and its shared memory ("Local.twdb-journal",
        "Local.twdb-wal", "Local.twdb-shm"). They are part of the database: one found beside a
        database is rolled into it at the next opening.
    */
    static constexpr std::array<const char*, 3> kJournalSuffixes{"-journal", "-wal", "-shm"};
    /** Whether a file name is that of a journal of a database named with `extension` (".twdb";
        letters compared in any case). */
    static bool IsJournalName(const std::string& fileName, const std::string& extension);
    /**
     * Makes a new database. An existing file gives 1 unless `replace` is set, in which case
     * it is deleted first (a failed deletion returns its error).
     */
    long Create(const SFileSpec& file, bool replace) const;
    /** Closes the connection; nothing when already closed. */
    void Close() const;

    bool IsOpen() const;
    /** The file of the open database; empty when closed. */
    SFileSpec GetFile() const;

    /** Runs every statement of the text, handing each row to the callback, with retries. */
    long ExecuteCallback(const char* sql, SSQLCallback callback, void* context, const SSQLValues& values = {}) const;
    long ExecuteCallback(const char* sql, const SSQLValues& values = {}) const;
    long ExecuteCallback(const SString& sql, const SSQLValues& values = {}) const;
    long ExecuteCallback(const SString& sql, SSQLCallback callback, void* context, const SSQLValues& values = {}) const;

    /**
        Runs the first statement of the text and hands each row to the reader, with the retry
        policy of ExecuteCallback: a failure before the first row runs the statement again,
        a failure after it returns the code.
    */
    long ExecuteEachRow(const SString& sql, const SSQLRowReader& reader, const SSQLValues& values = {}) const;
    /**
        ExecuteEachRow whose reader may end the statement early (SQLITE_OK), and which asks
        `carryOn`, when given, while the statement works: once it answers false the statement
        ends with SQLITE_INTERRUPT and is not retried.
    */
    long ExecuteRowsWhile(const SString& sql, const SSQLRowTaker& taker, const SSQLValues& values = {},
                          const SSQLCarryOn& carryOn = {}) const;

    /** Runs the first statement of the text and appends its rows (the list is not cleared). */
    long Execute(const char* sql, SSQLRows& rows, const SSQLValues& values = {}) const;
    long Execute(const SString& sql, SSQLRows& rows, const SSQLValues& values = {}) const;
    /** The text of one column of the first row; `value` is left as it was when there is none. */
    long Execute(const char* sql, SString& value, unsigned long column, const SSQLValues& values = {}) const;
    long Execute(const SString& sql, SString& value, unsigned long column, const SSQLValues& values = {}) const;

    /** The first column of the first row as a number; 0 on any error or without a row. */
    unsigned long QueryRowCount(const SString& sql, const SSQLValues& values = {}) const;
    /** The number of rows of a table; 0 on any error. */
    unsigned long TableRowCount(const SString& table) const;

    long Analyze(SString table) const;
    long Vacuum() const;
    long BeginTransaction() const;
    /** Commits with "END;", repeating the whole retried call while it fails. */
    long EndTransaction() const;
    /** Abandons the open transaction with "ROLLBACK;". */
    long RollbackTransaction() const;

    /**
     * How long a statement waits out another connection's lock before it fails as busy
     * (none when 0); kept and applied again whenever the object opens a file. The wait tries
     * again in short steps (`BusyWaitStep`), so a lock held for a moment, as another
     * connection's commit holds it, delays the statement by about that moment.
     */
    void SetBusyTimeout(long milliseconds) const;
    /**
     * The wait before try `tries` + 1 of a statement that found the file locked `tries` times,
     * in microseconds, under a time-out of `timeoutMs`; 0 once the waits have reached the
     * time-out (the statement then fails as busy). A quarter of a millisecond for the first
     * 40 tries, then 2 ms; the waits add up to the time-out exactly.
     */
    static long long BusyWaitStep(int tries, long timeoutMs);
    /**
     * How much of the file SQLite may read through a memory map instead of copying pages
     * into its own cache (none when 0 or never set); kept and applied again whenever the
     * object opens a file. The mapped pages are the system's file cache, shared by every
     * connection to the file. A file on a network file system is never mapped: a read error
     * or a truncation there would end the process instead of failing the statement.
     */
    void SetMemoryMapSize(long long bytes) const;
    /** Rows changed by the last statement; 0 when closed. */
    long GetAffectedRowCount() const;

    /** Background threads: 250 ms between retries, 5 retries. */
    void SetRetryLow();
    /** The main thread: 10 ms between retries, 10 retries. */
    void SetRetryHigh();
    /**
        A function told the length of each pause before a retry, on the retrying thread, just
        before the pause; for tests, which act at a known point of a retry. Null: none. Set it
        only while no database works.
    */
    static void SetRetryPauseHook(std::function<void(long milliseconds)> hook);

    /** Formats with SQLite's printf ("%q" doubles quotes); hand the result to ReleasePrintf. */
    char* AllocPrintf(const char* format, ...) const;
    void ReleasePrintf(const char* text) const;
    /** Every "'" doubled, for a text the program places between single quotes. */
    SString StringQuotePrep(const SString& text) const;
    /** A debug check of a result code; it does nothing. */
    void SQLASSERT(long code) const;

protected:
    /** The raw connection (null when closed), for subclasses that register SQL functions. */
    sqlite3* GetConnection() const { return m_Connection; }
    /** Sets the pause between retries and the number of retries. */
    void SetRetryPolicy(long delayMilliseconds, long retryCount);
    /** Whether a retry policy or busy time-out was chosen. */
    bool HasRetryPolicy() const { return m_RetryCount != 0 || m_BusyTimeout != 0; }

private:
    /** Opens the connection under the name and flags and checks that it reads as a database. */
    long Connect(const std::string& name, int flags, const SFileSpec& file) const;
    /** Gives the open connection the busy time-out's wait (or none). */
    void ApplyBusyTimeout() const;
    template <typename Call>
    long WithRetries(Call&& call) const;
    long ExecuteRowsUtf8(const char* sql, SSQLRows* rows, SString* value, unsigned long column,
                         const SSQLValues& values) const;

    mutable SFileSpec m_File;
    mutable sqlite3* m_Connection = nullptr;
    SSQLCallback m_DefaultCallback = nullptr;
    void* m_DefaultContext = nullptr;
    long m_RetryDelay = 0;
    long m_RetryCount = 0;
    mutable long m_BusyTimeout = 0;
    mutable long long m_MemoryMapBytes = 0;
    mutable std::recursive_mutex m_Mutex;
};

/** What CopyTable does when a copied row clashes with an existing key. */
enum eTablePriority
{
    eTablePriorityNone = 0,    ///< a plain insert: a clash fails the statement
    eTablePriorityIgnore = 1,  ///< "OR IGNORE": existing rows stay
    eTablePriorityReplace = 2  ///< "OR REPLACE": copied rows replace existing ones
};

/**
 * A transaction for the lifetime of a scope. It commits on destruction, unless a statement
 * inside it was marked failed or the commit fails, in which case everything is rolled back.
 */
class SStDatabaseTransaction
{
public:
    explicit SStDatabaseTransaction(const SSQLDatabase* database);
    ~SStDatabaseTransaction();

    SStDatabaseTransaction(const SStDatabaseTransaction&) = delete;
    SStDatabaseTransaction& operator=(const SStDatabaseTransaction&) = delete;

    bool HasBegun() const { return m_Begun; }
    /** Marks the transaction failed: it will be rolled back instead of committed. */
    void SetFailed() { m_Failed = true; }
    /** Ends the transaction now: commits, or rolls back when failed. Returns the code. */
    long Finish();

private:
    const SSQLDatabase* m_Database;
    bool m_Begun = false;
    bool m_Failed = false;
};
