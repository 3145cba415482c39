#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    Installs one entry of the manager's open document: chooses its processor and runs the
    instructions, sound files, file moves and plain files.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateEntryProcessor
{
public:
    explicit SUpdateEntryProcessor(SUpdateMgr& mgr);

    /** Installs one entry: 0 done, 1 failed (the run goes on), 2 the run stops. */
    long ProcessUpdate(SUpdateInfo& entry);
    long ProcessInstruction(SUpdateInfo& entry);
    long ProcessSoundFile(SUpdateInfo& entry, const SFileSpec& source);
    long ProcessFileMoves(SUpdateInfo& entry);
    long ProcessFile(SUpdateInfo& entry, const SFileSpec& source);
    /** Refuses an entry that did not pass the updater's checks: logged, the run's error text
        names it, and it is discarded as refused. */
    void RefuseEntry(SUpdateInfo& entry, const SString& reason);
    void Message(const char* key, const SString& text) const;
    /** The progress box's lines, when there is one. */
    void Progress(const SString& message) const;
    /** Moves (or copies) a file into place framed by message 38; 0 on success. */
    int PlaceFile(const SFileSpec& source, const SFileSpec& destination, bool copy);

private:
    SUpdateMgr& m_Mgr;
};
