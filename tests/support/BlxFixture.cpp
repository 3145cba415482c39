/*
 * Turns cue descriptions into the XML text of a blocking file and writes it to disk. Chained calls
 * fill a cue's lists, and a block's start is settled at the moment it is added, so the order of
 * those calls lays out the timeline. BlxText then walks the cues in order and only formats what
 * they hold, with helpers for escaping, numbers, flags and follower words. WriteBlx saves that
 * text.
 */
#include "BlxFixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
// Works in one pass over the source text, so the ampersands it inserts are not escaped again.
// Apostrophes can stay because the attributes are written in double quotes.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Keeps up to ten significant digits and drops trailing zeros, so 120.0 becomes "120".
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Rounds to the nearest sample, so 1.5 seconds become 66150.
long Samples(double seconds)
{
    return static_cast<long>(std::llround(seconds * 44100.0));
}

// Packs the follower numbers into words of 32 bits, where block n is bit (n - 1) % 32 of word (n -
// 1) / 32. The list {2, 3} gives the single word 6, and {33} gives 0 and then 1. An empty list
// gives no words.
std::vector<unsigned long> Words(const BlxBlock& block)
{
    if (!block.words.empty())
        return block.words;
    std::vector<unsigned long> words;
    for (long n : block.next)
    {
        // Blocks count from 1; a smaller number would give a negative shift.
        if (n < 1)
            continue;
        const size_t word = static_cast<size_t>((n - 1) / 32);
        if (words.size() <= word)
            words.resize(word + 1, 0);
        // Setting bits with OR makes duplicates and the order of the list irrelevant.
        words[word] |= 1ul << ((n - 1) % 32);
    }
    return words;
}
} // namespace

// Combines one bit per letter, so "EF" gives 2147483648 + 4 = 2147483652. Unknown letters, lower
// case included, add nothing.
unsigned long BlxFlags(const std::string& letters)
{
    unsigned long flags = 0;
    for (char c : letters)
    {
        switch (c)
        {
        case 'E': flags |= 1ul << 31; break;
        case 'B': flags |= 1ul << 30; break;
        case 'N': flags |= 1ul << 29; break;
        case 'D': flags |= 1ul << 28; break;
        case 'U': flags |= 1ul << 25; break;
        case 'F': flags |= 1ul << 2; break;
        default: break;
        }
    }
    return flags;
}

BlxCue& BlxCue::Tempo(double tempo, long perBar, long perBlock)
{
    bpm = tempo;
    beatsPerBar = perBar;
    beatsPerBlock = perBlock;
    return *this;
}

BlxCue& BlxCue::Block(std::string blockName, double blockLength, std::string blockFlags, std::vector<long> follows)
{
    BlxBlock block;
    block.name = std::move(blockName);
    block.length = blockLength;
    block.flags = std::move(blockFlags);
    block.next = std::move(follows);
    // The start is still -1 here, which makes Add place the block.
    return Add(std::move(block));
}

BlxCue& BlxCue::Add(BlxBlock block)
{
    // Takes the end of the block added last: after one at 0 with length 4, the next starts at 4. A
    // given start is kept as it is, and later blocks continue from there.
    if (block.start < 0.0)
        block.start = blocks.empty() ? 0.0 : blocks.back().start + blocks.back().length;
    blocks.push_back(std::move(block));
    return *this;
}

BlxCue& BlxCue::Mix(std::string mixName, std::vector<double> gains)
{
    mixes.push_back({std::move(mixName), std::move(gains)});
    return *this;
}

BlxCue& BlxCue::File(std::string path, std::string layerName, long layer, bool relative)
{
    files.push_back({std::move(path), std::move(layerName), layer, relative});
    return *this;
}

std::string BlxText(const std::vector<BlxCue>& cues)
{
    std::ostringstream out;
    out << "<Libraries>\n <Library>\n";
    for (const BlxCue& cue : cues)
    {
        out << "  <Cue UID=\"" << cue.id << "\" name=\"" << Escaped(cue.name) << "\">\n";
        out << "   <Blocking bpm=\"" << Number(cue.bpm) << "\"";
        if (cue.beatsPerBar != 0)
            out << " beatsperbar=\"" << cue.beatsPerBar << "\"";
        if (cue.beatsPerBlock != 0)
            out << " beatsperblock=\"" << cue.beatsPerBlock << "\"";
        out << ">\n";
        for (const BlxBlock& block : cue.blocks)
        {
            out << "    <B n=\"" << Escaped(block.name) << "\"";
            // A block carries either samples or seconds, never both. A length of 4.0 is written as
            // L="176400" or LD="4".
            if (block.inSamples)
                out << " S=\"" << Samples(block.start) << "\" L=\"" << Samples(block.length) << "\"";
            else
                out << " SD=\"" << Number(block.start) << "\" LD=\"" << Number(block.length) << "\"";
            if (block.layerSilence != 0)
                out << " X=\"" << block.layerSilence << "\"";
            if (block.beatsPerBlock != 0)
                out << " beatsperblock=\"" << block.beatsPerBlock << "\"";
            if (block.beatsPerBar != 0)
                out << " beatsperbar=\"" << block.beatsPerBar << "\"";
            out << ">";
            // Empty flag letters still write an element holding 0, which differs from having no
            // element at all.
            if (!block.noFlags)
                out << "<F>" << BlxFlags(block.flags) << "</F>";
            for (unsigned long word : Words(block))
                out << "<C>" << word << "</C>";
            out << "</B>\n";
        }
        out << "   </Blocking>\n";
        // A cue without mixes gets no Mixes element, rather than an empty one; files are treated
        // the same way below.
        if (!cue.mixes.empty())
        {
            out << "   <Mixes>\n";
            for (const BlxMix& mix : cue.mixes)
            {
                out << "    <Mix name=\"" << Escaped(mix.name) << "\">";
                for (double gain : mix.gains)
                    out << "<V>" << Number(gain) << "</V>";
                out << "</Mix>\n";
            }
            out << "   </Mixes>\n";
        }
        if (!cue.files.empty())
        {
            out << "   <AudioFiles>\n";
            for (const BlxLayerFile& file : cue.files)
                out << "    <AudioFile relative=\"" << (file.relative ? "Yes" : "No") << "\" Name=\""
                    << Escaped(file.name) << "\" Layer=\"" << file.layer << "\">" << Escaped(file.path)
                    << "</AudioFile>\n";
            out << "   </AudioFiles>\n";
        }
        out << "  </Cue>\n";
    }
    out << " </Library>\n</Libraries>\n";
    return out.str();
}

bool WriteBlx(const std::string& path, const std::vector<BlxCue>& cues)
{
    // Written next to its place and renamed, so a reader never sees half a file.
    const std::string temporary = path + ".tmp";
    {
        // The stream lives in its own scope so that the file is closed before it is renamed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file << BlxText(cues);
        // Flushing brings out errors of buffered writes while the file at the final path is still
        // untouched.
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
