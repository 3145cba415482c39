#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    Installs update packages and library downloads: unpacking, the package's list taken into
    the queue, and the record of packages placed in the update-packs folder.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdatePackages
{
public:
    explicit SUpdatePackages(SUpdateMgr& mgr);

    long ProcessTWUPFile(SUpdateInfo& entry, const SFileSpec& package);
    long ProcessTWDLFile(SUpdateInfo& entry, const SFileSpec& package);
    /** Deciphers ("…enc.TWUP") and queues the packages of a library download. */
    bool DecryptAddTWUPFiles(const std::vector<SFileSpec>& files, const SString& tie = SString());
    /** Unpacks an archive after checking every entry: 0 done, 1 failed, 2 no room or stopped. */
    long DecompressFile(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive);
    SFileSpec CreateTWUPWorkFolder(const SFileSpec& package) const;
    /**
        The library download's own step: reads the user-information file of the unpacked
        download and fetches the files it lists from the store with the session cookie into the
        work folder. False, with nothing listed, when the file is missing or names a path that
        is not a plain store path.
    */
    bool FetchLibraryDownload(const SFileSpec& workFolder, std::vector<SFileSpec>& files);
    /** Whether a file the updater writes under this name is a package in the update-packs folder,
        which bears its name only once it is recorded. */
    bool NeedsPlacedRecord(const SFileSpec& file) const;
    /** Records `content` as the package `named` is to be, with the trust of the entry being
        installed; true when `named` needs no record or the record was written. */
    bool RememberPlacedPackage(const SFileSpec& content, const SFileSpec& named) const;
    /** The temporary name in a file's own folder under which the updater writes it first. */
    static SFileSpec PlacingName(const SFileSpec& file);
    /** Gives a file written under its temporary name its own: a package is recorded first. False,
        and the temporary file deleted, when the record could not be written or the rename failed. */
    bool NamePlacedFile(const SFileSpec& placing, const SFileSpec& named) const;
    /** PlaceFile, through the temporary name when the destination needs a record; 0 on success. */
    int PlaceRecordedFile(const SFileSpec& source, const SFileSpec& destination, bool copy);
    /** DecompressFile, making the archive's folders inside the destination when asked. */
    long Unpack(const SFileSpec& archive, const SFileSpec& folder, bool deleteArchive, bool makeFolders);
    /**
        Unpacks a compressed entry's archive into its target's folder: every file of it is
        checked as a named one (inside the folder, none of the updater's own, a package only
        from the store), sub folders are kept, and the file the list names must be among them.
        The result code of a processor.
    */
    long UnpackEntryArchive(SUpdateInfo& entry, const SFileSpec& archive, const SFileSpec& target);
    /** The entries of a package's list copied into the queue, stripped of what a package may not say. */
    long ImportPackageEntries(SXMLCryptoBase& packageList, SXMLBase& target, const SFileSpec& workFolder,
                              eFormatType format, const SString& tie);

private:
    SUpdateMgr& m_Mgr;
};
