#pragma once

#include "project/locate/SLocatorBase.h"

class SDataBlock;

/**
    The locator of files named by alias records (the audio files and the reference video of
    legacy projects). The record's stored path is used when it leads to an existing file; else
    the record's target name is looked for beside the reference file (the legacy project), in
    the folder the user chose last and, when asked, in the music library; only then is the user
    asked to choose the file. Nothing here mounts a volume or contacts a server because of an
    alias: the record's volume and server fields are not used. Main thread only.
*/
class SLocator : public SLocatorBase
{
public:
    /**
        0 with `out` naming the found file; -50 for no record or bytes that are no alias record;
        -43 when the file is not found and the user did not choose one (in a run without
        message boxes the user is never asked and the result's code becomes 13). The record
        is never changed, so aliasChanged (when given) becomes false.
    */
    int ResolveAndLocateSoundFile(const SDataBlock* alias, bool libraryLookup, bool* aliasChanged, SFileSpec& out,
                                  const SFileSpec& reference = SFileSpec(), const SRunModeInfo* runMode = nullptr,
                                  SResult* result = nullptr);
};
