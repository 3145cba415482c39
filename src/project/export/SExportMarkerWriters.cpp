#include "project/export/SExportMarkerWriters.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/chunks/SChunkFile.h"
#include "foundation/chunks/SMarkerChunk.h"
#include "foundation/chunks/SXMPTrack.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SDataBlock.h"
#include "project/export/SExportSettings.h"

namespace
{
long MarkerRate(const SExportSettings& settings)
{
    return SExportSettings::SampleRateForQuality(settings.m_eQuality);
}

unsigned long SampleOf(const STime& time, long rate)
{
    const long samples = STime::Seconds2Value(time.GetSeconds(), STime::eTimeSamples, rate);
    return samples > 0 ? static_cast<unsigned long>(samples) : 0;
}

void AppendBigEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The data of an AIFF "MARK" chunk: a count, then per marker an id (1, 2, ...), its frame
// and its name as an even-padded Pascal string of Mac Roman bytes.
SDataBlock MakeAiffMarkData(const SExportMarkerSet& markers, long rate)
{
    constexpr std::size_t kMostMarkers = 32767; // ids are positive 16-bit numbers
    std::string data;
    const std::size_t count = std::min(markers.size(), kMostMarkers);
    AppendBigEndian(data, static_cast<uint32_t>(count), 2);
    std::size_t id = 0;
    for (const auto& [time, kind] : markers)
    {
        if (++id > count)
            break;
        AppendBigEndian(data, static_cast<uint32_t>(id), 2);
        AppendBigEndian(data, static_cast<uint32_t>(std::min<unsigned long>(SampleOf(time, rate), 0xFFFFFFFFul)), 4);
        std::string name = SExportMarkerNames::MarkerName(kind).GetCString();
        if (name.size() > 255)
            name.resize(255);
        data += static_cast<char>(name.size());
        data += name;
        if ((name.size() + 1) % 2 != 0)
            data += '\0';
    }
    return SDataBlock(data.data(), static_cast<unsigned long>(data.size()));
}

/** The file's first bytes, at most `most`; empty when it cannot be read (or is no regular file). */
std::string ReadStart(const SFileSpec& file, std::size_t most)
{
    struct stat info{};
    const std::string path = file.GetNativePath();
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::min<std::size_t>(most, static_cast<std::size_t>(info.st_size)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

bool NamesAnything(const SFileSpec& file)
{
    struct stat info{};
    return ::lstat(file.GetNativePath().c_str(), &info) == 0; // a link counts, even one to nothing
}

/**
    Where a marker file goes: its own name when that is free or holds a file this program wrote
    (`isOurs`); otherwise the first free name "name(2)", "name(3)", ... (or one of ours among
    them), so that a file of the user's is never written over.
*/
SFileSpec PlaceFor(const SFileSpec& file, bool (*isOurs)(const SFileSpec&))
{
    if (!NamesAnything(file) || isOurs(file))
        return file;
    // The number goes before the extension: "notes.txt" becomes "notes(2).txt".
    const std::string name = Utf8(file.GetFileName());
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (long n = 2; n < 10000; ++n)
    {
        SFileSpec candidate(file);
        if (candidate.SetFileName(FromUtf8(base + "(" + std::to_string(n) + ")" + extension)) != 0)
            return SFileSpec();
        if (!NamesAnything(candidate) || isOurs(candidate))
            return candidate;
    }
    return SFileSpec();
}

// Writes bytes as the whole of a marker file, replacing an older one only once they are on
// disk, and only one this program wrote; `written` names the file that holds them.
bool WriteMarkerFile(const SFileSpec& file, const std::string& bytes, bool (*isOurs)(const SFileSpec&),
                     SFileSpec* written)
{
    if (!file.IsValid() || !file.IsLocal())
        return false;
    const SFileSpec place = PlaceFor(file, isOurs);
    if (!place.IsValid() || SReplacementFile::WriteWholeFile(place, bytes) != 0)
        return false;
    if (written != nullptr)
        *written = place;
    return true;
}

const std::string kFCPXProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.4\">";
const std::string kMakerKeyword = "value=\"Tunewright\"/>";

/** An FCPX document of ours: our prolog and root, our import option and the maker's keyword early in the clip. */
bool IsOurFCPXDocument(const SFileSpec& file)
{
    // The keyword comes before the markers: the document's head is enough.
    const std::string head = ReadStart(file, 65536);
    return head.rfind(kFCPXProlog, 0) == 0 && head.find("<option key=\"library location\"") != std::string::npos &&
           head.find("<keyword start=\"0s\"") != std::string::npos && head.find(kMakerKeyword) != std::string::npos;
}

/** One line as the Avid writer makes it: "user", a time code, "V1", "red", one of our marker names, "1". */
bool IsOurAvidRecord(const std::string& line)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0;;)
    {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    if (fields.size() != 6 || fields[0] != "user" || fields[2] != "V1" || fields[3] != "red" || fields[5] != "1")
        return false;
    static const std::set<std::string> names{"", "Cue", "Section", "Block", "Downbeat", "Beat"};
    if (names.count(fields[4]) == 0)
        return false;
    // Hours of any width, then three fields of two digits, separated by ":" (";" for drop frames).
    const std::string& code = fields[1];
    const std::size_t hours = code.find_first_not_of("0123456789");
    if (hours == 0 || hours == std::string::npos || code.size() != hours + 9)
        return false;
    for (std::size_t i = hours; i < code.size(); i += 3)
        if ((code[i] != ':' && code[i] != ';') || !std::isdigit(static_cast<unsigned char>(code[i + 1])) ||
            !std::isdigit(static_cast<unsigned char>(code[i + 2])))
            return false;
    return true;
}

/** An Avid list of ours: every line a record as our writer makes it. */
bool IsOurAvidList(const SFileSpec& file)
{
    constexpr std::size_t kMostBytes = 64u << 20;
    const std::string text = ReadStart(file, kMostBytes + 1);
    if (text.empty() || text.size() > kMostBytes || text.back() != '\n')
        return false;
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t end = text.find('\n', at);
        if (!IsOurAvidRecord(text.substr(at, end - at)))
            return false;
        at = end + 1;
    }
    return true;
}

SFileSpec WithExtension(const SFileSpec& audioFile, const SString& extension)
{
    SFileSpec file(audioFile);
    if (!file.IsValid() || file.SetFileNameExtension(extension) != 0)
        return SFileSpec();
    return file;
}
} // namespace

