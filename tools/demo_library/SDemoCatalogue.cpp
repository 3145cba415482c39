/*
 * Writes demo catalogue databases with SQL statements that run through one small writer, which
 * reports the first failure. Both public writers go through WriteDatabase: it makes the tables in
 * a temporary file, lets a callback fill them inside one transaction, compacts the result, closes
 * it and only then puts it in place. For a library the callback writes the library row, then each
 * cue with its files, words, contributors and purchase options. Ids of words and contributors come
 * from one table numbered over the full demo set, so separately written databases agree on them.
 */
#include "demo_library/SDemoCatalogue.h"

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "foundation/files/SReplacementFile.h"
#include "library/database/SLibSQLDatabase.h"

namespace
{
/** Word and contributor ids shared by every demo library, so a merged catalogue has each once. */
constexpr long kFirstWordId = 90001;
// Words and contributors are counted separately, each in a table of its own, so both may start at
// the same number.
constexpr long kFirstContributorId = 90001;

// Cuts at the first colon: "Composer:First Last" gives "Composer" and "First Last". Later colons
// stay in the second part, and text without a colon goes whole into the first.
std::pair<std::string, std::string> Split(const std::string& text)
{
    const size_t colon = text.find(':');
    return {text.substr(0, colon), colon == std::string::npos ? std::string() : text.substr(colon + 1)};
}

/** Numbers every distinct keyword and contributor of all demo libraries in order of appearance. */
struct SDemoIds
{
    // The key is the whole entry with its type in front, so the same word under two types gets two
    // ids.
    std::map<std::string, long> words;
    std::map<std::string, long> contributors;

