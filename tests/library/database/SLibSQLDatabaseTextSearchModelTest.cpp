// The text search against a reference: the statement that joins every keyword and
// contributor row to its cue and tests all columns on each joined row, run on a random
// catalogue for many texts and scopes. Both must find the same cues in the same order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "library/LibraryFixture.h"
#include "library/search/SCueTextSearch.h"

#include <sqlite3.h>

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace libsql_database_text_search_model_test
{
using namespace fixture;

namespace {

// Besides plain words the list has accented letters in both cases, and "%" and "_", which LIKE
// would take for wildcards. With so few words, random texts hit random cues often.
const char* const kVocabulary[] = {"red", "blue", "green", "dark", "light", "epic", "calm", "piano",
                                   "drums", "ann", "lee", "bob", "café", "ÉTÉ", "50%", "a_b"};

std::string Word(std::mt19937& random)
{
    return kVocabulary[std::uniform_int_distribution<size_t>(0, std::size(kVocabulary) - 1)(random)];
}

// A count of 0 gives an empty string, which SetUp uses for the description of every fourth cue.
std::string Words(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + Word(random);
    return text;
}

class TextSearchModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_Database.Create(m_Folder.File("Local.twdb"), true), 0);
        ASSERT_TRUE(m_Database.CreateTables());
        // The fixed seed repeats the same numbers on every run. Another standard library or
        // compiler may still build another catalogue, since neither the distribution's method nor
        // the order in which the operands of "+" are evaluated is laid down. The tests compare
        // with results from the same data, so they don't name single cues.
        std::mt19937 random(7);
        const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        std::vector<std::string> sql;
        for (int lib = 1; lib <= 8; ++lib)
            sql.push_back("INSERT INTO Libs(LibID,LibName,Hidden) VALUES(" + std::to_string(lib) + ",'" +
                          Words(random, 2) + "'," + (chance(30) ? "1" : "0") + ")");
        for (int word = 1; word <= 12; ++word)
            sql.push_back("INSERT INTO Words VALUES(" + std::to_string(word) + ",'" + Words(random, 1 + word % 2) +
                          "','Style')");
        for (int contributor = 1; contributor <= 6; ++contributor)
            sql.push_back("INSERT INTO Contribs VALUES(" + std::to_string(contributor) + ",'" + Word(random) +
                          "','" + Word(random) + "','Composer')");
        for (int cue = 1; cue <= 150; ++cue)
        {
            const std::string id = std::to_string(cue);
            sql.push_back("INSERT INTO Cues(CueID,CueName,Type,IsMLM,Description) VALUES(" + id + ",'" +
                          Words(random, 1 + cue % 3) + "','" + (chance(20) ? "SFX" : "Music") + "'," +
                          (chance(50) ? "1" : "0") + ",'" + Words(random, cue % 4) + "')");
            // Some cues in no library, some in two.
            if (!chance(5))
                sql.push_back("INSERT INTO Links VALUES(" + id + "," + std::to_string(1 + cue % 8) + ")");
            // The second library can be the first one again: cue 1 gives 1 + 1 % 8 = 2 and 1 + 1 %
            // 5 = 2. OR IGNORE lets that duplicate link pass without an error.
            if (chance(15))
                sql.push_back("INSERT OR IGNORE INTO Links VALUES(" + id + "," + std::to_string(1 + cue % 5) + ")");
            for (int word = 1; word <= 12; ++word)
                if (chance(20))
                    sql.push_back("INSERT INTO WordLinks VALUES(" + id + "," + std::to_string(word) + ")");
            for (int contributor = 1; contributor <= 6; ++contributor)
                if (chance(25))
                    sql.push_back("INSERT INTO ContribLinks VALUES(" + id + "," + std::to_string(contributor) +
                                  ",'',0,0)");
            // Updates are enough here, because inserting the cue has already added its UserCueInfo
            // row.
            if (chance(10))
                sql.push_back("UPDATE UserCueInfo SET UserNotes = '" + Words(random, 2) + "' WHERE CueID = " + id);
            if (chance(15))
                sql.push_back("UPDATE UserCueInfo SET IsOwned = 1, IsSingle = 1 WHERE CueID = " + id);
        }
        sql.push_back("UPDATE UserLibInfo SET IsOwned = 1 WHERE LibID IN (2,5)");
        for (const std::string& statement : sql)
            ASSERT_EQ(m_Database.ExecuteCallback(statement.c_str()), 0) << statement;
    }

    /** One pass as the joined statement tests it. */
    std::list<long> Reference(const std::string& text, const std::list<long>& scope, const SString& wordConnector)
    {
        // DISTINCT is needed because the joins below multiply rows: a cue with three words and two
        // contributors appears six times.
        SString statement(u"SELECT DISTINCT Cues.CueID FROM Cues");
        // Scope joins and conditions come from the database's own methods, which also have to
        // bring in Libs and UserCueInfo, as their columns are tested below. What the reference
        // works out by itself is the matching of the text.
        m_Database.AddJoinsToSearch(statement, scope);
        // LEFT JOIN keeps cues that have no words or contributors, which may still match by name.
        // "WHERE 1" gives the conditions that follow something to attach to with AND.
        statement += u" LEFT JOIN WordLinks ON WordLinks.LinkCueID = Cues.CueID LEFT JOIN Words ON Words.WordID = "
                     u"WordLinks.LinkWordID LEFT JOIN ContribLinks ON Cues.CueID = ContribLinks.LinkCueID LEFT JOIN "
                     u"Contribs ON Contribs.ContribID = ContribLinks.LinkContribID WHERE 1";
        m_Database.AddWheresToSearch(statement, scope);
        SString condition;
        SSQLValues values;
        // The columns are joined by OR, and the condition grows with each call. The values to bind
        // gather alongside, so both must go to the same statement.
        for (const char16_t* column : {u"Cues.CueName", u"Libs.LibName", u"Cues.Description", u"Words.Word",
                                       u"Contribs.FirstName || ' ' || Contribs.LastName", u"UserCueInfo.UserNotes"})
            m_Database.CompoundSearchStr(condition, Text(text), SString(column), sTextOR, wordConnector, values);
        // A text that yields no condition becomes 1 and finds all cues in scope. CueID settles the
        // order of cues with equal names, without which the lists could differ by chance.
        statement += SString(u" AND (") + (condition.IsEmpty() ? SString(u"1") : condition) +
                     SString(u") ORDER BY CueName, Cues.CueID;");
        std::list<long> cues;
        // The lambda captures nothing, so the list reaches it through the context pointer.
        // Returning 0 tells SQLite to go on with the next row.
        const auto collect = [](void* context, int, char** row, char**) {
            static_cast<std::list<long>*>(context)->push_back(std::atol(row[0]));
            return 0;
        };
        EXPECT_EQ(m_Database.ExecuteCallback(statement, collect, &cues, values), 0);
        return cues;
    }

    TempFolder m_Folder;
    SLibSQLDatabase m_Database;
};

