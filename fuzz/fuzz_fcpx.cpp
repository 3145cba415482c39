// FCPX XML documents imported as projects: recognised by content, their markers and music
// placeholder clips read into a new project, as the import of an editor's export does.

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
    fuzz::OpenProject(fuzz::WriteScratchFile("edit.fcpxml", data, size), SImporterBase::kFlagFCPX);
    return 0;
}
