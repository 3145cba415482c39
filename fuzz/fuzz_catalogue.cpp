// Library databases (SQLite files from library discs and downloads): one opened as the
// catalogue's working database, which replaces it when it is damaged or of another structure,
// and one merged into a fresh working database as a library of its folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/files/SFileSpec.h"
#include "library/database/SLibSQLDatabase.h"

namespace fs = std::filesystem;

namespace
{
SFileSpec Spec(const fs::path& path)
{
    return SFileSpec(fuzz::Utf8(path.string()));
}

/** A working database with every table, made once and copied for each input. */
const fs::path& EmptyWorkingDatabase()
{
    static const fs::path path = [] {
        const fs::path made = fuzz::ScratchFolder() / "Empty.twdb";
        SLibSQLDatabase database;
        bool changed = false;
        database.OpenAndCheckStructure(Spec(made), changed);
        return made;
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const fs::path& empty = EmptyWorkingDatabase();
    const fs::path folder = fuzz::ScratchFolder() / "Libraries";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directory(folder);

    // As the working database: kept, upgraded or replaced.
    {
        const fs::path working = folder / "Opened.twdb";
        fs::copy_file(fuzz::WriteScratchFile("input.twdb", data, size), working);
        SLibSQLDatabase database;
        bool changed = false;
        if (database.OpenAndCheckStructure(Spec(working), changed))
            database.VerifyTables();
    }
    fs::remove_all(folder, ignored);
    fs::create_directory(folder);

    // As a library database beside a fresh working database.
    fs::copy_file(empty, folder / "Local.twdb");
    fs::copy_file(fuzz::ScratchFolder() / "input.twdb", folder / "Master.twdb");
    SLibSQLDatabase database;
    bool changed = false;
    if (database.OpenAndCheckStructure(Spec(folder / "Local.twdb"), changed))
        database.Update(true);
    return 0;
}
