/*
 * Wraps one SQLite connection behind a recursive mutex and runs SQL with values bound as UTF-8
 * text. Opening goes through Connect, which sets the connection up and reads the schema to prove
 * that the file is a database. ExecAll runs a whole text and hands its rows to a C callback;
 * ExecuteRowsUtf8 and ExecuteRowsWhile run only the first statement, collecting rows or handing
 * each one out live. Waiting has two layers: the busy handler inside a SQLite call, and the retry
 * policy around it. SStDatabaseTransaction ties a transaction to a scope.
 */
#include "foundation/sql/SSQLDatabase.h"

#include "foundation/files/SFileOps.h"
#include "foundation/sql/SSQLLike.h"
#include "platform/files/MountTable.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace {

// One hook serves every database object in the process and has no mutex of its own, so it is to be
// set while no statement can be pausing.
std::function<void(long)>& RetryPauseHook()
{
    static std::function<void(long)> hook;
    return hook;
}

// The hook runs in addition to the sleep, not in its place. The statement runners call this with
// the object's mutex held, so other threads that use the same database object wait through the
// pause too.
void Pause(long milliseconds)
{
    if (RetryPauseHook())
        RetryPauseHook()(milliseconds);
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

/** Binds the values, as UTF-8 text, to the statement's placeholders in order. */
int BindValues(sqlite3_stmt* statement, const std::vector<std::string>& values)
{
    const int count = sqlite3_bind_parameter_count(statement);
    // Surplus values are ignored, and placeholders without a value stay NULL. Since everything is
    // bound as text, SQLite converts a number only where the other side is a column with numeric
    // affinity: in "COUNT(*) > ?" the value "5" stays text, and text sorts after every number.
    for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i)
    {
        const std::string& value = values[static_cast<size_t>(i)];
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because some callers pass a
        // temporary vector that is gone before the statement is first stepped.
        const int code = sqlite3_bind_text(statement, i + 1, value.c_str(), static_cast<int>(value.size()),
                                           SQLITE_TRANSIENT);
        if (code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

std::vector<std::string> ToUtf8(const SSQLValues& values)
{
    std::vector<std::string> bytes;
    bytes.reserve(values.size());
    for (const SString& value : values)
        bytes.push_back(Utf8(value));
    return bytes;
}

/** How often and how far apart a busy statement is tried again. */
struct RetryPolicy
{
    // Counts the extra tries after the first one, so 0 means a single try. The delay is in
    // milliseconds.
    long count = 0;
    long delay = 0;
};

/**
 * Runs every statement of the text, like sqlite3_exec, but with bound values. Each statement
 * receives the values from the first one on.
 *
 * A statement that fails is tried again under the retry policy, whatever its code, as long
 * as it has not handed a row to the callback yet (SQLite undoes a failed statement's own
 * changes, so trying it again is safe). Statements that already ran are never run again, so
 * a failure part-way through a text neither repeats their writes nor hands the same rows to
 * the callback twice. A callback that asks to stop ends the text at once.
 */
int ExecAll(sqlite3* connection, const char* sql, const std::vector<std::string>& values, SSQLCallback callback,
            void* context, const RetryPolicy& retry)
{
    const char* rest = sql;
    while (rest && *rest)
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int code = sqlite3_prepare_v2(connection, rest, -1, &statement, &tail);
        // A failed prepare has run nothing, so it can be repeated whatever its code. Even a syntax
        // error is returned only after all the tries.
        for (long attempt = 0; code != SQLITE_OK && attempt < retry.count; ++attempt)
        {
            Pause(retry.delay);
            code = sqlite3_prepare_v2(connection, rest, -1, &statement, &tail);
        }
        if (code != SQLITE_OK)
            return code;
        // SQLite sets the tail just past the statement it compiled, so for "A; B" the next round
        // starts at " B". The loop ends when the tail reaches the closing zero byte.
        rest = tail;
        if (!statement)
            continue; // white space or a comment

        code = BindValues(statement, values);
        if (code != SQLITE_OK)
        {
            sqlite3_finalize(statement);
            return code;
        }

        const int columns = sqlite3_column_count(statement);
        std::vector<char*> texts(static_cast<size_t>(columns));
        std::vector<char*> names(static_cast<size_t>(columns));
        bool delivered = false;
        long attempts = 0;
        for (;;)
        {
            code = sqlite3_step(statement);
            const bool failed = code != SQLITE_ROW && code != SQLITE_DONE;
            // With a retry count of 5, a statement that stays busy is stepped 6 times with 5
            // pauses between, and then its code is returned. Both the count and the delivered flag
            // start afresh for each statement of the text.
            if (failed && !delivered && attempts < retry.count)
            {
                ++attempts;
                Pause(retry.delay);
                sqlite3_reset(statement);
                continue;
            }
            if (code != SQLITE_ROW)
                break;
            // Rows nobody receives do not set the delivered flag, so a statement run without a
            // callback can still be retried after it has produced rows.
            if (!callback)
                continue;
            for (int i = 0; i < columns; ++i)
            {
                // These pointers belong to SQLite and last only until the next step or finalize,
                // so a callback must copy what it keeps. An SQL NULL arrives as a null pointer.
                // The casts only fit the callback's char** parameters.
                texts[static_cast<size_t>(i)] =
                    const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
                names[static_cast<size_t>(i)] = const_cast<char*>(sqlite3_column_name(statement, i));
            }
            delivered = true;
            if (callback(context, columns, texts.data(), names.data()) != 0)
            {
                sqlite3_finalize(statement);
                return SQLITE_ABORT;
            }
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE)
            return code;
    }
    return SQLITE_OK;
}

/** A column name without the table name that may qualify it ("Cues.CueID" gives "CueID"). */
SString BareColumnName(const char* name)
{
    // SQLite returns a null name when it runs out of memory.
    if (!name)
        return SString();
    const char* dot = std::strchr(name, '.');
    return FromUtf8(dot ? dot + 1 : name);
}

} // namespace

SSQLDatabase::SSQLDatabase() = default;

SSQLDatabase::~SSQLDatabase()
{
    Close();
}

// The check comes before OpenAndVerify closes anything, so asking for a missing file leaves the
// current connection open. Without the check, SQLITE_OPEN_CREATE would make an empty database
// there.
long SSQLDatabase::Open(const SFileSpec& file) const
{
    if (!file.Exists())
        return SQLITE_ERROR;
    return OpenAndVerify(file);
}

long SSQLDatabase::OpenAndVerify(const SFileSpec& file) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Close();

    const std::string path = Utf8(file.GetPath());
    if (path.empty())
        return SQLITE_CANTOPEN;
    std::error_code error;
    // Must be asked before Connect, which creates a missing file. Only a file created here gets
    // the private mode; an existing one keeps its permissions.
    const bool existed = std::filesystem::exists(path, error);

    // URI names are understood so that outside databases can be attached read-only.
    const long result = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, file);

    // The database holds the user's own data: readable and writable by the user only.
    if (!existed && std::filesystem::exists(path, error))
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return result;
}

