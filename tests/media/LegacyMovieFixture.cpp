/*
 * Builds legacy project files in memory as big-endian bytes and writes them to disk. Each box is
 * made from the inside out, because Box puts the payload's size in front of the payload. For a
 * project, LegacyProjectItems turns the records into flattened atom containers, LegacyProjectMovie
 * places them in a Movie, and MovieBytes nests them as user data in the movie box.
 * AddUserDataToMovie works on an existing file instead: Walk splits it into boxes, and a new movie
 * box with the added items is appended.
 */
#include "media/LegacyMovieFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/text/SString.h"
#include "foundation/text/STextCodec.h"
#include "media/movie/SAtomBase.h"
#include "media/movie/SAtomContainer.h"

namespace legacymovie
{
namespace
{
// Writes the high byte first; Put32 and Put64 are built on this, so numbers come out big-endian
// throughout. 0x482B becomes the bytes 48 2B.
void Put16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void Put32(Bytes& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v >> 16));
    Put16(out, static_cast<uint16_t>(v));
}

void Put64(Bytes& out, uint64_t v)
{
    Put32(out, static_cast<uint32_t>(v >> 32));
    Put32(out, static_cast<uint32_t>(v));
}

void PutZeros(Bytes& out, std::size_t n)
{
    out.insert(out.end(), n, 0);
}

