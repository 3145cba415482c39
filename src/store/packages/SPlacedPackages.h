#pragma once

#include <string>
#include <vector>

#include "foundation/files/SFileSpec.h"

/**
    The packages (".twup", ".twdl") the updater itself wrote into the update-packs folder from a
    list, each with the trust of that list: whether the list could install program code. The
    start-up check queues a package it finds there with the trust of its record; a package
    without one (or whose content is no longer what the updater wrote) is one the user put
    there. The records lie in one file of the folder ("Placed Packages", this user's alone),
    written whole; no list may name it.
*/
class SPlacedPackages
{
public:
    /** The records of the packages in a folder. */
    explicit SPlacedPackages(const SFileSpec& folder);

    /** The record file's name. */
    static constexpr const char* kFileName = "Placed Packages";

    /** Records a package the updater wrote into the folder, with the trust of its list; false when the record could not be written. */
    bool Remember(const SFileSpec& package, bool mayInstallCode) const;
    /**
        Records the content of a file the updater is about to give a package's name in the
        folder: the record is written before the file bears the name, so that no package the
        updater placed is ever there without it. The record of a file that bears the name now
        is kept while that file is there. False when the record could not be written.
    */
    bool Remember(const SFileSpec& content, const SString& name, bool mayInstallCode) const;
    /** Whether the updater wrote the package as it now is; `mayInstallCode` then gives the trust of its list. */
    bool Find(const SFileSpec& package, bool& mayInstallCode) const;
    /** Drops the records of packages that are no longer in the folder. */
    void Prune() const;

private:
    struct Record
    {
        std::string name;   // the package's file name, UTF-8
        std::string digest; // its SHA-256 digest when it was written
        bool mayInstallCode = false;
    };
    std::vector<Record> Read() const;
    bool Write(const std::vector<Record>& records) const;
    std::string RecordFile() const;

    std::string m_Folder;
};
