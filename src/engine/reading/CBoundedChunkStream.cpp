#include "engine/reading/CBoundedChunkStream.h"

#include <algorithm>
#include <cstring>

namespace
{
bool Is(const char* id, const char (&name)[5])
{
    return std::memcmp(id, name, 4) == 0;
}

juce::uint32 LengthOf(const unsigned char* bytes, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt(bytes) : juce::ByteOrder::littleEndianInt(bytes);
}
} // namespace

std::unique_ptr<juce::InputStream> CBoundedChunkStream::wrap(std::unique_ptr<juce::InputStream> source,
                                                             unsigned maxChannels)
{
    const juce::int64 total = source->getTotalLength();
    char head[12] = {};
    if (total < 12 || !source->setPosition(0) || source->read(head, 12) != 12)
    {
        source->setPosition(0);
        return source;
    }
    const bool riff = Is(head, "RIFF") || Is(head, "RF64");
    const bool iff = Is(head, "FORM");
    std::vector<Patch> patches;
    // The chunks of the file, header after header; the sound data ("data", "SSND") is left as
    // it is, since a reader reads it bit by bit and a truncated file keeps what it has.
    for (juce::int64 at = 12; (riff || iff) && at + 8 <= total;)
    {
        unsigned char header[8] = {};
        if (!source->setPosition(at) || source->read(header, 8) != 8)
            break;
        const char* id = reinterpret_cast<const char*>(header);
        const juce::uint32 length = LengthOf(header + 4, iff);
        // The channel count: the second field of a WAVE format chunk, the first of an AIFF one.
        if ((riff && Is(id, "fmt ")) || (iff && Is(id, "COMM")))
        {
            unsigned char fields[4] = {};
            if (length >= 4 && source->read(fields, 4) == 4)
            {
                const unsigned channels = riff ? juce::ByteOrder::littleEndianShort(fields + 2)
                                               : juce::ByteOrder::bigEndianShort(fields);
                if (channels > maxChannels)
                    return nullptr;
            }
        }
        const juce::int64 left = total - (at + 8);
        const juce::int64 padded = static_cast<juce::int64>(length) + (riff ? (length & 1) : 0);
        if (padded > left && !Is(id, "data") && !Is(id, "SSND"))
        {
            Patch patch{at + 4, {}};
            // A RIFF chunk of odd length is followed by a pad byte: the bounded chunk and its
            // pad end with the file, never after it (a reader that looks for the next
            // sub-chunk until the chunk's end would wait there for ever).
            const auto bounded = static_cast<juce::uint32>(riff ? left - (left & 1) : left);
            for (int i = 0; i < 4; ++i)
                patch.bytes[i] = static_cast<char>((bounded >> (8 * (iff ? 3 - i : i))) & 0xFF);
            patches.push_back(patch);
            break; // the chunk now ends with the file
        }
        at += 8 + static_cast<juce::int64>(length) + (length & 1);
    }
    source->setPosition(0);
    if (patches.empty())
        return source;
    return std::unique_ptr<juce::InputStream>(new CBoundedChunkStream(std::move(source), std::move(patches)));
}

int CBoundedChunkStream::read(void* destination, int maxBytes)
{
    const juce::int64 at = m_source->getPosition();
    const int got = m_source->read(destination, maxBytes);
    if (got <= 0)
        return got;
    auto* bytes = static_cast<char*>(destination);
    auto patch = std::lower_bound(m_patches.begin(), m_patches.end(), at - 3,
                                  [](const Patch& p, juce::int64 offset) { return p.offset < offset; });
    for (; patch != m_patches.end() && patch->offset < at + got; ++patch)
        for (int i = 0; i < 4; ++i)
            if (const juce::int64 where = patch->offset + i; where >= at && where < at + got)
                bytes[where - at] = patch->bytes[i];
    return got;
}
