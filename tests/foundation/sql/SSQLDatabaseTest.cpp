/*
 * Runs SSQLDatabase, SSQLTable and SStDatabaseTransaction against real SQLite files in a temporary
 * folder. Most tests call OpenScratch first, then send SQL through the wrapper and check both the
 * result code and what a second query finds in the file. Result code 0 means success and 1 answers
 * a closed connection or a missing file, while SQLite's own codes come through for failing
 * statements. The retry tests use a subclass that counts, from inside SQLite, how often a
 * statement really ran, since the caller sees only the last result.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/sql/SSQLDatabase.h"
#include "foundation/sql/SSQLTable.h"
#include "platform/files/MountTable.h"
#include "support/TempTree.h"

namespace {

namespace fs = std::filesystem;

// The text travels as a C string, so it would end at an embedded NUL.
SString SQLDatabaseText(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

/** A database whose connection counts the statements it runs and offers an always-failing function. */
class CountingDatabase : public SSQLDatabase
{
public:
    using SSQLDatabase::SetRetryPolicy;

    // Call this only after the database is open: the trace and the function belong to the
    // connection, so closing or reopening drops them. Both keep a raw pointer to this object.
    void Instrument()
    {
        // The trace event arrives when a prepared statement starts to run, so a retried run counts
        // again, while SQL that fails to compile does not count.
        sqlite3_trace_v2(GetConnection(), SQLITE_TRACE_STMT, &CountingDatabase::Trace, this);
        // The function is not marked deterministic, so SQLite may not fold it into a constant; it
        // is evaluated where and when the query reaches it, which the CASE tests rely on.
        sqlite3_create_function(GetConnection(), "fail", 0, SQLITE_UTF8, this, &CountingDatabase::Fail, nullptr,
                                nullptr);
    }
    // Neither counter is cleared by Instrument, and set-up statements may already have moved them,
    // so a test sets the one it reads to zero just before the call it measures.
    std::atomic<int> statements{0};
    std::atomic<int> failures{0};

private:
    static int Trace(unsigned, void* context, void*, void*)
    {
        ++static_cast<CountingDatabase*>(context)->statements;
        return 0;
    }
    // The user data is the object handed over at registration. The error makes the running
    // statement's step fail, and the length -1 tells SQLite to read the message up to its NUL.
    static void Fail(sqlite3_context* context, int, sqlite3_value**)
    {
        ++static_cast<CountingDatabase*>(sqlite3_user_data(context))->failures;
        sqlite3_result_error(context, "always fails", -1);
    }
};

class SSQLDatabaseTest : public testing::Test
{
protected:
    SFileSpec File(const std::string& name) const { return SFileSpec(SQLDatabaseText((m_Folder / name).string())); }
    std::string PathOf(const std::string& name) const { return (m_Folder / name).string(); }

    // Leaves T with two rows, the second with a NULL name, and U with one. Many expected counts
    // below build on these numbers. A failed ASSERT here returns only from this helper, not from
    // the calling test.
    void OpenScratch(SSQLDatabase& database)
    {
        ASSERT_EQ(database.Create(File("scratch.db"), true), 0);
        ASSERT_EQ(database.ExecuteCallback("CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT);"
                                           "CREATE TABLE U(Id INTEGER PRIMARY KEY, Name TEXT);"
                                           "INSERT INTO T VALUES(1,'one');INSERT INTO T VALUES(2,NULL);"
                                           "INSERT INTO U VALUES(1,'uno');"),
                  0);
    }

    // Memory-backed where the system has it: the tests commit often.
    TempTree m_Tree{TempTree::Backing::memory};
    // Must stay declared after m_Tree: members are initialised in declaration order and this one
    // reads the tree's root.
    const fs::path m_Folder = m_Tree.Root();
};