    SDemoIds()
    {
        // The small demo's libraries come first in the full set, so their ids are the same in both.
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
            for (const SDemoCue& cue : library.cues)
            {
                // The size is read before the insertion, and a word already present leaves the map
                // as it is. The first word gets 90001, a repeat changes nothing, and the next new
                // word gets 90002, with no gap.
                for (const std::string& word : cue.words)
                    words.emplace(word, kFirstWordId + static_cast<long>(words.size()));
                for (const std::string& contributor : cue.contributors)
                {
                    // The share after the last colon is cut off, so someone with 50 in one cue and
                    // 100 in another is still one contributor with one id.
                    const std::string who = contributor.substr(0, contributor.rfind(':'));
                    contributors.emplace(who, kFirstContributorId + static_cast<long>(contributors.size()));
                }
            }
    }
};

const SDemoIds& Ids()
{
    // Built on the first call and kept for the rest of the run, as numbering walks through every
    // library of the full set.
    static const SDemoIds ids;
    return ids;
}

SString DemoCatalogueText(const std::string& utf8)
{
    return FromUtf8(utf8);
}

std::string Number(double value)
{
    // Writes up to ten significant digits without trailing zeros, so 120.0 goes into the statement
    // as 120 and 92.5 as 92.5.
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

/** Runs the statements in order; the first failure is reported with its statement. */
class SWriter
{
  public:
    // Both arguments are kept as references, so the database and the error string must outlive the
    // writer.
    SWriter(const SLibSQLDatabase& database, SString& error) : m_Database(database), m_Error(error) {}

    bool Run(const std::string& sql, const SSQLValues& values = {})
    {
        // The values take the place of the question marks in their order. Texts travel this way,
        // so a quote in a cue name cannot break the statement. The error is left alone on success.
        const long code = m_Database.ExecuteCallback(sql.c_str(), values);
        if (code != 0)
            m_Error = DemoCatalogueText("SQLite error " + std::to_string(code) + " in: " + sql);
        return code == 0;
    }

  private:
    const SLibSQLDatabase& m_Database;
    SString& m_Error;
};

// Writes the cue row first and then the rows that refer to its id. It returns at the first failure
// and leaves undoing the earlier rows to the transaction around it.
bool WriteCue(SWriter& w, const SDemoLibraryInfo& library, const SDemoCue& cue)
{
    const std::string id = std::to_string(cue.id);
    const std::string mlm = cue.IsMultiLayer() ? "1" : "0";
    // The numbers are joined into the statement, while the five texts fill the five question marks
    // in order. Both tempo columns get the same value.
    if (!w.Run("INSERT INTO Cues(CueID,CueName,Type,Description,Description2,Lyrics,Company,Tempo,Tempo2,Intensity,"
               "PreviewURL,IsMLM,IsConsumer) VALUES(" +
                   id + ",?,?,?,?,'',?," + Number(cue.bpm) + "," + Number(cue.bpm) + "," +
                   std::to_string(cue.intensity) + ",NULL," + mlm + ",1)",
               {DemoCatalogueText(cue.name), DemoCatalogueText(cue.type), DemoCatalogueText(cue.description), DemoCatalogueText(cue.description2), DemoCatalogueText(kDemoCompany)}))
        return false;
    if (!w.Run("INSERT INTO Links(LinkCueID,LinkLibID) VALUES(" + id + "," + std::to_string(library.id) + ")"))
        return false;

    // The disc path names the file where the library's disc would hold it.
    auto discPath = [&](const std::string& name) { return DemoCatalogueText(library.volumeName + ":Sound Files:" + name + ".SDS"); };
    const std::string rate = std::to_string(SDemoCatalogue::RateClass(cue));
    const std::string main = SDemoCatalogue::MainFileName(cue);
    // The main file has NULL as layer name and order number, which tells it from the layer files
    // below. Its name is bound twice, once as it stands and once for SQL to turn into lower case.
    if (!w.Run("INSERT INTO Files(CueID,CDPath,Filename,FilenameLower,LayerName,OrderNum,Rate) VALUES(" + id +
                   ",?,?,lower(?),NULL,NULL," + rate + ")",
               {discPath(main), DemoCatalogueText(main), DemoCatalogueText(main)}))
        return false;
    for (size_t k = 0; k < cue.layers.size(); ++k)
    {
        // The shared naming function keeps this row in step with the blocking file, and k + 1
        // matches the layer number written there.
        const std::string layer = SDemoCatalogue::LayerFileName(cue, k);
        if (!w.Run("INSERT INTO Files(CueID,CDPath,Filename,FilenameLower,LayerName,OrderNum,Rate) VALUES(" + id +
                       ",?,?,lower(?),?," + std::to_string(k + 1) + "," + rate + ")",
                   {discPath(layer), DemoCatalogueText(layer), DemoCatalogueText(layer), DemoCatalogueText(cue.layers[k])}))
            return false;
    }

    for (const std::string& word : cue.words)
    {
        const auto [type, text] = Split(word);
        // The lookup throws for a word that was never numbered, so the cue must belong to the full
        // demo set that Ids() walks.
        const std::string wordId = std::to_string(Ids().words.at(word));
        // A word used by several cues is inserted by the first of them and ignored for the others,
        // which works because its id is the same each time. The link row is still added for each
        // cue.
        if (!w.Run("INSERT OR IGNORE INTO Words(WordID,Word,Type) VALUES(" + wordId + ",?,?)",
                   {DemoCatalogueText(text), DemoCatalogueText(type)}) ||
            !w.Run("INSERT INTO WordLinks(LinkCueID,LinkWordID) VALUES(" + id + "," + wordId + ")"))
            return false;
    }

    for (const std::string& contributor : cue.contributors)
    {
        // "Composer:First Last:50" is taken apart from the right: the share is 50 and the rest is
        // the key under which the id was given. The share goes into the statement as a bare
        // number, so each entry must end in one.
        const std::string who = contributor.substr(0, contributor.rfind(':'));
        const std::string share = contributor.substr(contributor.rfind(':') + 1);
        const auto [type, name] = Split(who);
        const size_t space = name.find(' ');
        // Only a composer's name with a space in it is divided, at the first space, so "First van
        // Last" becomes "First" and "van Last". Other types and single names go whole into the
        // last name.
        const bool person = type == "Composer" && space != std::string::npos;
        const std::string first = person ? name.substr(0, space) : std::string();
        const std::string last = person ? name.substr(space + 1) : name;
        const std::string contribId = std::to_string(Ids().contributors.at(who));
        if (!w.Run("INSERT OR IGNORE INTO Contribs(ContribID,FirstName,LastName,Type) VALUES(" + contribId + ",?,?,?)",
                   {DemoCatalogueText(first), DemoCatalogueText(last), DemoCatalogueText(type)}) ||
            !w.Run("INSERT INTO ContribLinks(LinkCueID,LinkContribID,Afil,Percent,IsArranger) VALUES(" + id + "," +
                   contribId + ",'ASCAP'," + share + ",0)"))
            return false;
    }

    // Both purchase tables get the same row. LibID stays NULL here, which marks the offer as one
    // for a single cue.
    for (const char* table : {"Purchase", "Purchase2"})
        if (!w.Run(std::string("INSERT INTO ") + table + "(CueID,LibID,Description,SKU,URL,Price) VALUES(" + id +
                       ",NULL,?,?,NULL,0)",
                   {DemoCatalogueText("Single cue: " + cue.name), DemoCatalogueText("TWD-" + id)}))
            return false;
    return true;
}

bool WriteLibrary(const SLibSQLDatabase& database, const SDemoLibraryInfo& library, SString& error)
{
    SWriter w(database, error);
    const std::string libId = std::to_string(library.id);
    const SMiscTable& misc = database.GetMiscTable();
    // The date is filed under the signature with "-Date" added, and the licence text under "Lic-"
    // with the licence code. The library row below names that same code, so the two must change
    // together.
    if (misc.SetMiscByCode(DemoCatalogueText(library.signature), ksMiscSignature) != 0 ||
        misc.SetMiscByCode(DemoCatalogueText(kDemoCatalogueDate), DemoCatalogueText(library.signature + "-Date")) != 0 ||
        misc.SetMiscByCode(DemoCatalogueText(kDemoLicenseText), DemoCatalogueText(std::string("Lic-") + kDemoLicenseCode)) != 0)
    {
        error = u"the library's signature, date and licence cannot be written";
        return false;
    }

    // The library row goes in before its cues, whose link rows carry its id.
    if (!w.Run("INSERT INTO Libs(LibID,LibName,Description,Company,VolName,Series,IsMLM,BlockingFilename,BlockingURL,"
               "LicAgree,LicAgreePurchase,LicenseFree,Hidden,ReleaseDate) VALUES(" +
                   libId + ",?,?,?,?,'Demo'," + (library.multiLayer ? "1" : "0") + ",?,NULL,?,?,1,0,?)",
               {DemoCatalogueText(library.name), DemoCatalogueText(library.description), DemoCatalogueText(kDemoCompany), DemoCatalogueText(library.volumeName),
                DemoCatalogueText(library.blockingName), DemoCatalogueText(kDemoLicenseCode), DemoCatalogueText(kDemoLicenseCode), DemoCatalogueText(kDemoCatalogueDate)}))
        return false;
    // The counterpart of the cue offers: here CueID is NULL and LibID is set.
    for (const char* table : {"Purchase", "Purchase2"})
        if (!w.Run(std::string("INSERT INTO ") + table + "(CueID,LibID,Description,SKU,URL,Price) VALUES(NULL," +
                       libId + ",?,?,NULL,0)",
                   {DemoCatalogueText("Whole library: " + library.name), DemoCatalogueText("TWD-" + libId)}))
            return false;

    for (const SDemoCue& cue : library.cues)
        if (!WriteCue(w, library, cue))
            return false;

    // A library database carries only the catalogue: the rows the triggers and the table
    // defaults made in the per-user tables go.
    return w.Run("DELETE FROM UserCueInfo") && w.Run("DELETE FROM UserLibInfo") && w.Run("DELETE FROM Locations");
}
} // namespace

int SDemoCatalogue::RateClass(const SDemoCue& cue)
{
    // Whole-number division drops the rest, so 44100 gives 44 and 22050 gives 22.
    return cue.Rate() / 1000;
}

std::string SDemoCatalogue::MainFileName(const SDemoCue& cue)
{
    return cue.name;
}

std::string SDemoCatalogue::LayerFileName(const SDemoCue& cue, size_t layer)
{
    // The layer index counts from 0, and one past the end throws instead of giving a wrong name.
    return cue.name + " " + cue.layers.at(layer);
}

namespace
{
/** Writes a catalogue database whole through a temporary file; `fill` writes its rows. */
bool WriteDatabase(const SFileSpec& file, SString& error, const std::function<bool(const SLibSQLDatabase&)>& fill)
{
    // Everything is written to the temporary file. The target's turn comes with Commit at the end,
    // so the early returns above it never ask for the replacement.
    SReplacementFile replacement(file);
    if (!replacement.GetTemporary().IsValid())
    {
        error = u"no temporary file can be made beside it";
        return false;
    }
    bool written = false;
    {
        // This scope makes sure the database object is gone before the file is moved into place.
        SLibSQLDatabase database;
        if (database.Create(replacement.GetTemporary(), true) != 0 || !database.CreateTables())
        {
            error = u"the tables cannot be created";
            return false;
        }
        SStDatabaseTransaction transaction(&database);
        // The callback sets the error text itself, so a false result needs no message here.
        written = fill(database);
        if (!written)
            transaction.SetFailed();
        // Finish is called after a failure as well, but its own error is reported only if the rows
        // were written; otherwise it would hide the first cause. The transaction must be over
        // before the compaction: SQLite refuses VACUUM inside one, and a new page size takes hold
        // in a database that already has tables only through that VACUUM.
        if (transaction.Finish() != 0 && written)
        {
            error = u"the rows cannot be committed";
            written = false;
        }
        // Small pages keep the sixteen tables and their indexes in a few kilobytes.
        if (written && (database.ExecuteCallback("PRAGMA page_size = 1024") != 0 || database.Vacuum() != 0))
        {
            error = u"the database cannot be compacted";
            written = false;
        }
        database.Close();
    }
    // Whichever step failed has already left its message in the error.
    if (!written)
        return false;
    if (replacement.Commit() != 0)
    {
        error = u"it cannot be put in place";
        return false;
    }
    return true;
}
} // namespace

bool SDemoCatalogue::Write(const SDemoLibraryInfo& library, const SFileSpec& file, SString& error)
{
    // The callback refers to the library and the error by reference, which holds because
    // WriteDatabase calls it before returning.
    return WriteDatabase(file, error,
                         [&](const SLibSQLDatabase& database) { return WriteLibrary(database, library, error); });
}

bool SDemoCatalogue::WriteMaster(const SFileSpec& file, SString& error)
{
    // Takes the same path as a library, but the callback writes just the signature and the date
    // under it, with no library or cue rows.
    return WriteDatabase(file, error, [&](const SLibSQLDatabase& database) {
        SWriter w(database, error);
        const SMiscTable& misc = database.GetMiscTable();
        if (misc.SetMiscByCode(DemoCatalogueText(kMasterSignature), ksMiscSignature) != 0 ||
            misc.SetMiscByCode(DemoCatalogueText(kDemoCatalogueDate),
                               DemoCatalogueText(std::string(kMasterSignature) + "-Date")) != 0)
        {
            error = u"the master's signature and date cannot be written";
            return false;
        }
        // Like a library database, it carries no per-user rows.
        return w.Run("DELETE FROM UserCueInfo") && w.Run("DELETE FROM UserLibInfo") && w.Run("DELETE FROM Locations");
    });
}
