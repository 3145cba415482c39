// Avid marker lists imported as projects: tab-separated records whose time codes and comments
// become markers of a new project, as the import of an editor's marker export does.

#include <cstddef>
#include <cstdint>

#include "FuzzProject.h"
#include "project/import/SImporterBase.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::OpenProject(fuzz::WriteScratchFile("markers.txt", data, size), SImporterBase::kFlagAvid);
    return 0;
}
