#pragma once

// What the targets that open projects share: the program's folders (library database,
// preferences) in the scratch folder, no message boxes, and a project document opened from a
// file the way the program opens one, silently, then thrown away with what it left behind.

#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SProjectData.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "ui/dialogs/SMessageDialog.h"

namespace fuzz
{
/** Once per process: the program's folders in the scratch folder and a silent run mode. */
inline void InitializeProgramFolders()
{
    const std::filesystem::path& scratch = ScratchFolder();
    for (const char* name : {"common", "home", "config", "data", "applications"})
        std::filesystem::create_directories(scratch / name);
    ::setenv("TW_COMMON_FOLDER", (scratch / "common").c_str(), 1);
    ::setenv("HOME", (scratch / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    ::setenv("TW_APPLICATIONS_FOLDER", (scratch / "applications").c_str(), 1);
    SLocation::Get()->InitializeFolders();
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SMessageDialog::SetRunMode(silent);
    STimeParser::SetActualFrameRate(30);
    SXMLDatabase::InitializeXMLFramework();
}

/** What one opened document leaves behind: its sound files and the queued change messages. */
inline void ForgetOpenedDocument()
{
    SSoundFileMgr::Destroy();
    // Changes queue messages for the main thread; no one flushes them here.
    SBroadcast::Destroy();
    SChanges::m_ulSuspendChanges = 0;
}

/** Opens the file into a new project document with the flags, silently, and walks the result. */
inline void OpenProject(const std::filesystem::path& path, std::uint32_t flags)
{
    {
        SRunModeInfo silent;
        silent.m_bSilent = true;
        SResult result;
        SProjectData document;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        if (document.Open(SFileSpec(Utf8(path.string())), SBitFlags(flags), saveType, &silent, &result) == 0)
        {
            document.GetLatestElementEnd();
            document.GetLeftEdgeOffset();
        }
        document.Destroy();
    }
    ForgetOpenedDocument();
}
} // namespace fuzz