namespace SExportMarkerWriters
{
bool EmbedXMPMarkers(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings)
{
    if (markers.empty())
        return true;
    SChunkFile chunks;
    if (!chunks.Open(kFilePermReadWrite, audioFile))
        return false;
    SXMPTrack track(static_cast<int>(MarkerRate(settings)));
    for (const auto& [time, kind] : markers)
        track.AddMarker(time.GetSeconds(), SExportMarkerNames::MarkerName(kind).GetMultiByteString());
    std::string packet;
    if (!track.GenerateXMP(packet))
        return false;
    const bool written = chunks.WriteXMPChunk(SDataBlock(packet.data(), static_cast<unsigned long>(packet.size())));
    return chunks.Close() && written;
}

bool EmbedChunkMarkers(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings)
{
    if (markers.empty())
        return true;
    SChunkFile chunks;
    if (!chunks.Open(kFilePermReadWrite, audioFile))
        return false;
    const long rate = MarkerRate(settings);
    SMarkerChunk cues;
    for (const auto& [time, kind] : markers)
        cues.AddMarker(SampleOf(time, rate), SExportMarkerNames::RiffLabel(kind));
    bool written = chunks.WriteChunk(SMarkerChunk::GetMarkerChunkId(), cues.GetFinalMarkerData()) &&
                   chunks.WriteChunk(SMarkerChunk::GetLabelChunkId(), cues.GetFinalLabelData());
    // AIFF readers know only their own marker chunk.
    if (written && chunks.GetKind() == SChunkFile::kAiff)
        written = chunks.WriteChunk(SString(u"MARK"), MakeAiffMarkData(markers, rate));
    return chunks.Close() && written;
}

SFileSpec FCPXFileFor(const SFileSpec& audioFile)
{
    return WithExtension(audioFile, SString(u"fcpxml"));
}

SString AvidMarkerName(const SString& name)
{
    // One record per line: the list's separators may not appear inside a name.
    SString cleaned(name);
    for (const char16_t* separator : {u"\r\n", u"\t", u"\r", u"\n"})
        cleaned.ReplaceAll(SString(separator), SString(u" "));
    return cleaned;
}

SFileSpec AvidFileFor(const SFileSpec& audioFile)
{
    return WithExtension(audioFile, SString(u"txt"));
}

bool ExportMarkersToFCPXXML(const SFileSpec& audioFile, const SExportMarkerSet& markers,
                            const SExportSettings& settings, const FCPXDocumentInfo& info, SFileSpec* written)
{
    const SFileSpec xmlFile = FCPXFileFor(audioFile);
    if (!xmlFile.IsValid())
        return false;
    const std::string text = MakeFCPXDocument(audioFile, markers, settings, info);
    return !text.empty() && WriteMarkerFile(xmlFile, text, IsOurFCPXDocument, written);
}

bool ExportMarkersToAvid(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings,
                         SFileSpec* written)
{
    if (markers.empty())
        return true;
    const SFileSpec list = AvidFileFor(audioFile);
    if (!list.IsValid())
        return false;
    std::string lines;
    for (const auto& [time, kind] : markers)
    {
        const STime at(time.GetSeconds() + (settings.m_bMarkersFromZero ? 0.0 : 3600.0));
        const SString name = AvidMarkerName(SExportMarkerNames::MarkerName(kind));
        lines += "user\t";
        lines += STimeParser::GetString(at, eTimeParserConvActualFrameRate, true, false).GetMultiByteString();
        lines += "\tV1\tred\t";
        lines += name.GetMultiByteString();
        lines += "\t1\n";
    }
    return WriteMarkerFile(list, lines, IsOurAvidList, written);
}
} // namespace SExportMarkerWriters