// Reads a big-endian number without a bounds check: four bytes must exist from the offset on. Walk
// assures this by asking for 8 bytes, or 16 for the long form, before it reads a header.
uint32_t Get32(const Bytes& bytes, std::size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

SString FromUTF8(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

// Gives an empty string when either conversion fails, so the Pascal name in an alias record then
// has length 0 and zeros after it.
std::string MacRoman(const std::string& utf8)
{
    const auto units = textcodec::UTF8ToUTF16(utf8);
    const auto bytes = units ? textcodec::UTF16ToMacRoman(*units) : std::nullopt;
    return bytes ? *bytes : std::string();
}

// A Pascal string in a fixed room: a length byte, the bytes, zeros to the end of the room.
void PutPascal(Bytes& out, const std::string& text, std::size_t room)
{
    // One byte of the room goes to the length, so longer text is cut: a room of 28 holds at most
    // 27 bytes. "Macintosh HD" takes 1 + 12 bytes and 15 zeros.
    const std::size_t length = std::min(text.size(), room - 1);
    out.push_back(static_cast<unsigned char>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    PutZeros(out, room - 1 - length);
}

// The stored size leaves out the padding byte, which keeps the next tag at an even offset. Tag 19
// with the value "/" becomes 00 13 00 01 2F 00.
void PutTag(Bytes& out, uint16_t tag, const Bytes& value)
{
    Put16(out, tag);
    Put16(out, static_cast<uint16_t>(value.size()));
    Append(out, value);
    if (value.size() % 2 == 1)
        out.push_back(0);
}

// The leading count is in 16-bit units, not characters or bytes, so a surrogate pair counts as
// two. Text that can't be converted yields just a count of 0.
Bytes UnicodeValue(const std::string& utf8)
{
    const auto units = textcodec::UTF8ToUTF16(utf8);
    Bytes value;
    Put16(value, static_cast<uint16_t>(units ? units->size() : 0));
    if (units)
        for (char16_t c : *units)
            Put16(value, static_cast<uint16_t>(c));
    return value;
}

// Adds the values in record order and stops at the first nonzero error, which it returns; values
// added before it stay in the atom.
int WriteRecord(SAtomParams& atom, const Record& record)
{
    for (const Param& param : record)
    {
        int error = 0;
        switch (param.kind)
        {
        case Param::Kind::longValue: error = atom.AddLongParam(param.type, param.value); break;
        case Param::Kind::range:
            // Dividing by a floating-point rate keeps fractions of a second: sample 22050 becomes
            // 0.5, where integer division would give 0.
            error = atom.AddRangeParam(param.type, SRangeTime(param.startSample / 44100.0, param.endSample / 44100.0));
            break;
        case Param::Kind::text: error = atom.AddStringParam(param.type, FromUTF8(param.text)); break;
        case Param::Kind::bytes:
            error = atom.AddParamData(param.type, param.bytes.data(), static_cast<long>(param.bytes.size()));
            break;
        }
        if (error != 0)
            return error;
    }
    return 0;
}

// The version fills the top byte of the 32-bit word before the payload; the 24 flag bits below it
// stay zero.
Bytes FullBox(uint32_t type, uint8_t version, const Bytes& payload)
{
    Bytes data;
    Put32(data, static_cast<uint32_t>(version) << 24);
    Append(data, payload);
    return Box(type, data);
}

void PutMatrix(Bytes& out)
{
    for (uint32_t v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        Put32(out, v);
}

Bytes UserDataBox(const std::vector<UserDataItem>& items, bool terminator)
{
    Bytes payload;
    for (const UserDataItem& item : items)
        Append(payload, Box(item.type, item.data));
    // These four bytes are too short for a box header, so Walk ends before them without reporting
    // damage. One item of 10 bytes gives 8 + 18 + 4 = 30 bytes in all.
    if (terminator)
        Put32(payload, 0);
    return Box(Code("udta"), payload);
}

Bytes TrackBox(const Track& track, uint32_t trackID, bool terminator)
{
    Bytes tkhd;
    Put32(tkhd, 0); // creation
    Put32(tkhd, 0); // modification
    Put32(tkhd, trackID);
    Put32(tkhd, 0);
    Put32(tkhd, 0); // duration at the movie's scale: not read
    PutZeros(tkhd, 8);
    Put16(tkhd, 0); // layer
    Put16(tkhd, 0); // alternate group
    // Volume in 8.8 fixed point: 0x0100 is full volume for a sound track, and other media get 0.
    Put16(tkhd, track.mediaType == Code("soun") ? 0x0100 : 0);
    Put16(tkhd, 0);
    PutMatrix(tkhd);
    Put32(tkhd, 0);
    Put32(tkhd, 0);

    Bytes mdhd;
    Put32(mdhd, 0);
    Put32(mdhd, 0);
    Put32(mdhd, track.mediaTimeScale);
    // A version 0 header has a 32-bit duration, so the higher bits of a larger value are dropped.
    Put32(mdhd, static_cast<uint32_t>(track.mediaDuration));
    Put16(mdhd, 0); // language
    Put16(mdhd, 0); // quality

    Bytes hdlr;
    Put32(hdlr, Code("mhlr"));
    Put32(hdlr, track.mediaType);
    Put32(hdlr, 0); // manufacturer
    Put32(hdlr, 0);
    Put32(hdlr, 0);
    hdlr.push_back(0); // empty Pascal name

    Bytes mdia = FullBox(Code("mdhd"), 0, mdhd);
    Append(mdia, FullBox(Code("hdlr"), 0, hdlr));
    Bytes trak = FullBox(Code("tkhd"), 0, tkhd);
    Append(trak, Box(Code("mdia"), mdia));
    if (!track.userData.empty())
        Append(trak, UserDataBox(track.userData, terminator));
    return Box(Code("trak"), trak);
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the state is tested flushes the buffer, so a late write error also makes the
    // result false, as does a failed open.
    out.close();
    return static_cast<bool>(out);
}

// The boxes one after the other in bytes [start, end): (offset, size) pairs; false for damage.
bool Walk(const Bytes& bytes, std::size_t start, std::size_t end, std::vector<std::pair<std::size_t, std::size_t>>& boxes)
{
    std::size_t at = start;
    // A rest of fewer than 8 bytes ends the walk successfully. The subtraction can't wrap as long
    // as start is not past end, since no accepted box reaches beyond end.
    while (end - at >= 8)
    {
        uint64_t size = Get32(bytes, at);
        // Size 1 means that the real size follows the type as 64 bits, which takes a 16-byte
        // header; size 0 means that the box runs to the end.
        if (size == 1)
        {
            if (end - at < 16)
                return false;
            size = uint64_t(Get32(bytes, at + 8)) << 32 | Get32(bytes, at + 12);
        }
        else if (size == 0)
            size = end - at;
        // A size below 8 couldn't even cover the header, and one beyond the rest would send later
        // reads out of the range.
        if (size < 8 || size > end - at)
            return false;
        boxes.emplace_back(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>(size);
    }
    return true;
}
} // namespace

// Like the other factories, sets only the field that belongs to its kind; WriteRecord picks the
// field by kind, so the rest keep their defaults.
Param Param::Long(uint32_t type, long value)
{
    Param param;
    param.type = type;
    param.kind = Kind::longValue;
    param.value = value;
    return param;
}

Param Param::Range(uint32_t type, long startSample, long endSample)
{
    Param param;
    param.type = type;
    param.kind = Kind::range;
    param.startSample = startSample;
    param.endSample = endSample;
    return param;
}

Param Param::Text(uint32_t type, std::string utf8)
{
    Param param;
    param.type = type;
    param.kind = Kind::text;
    param.text = std::move(utf8);
    return param;
}

Param Param::Raw(uint32_t type, Bytes bytes)
{
    Param param;
    param.type = type;
    param.kind = Kind::bytes;
    param.bytes = std::move(bytes);
    return param;
}

Bytes ParamsContainer(const Record& record)
{
    SAtomParams root;
    root.NewContainer();
    WriteRecord(root, record);
    return root.GetContainer()->Flatten();
}

Bytes ArrayContainer(const std::vector<Record>& records, uint32_t elementType, long containerVersion)
{
    SAtomParams root;
    root.NewContainer();
    if (containerVersion != 0)
    {
        root.AddAppVersionTag();
        root.AddContainerVersionTag(containerVersion);
    }
    const auto container = root.GetContainer();
    for (const Record& record : records)
    {
        SAtomContainer::Atom atom = SAtomContainer::kNoAtom;
        // Inserts the element without data of its own and receives its handle in atom. The
        // SAtomParams below is then pointed at that atom, so that WriteRecord fills it and not the
        // root.
        container->InsertChild(SAtomContainer::kRoot, elementType, 0, 0, nullptr, 0, &atom);
        SAtomParams element;
        element.SetContainer(container, false);
        element.SetAtom(atom);
        WriteRecord(element, record);
    }
    return container->Flatten();
}

Bytes AliasRecord(const Alias& alias)
{
    Bytes out;
    Put32(out, alias.applicationCode);
    Put16(out, 0); // the record's size, filled in at the end
    Put16(out, static_cast<uint16_t>(alias.version));
    Put16(out, alias.folder ? 1 : 0);
    // Version 2 has a fixed part of 150 bytes with both names in it; any other version gets the
    // 58-byte layout, where names appear only in the tags below.
    if (alias.version == 2)
    {
        PutPascal(out, MacRoman(alias.volumeName), 28);
        Put32(out, 0);          // volume date
        Put16(out, 0x482B);     // 'H+'
        Put16(out, 0);          // fixed disk
        Put32(out, 2);          // parent folder ID
        PutPascal(out, MacRoman(alias.targetName), 64);
        Put32(out, 100);        // target ID
        Put32(out, 0);          // creation date
        Put32(out, 0);          // creator
        Put32(out, 0);          // type
        Put16(out, 0xFFFF);     // levels from
        Put16(out, 0xFFFF);     // levels to
        Put32(out, 0);          // volume attributes
        Put16(out, 0);          // file system ID
        PutZeros(out, 10);
    }
    else
    {
        Put64(out, 0);          // volume date
        Put32(out, 0x482B0000); // 'H+\0\0'
        Put16(out, 0);
        Put32(out, 2);
        Put32(out, 100);
        Put64(out, 0);
        Put32(out, 0);
        PutZeros(out, 14);
    }
    if (alias.unicodeName)
        PutTag(out, 14, UnicodeValue(alias.targetName));
    PutTag(out, 15, UnicodeValue(alias.volumeName));
    // The path is stored as its plain UTF-8 bytes, without the unit count that the names carry.
    if (!alias.posixPath.empty())
        PutTag(out, 18, Bytes(alias.posixPath.begin(), alias.posixPath.end()));
    PutTag(out, 19, Bytes{'/'});
    // Tag 0xFFFF with length 0 closes the tag list.
    Put16(out, 0xFFFF);
    Put16(out, 0);
    // The size can be set only now because the tags vary in length. It covers the whole record and
    // must fit in 16 bits: 300 bytes give 01 2C.
    out[4] = static_cast<unsigned char>(out.size() >> 8);
    out[5] = static_cast<unsigned char>(out.size());
    return out;
}

// The stored size includes the 8-byte header, so an empty payload gives a box of size 8.
Bytes Box(uint32_t type, const Bytes& payload)
{
    Bytes out;
    Put32(out, static_cast<uint32_t>(payload.size() + 8));
    Put32(out, type);
    Append(out, payload);
    return out;
}

Bytes MovieBytes(const Movie& movie)
{
    Bytes mvhd;
    Put32(mvhd, 0);
    Put32(mvhd, 0);
    Put32(mvhd, movie.timeScale);
    Put32(mvhd, static_cast<uint32_t>(movie.duration));
    Put32(mvhd, 0x00010000); // rate
    Put16(mvhd, 0x0100);     // volume
    PutZeros(mvhd, 10);
    PutMatrix(mvhd);
    PutZeros(mvhd, 24);      // preview, poster, selection and current times
    // The next free track ID: tracks are numbered from 1 below, so a movie with one track stores
    // 2.
    Put32(mvhd, static_cast<uint32_t>(movie.tracks.size() + 1));

    Bytes moov = FullBox(Code("mvhd"), 0, mvhd);
    uint32_t trackID = 1;
    for (const Track& track : movie.tracks)
        Append(moov, TrackBox(track, trackID++, movie.userDataTerminator));
    if (!movie.userData.empty())
        Append(moov, UserDataBox(movie.userData, movie.userDataTerminator));

    Bytes out;
    if (movie.fileTypeBox)
    {
        Bytes ftyp;
        Put32(ftyp, Code("qt  "));
        Put32(ftyp, 0x20050300);
        Put32(ftyp, Code("qt  "));
        Append(out, Box(Code("ftyp"), ftyp));
    }
    Append(out, Box(Code("moov"), moov));
    return out;
}

bool WriteMovie(const std::string& path, const Movie& movie)
{
    return WriteFile(path, MovieBytes(movie));
}

bool AddUserDataToMovie(const std::string& path, const std::vector<UserDataItem>& items)
{
    // A file that can't be opened reads as empty; Walk then finds no boxes and the function ends
    // with false.
    std::ifstream in(path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::size_t, std::size_t>> top;
    if (!Walk(file, 0, file.size(), top))
        return false;
    for (const auto& [offset, size] : top)
    {
        // Children are read from 8 bytes after the box start, which fits only the short header, so
        // a movie box with a 64-bit size is passed over.
        if (Get32(file, offset + 4) != Code("moov") || Get32(file, offset) == 1)
            continue;
        std::vector<std::pair<std::size_t, std::size_t>> children;
        // Damage found here or in the old user data returns before anything is written, leaving
        // the file as it was.
        if (!Walk(file, offset + 8, offset + size, children))
            return false;
        Bytes moov;
        std::vector<UserDataItem> userData;
        for (const auto& [at, length] : children)
        {
            // Other children are copied whole, header included. Items of existing user data are
            // collected instead, so that old and new ones end up in a single box, old ones first.
            if (Get32(file, at + 4) != Code("udta"))
            {
                moov.insert(moov.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + length));
                continue;
            }
            std::vector<std::pair<std::size_t, std::size_t>> old;
            if (!Walk(file, at + 8, at + length, old))
                return false;
            for (const auto& [itemAt, itemLength] : old)
                userData.push_back({Get32(file, itemAt + 4),
                                    Bytes(file.begin() + static_cast<std::ptrdiff_t>(itemAt + 8),
                                          file.begin() + static_cast<std::ptrdiff_t>(itemAt + itemLength))});
        }
        userData.insert(userData.end(), items.begin(), items.end());
        Append(moov, UserDataBox(userData, true));
        // The old movie box stays where it is, as free space.
        const Bytes freeType = {'f', 'r', 'e', 'e'};
        // Only the type changes; the size stays, so a reader can still step over this box to the
        // ones behind it.
        std::copy(freeType.begin(), freeType.end(), file.begin() + static_cast<std::ptrdiff_t>(offset + 4));
        Append(file, Box(Code("moov"), moov));
        return WriteFile(path, file);
    }
    return false;
}

long Samples(double seconds)
{
    // Rounds to the nearest sample: 0.00002 s is 0.882 samples and gives 1, where truncation would
    // give 0.
    return std::lround(seconds * 44100.0);
}

Record ElementRecord(uint32_t kind, const std::string& name, double start, double end, double duration, long flags,
                     long sourceFile)
{
    // The cast through int32_t gives the same signed value whether long has 32 or 64 bits:
    // 0xFFFFFFFF becomes -1.
    return {Param::Long(Code("Etyp"), static_cast<long>(static_cast<int32_t>(kind))),
            Param::Text(Code("Enam"), name),
            Param::Range(Code("Erng"), Samples(start), Samples(end)),
            Param::Long(Code("Edur"), Samples(duration)),
            Param::Long(Code("Eflg"), flags),
            Param::Long(Code("Esrc"), sourceFile)};
}

Record MarkerRecord(const std::string& name, double start, double length)
{
    return {Param::Text(Code("Mnam"), name), Param::Long(Code("Msta"), Samples(start)),
            Param::Long(Code("Mlen"), Samples(length))};
}

Record VolumeRecord(double start, long value)
{
    // The value is stored unscaled, so the caller passes 128 for half gain.
    return {Param::Long(Code("Msta"), Samples(start)), Param::Long(Code("Msvl"), value)};
}

Record DocumentRecord(long videoPercent, std::optional<long> soundTrackPercent, const std::optional<Alias>& video)
{
    Record record{Param::Long(Code("xxx1"), videoPercent)};
    // Tests presence, not value: 0 percent is still written, while an unset volume leaves the atom
    // out.
    if (soundTrackPercent)
        record.push_back(Param::Long(Code("xxx5"), *soundTrackPercent));
    if (video)
        record.push_back(Param::Raw(Code("RefV"), AliasRecord(*video)));
    return record;
}

std::vector<UserDataItem> LegacyProjectItems(const LegacyProject& project)
{
    std::vector<UserDataItem> items;
    if (!project.files.empty())
    {
        Record files;
        for (const Alias& alias : project.files)
            files.push_back(Param::Raw(Code("File"), AliasRecord(alias)));
        items.push_back({Code("filL"), ParamsContainer(files)});
    }
    if (!project.elements.empty())
        items.push_back({Code("seqL"), ArrayContainer(project.elements)});
    // The nonzero version makes ArrayContainer tag the root of this list and the volume list; the
    // element list above uses the default 0 and has no tags.
    if (!project.markers.empty())
        items.push_back({Code("marK"), ArrayContainer(project.markers, Code("list"), 0x10000)});
    if (!project.volumes.empty())
        items.push_back({Code("volU"), ArrayContainer(project.volumes, Code("list"), 0x10000)});
    if (project.document)
        items.push_back({Code("sDoc"), ParamsContainer(*project.document)});
    return items;
}

Movie LegacyProjectMovie(const LegacyProject& project)
{
    Movie movie;
    movie.timeScale = 600;
    // Counted in time-scale units: 18000 / 600 = 30 seconds.
    movie.duration = 600 * 30;
    movie.tracks.push_back(Track{});
    movie.userData = LegacyProjectItems(project);
    return movie;
}
} // namespace legacymovie
