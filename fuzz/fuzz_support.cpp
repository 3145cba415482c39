// Library support files in XML, as the library manager meets them in the user's folders:
//  - the version of a blocking file (BLX) or an SDX enabler compared with that of a file
//    without one (SFileVersioner);
//  - the user-data files of the two earlier product versions ("UserData.SXL",
//    "UserData4.sxl") migrated into the working database (folders, owned libraries,
//    favourites, notes);
//  - the input as the blocking file of a library of the catalogue, from which the blocking
//    manager prepares its cues' blockings with the catalogue's tempos and scales them for
//    stretched sounds (SBlockingMgr).
// The working database starts each input as it was made once at the start.
//
// This target takes inputs up to 4 MB from the start, with 20 s for one (fuzz/support.options):
// the support files are read whole, and their size is where an importer's time went before.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzProject.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/system/SLocation.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/database/SFileVersioner.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"

namespace fs = std::filesystem;

namespace
{
constexpr long kLibraryID = 1;
const char* const kLibraryName = "Fuzz Library";

fs::path Folder(eFolderLocation type)
{
    return SLocation::Get()->GetFolder(type).GetNativePath();
}

SFileSpec Spec(const fs::path& path)
{
    return SFileSpec(fuzz::Utf8(path.string()));
}

/** The Libraries folder as it was after the start, kept aside. */
const fs::path& PristineLibraries()
{
    static const fs::path folder = fuzz::ScratchFolder().parent_path() /
                                   (fuzz::ScratchFolder().filename().string() + "-libraries");
    return folder;
}

void RestoreLibraries()
{
    SLibraryMgr::Destroy();
    std::error_code ignored;
    fs::remove_all(Folder(eLibrariesFolder), ignored);
    fs::copy(PristineLibraries(), Folder(eLibrariesFolder), fs::copy_options::recursive, ignored);
    SLibraryMgr::Get()->Initialize(false);
}

void CompareVersions(const fs::path& input, const char* extension)
{
    const fs::path folder = fuzz::ScratchFolder() / extension;
    fs::create_directories(folder);
    const fs::path copy = folder / (std::string("input.") + extension);
    const fs::path none = folder / (std::string("none.") + extension);
    std::error_code ignored;
    fs::copy_file(input, copy, fs::copy_options::overwrite_existing, ignored);
    fuzz::WriteScratchFile(std::string(extension) + "/none." + extension, reinterpret_cast<const uint8_t*>("<x/>"), 4);
    SFileVersioner::CompareVersions(Spec(copy), Spec(none));
}

void PrepareBlockings()
{
    SBlockingMgr::Destroy();
    for (const long cueID : {1L, 2L, 101L, 300L, 900201L, 900202L})
        for (const auto& [tempo, tempo2] : {std::pair{120.0f, 120.0f}, std::pair{100.0f, 130.0f}})
        {
            SCueInfo cue;
            cue.SetCueID(cueID);
            cue.SetLibraryID(kLibraryID);
            cue.SetLibraryName(fuzz::Utf8(kLibraryName));
            cue.SetTempo(tempo);
            cue.SetTempo2(tempo2);
            for (const float ratio : {1.0f, 1.25f})
            {
                SStretchSettings stretch;
                stretch.SetTempoRatio(ratio);
                SBlockingMgr::Get()->LoadVerifyBlockingFile(cue, STime(32.0), stretch);
            }
        }
    SBlockingMgr::Destroy();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    SLibraryMgr::Get()->Initialize(false);
    SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
        "INSERT OR REPLACE INTO Libs(LibID,LibName,Hidden,ReleaseDate,BlockingFilename) "
        "VALUES(1,'Fuzz Library',0,'2010-01-01','fuzz')");
    SLibraryMgr::Destroy();
    std::error_code ignored;
    fs::remove_all(PristineLibraries(), ignored);
    fs::copy(Folder(eLibrariesFolder), PristineLibraries(), fs::copy_options::recursive, ignored);
    std::atexit([] {
        std::error_code ignoredAtExit;
        fs::remove_all(PristineLibraries(), ignoredAtExit);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ClearScratchFolder();
    RestoreLibraries();
    const fs::path input = fuzz::WriteScratchFile("input.xml", data, size);
    CompareVersions(input, "BLX");
    if (size < 65536) // the same reader: large inputs are read once
        CompareVersions(input, "SDX");

    const fs::path libraries = Folder(eLibrariesFolder);
    std::error_code ignored;
    fs::copy_file(input, libraries / "UserData.SXL", fs::copy_options::overwrite_existing, ignored);
    fs::copy_file(input, libraries / "UserData4.sxl", fs::copy_options::overwrite_existing, ignored);
    SLibraryMgr::Get()->MigrateUserDataFromQVR3(nullptr, nullptr);
    SLibraryMgr::Get()->MigrateUserDataFromQVR4(nullptr, nullptr);

    const fs::path encoding = Folder(eEncodingFolder);
    fs::create_directories(encoding, ignored);
    fs::copy_file(input, encoding / "fuzz.BLX", fs::copy_options::overwrite_existing, ignored);
    PrepareBlockings();
    fs::remove(encoding / "fuzz.BLX", ignored);
    fuzz::ForgetOpenedDocument();
    return 0;
}
