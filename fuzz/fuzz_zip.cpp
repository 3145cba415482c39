// Zip archives (downloaded library updates and blocking files): opened, their entries listed
// and every entry expanded into a folder of its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/jobs/SFileDecompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ClearScratchFolder();
    const auto archive = fuzz::WriteScratchFile("archive.zip", data, size);
    const auto folder = fuzz::ScratchFolder() / "out";
    std::error_code error;
    std::filesystem::create_directories(folder / "sub", error);
    if (error)
        return 0; // no room for the folder: nothing to learn from this input

    SFileDecompressor expander(SFileSpec(fuzz::Utf8(archive.string())), SFileSpec(fuzz::Utf8(folder.string()), true));
    if (expander.Open())
    {
        SFileSpec name;
        for (bool more = expander.FirstFileInArchive(&name); more; more = expander.NextFileInArchive(&name))
            name.GetPath();
        expander.Process();
        expander.Close();
    }
    return 0;
}
