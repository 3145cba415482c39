/*
 * Grows two blocks side by side, one of cue points and one of labels, tied together by the marker
 * number. The first AddMarker starts each block with its fixed head. The cue block's head is a
 * count that stays 0 until GetFinalMarkerData overwrites it, so the cue data must be fetched
 * through that method after the last marker.
 */
#include "foundation/chunks/SMarkerChunk.h"

#include <algorithm>
#include <limits>
#include <string>

#include "foundation/text/STextCodec.h"

namespace
{
void Append(SDataBlock& block, const void* bytes, unsigned long count)
{
    if (count > 0)
        block.CopyData(bytes, block.GetSize(), count);
}

void AppendWord(SDataBlock& block, uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    Append(block, bytes, 4);
}

void PutWord(SDataBlock& block, uint32_t value)
{
    auto* bytes = static_cast<unsigned char*>(block.GetPtr());
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

SString Text(const char* ascii)
{
    return SString(std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)));
}
} // namespace

void SMarkerChunk::AddMarker(unsigned long sampleOffset, const SString& name)
{
    if (m_CueData.GetSize() == 0)
        AppendWord(m_CueData, 0);
    if (m_LabelData.GetSize() == 0)
        Append(m_LabelData, ksNameDataTypeId, 4);

    // Cue positions are 32-bit; a later offset is pinned to the last one the field can hold.
    const auto position = static_cast<uint32_t>(std::min<unsigned long>(sampleOffset, std::numeric_limits<uint32_t>::max()));
    ++m_Count;
    // Each cue point takes 24 bytes, so two markers make a cue block of 4 + 48 = 52 bytes.
    AppendWord(m_CueData, m_Count);
    AppendWord(m_CueData, position);
    Append(m_CueData, ksMarkerDataId, 4);
    AppendWord(m_CueData, 0);
    AppendWord(m_CueData, 0);
    AppendWord(m_CueData, position);

    const std::u16string& units = name.GetStringRef();
    const std::string bytes = textcodec::UTF16ToMacRoman(units).value_or(std::string(units.size(), '\0'));
    // The size covers the 4-byte marker number, the text and its terminating zero, but no pad:
    // "Take" gives 4 + 5 = 9, which is odd, so a second zero follows; "Verse" gives 10 and needs
    // only the terminator.
    const uint32_t size = static_cast<uint32_t>(bytes.size()) + 5;
    Append(m_LabelData, ksLabelDataId, 4);
    AppendWord(m_LabelData, size);
    AppendWord(m_LabelData, m_Count);
    Append(m_LabelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
    const unsigned char zeros[2] = {0, 0};
    Append(m_LabelData, zeros, (size & 1) != 0 ? 2 : 1);
}

const SDataBlock& SMarkerChunk::GetFinalMarkerData()
{
    // With no markers the block is empty, has no room for a count and is returned as it is.
    if (m_CueData.GetSize() >= 4)
        PutWord(m_CueData, m_Count);
    return m_CueData;
}

SString SMarkerChunk::GetMarkerChunkId()
{
    return Text(ksMarkerChunkId);
}

SString SMarkerChunk::GetLabelChunkId()
{
    return Text(ksNameDataChunkId);
}
