#include "project/export/SExportMarkerWriters.h"

#include <cstdio>
#include <string>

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

// Writes bytes as the whole of a file, replacing an older one only once they are on disk.
bool WriteWholeFile(const SFileSpec& file, const std::string& bytes)
{
    if (!file.IsValid() || !file.IsLocal())
        return false;
    SReplacementFile replacement(file);
    if (!replacement.GetTemporary().IsValid())
        return false;
    FILE* out = std::fopen(replacement.GetTemporary().GetNativePath().c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    return written && closed && replacement.Commit() == 0;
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
                            const SExportSettings& settings, const FCPXDocumentInfo& info)
{
    const SFileSpec xmlFile = FCPXFileFor(audioFile);
    if (!xmlFile.IsValid())
        return false;
    const std::string text = MakeFCPXDocument(audioFile, markers, settings, info);
    return !text.empty() && WriteWholeFile(xmlFile, text);
}

bool ExportMarkersToAvid(const SFileSpec& audioFile, const SExportMarkerSet& markers, const SExportSettings& settings)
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
    return WriteWholeFile(list, lines);
}
} // namespace SExportMarkerWriters