// Closes the current connection before looking for the file, so unlike Open a missing file also
// leaves this object closed.
long SSQLDatabase::OpenReadOnly(const SFileSpec& file, bool immutable) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Close();
    if (!file.Exists())
        return SQLITE_ERROR;
    const std::string path = Utf8(file.GetPath());
    if (path.empty())
        return SQLITE_CANTOPEN;
    return Connect(ReadOnlyURI(path, immutable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file);
}

// Builds the name for SQLITE_OPEN_URI. The path "/a b#1" becomes "file:/a%20b%231?mode=ro": a
// space is 0x20 and "#" is 0x23, each written as its high and then its low hex digit. The bytes
// are read as unsigned so that those above 127, as in UTF-8 names, index the digit table
// correctly.
std::string SSQLDatabase::ReadOnlyURI(const std::string& path, bool immutable)
{
    // Every byte but the plain ones is escaped, so "?", "#" and "%" in a name stay part of it.
    static const char* const digits = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~')
            uri += static_cast<char>(c);
        else
        {
            uri += '%';
            uri += digits[c >> 4];
            uri += digits[c & 15];
        }
    }
    // With immutable=1 SQLite takes no locks and does not look for changes, so it suits only a
    // file that nobody writes while it is open.
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

// Compares without case by lowering the name and the extension. The suffixes are used as they
// stand, so they match only if they are lower case. The name must be longer than extension plus
// suffix: a file called just that, with nothing in front, is not a match.
bool SSQLDatabase::IsJournalName(const std::string& fileName, const std::string& extension)
{
    std::string name = fileName;
    std::string tail = extension;
    for (std::string* text : {&name, &tail})
        for (char& c : *text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* suffix : kJournalSuffixes)
    {
        const std::string end = tail + suffix;
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

// Expects the caller to hold the mutex and to have closed the previous connection, since
// m_Connection is simply overwritten. On any failure the object ends up closed.
long SSQLDatabase::Connect(const std::string& name, int flags, const SFileSpec& file) const
{
    sqlite3* connection = nullptr;
    long result = sqlite3_open_v2(name.c_str(), &connection, flags, nullptr);
    if (result == SQLITE_OK)
    {
        // Library databases from discs and shared folders are attached to this connection:
        // their schemas must not reach functions with side effects or the schema tables.
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // Names, titles and words compare without case in every script.
        InstallCaseFoldingLike(connection);
        // Set before the calls below, because ApplyBusyTimeout, SetMemoryMapSize and the test read
        // all work on m_Connection. Likewise m_File must be set before SetMemoryMapSize, which
        // looks up the mount of that path.
        m_Connection = connection;
        ApplyBusyTimeout();
        m_File = file;
        if (m_MemoryMapBytes > 0)
            SetMemoryMapSize(m_MemoryMapBytes);
        // This read fails for a file that is not a SQLite database.
        result = ExecuteCallback("SELECT * FROM sqlite_master");
    }
    else if (connection)
    {
        // SQLite normally hands back a handle even when opening fails, and that handle still has
        // to be closed. It was never stored in m_Connection, so Close would not reach it.
        sqlite3_close(connection);
    }
    if (result != SQLITE_OK)
        Close();
    return result;
}

long SSQLDatabase::Create(const SFileSpec& file, bool replace) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const std::string path = Utf8(file.GetPath());
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error))
    {
        if (!replace)
            return SQLITE_ERROR;
        // Lets go of the file if this object has it open, before it is deleted. A connection to a
        // different file is closed later, by OpenAndVerify.
        if (m_Connection && Utf8(m_File.GetPath()) == path)
            Close();
        // A nonzero result is passed on unchanged, so the caller may receive a code of SFileOps
        // here and not one of SQLite.
        const int deleted = SFileOps(file).Delete();
        if (deleted != 0)
            return deleted;
    }
    // A journal left beside the old file would be played back into the new database.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, error);
    return OpenAndVerify(file);
}

