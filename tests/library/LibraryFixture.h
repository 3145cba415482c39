#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "library/database/SLibSQLDatabase.h"

namespace fixture {

namespace fs = std::filesystem;

/** A folder of its own under the system's temporary folder, removed with everything in it. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const fs::path& Path() const { return m_Path; }
    SFileSpec File(const std::string& relative) const;

private:
    fs::path m_Path;
};

SString Text(const std::string& utf8);
/** The first column of every row of a query, in order; a NULL reads as "<null>". */
std::vector<std::string> Column(const SSQLDatabase& database, const std::string& sql);
/** The first column of the first row; "" without a row. */
std::string Value(const SSQLDatabase& database, const std::string& sql);
/** The names of the tables, indexes or triggers ("table", "index", "trigger") of the main schema, sorted. */
std::vector<std::string> SchemaNames(const SSQLDatabase& database, const std::string& type);

/**
 * Writes a library database of the current structure with the program's own table code:
 * its signature, its catalogue date entry and the given INSERT statements.
 */
void MakeLibrary(const fs::path& file, const std::string& signature, const std::string& date,
                 const std::vector<std::string>& inserts);

/** One cue with its library link and one file: enough rows for every catalogue table to verify. */
std::vector<std::string> CueRows(long cueID, long libID, const std::string& name);

/**
 * Writes a library database of structure 4: `Libs` without `LicAgreePurchase`, `Hidden` and
 * `ReleaseDate`, `ContribLinks` without `IsArranger`, no `Purchase2`, `PreviewSKUs` or
 * `Groupings`, and its sales in `AppPurchase`.
 */
void MakeStructure4Library(const fs::path& file, const std::string& signature, const std::string& date);

/**
 * Writes a working database as an older program left it: `structure` 9 or 10 (no `Groupings`,
 * no `Locations.Flags`, no minor version) or 11 with `minor` 0 to 4 (`CueLicAgree` only from 3,
 * `Purchase2` only from 1). It holds the user's data: cue 5 a favourite with a note, library 3
 * owned, location 2.
 */
void MakeWorkingDatabase(const fs::path& file, long structure, long minor);

} // namespace fixture
