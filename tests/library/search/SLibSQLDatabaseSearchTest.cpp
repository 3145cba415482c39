#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "library/SearchCatalogue.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace libsql_database_search_test
{
using namespace fixture;

namespace {

using Value = std::optional<std::string>;

/** Every cue the catalogue lets a search find, by title. */
const Ids kAllFound = {107, 110, 108, 101, 102, 106, 103, 105};

class SearchTest : public SearchCatalogue
{
protected:
    Ids By(const std::list<long>& scope, eQueryCueType type1, const Value& a1, const Value& b1,
           eQueryCueType type2 = eQueryUnset, const Value& a2 = {}, const Value& b2 = {})
    {
        const std::optional<SString> t1a = Opt(a1), t1b = Opt(b1), t2a = Opt(a2), t2b = Opt(b2);
        Ids cues{-1};
        EXPECT_EQ(m_Database.QueryCuesBy(cues, scope, type1, Ptr(t1a), Ptr(t1b), type2, Ptr(t2a), Ptr(t2b)), 0);
        return cues;
    }

    Ids Text(const std::list<long>& scope, const std::string& text)
    {
        Ids cues{-1};
        EXPECT_EQ(m_Database.QueryCuesByString(cues, fixture::Text(text), scope), 0) << text;
        return cues;
    }

private:
    static std::optional<SString> Opt(const Value& v)
    {
        return v ? std::optional<SString>(fixture::Text(*v)) : std::nullopt;
    }
    static const SString* Ptr(const std::optional<SString>& v) { return v ? &*v : nullptr; }
};

TEST_F(SearchTest, ScopeDecidesWhichCuesAreFound)
{
    const struct
    {
        std::list<long> scope;
        Ids expected;
    } cases[] = {
        {{}, kAllFound},
        {kEverything, kAllFound},
        {{1, 2}, kAllFound},
        {{3, 4, 5}, kAllFound},
        {{1}, {101, 106, 103, 105}},       // owned, through the cue or its library
        {{2}, {107, 110, 108, 102}},       // the store: neither the cue nor that library owned
        {{3}, {101, 106}},                 // multi-layer music
        {{4}, {110, 102, 103, 105}},       // single-layer music
        {{3, 4}, {110, 101, 102, 106, 103, 105}},
        {{5}, {107, 108}},                 // sound effects
        {{3, 5}, {107, 108, 101, 106}},    // multi-layer music or sound effects
        {{4, 5, 4}, {107, 110, 108, 102, 103, 105}},
        {{2, 4}, {110, 102}},              // single-layer store music
        {{1, 4, 4}, {103, 105}},
        {{9}, {107, 101}},                 // the consumer catalogue
        {{2, 5, 9}, {107}},
    };
    for (const auto& c : cases)
    {
        const std::string label = ::testing::PrintToString(c.scope);
        EXPECT_EQ(By(c.scope, eQueryUnset, {}, {}), c.expected) << label;
        EXPECT_EQ(Text(c.scope, ""), c.expected) << label;
    }
}

TEST_F(SearchTest, CategoryCriteria)
{
    const struct
    {
        eQueryCueType type1;
        Value a1, b1;
        eQueryCueType type2;
        Value a2, b2;
        Ids expected;
    } cases[] = {
        {eQueryInstrument, "1", {}, eQueryUnset, {}, {}, {101, 103}},
        // Two keywords must both be on the cue.
        {eQueryInstrument, "1", {}, eQueryInstrument, "2", {}, {101}},
        {eQueryInstrument, "1", {}, eQueryStyle, "3", {}, {101, 103}},
        {eQueryStyle, "3", {}, eQueryInstrument, "2", {}, {101}},
        {eQueryKeyword, "8", {}, eQueryUnset, {}, {}, {105}},
        {eQueryAlbumSeries, "10", {}, eQueryProjectType, "9", {}, {106}},
        // A keyword and a composer; two composers.
        {eQueryStyle, "3", {}, eQueryComposer, "1", {}, {101}},
        {eQueryComposer, "1", {}, eQueryUnset, {}, {}, {101, 102}},
        {eQueryComposer, "1", {}, eQueryComposer, "2", {}, {102}},
        // Ranges: a missing high bound is the low one, a high of 0 has no limit.
        {eQueryIntensity, "200", {}, eQueryUnset, {}, {}, {105}},
        {eQueryIntensity, "0", "0", eQueryUnset, {}, {}, kAllFound},
        {eQueryIntensity, "400", "700", eQueryUnset, {}, {}, {110, 102, 103}},
        {eQueryIntensity, "750", "0", eQueryUnset, {}, {}, {107, 106}},
        {eQueryStyle, "3", {}, eQueryIntensity, "400", "700", {110, 103}},
        // Tempos count as whole numbers: 95.4 is 95, 120.6 is 120.
        {eQueryTempo, "95", {}, eQueryUnset, {}, {}, {101, 105}},
        {eQueryTempo, "120.000000", "129.999001", eQueryUnset, {}, {}, {102}},
        {eQueryTempo, "0", "0", eQueryUnset, {}, {}, kAllFound},
        {eQueryIntensity, "400", "700", eQueryTempo, "100.000000", "300.000000", {110, 102}},
        {eQueryLibrary, "1", {}, eQueryUnset, {}, {}, {101, 103}},
        {eQueryLibrary, "3", {}, eQueryUnset, {}, {}, {105}}, // hidden: only the cue bought singly
        {eQueryLibrary, "4", {}, eQueryUnset, {}, {}, {106}}, // hidden but owned
        {eQueryFavoritesAndNotes, "1", {}, eQueryUnset, {}, {}, {102, 106}},
        {eQueryFavoritesAndNotes, "2", {}, eQueryUnset, {}, {}, {110}},
        {eQueryFavoritesAndNotes, "3", {}, eQueryUnset, {}, {}, kAllFound},
        {eQueryCueID, "101", {}, eQueryUnset, {}, {}, {101}},
        {eQueryCueID, "104", {}, eQueryUnset, {}, {}, {}},
        {eQueryCueID, "x", {}, eQueryUnset, {}, {}, {}},
        {eQueryNone, "1", {}, eQueryUnset, {}, {}, kAllFound},
        {static_cast<eQueryCueType>(42), "1", {}, eQueryUnset, {}, {}, kAllFound},
        // Without a value a keyword category adds its join only: cues with any keyword.
        {eQueryInstrument, {}, {}, eQueryUnset, {}, {}, {107, 110, 101, 102, 106, 103, 105}},
        // A word id from outside is bound, never written into the statement.
        {eQueryInstrument, "1 OR 1=1", {}, eQueryUnset, {}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(By(kEverything, c.type1, c.a1, c.b1, c.type2, c.a2, c.b2), c.expected)
            << c.type1 << " " << c.a1.value_or("null") << " / " << c.type2 << " " << c.a2.value_or("null");

    EXPECT_EQ(By({2}, eQueryStyle, "3", {}), (Ids{110}));
    EXPECT_EQ(By({1}, eQueryComposer, "1", {}), (Ids{101}));
}

TEST_F(SearchTest, ReleaseDatesCountBackFromToday)
{
    // Libraries came out 15 days, 2, 5 and 10 months and 30 years ago.
    const struct
    {
        const char* value;
        Ids expected;
    } cases[] = {
        {"1", {101, 103}},
        {"2", {110, 101, 102, 103}},
        {"3", {110, 101, 102, 103, 105}},
        {"4", {110, 101, 102, 106, 103, 105}},
        {"7", kAllFound}, // any other value: the last 999 months
    };
    for (const auto& c : cases)
        EXPECT_EQ(By(kEverything, eQueryReleaseDate, c.value, {}), c.expected) << c.value;
}

TEST_F(SearchTest, TextSearch)
{
    const struct
    {
        const char* text;
        Ids expected;
    } cases[] = {
        {"piano", {101, 103}},
        {"morning", {110, 101}},               // a title and a description
        {"PIANO strings", {101}},              // one column holds both words
        {"piano  strings ", {101}},
        {"piano drums", {101, 102, 103}},      // no column holds both: any word in any column
        {"  \t ", kAllFound},
        {"Ann Lee", {101, 102}},               // the contributor's full name
        {"lee ann", {101, 102}},
        {"orchestral", {101, 103}},            // the library's name
        {"sessions", {105}},                   // 103's row of hidden library 3 is out of scope
        {"dark", {102}},                       // a keyword
        {"beach", {110}},                      // the user's notes
        {"xyzzy", {}},                         // the shown description is not searched
        {"it's", {110}},
        {"100%", {102}},
        {"%", kAllFound},                      // "%" and "_" are wildcards
        {"n_ght", {102}},
        {"café", {110}},
        {"CAFÉ OLÉ", {110}},
        {"ångström", {108}},
        {"ZOË", {108}},
        {"straße", {108}},                     // searched as typed: upper case would be STRASSE
        {"hidden", {106}},                     // "Hidden Gem" lies in a hidden library
        // Codes.
        {"C101", {101}},
        {"c101", {101}},
        {"Q103", {103}},
        {"C104", {}},
        {"Crash", {108}},
        {"C0", {}},
        {"I400-700", {110, 102, 103}},
        {"i200", {105}},
        {"I750-", {107, 106}},
        {"T95", {101, 105}},
        {"t120-129", {102}},
        {"I-5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(kEverything, c.text), c.expected) << c.text;

    EXPECT_EQ(Text({2}, "C101"), Ids{});
    EXPECT_EQ(Text({2}, "piano"), Ids{});
    EXPECT_EQ(Text({2}, "morning"), (Ids{110}));
}

TEST_F(SearchTest, OnePassOfTheTextSearch)
{
    Ids cues;
    EXPECT_EQ(m_Database.QueryCuesByString(cues, u"piano drums", kEverything, sTextOR, sTextAND), 0);
    EXPECT_EQ(cues, Ids{});
    EXPECT_EQ(m_Database.QueryCuesByString(cues, u"piano drums", kEverything, sTextOR, sTextOR), 0);
    EXPECT_EQ(cues, (Ids{101, 102, 103}));

    SString condition;
    SSQLValues values;
    m_Database.CompoundSearchStr(condition, u" 100%  it's\t\n", u"Cues.CueName", sTextOR, sTextAND, values);
    m_Database.CompoundSearchStr(condition, u"x \t", u"Libs.LibName", sTextOR, sTextAND, values);
    m_Database.CompoundSearchStr(condition, u"y z", u"Cues.Description", sTextOR, sTextOR, values);
    EXPECT_EQ(Utf8(condition), " Cues.CueName LIKE ? AND Cues.CueName LIKE ? OR Libs.LibName LIKE ? OR "
                               "Cues.Description LIKE ? OR Cues.Description LIKE ?");
    std::vector<std::string> bound;
    for (const SString& value : values)
        bound.push_back(Utf8(value));
    EXPECT_EQ(bound, (std::vector<std::string>{"%100%%", "%it's%", "%x%", "%y%", "%z%"}));

    SString none;
    m_Database.CompoundSearchStr(none, u" \t\r\n ", u"Cues.CueName", sTextOR, sTextAND, values);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(SearchTest, ScopeConditionsInTheirOrder)
{
    // Ownership, then the kind of cue, then hidden libraries, then the consumer catalogue.
    const std::string hidden = " AND (UserCueInfo.IsSingle = 1 OR UserLibInfo.IsOwned = 1 OR Libs.Hidden = 0)";
    const struct
    {
        std::list<long> scope;
        std::string expected;
    } cases[] = {
        {{}, hidden},
        {{1, 2, 3, 4, 5}, hidden},
        {{2, 4},
         " AND (UserCueInfo.IsOwned = 0 AND UserLibInfo.IsOwned = 0) AND Cues.Type = 'Music' AND Cues.IsMLM = 0" +
             hidden},
        {{1}, " AND (UserCueInfo.IsOwned = 1 OR UserLibInfo.IsOwned = 1)" + hidden},
        {{3, 5}, " AND (Cues.Type = 'Music' AND Cues.IsMLM = 1 OR Cues.Type = 'SFX')" + hidden},
        {{3, 4}, " AND Cues.Type = 'Music'" + hidden},
        {{5, 5}, " AND Cues.Type = 'SFX'" + hidden},
        {{9, 1, 2}, hidden + " AND Cues.IsConsumer = 1"},
    };
    for (const auto& c : cases)
    {
        SString statement;
        m_Database.AddWheresToSearch(statement, c.scope);
        EXPECT_EQ(Utf8(statement), c.expected) << ::testing::PrintToString(c.scope);
    }
}

TEST_F(SearchTest, FoundCuesComeInTheTitleColumnsOrder)
{
    // Titles that differ in case only, begin one another, start with characters between the
    // capital and the small letters, lie outside ASCII or are missing; 212 lies in two libraries.
    Run({"INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES(201,'b','Music',0),(202,'B','Music',0),"
         "(203,'_b','Music',0),(204,'Éa','Music',0),(205,'a b','Music',0),(206,'ab','Music',0),(207,'a','Music',0),"
         "(208,NULL,'Music',0),(209,'Zz','Music',0),(210,'[x','Music',0),(211,'A','Music',0),(212,'Ab','Music',0)",
         "INSERT INTO Links SELECT CueID, 1 FROM Cues WHERE CueID > 200", "INSERT INTO Links VALUES(212,2)"});
    // The statement that lets SQLite order the cues.
    SString statement(u"SELECT DISTINCT Cues.CueID FROM Cues");
    m_Database.AddJoinsToSearch(statement, kEverything);
    statement += u" WHERE 1";
    m_Database.AddWheresToSearch(statement, kEverything);
    statement += u" ORDER BY Cues.CueName, Cues.CueID";
    Ids expected;
    for (const std::string& id : Column(m_Database, Utf8(statement)))
        expected.push_back(std::stol(id));
    ASSERT_EQ(expected.size(), kAllFound.size() + 12);
    ASSERT_EQ(expected.front(), 208);
    EXPECT_EQ(By(kEverything, eQueryUnset, {}, {}), expected);
    EXPECT_EQ(Text(kEverything, ""), expected);
}

/**
    The order the search has always listed its cues in, written out: no title first, then the
    titles' UTF-8 bytes compared with ASCII capitals made small letters (a title before a longer
    one it begins), equal titles by id.
*/
Ids InTitleOrder(std::vector<std::pair<long, std::optional<std::string>>> cues)
{
    const auto key = [](const std::optional<std::string>& title) {
        std::string folded = title.value_or("");
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    };
    std::sort(cues.begin(), cues.end(), [&](const auto& a, const auto& b) {
        if (a.second.has_value() != b.second.has_value())
            return !a.second.has_value();
        if (const int order = key(a.second).compare(key(b.second)))
            return order < 0;
        return a.first < b.first;
    });
    Ids ids;
    for (const auto& cue : cues)
        if (ids.empty() || std::find(ids.begin(), ids.end(), cue.first) == ids.end())
            ids.push_back(cue.first);
    return ids;
}

TEST_F(SearchTest, EverySearchKeepsItsTitleOrderForTrickyTitles)
{
    // Titles in several cases, with accents (composed, decomposed, capital), with digits (which
    // sort as text: "10" before "9"), equal titles under ids out of order, long titles that
    // share their first eight bytes or begin one another, titles made of
    // characters between the capital and small letters or beyond ASCII, an empty title and a
    // missing one; cues 301 and 305 lie in two libraries each.
    const std::vector<std::pair<long, std::optional<std::string>>> titles = {
        {330, "Theme"}, {301, "theme"}, {315, "THEME"}, {302, "Theme"}, {303, "Été"}, {304, "été"},
        {305, "Ete"}, {306, "e\xCC\x81te"}, {307, "ete"}, {308, "10 Cues"}, {309, "9 Cues"}, {310, "2"},
        {311, "10"}, {312, "Straße"}, {313, "STRASSE"}, {314, "strasse"}, {316, "_Theme"}, {317, "[Theme"},
        {318, "~Theme"}, {319, "Zoë"}, {320, "ZOË"}, {321, "zoe"}, {322, ""}, {323, std::nullopt},
        {324, " Theme"}, {325, "Thème"}, {326, "Ωmega"}, {327, "ωmega"}, {328, "Theme 2"}, {329, "Theme2"},
        {331, "Theme Song Beta"}, {332, "THEME SONG alpha"}, {333, "Theme Song Alpha"}, {334, "Theme Song"},
        {335, "Theme So"}, {336, "Theme Sonf"}, {337, "Theme Song Alphabet"}};
    std::vector<std::string> statements;
    std::string insert = "INSERT INTO Cues(CueID,CueName,Type,IsMLM) VALUES";
    for (const auto& [id, title] : titles)
    {
        std::string quoted = "NULL";
        if (title)
        {
            quoted = "'";
            for (char c : *title)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            quoted += "'";
        }
        insert += (insert.back() == 'S' ? "(" : ",(") + std::to_string(id) + "," + quoted + ",'Music',0)";
    }
    statements.push_back(insert);
    statements.push_back("INSERT INTO Links SELECT CueID, 1 FROM Cues WHERE CueID > 300");
    statements.push_back("INSERT INTO Links VALUES(301,2),(305,3)");
    statements.push_back("UPDATE UserCueInfo SET UserNotes = 'a theme for the end' WHERE CueID IN (303, 322)");
    Run(statements);

    // Every cue the catalogue already had, with its title, joins the model.
    std::vector<std::pair<long, std::optional<std::string>>> all = titles;
    for (const std::string& row : Column(m_Database, "SELECT CueID || '|' || CueName FROM Cues WHERE CueID < 300"))
    {
        const size_t bar = row.find('|');
        all.emplace_back(std::stol(row.substr(0, bar)), row.substr(bar + 1));
    }
    const Ids everyCue = InTitleOrder(all);
    // The cues a search found, in the order of the model.
    const auto modelOrder = [&everyCue](const Ids& found) {
        Ids ordered;
        for (long id : everyCue)
            if (std::find(found.begin(), found.end(), id) != found.end())
                ordered.push_back(id);
        return ordered;
    };
    const auto holds = [](const Ids& found, const Ids& wanted) {
        return std::all_of(wanted.begin(), wanted.end(),
                           [&](long id) { return std::find(found.begin(), found.end(), id) != found.end(); });
    };

    const Ids whole = By(kEverything, eQueryUnset, {}, {});
    ASSERT_EQ(whole.size(), kAllFound.size() + titles.size());
    EXPECT_EQ(whole, modelOrder(whole)) << "the whole scope";
    EXPECT_EQ(Text(kEverything, ""), whole) << "no words";

    // One library (cues of two libraries listed once), and text found in titles, notes and
    // library names (the two parts of the first pass, merged) and by the second pass.
    const Ids inLibrary1 = By(kEverything, eQueryLibrary, "1", {});
    EXPECT_EQ(inLibrary1, modelOrder(inLibrary1)) << "library 1";
    Ids ours;
    for (const auto& [id, title] : titles)
        ours.push_back(id);
    EXPECT_TRUE(holds(inLibrary1, ours));

    const Ids theme = Text(kEverything, "theme");
    EXPECT_EQ(theme, modelOrder(theme)) << "theme";
    EXPECT_TRUE(holds(theme, {330, 301, 315, 302, 316, 317, 318, 324, 328, 329, 303, 322}));
    EXPECT_FALSE(holds(theme, {325})) << "Thème is another word";

    const Ids byLibraryName = Text(kEverything, "orchestral");
    EXPECT_EQ(byLibraryName, modelOrder(byLibraryName)) << "library 1 by its name";
    EXPECT_TRUE(holds(byLibraryName, inLibrary1));
    const Ids secondPass = Text(kEverything, "orchestral qqqq");
    EXPECT_EQ(secondPass, byLibraryName) << "the second pass";
}

TEST_F(SearchTest, SimilarCues)
{
    AddSimilarCues();
    // 120 has eight keywords: 121 shares seven, 126 and 122 six (by title); 123 only five;
    // 124 (licence KD) and 125 (no licence) are left out.
    const Ids similar = {120, 121, 126, 122};
    Ids cues;
    EXPECT_EQ(m_Database.QueryCuesLikeCue(cues, kEverything, 120), 0);
    EXPECT_EQ(cues, similar);
    EXPECT_EQ(Text(kEverything, "L120"), similar);
    EXPECT_EQ(Text({2}, "L120"), Ids{}); // library 1 is owned
    EXPECT_EQ(Text(kEverything, "L123"), Ids{});
    EXPECT_EQ(Text(kEverything, "L999"), Ids{});
}

TEST_F(SearchTest, AFailedStatementReportsItsCode)
{
    Ids cues{1};
    m_Database.Close();
    EXPECT_NE(m_Database.QueryCuesByString(cues, u"piano", kEverything), 0);
    EXPECT_TRUE(cues.empty());
    EXPECT_NE(m_Database.QueryCuesBy(cues, kEverything, eQueryUnset, nullptr, nullptr, eQueryUnset, nullptr, nullptr),
              0);
}

} // namespace

} // namespace libsql_database_search_test