void SSQLDatabase::Close() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Connection)
        return;
    // The v2 form accepts a connection that still has unfinished statements and frees it once the
    // last of them is finalized; plain sqlite3_close would refuse with SQLITE_BUSY.
    sqlite3_close_v2(m_Connection);
    m_Connection = nullptr;
    m_File = SFileSpec();
}

bool SSQLDatabase::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Connection != nullptr;
}

SFileSpec SSQLDatabase::GetFile() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_File;
}

// Calls once and then up to m_RetryCount times more, whatever the error, and returns the last
// code. The call must therefore be repeatable and clean up after its own failed try, as the
// prepare lambdas do with their statement.
template <typename Call>
long SSQLDatabase::WithRetries(Call&& call) const
{
    long code = call();
    for (long retry = 0; code != SQLITE_OK && retry < m_RetryCount; ++retry)
    {
        Pause(m_RetryDelay);
        code = call();
    }
    return code;
}

// Holds the mutex for the whole text including its retries, so statements of another thread on
// this object cannot fall between those of one text. The mutex is recursive, so a callback may
// query the same object. A callback that returns nonzero yields SQLITE_ABORT.
long SSQLDatabase::ExecuteCallback(const char* sql, SSQLCallback callback, void* context,
                                   const SSQLValues& values) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Connection)
        return SQLITE_ERROR;
    if (!sql)
        return SQLITE_MISUSE;
    return ExecAll(m_Connection, sql, ToUtf8(values), callback, context, RetryPolicy{m_RetryCount, m_RetryDelay});
}