TEST_F(SSQLDatabaseTest, OpenAndCreateFollowTheFile)
{
    SSQLDatabase database;
    // SQLite's default open mode would create the missing file, so the test checks both the code
    // and that nothing appeared on disk.
    EXPECT_EQ(database.Open(File("missing.db")), 1);
    EXPECT_FALSE(fs::exists(PathOf("missing.db")));
    EXPECT_FALSE(database.IsOpen());

    // A new database is private to its user.
    ASSERT_EQ(database.Create(File("new.db"), false), 0);
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(Utf8(database.GetFile().GetPath()), PathOf("new.db"));
    // Masking with perms::all keeps just the nine rwx bits. The expected value is 0600, where a
    // file made by SQLite itself under the common umask 022 would get 0644.
    EXPECT_EQ(fs::status(PathOf("new.db")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The table marks the file's content: finding it later proves that the refused Create did not
    // touch the file.
    ASSERT_EQ(database.ExecuteCallback("CREATE TABLE Keep(x)"), 0);
    database.Close();
    EXPECT_FALSE(database.IsOpen());
    EXPECT_TRUE(database.GetFile().GetPath().IsEmpty());

    // Without replace an existing file is left alone; with it, it starts empty.
    EXPECT_EQ(database.Create(File("new.db"), false), 1);
    ASSERT_EQ(database.Open(File("new.db")), 0);
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM sqlite_master WHERE name = 'Keep'"), 1u);
    // Create is called while this object still has the same file open, so replacing must also work
    // over its own connection.
    ASSERT_EQ(database.Create(File("new.db"), true), 0);
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM sqlite_master"), 0u);
}

TEST_F(SSQLDatabaseTest, FileThatIsNoDatabaseIsRefused)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened below. The content matters, because SQLite accepts a file of zero
    // bytes as a new, empty database.
    std::ofstream(PathOf("text.db")) << "This is a text file, long enough to fill a database header of 100 bytes. "
                                        "It is not a database at all, whatever its name says.";
    SSQLDatabase database;
    EXPECT_NE(database.OpenAndVerify(File("text.db")), 0);
    EXPECT_FALSE(database.IsOpen());
    // SQLite opens files lazily and reports a bad header only at the first read, so a plain Open
    // has to read something to refuse the file here.
    EXPECT_NE(database.Open(File("text.db")), 0);
    EXPECT_FALSE(database.IsOpen());
}

TEST_F(SSQLDatabaseTest, ConnectionsDistrustDatabaseSchemas)
{
    SSQLDatabase database;
    OpenScratch(database);
    SString trusted;
    ASSERT_EQ(database.Execute("PRAGMA trusted_schema", trusted, 0), 0);
    EXPECT_EQ(Utf8(trusted), "0");
    // Defensive mode: the schema cannot be written directly.
    EXPECT_NE(database.ExecuteCallback("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql;"), 0);
}

TEST_F(SSQLDatabaseTest, MemoryMapSizeIsKeptForEveryFileOpened)
{
    SSQLDatabase database;
    OpenScratch(database);
    SString size;
    ASSERT_EQ(database.Execute("PRAGMA mmap_size", size, 0), 0);
    // Read before the size is changed, so that the comparison at the end does not depend on how
    // SQLite was built.
    const std::string sqliteDefault = Utf8(size);
    database.SetMemoryMapSize(1 << 20);
    ASSERT_EQ(database.Execute("PRAGMA mmap_size", size, 0), 0);
    EXPECT_EQ(Utf8(size), "1048576");
    database.Close();
    ASSERT_EQ(database.Open(File("scratch.db")), 0);
    ASSERT_EQ(database.Execute("PRAGMA mmap_size", size, 0), 0);
    EXPECT_EQ(Utf8(size), "1048576");
    EXPECT_EQ(database.TableRowCount(u"T"), 2u);
    // A second object on the same file keeps SQLite's default, which shows that the size belongs
    // to the SSQLDatabase object and is not stored in the file.
    SSQLDatabase plain;
    ASSERT_EQ(plain.Open(File("scratch.db")), 0);
    ASSERT_EQ(plain.Execute("PRAGMA mmap_size", size, 0), 0);
    EXPECT_EQ(Utf8(size), sqliteDefault);
}

TEST_F(SSQLDatabaseTest, AFileOnANetworkFileSystemIsNeverMapped)
{
    SSQLDatabase database;
    OpenScratch(database);
    database.Close();
    const std::string folder = File("scratch.db").GetSpecNoFileName().GetNativePath();
    // The folder is listed as nfs4 beneath a local root, so the test passes only if the deeper
    // mount wins over "/". The table is set through a free function, not per database, and is
    // therefore put back at the end.
    platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
        std::vector<platform::MountPoint>{{"/", "ext4", "/dev/vda"}, {folder, "nfs4", "server:/share"}},
        std::vector<std::string>{}));
    SString size;
    database.SetMemoryMapSize(1 << 20);
    ASSERT_EQ(database.Open(File("scratch.db")), 0);
    ASSERT_EQ(database.Execute("PRAGMA mmap_size", size, 0), 0);
    // Only the requested size is ruled out; the value actually in force is left open. The row
    // count that follows shows that the file still reads normally without the mapping.
    EXPECT_NE(Utf8(size), "1048576");
    EXPECT_EQ(database.TableRowCount(u"T"), 2u);
    platform::SetMountTable(nullptr);
}

