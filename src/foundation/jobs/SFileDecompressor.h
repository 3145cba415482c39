#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SProgressBoxBase;
class SReplacementFile;
class SRawFile;

/**
    Expands every entry of a zip archive into a folder. Entry names are used as they are: unless
    asked to make folders, no folders are made, so an entry inside a folder of the archive needs
    that folder to exist, and a folder entry (a name ending in "/") fails. Names that would lead
    outside the folder (absolute, or holding "..") are refused. Each entry
    is written beside its destination and takes its place when it is complete, so a failed
    entry leaves an older file of that name untouched. Expanding stops at the first entry that
    fails, or when the user cancels in the progress box.
*/
class SFileDecompressor
{
public:
    SFileDecompressor(const SFileSpec& archive, const SFileSpec& destinationFolder);
    SFileDecompressor(const SFileDecompressor&) = delete;
    SFileDecompressor& operator=(const SFileDecompressor&) = delete;
    virtual ~SFileDecompressor();

    /** A progress box to report to (not owned) and its progress line. */
    void SetProgressBox(SProgressBoxBase* progress, const SString& message);
    /**
        Opens the archive (valid arguments replace the stored references), totals the entries'
        sizes and selects the first entry; true when the archive opened.
    */
    bool Open(const SFileSpec& archive = SFileSpec(), const SFileSpec& destinationFolder = SFileSpec());
    /** Expands every entry; true when all were expanded, false after a failed entry or a cancel. */
    bool Process();
    /** Closes the archive and any output file. */
    bool Close();
    /** Selects the first entry; its name (inside the destination folder) when asked. */
    bool FirstFileInArchive(SFileSpec* name = nullptr);
    /** Selects the next entry; its name when asked. */
    bool NextFileInArchive(SFileSpec* name = nullptr);
    /** Writes the selected entry into the destination folder. */
    bool ExpandCurrentFile();

    /**
        Checks every entry of the open archive before anything is written: a name that is
        relative, without "." or ".." and not cut short, no symbolic link, a destination that
        stays inside the destination folder after links are followed, at most the entry cap and
        at most the size cap in all. False, with the reason, at the first entry that fails.
    */
    bool CheckArchive(SString* reason = nullptr);
    /** With checking on, Process writes nothing unless CheckArchive passes, and stops an
        archive that expands beyond the size cap. */
    void SetCheckFirst(bool check) { m_checkFirst = check; }
    /** The caps of CheckArchive. */
    void SetLimits(uint64_t maxEntries, int64_t maxTotalBytes);
    /** Folder entries, and the folders an entry lies in, are made inside the destination folder
        (after the same checks as every entry). */
    void SetMakeFolders(bool make) { m_makeFolders = make; }
    /**
        The names of the open archive's entries in archive order, as UTF-8 relative paths
        (a folder entry's with its "/"); false, with what was read so far, when an entry
        cannot be read.
    */
    bool GetEntryNames(std::vector<std::string>& names);

    static constexpr uint64_t kDefaultMaxEntries = 10000;
    static constexpr int64_t kDefaultMaxTotalBytes = int64_t(8) << 30;

    /** Entries are read in pieces of this many bytes. */
    static constexpr unsigned kPieceBytes = 256000;
    /** Within an entry the progress box is updated after this many bytes. */
    static constexpr int64_t kProgressStepBytes = 4194304;

private:
    // The destination of the selected entry; invalid for names that would leave the folder.
    // A folder entry's destination is the folder, without its trailing "/".
    SFileSpec CurrentDestination(bool* isFolder = nullptr);
    // The selected entry's name as UTF-8; false when it cannot be read.
    bool CurrentName(std::string& name);
    void UpdateProgressValue();

    SFileSpec m_archive;
    SFileSpec m_destinationFolder;
    std::unique_ptr<SRawFile> m_output;
    std::unique_ptr<SReplacementFile> m_replacement;
    void* m_zip = nullptr; // minizip's unzFile
    SProgressBoxBase* m_progress = nullptr;
    SString m_message;
    int64_t m_bytesExpanded = 0;
    int64_t m_totalSize = 0;
    bool m_checkFirst = false;
    bool m_makeFolders = false;
    uint64_t m_maxEntries = kDefaultMaxEntries;
    int64_t m_maxTotalBytes = kDefaultMaxTotalBytes;
};