long SSQLDatabase::ExecuteCallback(const char* sql, const SSQLValues& values) const
{
    return ExecuteCallback(sql, m_DefaultCallback, m_DefaultContext, values);
}

long SSQLDatabase::ExecuteCallback(const SString& sql, const SSQLValues& values) const
{
    return ExecuteCallback(Utf8(sql).c_str(), m_DefaultCallback, m_DefaultContext, values);
}

long SSQLDatabase::ExecuteCallback(const SString& sql, SSQLCallback callback, void* context,
                                   const SSQLValues& values) const
{
    return ExecuteCallback(Utf8(sql).c_str(), callback, context, values);
}

// Works in one of two modes. With a value it reads one column of the first row and stops;
// otherwise it appends every row to rows, which must then not be null. If there is no row, or the
// column number is too high, the value keeps what it held and the result is still SQLITE_OK, so
// callers should pass in an empty one.
long SSQLDatabase::ExecuteRowsUtf8(const char* sql, SSQLRows* rows, SString* value, unsigned long column,
                                   const SSQLValues& values) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Connection)
        return SQLITE_ERROR;
    if (!sql)
        return SQLITE_MISUSE;

    // Only the first statement of the text is run.
    sqlite3_stmt* statement = nullptr;
    long code = WithRetries([&] {
        if (statement)
        {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        return static_cast<long>(sqlite3_prepare_v2(m_Connection, sql, -1, &statement, nullptr));
    });
    if (code != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return code;
    }
    if (!statement)
        return SQLITE_OK; // an empty text
    code = BindValues(statement, ToUtf8(values));
    if (code != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return code;
    }

    // Rows of an attempt that found the file busy part-way are taken back before the
    // statement starts again, so no row is listed twice.
    const size_t rowsBefore = rows ? rows->size() : 0;
    long busyRetries = 0;
    for (;;)
    {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW)
        {
            // Two columns that share a bare name, such as "Cues.Name" and "Titles.Name", write to
            // the same entry, the later one last. Such queries need an alias for one of them.
            const int count = sqlite3_data_count(statement);
            if (value)
            {
                if (column < static_cast<unsigned long>(count))
                    *value = FromUtf8(reinterpret_cast<const char*>(
                        sqlite3_column_text(statement, static_cast<int>(column))));
                break;
            }
            SSQLRow row;
            for (int i = 0; i < count; ++i)
                row[BareColumnName(sqlite3_column_name(statement, i))] =
                    FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows->push_back(std::move(row));
            continue;
        }
        // A busy or locked file is stepped again under the retry policy; every other
        // code ends the statement (stepping again after a failure would never end).
        if ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && busyRetries < m_RetryCount)
        {
            ++busyRetries;
            Pause(m_RetryDelay);
            sqlite3_reset(statement);
            if (rows)
                rows->resize(rowsBefore);
            continue;
        }
        break;
    }
    // Finalize returns the error of the last step, or SQLITE_OK when that step gave a row or ended
    // normally. That is why the loop keeps no code of its own.
    return sqlite3_finalize(statement);
}

// Goes through every row by always answering true, and passes no carry-on. An empty reader still
// runs the statement to its end.
long SSQLDatabase::ExecuteEachRow(const SString& sql, const SSQLRowReader& reader, const SSQLValues& values) const
{
    return ExecuteRowsWhile(
        sql,
        [&reader](sqlite3_stmt* row) {
            if (reader)
                reader(row);
            return true;
        },
        values);
}