TEST_F(SSQLDatabaseTest, ClosedDatabaseAnswersOne)
{
    SSQLDatabase database;
    SSQLRows rows;
    // The preset text shows that a failed Execute leaves the output value alone. The count
    // functions have no such sign: their 0 can mean closed, failed or empty.
    SString value(u"kept");
    EXPECT_EQ(database.ExecuteCallback("SELECT 1"), 1);
    EXPECT_EQ(database.Execute("SELECT 1", rows), 1);
    EXPECT_EQ(database.Execute("SELECT 1", value, 0), 1);
    EXPECT_EQ(Utf8(value), "kept");
    EXPECT_EQ(database.BeginTransaction(), 1);
    EXPECT_EQ(database.QueryRowCount(u"SELECT 5"), 0u);
    EXPECT_EQ(database.TableRowCount(u"T"), 0u);
    EXPECT_EQ(database.GetAffectedRowCount(), 0);
}

TEST_F(SSQLDatabaseTest, ExecuteCollectsRowsOfTheFirstStatement)
{
    SSQLDatabase database;
    OpenScratch(database);

    SSQLRows rows;
    rows.push_back({{u"earlier", u"row"}}); // the list is appended to, not cleared
    ASSERT_EQ(database.Execute("SELECT Id, Name FROM T ORDER BY Id; DELETE FROM T;", rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    // Skips the row that was in the list before the call; the three rows are that one plus the two
    // of T.
    auto row = std::next(rows.begin());
    EXPECT_EQ(Utf8((*row)[u"Name"]), "one");
    ++row;
    EXPECT_EQ(Utf8((*row)[u"Id"]), "2");
    EXPECT_TRUE((*row)[u"Name"].IsEmpty()); // NULL reads as the empty text
    EXPECT_EQ(database.TableRowCount(u"T"), 2u); // the DELETE never ran

    // Two qualified columns of one name: one key, the second column's value.
    rows.clear();
    ASSERT_EQ(database.Execute(u"SELECT T.Name, U.Name FROM T JOIN U ON T.Id = U.Id", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().size(), 1u);
    EXPECT_EQ(Utf8(rows.front()[u"Name"]), "uno");

    // ExecuteCallback runs every statement.
    ASSERT_EQ(database.ExecuteCallback("DELETE FROM T WHERE Id = 1; DELETE FROM T WHERE Id = 2;"), 0);
    EXPECT_EQ(database.TableRowCount(u"T"), 0u);
}

// A missing row or column is not an error: Execute returns 0 and leaves the value as it was.
// Callers can tell the difference only by presetting the value, as the loop does.
TEST_F(SSQLDatabaseTest, ExecuteOneValue)
{
    SSQLDatabase database;
    OpenScratch(database);
    struct Case
    {
        const char* sql;
        // Counted from zero, so 1 picks Name in "SELECT Id, Name".
        unsigned long column;
        std::string expected;
    } cases[] = {
        {"SELECT Id, Name FROM T ORDER BY Id", 1, "one"},
        {"SELECT Id, Name FROM T ORDER BY Id", 0, "1"},
        {"SELECT Id, Name FROM T ORDER BY Id", 3, "unchanged"}, // past the last column
        {"SELECT Id FROM T WHERE Id = 99", 0, "unchanged"},     // no row
    };
    for (const Case& c : cases)
    {
        SString value(u"unchanged");
        EXPECT_EQ(database.Execute(c.sql, value, c.column), 0) << c.sql;
        EXPECT_EQ(Utf8(value), c.expected) << c.sql << " column " << c.column;
    }
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM T"), 2u);
    // The statement cannot even be prepared, yet the result looks the same as that of an empty
    // table.
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM Missing"), 0u);
}

TEST_F(SSQLDatabaseTest, BoundTextIsStoredAndMatchedAsWritten)
{
    SSQLDatabase database;
    OpenScratch(database);
    const std::string texts[] = {"it's", "50% off", "a_b", "'); DROP TABLE T; --", "Grüße \"x\""};
    // Starts at 10 to stay clear of the scratch rows 1 and 2. The ids are bound as text, and the
    // INTEGER PRIMARY KEY column turns them into integers.
    long id = 10;
    for (const std::string& text : texts)
        ASSERT_EQ(database.ExecuteCallback("INSERT INTO T VALUES(?, ?)", {SString(id++), SQLDatabaseText(text)}), 0) << text;

    for (const std::string& text : texts)
    {
        SSQLRows rows;
        ASSERT_EQ(database.Execute("SELECT Name FROM T WHERE Name = ?", rows, {SQLDatabaseText(text)}), 0);
        ASSERT_EQ(rows.size(), 1u) << text;
        EXPECT_EQ(Utf8(rows.front()[u"Name"]), text);
    }
    // Two scratch rows plus the five texts. The count also shows that the text containing DROP
    // TABLE was stored as data and not run.
    EXPECT_EQ(database.TableRowCount(u"T"), 7u);

    // Each statement of a text receives the values from the first on.
    ASSERT_EQ(database.ExecuteCallback("UPDATE T SET Name = ? WHERE Id = 1; UPDATE U SET Name = ? WHERE Id = 1;",
                                       {SQLDatabaseText("same")}),
              0);
    SString value;
    database.Execute("SELECT Name FROM U WHERE Id = 1", value, 0);
    EXPECT_EQ(Utf8(value), "same");
}

// The database is never opened: both helpers work without a connection. They double single quotes
// but add none around the text, so two quotes become four and the caller writes the enclosing
// pair.
TEST_F(SSQLDatabaseTest, QuotingForProgramText)
{
    SSQLDatabase database;
    EXPECT_EQ(Utf8(database.StringQuotePrep(SQLDatabaseText("it's"))), "it''s");
    EXPECT_EQ(Utf8(database.StringQuotePrep(SQLDatabaseText("''"))), "''''");
    // The caller owns the returned buffer and gives it back through ReleasePrintf.
    char* sql = database.AllocPrintf("SELECT '%q', %d", "o'clock", 7);
    EXPECT_STREQ(sql, "SELECT 'o''clock', 7");
    database.ReleasePrintf(sql);
}

TEST_F(SSQLDatabaseTest, FailingStatementIsRetriedByThePolicy)
{
    CountingDatabase database;
    OpenScratch(database);
    database.Instrument();

    // Attempts include the first run. "high" makes 10 retries with 100 ms of pauses, 10 ms each on
    // average; "low" makes 5 retries with 1250 ms, 250 ms each. "none" has to come first, because
    // it tests the policy the object starts with and nothing in the loop restores that.
    struct Case
    {
        const char* policy;
        int attempts;
        long minimumMilliseconds;
    } cases[] = {{"none", 1, 0}, {"high", 11, 100}, {"low", 6, 1250}};
    for (const Case& c : cases)
    {
        const std::string policy = c.policy;
        if (policy == "high")
            database.SetRetryHigh();
        else if (policy == "low")
            database.SetRetryLow();
        database.failures = 0;
        // The pauses the policy asks for are counted; how long the machine takes beyond them
        // is its own affair.
        long paused = 0;
        int pauses = 0;
        // The hook is static and captures locals of this round by reference, so it is removed
        // before they go out of scope. It only observes: the elapsed time checked below shows that
        // the pauses really happen.
        SSQLDatabase::SetRetryPauseHook([&](long milliseconds) {
            paused += milliseconds;
            ++pauses;
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(database.ExecuteCallback("SELECT fail()"), 0);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        SSQLDatabase::SetRetryPauseHook(nullptr);
        // The query yields a single row, so fail() is evaluated once per attempt and the counter
        // equals the number of runs.
        EXPECT_EQ(database.failures, c.attempts) << policy;
        EXPECT_EQ(pauses, c.attempts - 1) << policy << ": one pause before each retry";
        EXPECT_EQ(paused, c.minimumMilliseconds) << policy;
        EXPECT_GE(elapsed, c.minimumMilliseconds) << policy;
    }

}

TEST_F(SSQLDatabaseTest, RetriesNeverRepeatWorkAlreadyDone)
{
    CountingDatabase database;
    OpenScratch(database);
    database.Instrument();
    database.SetRetryHigh();
    ASSERT_EQ(database.ExecuteCallback("CREATE TABLE L(x INTEGER)"), 0);

    // A later statement that fails is retried on its own: the insert before it runs once.
    database.failures = 0;
    EXPECT_NE(database.ExecuteCallback("INSERT INTO L VALUES(1); SELECT fail();"), 0);
    EXPECT_EQ(database.failures, 11);
    // Had the whole text been repeated with each retry, L would hold 11 rows.
    EXPECT_EQ(database.TableRowCount(u"L"), 1u);

    // A statement that fails after handing out rows is not run again, so the callback
    // never sees a row twice; a callback that asks to stop is not called again either.
    ASSERT_EQ(database.ExecuteCallback("INSERT INTO L VALUES(2)"), 0);
    int calls = 0;
    // Without captures the lambda converts to the plain function pointer SQLite's callback type
    // needs, so the counter travels through the data pointer.
    auto count = [](void* data, int, char**, char**) -> int {
        ++*static_cast<int*>(data);
        return 0;
    };
    database.failures = 0;
    // The scan hands out x = 1, then fails on x = 2. A repeat would start again at x = 1 and raise
    // both counters, despite a policy that allows ten retries.
    EXPECT_NE(database.ExecuteCallback("SELECT x, CASE WHEN x = 2 THEN fail() END FROM L", count, &calls),
              0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(database.failures, 1);

    calls = 0;
    // A non-zero return stops the query. L holds two rows, so one call proves the stop, and
    // SQLITE_ABORT is returned without a retry.
    auto stop = [](void* data, int, char**, char**) -> int {
        ++*static_cast<int*>(data);
        return 1;
    };
    EXPECT_EQ(database.ExecuteCallback("SELECT x FROM L", stop, &calls), SQLITE_ABORT);
    EXPECT_EQ(calls, 1);
}

TEST_F(SSQLDatabaseTest, EachRowIsReadStraightFromTheStatementWithTheRetryPolicy)
{
    CountingDatabase database;
    OpenScratch(database);
    database.Instrument();
    // The second value is the number of retries, so a statement that keeps failing before its
    // first row runs 1 + 3 = 4 times.
    database.SetRetryPolicy(0, 3);

    // Rows in the statement's order, NULL as a null text, bound values, the first statement only.
    std::vector<std::string> read;
    // The reader gets the statement itself, positioned on a row. SQLite's text pointer is valid
    // only until the next step, so the text is copied into a string, and a NULL column gives a
    // null pointer that must be checked first.
    const auto reader = [&read](sqlite3_stmt* row) {
        const auto* name = sqlite3_column_text(row, 1);
        read.push_back(std::to_string(sqlite3_column_int64(row, 0)) + ":" +
                       (name ? reinterpret_cast<const char*>(name) : "NULL"));
    };
    // The bound "1" is text, but comparing it with an integer column applies that column's
    // affinity, so the condition works numerically and keeps both rows.
    EXPECT_EQ(database.ExecuteEachRow(u"SELECT Id, Name FROM T WHERE Id >= ? ORDER BY Id DESC; DELETE FROM T;",
                                      reader, {u"1"}),
              0);
    EXPECT_EQ(read, (std::vector<std::string>{"2:NULL", "1:one"}));
    EXPECT_EQ(database.TableRowCount(u"T"), 2u);
    // Empty SQL counts as success and the reader is not called.
    EXPECT_EQ(database.ExecuteEachRow(u"", reader), 0);

    // A failure before the first row runs the statement again; one after it returns the code
    // and keeps what was read.
    database.failures = 0;
    EXPECT_NE(database.ExecuteEachRow(u"SELECT fail()", reader), 0);
    EXPECT_EQ(database.failures, 4);
    read.clear();
    database.failures = 0;
    // Id 1 is read before Id 2 fails, so the statement is not run again: a repeat would add
    // "1:one" a second time.
    EXPECT_NE(database.ExecuteEachRow(u"SELECT Id, CASE WHEN Id = 2 THEN fail() ELSE Name END FROM T ORDER BY Id",
                                      reader),
              0);
    EXPECT_EQ(read, std::vector<std::string>{"1:one"});
    EXPECT_EQ(database.failures, 1);

    database.Close();
    EXPECT_EQ(database.ExecuteEachRow(u"SELECT 1", reader), 1);
}

// The retries nest. Each END runs 1 + 10 times under the policy, and EndTransaction itself makes
// 11 such rounds, giving 11 * 11 = 121 statements. With a large retry count the total grows with
// its square.
TEST_F(SSQLDatabaseTest, EndTransactionRepeatsTheRetriedCommit)
{
    CountingDatabase database;
    OpenScratch(database);
    database.Instrument();
    database.SetRetryPolicy(0, 10);
    database.statements = 0;
    EXPECT_NE(database.EndTransaction(), 0); // no transaction is open
    EXPECT_EQ(database.statements, 121);
}

// Id 1 is already taken, so the first step fails. A loop that waited only for the end of the rows
// would keep stepping; both overloads must leave on the error and return the primary SQLite code,
// not the extended one.
TEST_F(SSQLDatabaseTest, FailedStepEndsInsteadOfLooping)
{
    SSQLDatabase database;
    OpenScratch(database);
    SSQLRows rows;
    EXPECT_EQ(database.Execute("INSERT INTO T VALUES(1, 'clash')", rows), SQLITE_CONSTRAINT);
    SString value;
    EXPECT_EQ(database.Execute("INSERT INTO T VALUES(1, 'clash')", value, 0), SQLITE_CONSTRAINT);
}

TEST_F(SSQLDatabaseTest, TransactionCommitsOrRollsBack)
{
    SSQLDatabase database;
    OpenScratch(database);
    {
        // The inner scope matters: the transaction ends in the destructor, which commits unless
        // SetFailed was called.
        SStDatabaseTransaction transaction(&database);
        EXPECT_TRUE(transaction.HasBegun());
        database.ExecuteCallback("INSERT INTO T VALUES(3,'three')");
    }
    EXPECT_EQ(database.TableRowCount(u"T"), 3u);
    {
        SStDatabaseTransaction transaction(&database);
        database.ExecuteCallback("INSERT INTO T VALUES(4,'four')");
        // The clash undoes only its own statement and leaves the transaction open, so without
        // SetFailed row 4 would be committed. The count staying at 3 shows the rollback.
        if (database.ExecuteCallback("INSERT INTO T VALUES(1,'clash')") != 0)
            transaction.SetFailed();
    }
    EXPECT_EQ(database.TableRowCount(u"T"), 3u);
    EXPECT_EQ(database.ExecuteCallback("BEGIN;"), 0); // no transaction was left open
    database.ExecuteCallback("END;");

    // A null database is allowed: no transaction begins, and the destructor has to cope with that
    // too.
    SStDatabaseTransaction none(nullptr);
    EXPECT_FALSE(none.HasBegun());
}

// The inner query runs on the same connection while the outer one is still between rows. It adds
// U's single row once for each of T's two rows, giving 2. Holding a non-recursive lock across the
// callback would hang here.
TEST_F(SSQLDatabaseTest, CallbackMayCallBackIntoTheDatabase)
{
    SSQLDatabase database;
    OpenScratch(database);
    struct Context
    {
        SSQLDatabase* database;
        unsigned long count = 0;
    } context{&database};
    auto callback = [](void* data, int, char**, char**) -> int {
        auto* c = static_cast<Context*>(data);
        c->count += c->database->TableRowCount(u"U");
        return 0;
    };
    EXPECT_EQ(database.ExecuteCallback("SELECT Id FROM T", callback, &context), 0);
    EXPECT_EQ(context.count, 2u);
}

/** A table of two columns with a unique key, for the base operations. */
class PairTable : public SSQLTable
{
public:
    // VerifyTable checks the table against these settings. With a minimum of one row, a freshly
    // created table does not yet pass.
    explicit PairTable(SSQLDatabase& database) : SSQLTable(database)
    {
        SetTableName(u"Pairs");
        SetColumnList(u"Code,Data");
        SetMinimumRowCount(1);
    }
    SString GetCreateString() const override { return u"CREATE TABLE Pairs(Code TEXT, Data TEXT);"; }
    // The unique index on Code is what makes copied rows clash, so the priorities in the copy test
    // depend on it.
    SString GetCreateIndexString() const override { return u"CREATE UNIQUE INDEX PairsCode ON Pairs(Code);"; }
};

TEST_F(SSQLDatabaseTest, TableCreateVerifyAndDrop)
{
    SSQLDatabase database;
    ASSERT_EQ(database.Create(File("t.db"), true), 0);
    PairTable table(database);
    EXPECT_FALSE(table.VerifyTable()); // missing
    EXPECT_EQ(table.CreateTable(), 0);
    EXPECT_FALSE(table.VerifyTable()); // fewer rows than the minimum
    database.ExecuteCallback("INSERT INTO Pairs VALUES('a','1')");
    EXPECT_TRUE(table.VerifyTable());
    table.SetColumnList(u"Code,Data,Missing");
    EXPECT_FALSE(table.VerifyTable());
    table.SetColumnList(u"Code,Data");
    EXPECT_EQ(table.DeleteDataFromTable(), 0);
    EXPECT_EQ(database.TableRowCount(u"Pairs"), 0u);
    EXPECT_EQ(table.DropAndCreateTable(), 0);
    // Dropping a table removes its indexes as well, so finding PairsCode shows that
    // DropAndCreateTable builds the index again and not just the table.
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM sqlite_master WHERE name = 'PairsCode'"), 1u);
    EXPECT_EQ(table.DropTable(), 0);
    EXPECT_EQ(database.QueryRowCount(u"SELECT COUNT() FROM sqlite_master"), 0u);
}

TEST_F(SSQLDatabaseTest, CopyTableFollowsThePriority)
{
    {
        // The block closes the source database before the cases attach its file.
        SSQLDatabase other;
        ASSERT_EQ(other.Create(File("other.db"), true), 0);
        PairTable table(other);
        table.CreateTable();
        other.ExecuteCallback("INSERT INTO Pairs VALUES('a','new');INSERT INTO Pairs VALUES('b','new');");
    }
    // Both tables hold code 'a' and only the source holds 'b'. Ignore keeps the old 'a', Replace
    // takes the new one, and both add 'b'. None fails on 'a' and leaves no trace of 'b' either,
    // although 'b' has no conflict.
    struct Case
    {
        eTablePriority priority;
        bool succeeds;
        std::string a;
        std::string b;
    } cases[] = {
        {eTablePriorityIgnore, true, "old", "new"},
        {eTablePriorityReplace, true, "new", "new"},
        {eTablePriorityNone, false, "old", "<none>"},
    };
    for (const Case& c : cases)
    {
        SSQLDatabase database;
        // Replacing the file gives each case the same start, with a single old row.
        ASSERT_EQ(database.Create(File("main.db"), true), 0);
        PairTable table(database);
        table.CreateTable();
        database.ExecuteCallback("INSERT INTO Pairs VALUES('a','old')");
        // OTHER is the schema name under which the table's copy functions look for their source.
        ASSERT_EQ(database.ExecuteCallback("ATTACH DATABASE ? AS OTHER", {SQLDatabaseText(PathOf("other.db"))}), 0);
        EXPECT_TRUE(table.OtherHasTable());
        EXPECT_FALSE(table.OtherHasTable(u"Missing"));
        EXPECT_EQ(table.CopyTable(11, c.priority) == 0, c.succeeds) << c.priority;
        SString a, b(u"<none>");
        database.Execute("SELECT Data FROM Pairs WHERE Code = 'a'", a, 0);
        database.Execute("SELECT Data FROM Pairs WHERE Code = 'b'", b, 0);
        EXPECT_EQ(Utf8(a), c.a) << c.priority;
        EXPECT_EQ(Utf8(b), c.b) << c.priority;
        // SQLite refuses to detach a database that is still in use, so this also shows that
        // CopyTable left no statement or transaction open on it, even after failing.
        EXPECT_EQ(database.ExecuteCallback("DETACH DATABASE OTHER"), 0);
    }
}

} // namespace

// BusyWaitStep maps the number of waits so far and the time-out to the next wait in µs, with 0
// meaning give up. The first 10 ms go in steps of 250 µs, later ones take 2000 µs, and the last is
// cut to fit. For 11 ms that is 40 * 250 + 1000 = 11000 in 41 waits; for 1000 ms, 10000 + 495 *
// 2000 = 1000000.
TEST_F(SSQLDatabaseTest, TheBusyWaitTriesAgainInShortStepsThatAddUpToTheTimeout)
{
    struct Case
    {
        long timeoutMs;
        long long firstWait; // µs before the second try
        long long total;     // µs of all the waits
        int tries;           // waits before it gives up
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {5, 250, 5000, 20},
        {10, 250, 10000, 40},
        {11, 250, 11000, 41},
        {1000, 250, 1000000, 40 + 495},
        {5000, 250, 5000000, 40 + 2495},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SSQLDatabase::BusyWaitStep(0, c.timeoutMs), c.firstWait) << c.timeoutMs;
        long long total = 0;
        int tries = 0;
        long long longest = 0;
        for (long long wait; (wait = SSQLDatabase::BusyWaitStep(tries, c.timeoutMs)) > 0; ++tries)
        {
            total += wait;
            longest = std::max(longest, wait);
            // Ends the test if the steps never reach 0, which would otherwise loop forever.
            ASSERT_LT(tries, 100000);
        }
        EXPECT_EQ(total, c.total) << c.timeoutMs;
        EXPECT_EQ(tries, c.tries) << c.timeoutMs;
        EXPECT_LE(longest, 2000) << "no single wait outlasts 2 ms";
    }
}

TEST_F(SSQLDatabaseTest, AStatementWaitsOutAnotherConnectionsLockUntilItsTimeout)
{
    SSQLDatabase holder;
    OpenScratch(holder);
    SSQLDatabase reader;
    // Set before Open, so the object has to remember the time-out and apply it to the connection
    // it makes later.
    reader.SetBusyTimeout(30);
    ASSERT_EQ(reader.Open(File("scratch.db")), 0);
    // In SQLite's rollback-journal mode an exclusive transaction also shuts out readers. The
    // UPDATE writes the names back unchanged, so the data stays the same.
    ASSERT_EQ(holder.ExecuteCallback("BEGIN EXCLUSIVE; UPDATE T SET Name = Name;"), 0);

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.QueryRowCount(u"SELECT COUNT() FROM T"), 0u) << "busy: no count";
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(30)) << "waited its time-out";

    // Released: the same connection reads at once; without a time-out it would not have waited.
    ASSERT_EQ(holder.ExecuteCallback("END;"), 0);
    EXPECT_EQ(reader.QueryRowCount(u"SELECT COUNT() FROM T"), 2u);
    // Here the time-out changes on a connection that is already open. The lock again yields 0,
    // which stands for "busy" and not for an empty table, as the count of 2 just before shows.
    reader.SetBusyTimeout(0);
    ASSERT_EQ(holder.ExecuteCallback("BEGIN EXCLUSIVE; UPDATE T SET Name = Name;"), 0);
    EXPECT_EQ(reader.QueryRowCount(u"SELECT COUNT() FROM T"), 0u);
    ASSERT_EQ(holder.ExecuteCallback("END;"), 0);
}
