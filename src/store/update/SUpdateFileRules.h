#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    The updater's rules for files: where an entry's target may lie, which files a queued step
    may touch, which paths are the updater's own, the sweep of work left by a run that ended
    unseen, the search of the application folder and the checks of a source file.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateFileRules
{
public:
    explicit SUpdateFileRules(SUpdateMgr& mgr);

    /**
        The target `folder`/`subFolder`/`fileName`, when the sub folder is relative without "..",
        the file name a plain name and not that of a library database's journal, and the joined path, resolved, stays inside the folder;
        otherwise false with the reason. Nothing is created.
    */
    static bool ResolveTarget(const SFileSpec& folder, const SString& subFolder, const SString& fileName,
                              SFileSpec& target, SString& reason);
    /** Whether an entry installs program code: into the application or plug-in folder, by a
        search of the application folder, or a binary file. */
    static bool IsCodeEntry(const SUpdateInfo& entry);
    /** Whether the open document may install program code: the queue, or the back end's list
        read from the store over TLS. */
    bool MayInstallCode() const;
    /** Whether one entry of the open document may install program code: the document may, and
        the entry is not marked as brought by a list that may not. */
    bool EntryMayInstallCode(const SUpdateInfo& entry) const;
    /** Whether a file name is a package's: the extension "twup" or "twdl" in any case. */
    static bool IsPackageFileName(const SString& name);
    /** Whether a file name is a library database's (the extension "twdb" in any case) or that of
        one of its journals ("Master.twdb-journal", "-wal", "-shm"), which are part of it. */
    static bool IsDatabaseFileName(const SString& name);
    /** Whether a file name is that of a library database's journal. */
    static bool IsDatabaseJournalName(const SString& name);
    /** Whether a path is one of the updater's own in the update-packs folder: a queue file, the
        record of placed packages, a file waiting under its temporary name, or inside a
        package's work folder. */
    bool IsUpdaterOwnPath(const SFileSpec& file) const;
    /**
        Whether a queued file step (a move, a copy or a removal) may touch a file: `source` for
        the file a move takes or a removal deletes, else the place a move puts it. Both must be
        plain files named without "." or ".." and reached through no link; neither may be one of
        the updater's own files, a package, a library database or one of its journals. A file taken or deleted lies
        in a package's work folder (what an update unpacked there); a file put lies in a library
        folder. False with the reason otherwise.
    */
    bool MayStepFile(const SFileSpec& file, bool source, SString& reason) const;
    /**
        At start, before any run: deletes what a run that ended unseen left in the update-packs
        folder, the package work folders that neither queue names, the files left under
        their temporary name and the temporaries of files written whole whose writer died (the
        record of placed packages, a queue). Nothing is deleted when a queue there cannot be read.
    */
    void RemoveLeftWork() const;
    /** The folder of the first file of that name (in any case) in the application folder and
        its sub folders, level by level and by name; links are not followed. Invalid when none. */
    SFileSpec FindInApplicationFolder(const SString& name) const;
    /** Whether a source file has the size and SHA-256 digest its entry gives (when it gives them). */
    static bool CheckSource(const SUpdateInfo& entry, const SFileSpec& source, SString& reason);
    /** The SHA-256 digest of a file in lower-case hexadecimal; empty when it cannot be read. */
    static SString Sha256OfFile(const SFileSpec& file);
    /** Whether a path lies inside the update-packs folder or a library folder (after resolving). */
    bool IsInOwnFolders(const SFileSpec& file) const;
    /** Deletes a file the updater may delete: only in its own folders. */
    bool DeleteOwnFile(const SFileSpec& file) const;

private:
    SUpdateMgr& m_Mgr;
};
