#pragma once

#include "foundation/time/SDateTime.h"
#include "foundation/sql/SSQLTable.h"

/**
 * `Misc`: the key/value pairs of a library database: the default location, the structure
 * and minor versions, and, in library databases, the signature, the catalogue date of each
 * signature ("<signature>-Date") and the licence texts.
 */
class SMiscTable : public SSQLTable
{
public:
    explicit SMiscTable(SSQLDatabase& database);

    SString GetCreateString() const override;
    SString GetCreateIndexString() const override;
    long CopyTable(long version, eTablePriority priority) const override;
    long CreateDefaultEntries() const override;
    long DeleteDataFromTable() const override;

    /** Creates or replaces the entry `code`. */
    long SetMiscByCode(const SString& value, const SString& code) const;
    /** The entry `code` of this database, or of the attached one when `other`; empty when missing. */
    long QueryMiscByCode(SString& value, const SString& code, bool other) const;

    /** "Structure" as a number; 0 when missing. */
    long GetStructureVersion(bool other) const;
    /** "MinorVersion" of this database; 0 when missing. */
    long GetMinorVersion() const;
    SString GetFileSignature(bool other) const;
    /** The entry "<signature>-<suffix>". */
    SString GetFileInfo(const SString& signature, const SString& suffix, bool other) const;
    /** The catalogue date recorded for a signature; invalid when missing or unreadable. */
    SDateTime GetFileDate(const SString& signature, bool other) const;
    /** The catalogue date of this database's own signature. */
    SDateTime GetFileDate() const;
    /**
     * With a library database attached as OTHER: its structure number, its catalogue date,
     * and the date this database records for the same signature.
     */
    void ReadStructureAndDates(long& structure, SDateTime& otherDate, SDateTime& localDate) const;

    /** What the start's check reads of an attached library database and of this one. */
    struct LibraryEntries
    {
        long structure = 0;  ///< the library's "Structure" as a number; 0 when missing
        SString signature;   ///< the library's "Signature"
        SString date;        ///< the library's "<signature>-Date"
        SString localDate;   ///< this database's "<signature>-Date"
        SString mergeFailed; ///< this database's "<signature>-MergeFailed"
    };
    /**
     * With a library database attached as OTHER: the entries that QueryMiscByCode reads one
     * by one, in two statements. An entry that is missing, or that a failing statement could
     * not read, is empty. Without a structure (no "Structure", or no `Misc` at all) the file is
     * no library to merge, and only its structure and signature are read.
     */
    LibraryEntries ReadLibraryEntries() const;
};

/** The `Misc` codes. */
extern const SString ksMiscDefaultLocation; ///< "DefaultLocation"
extern const SString ksMiscStructure;       ///< "Structure"
extern const SString ksMiscMinorVersion;    ///< "MinorVersion"
extern const SString ksMiscSignature;       ///< "Signature"
extern const SString ksMiscDate;            ///< "Date", the suffix of a date entry
/** "MergeFailed", the suffix of the entry that holds the date of a library version that failed to merge. */
extern const SString ksMiscMergeFailed;
/** The structure and minor version this program writes. */
constexpr long kCurrentStructureVersion = 11;
constexpr long kCurrentMinorVersion = 4;
