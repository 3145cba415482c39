#pragma once
// Shared libraries the loader finds broken, for a new start of the test program.

#include <string>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

/**
    For each name, a file of that name that is no library, in a folder put first on the loader's
    search path (LD_LIBRARY_PATH) while this lives. The loader reads the path when a program
    starts, so only programs started meanwhile meet the broken files: a death test's child
    (threadsafe style, a new start of the test program), not the running test. The library is
    then there but cannot be opened, as a damaged or foreign copy of it would be.
*/
class MaskedLibraries
{
public:
    explicit MaskedLibraries(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            m_Folder.Write(name, "not a shared library\n");
        m_Environment.Set("LD_LIBRARY_PATH", m_Folder.Path());
    }

    /** The folder of the broken files. */
    std::string Folder() const { return m_Folder.Path(); }

private:
    TempTree m_Folder;
    ScopedEnvironment m_Environment;
};
