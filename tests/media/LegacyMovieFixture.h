#pragma once
// A writer of legacy movie-based projects for tests: atom containers written with the
// program's own atom classes, alias records, and a minimal QuickTime movie file whose user
// data holds them. No real legacy files exist here, so every legacy fixture is built with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace legacymovie
{
using Bytes = std::vector<unsigned char>;

/** A four-character code. */
constexpr uint32_t Code(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

/** One child value of a legacy atom, in the value encodings of the atom classes. */
struct Param
{
    enum class Kind
    {
        longValue,
        range,
        text,
        bytes
    };

    uint32_t type = 0;
    Kind kind = Kind::longValue;
    long value = 0;                ///< a long
    long startSample = 0;          ///< a range, in samples at 44100 Hz
    long endSample = 0;
    std::string text;              ///< a string, UTF-8 (written as Mac Roman)
    Bytes bytes;                   ///< raw bytes (alias records)

    static Param Long(uint32_t type, long value);
    static Param Range(uint32_t type, long startSample, long endSample);
    static Param Text(uint32_t type, std::string utf8);
    static Param Raw(uint32_t type, Bytes bytes);
};

/** The values of one atom, in the order they are written. */
using Record = std::vector<Param>;

/** A container whose root atom holds the record's values (as 'sDoc' and 'filL' are kept). */
Bytes ParamsContainer(const Record& record);

/**
    A container whose root holds one atom of the element type per record, each holding that
    record's values (as 'seqL', 'marK' and 'volU' are kept). A container version other than 0
    also tags the root with 'VrsA' (the application version) and 'VrsC' (that version), as a
    new marker list does.
*/
Bytes ArrayContainer(const std::vector<Record>& records, uint32_t elementType = Code("list"), long containerVersion = 0);

/** An alias record of a file. */
struct Alias
{
    std::string targetName;       ///< UTF-8
    std::string posixPath;        ///< UTF-8; none when empty
    int version = 2;              ///< 2 or 3
    bool folder = false;
    bool unicodeName = true;      ///< also store the name in UTF-16 (tag 14)
    std::string volumeName = "Macintosh HD";
    uint32_t applicationCode = 0;
};

/** The bytes of the alias record. */
Bytes AliasRecord(const Alias& alias);

/** One user-data item. */
struct UserDataItem
{
    uint32_t type = 0;
    Bytes data;
};

/** One track: its media header and handler, and its own user data; no samples. */
struct Track
{
    uint32_t mediaType = Code("soun");
    uint32_t mediaTimeScale = 44100;
    uint64_t mediaDuration = 0;
    std::vector<UserDataItem> userData;
};

/** A movie file: an optional 'ftyp', then 'moov' with 'mvhd', the tracks and the user data. */
struct Movie
{
    uint32_t timeScale = 600;
    uint64_t duration = 0;
    std::vector<UserDataItem> userData;
    std::vector<Track> tracks;
    bool fileTypeBox = true;
    bool userDataTerminator = true; ///< end the user data with a 32-bit zero, as QuickTime does
};

/** A box of the type holding the payload. */
Bytes Box(uint32_t type, const Bytes& payload);
/** The bytes of the movie file. */
Bytes MovieBytes(const Movie& movie);
/** Writes the movie file; true when it was written whole. */
bool WriteMovie(const std::string& path, const Movie& movie);

/** Seconds as a sample count at 44100 Hz, as every legacy time is stored. */
long Samples(double seconds);

/** The values of an element atom of 'seqL' that every kind has; times in seconds. */
Record ElementRecord(uint32_t kind, const std::string& name, double start, double end, double duration, long flags,
                     long sourceFile);
/** A marker atom of 'marK'. */
Record MarkerRecord(const std::string& name, double start, double length);
/** A volume point atom of 'volU': the gain × 256 as stored. */
Record VolumeRecord(double start, long value);
/** The 'sDoc' values: video volume and (when given) soundtrack volume in percent, the video's alias. */
Record DocumentRecord(long videoPercent, std::optional<long> soundTrackPercent, const std::optional<Alias>& video);

/** A legacy movie-based project: each part left out when empty (the document when unset). */
struct LegacyProject
{
    std::vector<Alias> files;           ///< 'filL', numbered from 1
    std::vector<Record> elements;       ///< 'seqL'
    std::vector<Record> markers;        ///< 'marK'
    std::vector<Record> volumes;        ///< 'volU'
    std::optional<Record> document;     ///< 'sDoc'
};

/** The user-data items of the project, in the order 'filL', 'seqL', 'marK', 'volU', 'sDoc'. */
std::vector<UserDataItem> LegacyProjectItems(const LegacyProject& project);
/** A movie (one sound track) holding the project in its user data. */
Movie LegacyProjectMovie(const LegacyProject& project);

/**
    Adds user-data items to the movie of an existing file (one written by FFmpeg, say): the
    movie box is rebuilt at the end of the file with the items added to its user data, and
    the old one becomes a 'free' box, so no media offset changes. False when the file has no
    movie box or cannot be written.
*/
bool AddUserDataToMovie(const std::string& path, const std::vector<UserDataItem>& items);
} // namespace legacymovie
