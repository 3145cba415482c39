#pragma once
// Alias records: how legacy projects refer to their audio files and their reference video.

#include <cstddef>
#include <functional>
#include <string>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SDataBlock;

/**
    The candidate places where the file of an alias record is looked for, besides the place
    the record itself names.
*/
struct SAliasSearchPlaces
{
    /** The file that holds the alias (the legacy project): its folder is searched. */
    SFileSpec referenceFile;
    /** The file the user chose last in a locate panel: its folder is searched. */
    SFileSpec lastChosenFile;
    /**
        Looks the target name up in the music library and gives the file to play for the cue of
        that name; empty for no library lookup. It receives a name, not a path.
    */
    std::function<bool(const SString& targetName, SFileSpec& found)> libraryLookup;
};

/**
    The parts of an alias record that this platform can use: the name of the file it names
    (its target) and the POSIX path stored with it. Volume identities, catalogue node IDs and
    server addresses mean nothing here and are skipped.

    The record (every number big-endian): a 4-byte application code, the 16-bit size of the
    record, the 16-bit version (2 or 3), the kind (0 file, 1 folder), then for version 2 a
    fixed part up to byte 150 that holds the target's name as a Pascal string at byte 50, for
    version 3 a fixed part up to byte 58; then tagged values (16-bit tag, 16-bit length, the
    value, a pad byte after an odd length) up to the tag -1. Tag 14 holds the target's name in
    UTF-16 (a 16-bit count of units, then the units), tag 18 the POSIX path in UTF-8.

    Parse checks every length against the bytes of the record before reading: a record size
    beyond the bytes given, a Pascal string or a tagged value running past its room is an error.

    Finding the file never mounts a volume and never contacts a server: it looks only at file
    systems that are mounted already, and skips automounted places.
*/
class SAliasRecord
{
public:
    enum eError : int
    {
        kNoErr = 0,
        kFileNotFound = -43,
        kParamErr = -50, ///< no record, or bytes that are no alias record
    };

    /** Where Locate found the file. */
    enum class ePlace
    {
        none,
        storedPath,   ///< the path stored in the record
        besideReference,
        lastChosenFolder,
        library,
    };

    /** Reads a record; 0, or kParamErr for bytes that are no well-formed alias record. */
    static int Parse(const void* bytes, std::size_t size, SAliasRecord& alias);
    /** Reads the record of a block; kParamErr for none. */
    static int Parse(const SDataBlock* block, SAliasRecord& alias);

    int GetVersion() const { return m_Version; }
    bool IsFolder() const { return m_bFolder; }
    /** The target's name: the UTF-16 name when stored, else the Pascal name (Mac Roman). */
    const SString& GetTargetName() const { return m_TargetName; }
    /** The stored POSIX path in UTF-8; "" when the record holds none. */
    const std::string& GetPOSIXPath() const { return m_POSIXPath; }

    /**
        The stored path as a file reference on this machine, when it can be reached without
        mounting anything: "/Volumes/<name>/…" becomes the path inside the volume of that name
        when one is mounted; a path on an automounted file system is not used. Invalid when
        there is no such path.
    */
    SFileSpec GetStoredLocation() const;

    /**
        Finds the target: at the stored location, then by its name beside the reference file,
        in the folder of the file the user chose last, and in the music library. Returns 0 with
        `found` naming an existing file, or kFileNotFound. A target name that cannot be a file
        name (empty, ".", "..") is looked up in none of the named places.
    */
    int Locate(const SAliasSearchPlaces& places, SFileSpec& found, ePlace* where = nullptr) const;

private:
    int m_Version = 0;
    bool m_bFolder = false;
    SString m_TargetName;
    std::string m_POSIXPath;
};
