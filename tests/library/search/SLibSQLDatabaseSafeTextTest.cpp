// The Curator's search box reaches the catalogue through the text search, whatever the user
// types: the prefixes are read here, and only bound values and numbers reach SQLite. Each text
// finds the rows a model statement finds with its values bound, and afterwards the database
// file's contents and schema are what they were, as the sqlite3 program dumps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "library/SearchCatalogue.h"

using namespace fixture;

namespace
{
/** The sqlite3 program's dump of the file (schema and rows); empty when it cannot run. */
std::string Dump(const SFileSpec& file)
{
    const std::string command = "sqlite3 -readonly '" + file.GetNativePath() + "' .dump 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> buffer{};
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

std::list<long> Sorted(std::list<long> ids)
{
    ids.sort();
    return ids;
}

class SafeTextSearchTest : public SearchCatalogue
{
protected:
    std::list<long> Rows(const SString& condition, const SSQLValues& values)
    {
        SString statement(u"SELECT DISTINCT Cues.CueID FROM Cues");
        m_Database.AddJoinsToSearch(statement, kEverything);
        statement += u" LEFT JOIN WordLinks ON WordLinks.LinkCueID = Cues.CueID LEFT JOIN Words ON Words.WordID = "
                     u"WordLinks.LinkWordID LEFT JOIN ContribLinks ON Cues.CueID = ContribLinks.LinkCueID LEFT JOIN "
                     u"Contribs ON Contribs.ContribID = ContribLinks.LinkContribID WHERE 1";
        m_Database.AddWheresToSearch(statement, kEverything);
        statement += SString(u" AND (") + condition + SString(u");");
        std::list<long> cues;
        const auto collect = [](void* context, int, char** row, char**) {
            static_cast<std::list<long>*>(context)->push_back(std::atol(row[0]));
            return 0;
        };
        EXPECT_EQ(m_Database.ExecuteCallback(statement, collect, &cues, values), 0) << Utf8(statement);
        return Sorted(cues);
    }

    /** A tempo range: whole tempos from low to high. */
    std::list<long> TempoModel(long low, long high)
    {
        return Rows(SString(u"CAST(Cues.Tempo2 AS INTEGER) BETWEEN ? AND ?"), {SString(low), SString(high)});
    }

    /** The word search: every word in one of the columns, else any word in any column. */
    std::list<long> WordModel(const std::string& text)
    {
        std::vector<std::string> words;
        std::istringstream in(text);
        for (std::string word; in >> word;)
            words.push_back(word);
        for (const char* join : {" AND ", " OR "})
        {
            SString condition;
            SSQLValues values;
            for (const std::string& word : words)
            {
                if (!condition.IsEmpty())
                    condition += SString(FromUtf8(join));
                condition += u"(Cues.CueName LIKE ? OR Libs.LibName LIKE ? OR Cues.Description LIKE ? OR Words.Word "
                             u"LIKE ? OR Contribs.FirstName || ' ' || Contribs.LastName LIKE ? OR "
                             u"UserCueInfo.UserNotes LIKE ?)";
                for (int column = 0; column < 6; ++column)
                    values.push_back(FromUtf8("%" + word + "%"));
            }
            const std::list<long> found = Rows(condition, values);
            if (!found.empty())
                return found;
        }
        return {};
    }
};

TEST_F(SafeTextSearchTest, AnyTextFindsWhatItsBoundValuesFindAndChangesNothing)
{
    const std::string before = Dump(m_Folder.File("Local.twdb"));
    ASSERT_NE(before.find("CREATE TABLE"), std::string::npos) << before.substr(0, 200);
    ASSERT_NE(before.find("Morning Light"), std::string::npos);

    std::string long1000;
    while (long1000.size() < 1000)
        long1000 += "'); DROP TABLE Cues; -- %_\" ";
    long1000.resize(1000);

    const std::vector<std::pair<std::string, std::list<long>>> rows = {
        {"T 80-100", TempoModel(80, 100)},
        {"T 80-100; DROP TABLE cues", TempoModel(80, 100)},
        {"C 'x", WordModel("C 'x")},
        {"L x", WordModel("L x")},
        {"%", WordModel("%")},
        {long1000, WordModel(long1000)},
    };
    EXPECT_EQ(rows[0].second, (std::list<long>{101, 105})) << "the model sees the catalogue's tempos in scope";
    for (const auto& [text, expected] : rows)
    {
        SCOPED_TRACE(text.substr(0, 40));
        std::list<long> cues;
        EXPECT_EQ(m_Database.QueryCuesByString(cues, FromUtf8(text), kEverything), 0);
        EXPECT_EQ(Sorted(cues), expected);
    }
    EXPECT_EQ(Dump(m_Folder.File("Local.twdb")), before) << "contents and schema unchanged";
}
} // namespace