namespace
{
/** The progress handler of ExecuteRowsWhile: nonzero interrupts the statement. */
int SQLDatabaseAskCarryOn(void* context)
{
    // The signs are reversed between the two sides: the carry-on says true to continue, while
    // SQLite continues on 0.
    return (*static_cast<const SSQLCarryOn*>(context))() ? 0 : 1;
}

/** SQLite's virtual-machine steps between two questions to a statement's carry-on. */
constexpr int kSQLDatabaseCarryOnSteps = 4000;
} // namespace

// Hands the live statement to the taker for each row, so column pointers are valid only during
// that call and the taker must neither step nor finalize it. A taker that returns false ends the
// query with SQLITE_OK; a carry-on that returns false ends it with SQLITE_INTERRUPT.
long SSQLDatabase::ExecuteRowsWhile(const SString& sql, const SSQLRowTaker& taker, const SSQLValues& values,
                                    const SSQLCarryOn& carryOn) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Connection)
        return SQLITE_ERROR;
    const std::string text = Utf8(sql);
    sqlite3_stmt* statement = nullptr;
    long code = WithRetries([&] {
        if (statement)
        {
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        return static_cast<long>(sqlite3_prepare_v2(m_Connection, text.c_str(), -1, &statement, nullptr));
    });
    if (code != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return code;
    }
    if (!statement)
        return SQLITE_OK; // an empty text
    code = BindValues(statement, ToUtf8(values));
    if (code != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        return code;
    }
    // SQLite keeps one progress handler per connection, so a taker must not start another query
    // with a carry-on on this object: that would replace this handler and then remove it.
    if (carryOn)
        sqlite3_progress_handler(m_Connection, kSQLDatabaseCarryOnSteps, &SQLDatabaseAskCarryOn,
                                 const_cast<SSQLCarryOn*>(&carryOn));
    bool delivered = false;
    long attempts = 0;
    for (;;)
    {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_ROW)
        {
            // Set even without a taker. From the first row on nothing is retried, because a
            // restart would hand out the same rows again.
            delivered = true;
            if (taker && !taker(statement))
            {
                code = SQLITE_OK;
                break;
            }
            continue;
        }
        // A stop asked for by the carry-on is an answer, not a failure, and must not be tried
        // again.
        const bool interrupted = step == SQLITE_INTERRUPT && carryOn;
        if (step != SQLITE_DONE && !interrupted && !delivered && attempts < m_RetryCount)
        {
            ++attempts;
            Pause(m_RetryDelay);
            sqlite3_reset(statement);
            continue;
        }
        code = step == SQLITE_DONE ? SQLITE_OK : step;
        break;
    }
    // The handler points at the caller's carry-on, which may be gone after the return, so it must
    // be removed on every way out of the loop.
    if (carryOn)
        sqlite3_progress_handler(m_Connection, 0, nullptr, nullptr);
    sqlite3_finalize(statement);
    return code;
}

long SSQLDatabase::Execute(const char* sql, SSQLRows& rows, const SSQLValues& values) const
{
    return ExecuteRowsUtf8(sql, &rows, nullptr, 0, values);
}

long SSQLDatabase::Execute(const SString& sql, SSQLRows& rows, const SSQLValues& values) const
{
    return ExecuteRowsUtf8(Utf8(sql).c_str(), &rows, nullptr, 0, values);
}

long SSQLDatabase::Execute(const char* sql, SString& value, unsigned long column, const SSQLValues& values) const
{
    return ExecuteRowsUtf8(sql, nullptr, &value, column, values);
}

long SSQLDatabase::Execute(const SString& sql, SString& value, unsigned long column,
                           const SSQLValues& values) const
{
    return ExecuteRowsUtf8(Utf8(sql).c_str(), nullptr, &value, column, values);
}

// Returns the number in the first column of the first row, so the query has to select a count
// itself. A result of 0 can mean none, no row or a failed query.
unsigned long SSQLDatabase::QueryRowCount(const SString& sql, const SSQLValues& values) const
{
    SString value;
    if (Execute(sql, value, 0, values) != SQLITE_OK || value.IsEmpty())
        return 0;
    return value.GetUnsignedLongValue();
}

