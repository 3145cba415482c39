#pragma once

#include "store/packages/SLibraryUpdateBase.h"

/**
    A purchased sound file installed in the background: the cue whose status the library
    re-checks once the file is in place, and the library to mark owned.
*/
class SLibraryUpdateOgg : public SLibraryUpdateBase
{
public:
    SLibraryUpdateOgg() = default;
    explicit SLibraryUpdateOgg(long cueId) : m_lCueID(cueId) {}

    bool ApplyUpdate(SLibraryMgr* library) override;

    void SetMarkOwned(long libraryId)
    {
        m_lLibraryID = libraryId;
        m_bMarkOwned = true;
    }
    long GetCueID() const { return m_lCueID; }
    long GetLibraryID() const { return m_lLibraryID; }
    bool GetMarkOwned() const { return m_bMarkOwned; }

private:
    bool m_bMarkOwned = false;
    long m_lCueID = 0;
    long m_lLibraryID = 0;
};

/** The catalogue rebuild and hit-file reload a background run leaves for later. */
class SLibraryUpdateDBRebuild : public SLibraryUpdateBase
{
public:
    SLibraryUpdateDBRebuild(bool rebuildDatabase, bool reloadHitFiles)
        : m_bRebuildDatabase(rebuildDatabase), m_bReloadHitFiles(reloadHitFiles)
    {
    }

    bool ApplyUpdate(SLibraryMgr* library) override;

    bool GetRebuildDatabase() const { return m_bRebuildDatabase; }
    bool GetReloadHitFiles() const { return m_bReloadHitFiles; }

private:
    bool m_bRebuildDatabase = false;
    bool m_bReloadHitFiles = false;
};