TEST_F(TextSearchModelTest, FindsWhatTheJoinedStatementFinds)
{
    std::mt19937 random(11);
    const std::list<long> scopes[] = {{}, {1}, {2, 3}, {4, 5}};
    int found = 0;
    for (int i = 0; i < 30; ++i)
    {
        // The texts have one, two and three words in turn, so the word connector makes a
        // difference in two of three.
        const std::string text = Words(random, 1 + i % 3);
        for (const std::list<long>& scope : scopes)
            for (const SString* words : {&sTextAND, &sTextOR})
            {
                std::list<long> cues;
                ASSERT_EQ(m_Database.QueryCuesByString(cues, Text(text), scope, sTextOR, *words), 0);
                EXPECT_EQ(cues, Reference(text, scope, *words)) << text << " " << Utf8(*words);
                // Counts the searches with a result, out of 30 * 4 * 2 = 240. Two empty lists are
                // equal too, so without this count the test could pass while finding nothing.
                found += cues.empty() ? 0 : 1;
            }
    }
    EXPECT_GT(found, 50); // the texts do find cues
}

/** The first `count` of the list. */
std::list<long> TextSearchModelStart(const std::list<long>& cues, size_t count)
{
    // A count of 0 gives an empty list, and one beyond the length gives the whole list.
    std::list<long> start;
    for (const long id : cues)
        if (start.size() < count)
            start.push_back(id);
    return start;
}

TEST_F(TextSearchModelTest, TheFirstCuesAreTheStartOfTheWholeSearch)
{
    std::mt19937 random(5);
    const std::list<long> scopes[] = {{}, {1}, {2, 3}, {4, 5}};
    // Fixed texts for the special cases: blanks, which find all cues, three texts that are read as
    // codes, and two with a word that is not in the vocabulary.
    std::vector<std::string> texts = {"   ", "C 5", "T 50-140", "L 3", "zzz", "piano zzz"};
    for (int i = 0; i < 20; ++i)
        texts.push_back(Words(random, 1 + i % 3));
    int parted = 0;
    for (const std::string& text : texts)
        for (const std::list<long>& scope : scopes)
        {
            std::list<long> all;
            ASSERT_EQ(m_Database.QueryCuesByString(all, Text(text), scope), 0) << text;
            // The counts cover nothing, a little, exactly the whole list and, with 150 cues in the
            // catalogue, far more than there can be.
            for (const size_t count : {size_t(0), size_t(1), size_t(7), all.size(), size_t(1000)})
            {
                std::list<long> first;
                // Starts as true, so a false afterwards must come from the call.
                bool whole = true;
                ASSERT_EQ(m_Database.QueryFirstCuesByString(first, Text(text), scope, count, whole), 0) << text;
                const bool code = text == "C 5" || text == "T 50-140" || text == "L 3";
                // A code search pays no heed to the count and returns its full list at once.
                EXPECT_EQ(first, code ? all : TextSearchModelStart(all, count)) << text << " / " << count;
                // Reaching the exact length counts as whole: 7 cues with a count of 7 give true. A
                // count of 0 gives false even when the text finds nothing.
                EXPECT_EQ(whole, code || (count > 0 && all.size() <= count)) << text << " / " << count;
                parted += !whole && !first.empty() ? 1 : 0;
            }
        }
    EXPECT_GT(parted, 40); // many searches do come in parts
}

