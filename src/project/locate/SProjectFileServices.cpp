#include "project/locate/SProjectFileServices.h"

#include "project/locate/SLocatorBase.h"

SFileSpec SProjectFileServices::LocateFile(const SFileSpec& saved, const SFileSpec& projectFile, bool& relocated,
                                           const SRunModeInfo* runMode, SResult* result)
{
    SFileSpec file = saved;
    SLocatorBase locator;
    if (locator.ResolveAndLocateSpec(file, projectFile, &relocated, runMode, result) != 0)
    {
        // Still missing: the registry keeps a placeholder under the saved path.
        relocated = false;
        return saved;
    }
    return file;
}
