/*
 * Applies library changes that were put off until the right library manager was at hand. A
 * sound-file record holds only ids and looks up the cue and library when it is applied, so it
 * works on their present state.
 */
#include "store/packages/SLibraryUpdates.h"

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "store/update/SUpdateHost.h"

bool SLibraryUpdateOgg::ApplyUpdate(SLibraryMgr* library)
{
    if (library == nullptr)
        return false;
    if (m_lCueID != 0)
    {
        SCueInfo cue;
        if (library->GetCueFromID(m_lCueID, cue))
            library->VerifyAndUpdateCueStatus(cue);
    }
    if (m_bMarkOwned)
    {
        SLibraryInfo info;
        if (library->GetLibraryFromID(m_lLibraryID, info))
            info.SetOwned(true, library);
    }
    // An id the library no longer knows also counts as done, so its record does not wait for ever.
    return true;
}

bool SLibraryUpdateDBRebuild::ApplyUpdate(SLibraryMgr* library)
{
    if (m_bRebuildDatabase && library != nullptr)
        library->BuildWorkingLibraryFile(nullptr, nullptr, nullptr);
    if (m_bReloadHitFiles)
        SUpdateHost::Get().LoadHitFileInfo();
    return true;
}