// A placeholder cannot stand for a table name, so the name goes into the text as written. One that
// needs quoting has to arrive quoted.
unsigned long SSQLDatabase::TableRowCount(const SString& table) const
{
    char* sql = AllocPrintf("SELECT COUNT() AS Count FROM %s", Utf8(table).c_str());
    const unsigned long count = QueryRowCount(FromUtf8(sql));
    ReleasePrintf(sql);
    return count;
}

long SSQLDatabase::Analyze(SString table) const
{
    char* sql = AllocPrintf("ANALYZE %s", Utf8(table).c_str());
    const long code = ExecuteCallback(sql);
    ReleasePrintf(sql);
    return code;
}

// SQLite refuses VACUUM inside an open transaction, so this must not be called while an
// SStDatabaseTransaction is active.
long SSQLDatabase::Vacuum() const
{
    return ExecuteCallback("VACUUM");
}

// A plain BEGIN takes no lock on the file until the first read or write. Transactions do not nest:
// a second BEGIN on the same connection fails.
long SSQLDatabase::BeginTransaction() const
{
    return ExecuteCallback("BEGIN;");
}

// A commit that finds the file busy leaves the transaction open, so END can be repeated. These
// tries come on top of those inside ExecuteCallback: with a count of 5, END may be stepped 6 times
// 6, or 36 times. The pause here is made without the mutex.
long SSQLDatabase::EndTransaction() const
{
    long code = ExecuteCallback("END;");
    for (long repeat = 0; code != SQLITE_OK && repeat < m_RetryCount; ++repeat)
    {
        Pause(m_RetryDelay);
        code = ExecuteCallback("END;");
    }
    return code;
}

long SSQLDatabase::RollbackTransaction() const
{
    return ExecuteCallback("ROLLBACK;");
}

// Sets the wait within one SQLite call; the retry policy multiplies it. With 100 ms here and 10
// retries of 10 ms, a blocked statement may take about 11 * 100 + 10 * 10 = 1200 ms to fail.
void SSQLDatabase::SetBusyTimeout(long milliseconds) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_BusyTimeout = milliseconds;
    ApplyBusyTimeout();
}

// Returns how many microseconds to sleep before the next try, or 0 to give up. The first 40 waits
// are 250 µs each, 10 ms together, and later ones 2 ms. With a time-out of 11 ms, try 40 has 10000
// µs behind it and sleeps only the 1000 left; try 41 counts 12000 and gets 0.
long long SSQLDatabase::BusyWaitStep(int tries, long timeoutMs)
{
    constexpr int kShortTries = 40;
    constexpr long long kShortMicros = 250;
    constexpr long long kLongMicros = 2000;
    if (tries < 0 || timeoutMs <= 0)
        return 0;
    // Worked out from the number of tries, not from a clock, so sleeps that overrun are not
    // counted and the real wait can exceed the time-out.
    const long long waited = tries < kShortTries ? tries * kShortMicros
                                                 : kShortTries * kShortMicros + (tries - kShortTries) * kLongMicros;
    const long long left = static_cast<long long>(timeoutMs) * 1000 - waited;
    if (left <= 0)
        return 0;
    return std::min(left, tries < kShortTries ? kShortMicros : kLongMicros);
}

void SSQLDatabase::ApplyBusyTimeout() const
{
    if (m_Connection == nullptr)
        return;
    // Without a handler a locked file gives SQLITE_BUSY at once, and only the retry policy is left
    // to wait.
    if (m_BusyTimeout <= 0)
    {
        sqlite3_busy_handler(m_Connection, nullptr, nullptr);
        return;
    }
    // SQLite's own time-out waits 1, 2, 5, 10 ms… between tries: a commit of another
    // connection that holds the lock for a millisecond could keep a statement waiting 8.
    // Statements run under the object's lock, which SetBusyTimeout takes too.
    sqlite3_busy_handler(
        m_Connection,
        [](void* timeout, int tries) -> int {
            // SQLite passes the number of earlier calls for the same lock, starting at 0. The
            // time-out is read through the pointer to m_BusyTimeout, so the object must stay at
            // its address while the connection is open.
            const long long wait = BusyWaitStep(tries, *static_cast<const long*>(timeout));
            if (wait == 0)
                return 0;
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
            return 1;
        },
        &m_BusyTimeout);
}

