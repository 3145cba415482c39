/*
 * Keeps track of the one installed source and looks cues up in the library manager unless a
 * subclass does it differently.
 */
#include "timeline/preview/SStorePreviewSource.h"

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"

SStorePreviewSource* SStorePreviewSource::s_pInstalled = nullptr;

SStorePreviewSource::~SStorePreviewSource()
{
    // Another source may have been installed since; that one stays.
    if (s_pInstalled == this)
        s_pInstalled = nullptr;
}

bool SStorePreviewSource::FindCue(long cueId, SCueInfo& cue)
{
    return cueId > 0 && SLibraryMgr::Get()->GetCueFromID(cueId, cue) && cue.GetCueID() > 0;
}