TEST_F(TextSearchModelTest, AnInterruptedSearchKeepsTheStartOfItsListOrNothing)
{
    // Every cue in every scope: the longest statement of the search.
    long asked = 0;
    std::list<long> all;
    // The callback grants each request to go on and counts them, which gives the number of
    // questions a full run asks.
    ASSERT_EQ(m_Database.QueryCuesByString(all, Text("   "), {}, [&asked] { return ++asked > 0; }), 0);
    ASSERT_GT(asked, 0) << "the statement is long enough to be asked while it works";
    // None, half, exactly enough and one more than enough: the limit between stopped and finished
    // lies at the number just counted.
    for (const long answers : {0L, asked / 2, asked, asked + 1})
    {
        long left = answers;
        // Says yes as often as left allows and then no. It holds left by reference, so setting
        // left again below makes the same callback ready for a second search.
        const SSQLCarryOn carryOn = [&left] { return left-- > 0; };
        std::list<long> cues = {77};
        const long code = m_Database.QueryCuesByString(cues, Text("   "), {}, carryOn);
        if (answers >= asked)
        {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(cues, all);
        }
        else
        {
            // A whole search that is stopped reports it and gives no partial list; even the 77 put
            // in beforehand is gone.
            EXPECT_EQ(code, SQLITE_INTERRUPT) << answers;
            EXPECT_TRUE(cues.empty()) << answers;
        }

        // The first part keeps what it had found: the start of the list.
        left = answers;
        std::list<long> first;
        bool whole = true;
        // Being stopped is no error for the first part: it returns 0 and says through whole that
        // cues are missing. The count of 1000 exceeds the catalogue, so a false can come from the
        // interruption alone.
        ASSERT_EQ(m_Database.QueryFirstCuesByString(first, Text("   "), {}, 1000, whole, carryOn), 0);
        // How many cues were found before the stop is not fixed, so the list is compared with a
        // start of its own length, which may be empty.
        EXPECT_EQ(first, TextSearchModelStart(all, first.size())) << answers;
        if (!whole)
        {
            EXPECT_LT(first.size(), all.size()) << answers;
        }
        else
        {
            EXPECT_EQ(first, all) << answers;
        }
    }
}

TEST_F(TextSearchModelTest, ATextSearchInTwoPartsEndsWithTheListOfTheSearchInOne)
{
    // firstQuestions limits how often the first part may ask to go on; cancelFirst cancels between
    // the two parts; wholeAtFirst is the result expected from FindFirst.
    struct Case
    {
        const char* text;
        size_t firstCount;
        long firstQuestions;
        bool cancelFirst;
        bool wholeAtFirst;
    };
    constexpr long kAsked = SCueTextSearch::kFirstPartQuestions;
    const Case cases[] = {
        {"   ", 3, kAsked, false, false},  // the first page, then the rest
        {"   ", 3, 0, false, false},       // the first part stopped at its first question
        {"blue", 1000, kAsked, false, true}, // all in the first part
        {"zzz", 3, kAsked, false, true},   // nothing found
        {"   ", 3, kAsked, true, false},   // cancelled: the rest finds nothing
    };
    for (const Case& c : cases)
    {
        std::list<long> oneGo;
        ASSERT_EQ(m_Database.QueryCuesByString(oneGo, Text(c.text), {1, 2}), 0);
        SCueTextSearch search(m_Database, Text(c.text), {1, 2}, c.firstQuestions);
        const bool whole = search.FindFirst(c.firstCount);
        // Holds for a first part of any length, also one that was stopped early.
        EXPECT_EQ(search.GetFirstCues(), TextSearchModelStart(oneGo, search.GetFirstCues().size())) << c.text;
        EXPECT_EQ(whole, c.wholeAtFirst) << c.text << " / " << c.firstQuestions;
        if (whole)
        {
            EXPECT_EQ(search.GetFirstCues(), oneGo) << c.text;
        }
        if (c.cancelFirst)
            search.Cancel();
        // FindAll is called even when the first part had everything, and must then give the same
        // full list. After Cancel it returns false and leaves the list empty.
        EXPECT_EQ(search.FindAll(), !c.cancelFirst) << c.text;
        EXPECT_EQ(search.GetAllCues(), c.cancelFirst ? std::list<long>() : oneGo) << c.text;
    }
}

} // namespace

} // namespace libsql_database_text_search_model_test