void SSQLDatabase::SetMemoryMapSize(long long bytes) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_MemoryMapBytes = bytes;
    if (m_Connection && bytes > 0 && !platform::IsNetworkFileSystemType(platform::MountOfPath(m_File.GetNativePath()).fsType))
    {
        const std::string pragma = "PRAGMA mmap_size = " + std::to_string(bytes) + ";";
        sqlite3_exec(m_Connection, pragma.c_str(), nullptr, nullptr, nullptr);
    }
}

// Counts the rows of the last finished INSERT, UPDATE or DELETE on this connection. A SELECT does
// not reset it, so it should be read right after the change.
long SSQLDatabase::GetAffectedRowCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Connection ? sqlite3_changes(m_Connection) : 0;
}

void SSQLDatabase::SetRetryPolicy(long delayMilliseconds, long retryCount)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_RetryDelay = delayMilliseconds;
    m_RetryCount = retryCount;
}

void SSQLDatabase::SetRetryPauseHook(std::function<void(long)> hook)
{
    RetryPauseHook() = std::move(hook);
}

// Few tries far apart: a statement that keeps failing pauses 5 * 250 = 1250 ms in all, besides any
// busy wait.
void SSQLDatabase::SetRetryLow()
{
    SetRetryPolicy(250, 5);
}

// More tries close together, yet a shorter total: 10 * 10 = 100 ms of pauses.
void SSQLDatabase::SetRetryHigh()
{
    SetRetryPolicy(10, 10);
}

// The text is allocated by SQLite and must go back through ReleasePrintf, not free or delete.
// SQLite's own formats work too, such as %Q, which quotes a text and doubles its quote marks.
char* SSQLDatabase::AllocPrintf(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    char* text = sqlite3_vmprintf(format, arguments);
    va_end(arguments);
    return text;
}

void SSQLDatabase::ReleasePrintf(const char* text) const
{
    sqlite3_free(const_cast<char*>(text));
}

// Only doubles the quote marks, so "Rock'n'Roll" becomes "Rock''n''Roll"; the caller still has to
// put the enclosing quotes around it.
SString SSQLDatabase::StringQuotePrep(const SString& text) const
{
    SString quoted = text;
    quoted.ReplaceAll(FromUtf8("'"), FromUtf8("''"));
    return quoted;
}

void SSQLDatabase::SQLASSERT(long) const {}

// Accepts a null database and then does nothing. m_Begun records whether this object started the
// transaction, so one created inside another transaction, where BEGIN fails, leaves the commit to
// the outer one.
SStDatabaseTransaction::SStDatabaseTransaction(const SSQLDatabase* database) : m_Database(database)
{
    if (m_Database)
        m_Begun = m_Database->BeginTransaction() == SQLITE_OK;
}

// Leaving the scope commits unless the transaction was marked failed, on an early return as well.
// The commit's result is lost here; a caller that needs it calls Finish first.
SStDatabaseTransaction::~SStDatabaseTransaction()
{
    Finish();
}

long SStDatabaseTransaction::Finish()
{
    if (!m_Database || !m_Begun)
        return SQLITE_OK;
    // Cleared first so that the destructor, or a second call, does not end the transaction again.
    m_Begun = false;
    if (m_Failed)
    {
        m_Database->RollbackTransaction();
        return SQLITE_ABORT;
    }
    // If the commit still fails after its retries, the rollback keeps the connection from staying
    // inside the transaction, where the next BEGIN would fail. The commit's code is returned, not
    // that of the rollback.
    const long code = m_Database->EndTransaction();
    if (code != SQLITE_OK)
        m_Database->RollbackTransaction();
    return code;
}
