// Project files: the document's XML read, its tracks and elements made, the files it names
// looked for (never asked for), as opening a project from disk does.

#include <cstddef>
#include <cstdint>

#include "FuzzProject.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::OpenProject(fuzz::WriteScratchFile("project.qvr", data, size), 0);
    return 0;
}
