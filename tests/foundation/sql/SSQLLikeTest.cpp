/*
 * Runs LIKE expressions through the database wrapper and compares the one value that comes back as
 * text, so answers, NULL and failures are all checked in the same way. SetUp creates a database in
 * a temporary tree; Result then binds the given texts to the question marks in order, executes the
 * statement and turns the outcome into a string. Two tests walk tables of text, pattern and
 * expected answer, and the last applies the matching to a table column and counts rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TempTree.h"
#include "foundation/sql/SSQLDatabase.h"

namespace {

SString SQLLikeText(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

class SQLLikeTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_Database.Create(m_Tree.Spec("like.db"), true), 0); }

    /** The statement's one value as text ("" for NULL); the code when it fails. */
    std::string Result(const char* sql, const std::vector<std::string>& values)
    {
        SSQLValues bound;
        for (const std::string& value : values)
            bound.push_back(SQLLikeText(value));
        SSQLRows rows;
        const long code = m_Database.Execute(sql, rows, bound);
        // The prefix keeps a failure apart from the answers "0", "1" and "", and lets a test check
        // for failure without knowing the code.
        if (code != 0)
            return "error " + std::to_string(code);
        // Only the first entry of the first row is read, so a statement should select one value.
        // No row at all gives "" just as NULL does.
        return rows.empty() || rows.front().empty() ? "" : Utf8(rows.front().begin()->second);
    }

    // Members are destroyed in reverse order, so the database goes before the tree that holds its
    // file.
    TempTree m_Tree;
    SSQLDatabase m_Database;
};

TEST_F(SQLLikeTest, LettersOfEveryScriptMatchWithoutCase)
{
    // In "mississippi" the first "%" takes "m" and the second takes "issi". In "aaab" an attempt
    // from the first letter fails at the third, yet one from the second letter succeeds, so a
    // search must step back after a partial match.
    const struct
    {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Morning Light", "%LIGHT", "1"},
        {"Morning Light", "morning", "0"},
        {"Morning Light", "M_rning%", "1"},
        {"Morning Light", "%n%g%", "1"},
        {"Morning Light", "%ng L%t", "1"},
        {"Morning Light", "%x%", "0"},
        {"Café Olé", "%CAFÉ%", "1"},
        {"CAFÉ", "café", "1"},
        {"Zoë Ångström", "%ÅNGSTRÖM", "1"},
        {"ΜΟΥΣΙΚΗ", "μουσικη", "1"},
        {"Straße", "STRAßE", "1"},
        {"Café", "caf_", "1"},  // "_" takes one letter, however many bytes it has
        {"Café", "caf__", "0"},
        {"", "%", "1"},
        {"", "", "1"},
        {"a", "", "0"},
        {"aaa", "%a%a%a%", "1"},
        {"aa", "%a%a%a%", "0"},
        {"mississippi", "%iss%ppi", "1"},
        // A word anywhere, as the search asks: ASCII texts are searched with ASCII folding,
        // others letter by letter.
        {"Dark Epic Strings", "%STRINGS%", "1"},
        {"Dark Epic Strings", "%strings!%", "0"},
        {"Dark Epic String", "%strings%", "0"},
        {"aaab", "%AAB%", "1"},
        {"[at]", "%{AT}%", "0"},  // "[" and "{" differ, though they differ as capitals do
        {"\u212A" "elvin", "%kelvin%", "1"},  // the Kelvin sign folds to "k"
        {"Café piano", "%PIANO%", "1"},
        {"piano Café", "%PIANO%", "1"},
        {"piéno", "%piano%", "0"},
        {"Straße", "%strasse%", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result("SELECT ? LIKE ?", {c.text, c.pattern}), c.expected) << c.text << " / " << c.pattern;

    // NULL on either side makes the answer NULL, not 0.
    EXPECT_EQ(Result("SELECT NULL LIKE ?", {"%"}), "");
    EXPECT_EQ(Result("SELECT ? LIKE NULL", {"a"}), "");
    // The blob holds the byte of "A" but does not count as text, while the number below is matched
    // by its digits.
    EXPECT_EQ(Result("SELECT x'41' LIKE 'A'", {}), "0");
    EXPECT_EQ(Result("SELECT 1200 LIKE '12%'", {}), "1");
}

TEST_F(SQLLikeTest, EscapedWildcardsAreLetters)
{
    // These are C++ literals: "%100\\%%" reaches the database as %100\%%, which is anything,
    // "100", a real percent sign, then anything.
    const struct
    {
        const char* text;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"100% pure", "%100\\%%", "1"},
        {"100 pure", "%100\\%%", "0"},
        {"a_b", "a\\_b", "1"},
        {"axb", "a\\_b", "0"},
        {"a\\b", "a\\\\b", "1"},
        {"ab", "ab\\", "0"}, // an escape that ends the pattern matches nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result("SELECT ? LIKE ? ESCAPE '\\'", {c.text, c.pattern}), c.expected)
            << c.text << " / " << c.pattern;
    // An escape must be a single character, so the statement fails instead of answering 0.
    EXPECT_EQ(Result("SELECT 'a' LIKE 'a' ESCAPE 'ab'", {}).substr(0, 5), "error");
    // The escape may take several bytes: the first "é" makes the second a plain letter, and the
    // "%" after them is still a wildcard.
    EXPECT_EQ(Result("SELECT 'é%' LIKE 'éé%' ESCAPE 'é'", {}), "1");
}

TEST_F(SQLLikeTest, AColumnComparedWithABoundPattern)
{
    ASSERT_EQ(m_Database.ExecuteCallback("CREATE TABLE t(name TEXT); INSERT INTO t VALUES('Éclair'),('eclair'),"
                                         "('ÉCLAIRS'),(NULL),('Clair')"),
              0);
    // "Éclair" and "ÉCLAIRS" match. "eclair" does not, because folding case does not remove
    // accents.
    EXPECT_EQ(m_Database.QueryRowCount(u"SELECT COUNT() FROM t WHERE name LIKE ?", {SQLLikeText("écl%")}), 2u);
    EXPECT_EQ(m_Database.QueryRowCount(u"SELECT COUNT() FROM t WHERE name LIKE ?", {SQLLikeText("%clair%")}), 4u);
    // NOT LIKE on the NULL name is NULL too, so that row is in neither count: 4 + 0 of 5 rows.
    EXPECT_EQ(m_Database.QueryRowCount(u"SELECT COUNT() FROM t WHERE name NOT LIKE ?", {SQLLikeText("%clair%")}), 0u);
}

} // namespace
