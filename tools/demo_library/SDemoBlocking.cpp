/*
 * Builds the blocking document of a demo library in memory and saves it once every cue is in it.
 * Write makes the document and hands each cue to AddCue, which sets the cue's identity and tempo,
 * walks its blocks through AddBlock and ends with the mixes and layer files. Positions are carried
 * from block to block as whole samples and turned into seconds only when a block is written. A
 * step that fails returns false up the chain, and Write turns that into the error text.
 */
#include "demo_library/SDemoBlocking.h"

#include <cmath>
#include <memory>
#include <string>

#include <uuid/uuid.h>

#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "demo_library/SDemoCatalogue.h"
#include "foundation/system/SLocation.h"

namespace
{
SString Text(const std::string& utf8)
{
    return FromUtf8(utf8);
}

/** A name-based UUID of the cue id, so the file comes out the same on every run. */
SString CueGuid(long cueId)
{
    static const uuid_t kNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                      0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    // The hashed name is a fixed prefix followed by the cue id in decimal. Changing the prefix or
    // the namespace bytes would give every cue a new identity.
    const std::string name = "tunewright-demo-cue-" + std::to_string(cueId);
    uuid_t id;
    uuid_generate_sha1(id, kNamespace, name.c_str(), name.size());
    // A UUID in text form has 36 characters, and one more holds the closing zero.
    char text[37] = {};
    uuid_unparse_upper(id, text);
    return Text(text);
}

/** Writes one block after the others of the cue, `start` and `end` in samples of the cue's audio. */
bool AddBlock(SCueBlockingInfo& blocking, DOMNode* blockingNode, const SDemoCue& cue, const SDemoBlock& block,
              long start, long end, int sampleRate)
{
    DOMNode* node = blocking.CreateNode(Text(BI_NODE_BLOCK), blockingNode);
    if (node == nullptr || !blocking.CreateAttribute(Text(BI_ATTR_BLOCKNAME), Text(block.name), node))
        return false;
    // The view works on the node just made, so the start and length set through it land in this
    // block.
    SBlockInfo view(blocking.GetDatabase(), node, nullptr);
    // The cast comes before the division, as two whole numbers would lose the fraction: sample
    // 66150 at 44100 Hz is 1.5 seconds.
    view.SetStart(STime(static_cast<double>(start) / sampleRate));
    view.SetLength(STime(static_cast<double>(end - start) / sampleRate));
    // A block without silent layers carries no such attribute at all, while the usage flags
    // further down are written even when they are 0.
    if (block.silentLayers != 0 &&
        !blocking.CreateAttribute(Text(BI_ATTR_LAYER_SILENCE), SString(block.silentLayers), node))
        return false;
    // A block of another length than the cue's usual one carries its own beat counts.
    const int beatsPerBlock = block.bars * cue.beatsPerBar;
    // With a usual block of 4 bars and 4 beats to the bar, a block of 2 bars gets 8 beats per
    // block and 4 per bar. Cues without a tempo have no beats to count.
    if (cue.bpm > 0.0 && block.bars != cue.BarsPerBlock() &&
        (!blocking.CreateAttribute(Text(BLI_ATTR_BEATS_PER_BLOCK), SString(static_cast<long>(beatsPerBlock)), node) ||
         !blocking.CreateAttribute(Text(BLI_ATTR_BEATS_PER_BAR), SString(static_cast<long>(cue.beatsPerBar)), node)))
        return false;
    if (blocking.CreateNodeWithValue(Text(BI_NODE_USAGE_FLAGS), SString(SDemoBlocking::UsageFlags(block.flags)),
                                     node) == nullptr)
        return false;

    // Compatibility words: bit (n - 1) mod 32 of word (n - 1) div 32 lets block n follow.
    std::vector<unsigned long> words;
    for (long n : block.follows)
    {
        // Block numbers start at 1. Block 32 is bit 31 of word 0, and block 33 is bit 0 of word 1.
        const size_t word = static_cast<size_t>((n - 1) / 32);
        // Skipped words are filled with 0, because a word's place in the sequence tells which 32
        // blocks it covers. A block followed only by block 33 writes the words 0 and 1; one
        // without followers writes none.
        if (words.size() <= word)
            words.resize(word + 1, 0);
        words[word] |= 1ul << ((n - 1) % 32);
    }
    for (unsigned long word : words)
        if (blocking.CreateNodeWithValue(Text(BI_NODE_COMPATIBILITY_FLAGS), SString(word), node) == nullptr)
            return false;
    return true;
}

bool AddMixesAndLayers(SCueBlockingInfo& blocking, const SDemoCue& cue)
{
    // Having nothing to write counts as success, as AddCue passes this result on as its own.
    if (!cue.IsMultiLayer())
        return true;
    DOMNode* mixes = blocking.CreateNode(Text("Mixes"), nullptr);
    if (mixes == nullptr)
        return false;
    for (const SDemoMix& mix : cue.mixes)
    {
        DOMNode* node = blocking.CreateNodeWithAttribute(Text("Mix"), Text("name"), Text(mix.name), mixes);
        if (node == nullptr)
            return false;
        for (double gain : mix.gains)
            if (blocking.CreateNodeWithValue(Text("V"), SString(gain), node) == nullptr)
                return false;
    }

    // The layer files lie in "Sound Files", beside the "Encoding" folder of the blocking file.
    DOMNode* files = blocking.CreateNode(Text(BLI_NODE_AUDIO_FILES), nullptr);
    if (files == nullptr)
        return false;
    const std::string folder = "../" + Utf8(SLocation::GetCommonSubFolderName(eSoundFilesFolder)) + "/";
    for (size_t k = 0; k < cue.layers.size(); ++k)
    {
        // The file name comes from the same function the catalogue uses, so both name the same
        // file. Layers are numbered from 1 here although k starts at 0.
        DOMNode* node = blocking.CreateNodeWithValue(
            Text(BLI_NODE_AUDIO_FILE), Text(folder + SDemoCatalogue::LayerFileName(cue, k) + ".SDS"), files);
        if (node == nullptr ||
            !blocking.CreateAttribute(Text(BLI_ATTR_RELATIVE_PATH), Text(BLI_ATTRVAL_RELATIVE_PATH_YES), node) ||
            !blocking.CreateAttribute(Text(BLI_ATTR_LAYER_NAME), Text(cue.layers[k]), node) ||
            !blocking.CreateAttribute(Text(BLI_ATTR_LAYER_NUMBER), SString(static_cast<long>(k + 1)), node))
            return false;
    }
    return true;
}

bool AddCue(SLibraryBlocking& file, const SDemoCue& cue, int usualRate)
{
    // The cue's own rate wins when it has one. All sample positions below are counted at this
    // rate, and AddBlock must get the same one to turn them back into seconds.
    const int sampleRate = cue.sampleRate > 0 ? cue.sampleRate : usualRate;
    std::unique_ptr<SCueBlockingInfo> blocking = file.CreateBlocking(true);
    if (blocking == nullptr)
        return false;
    blocking->SetID(SString(cue.id));
    if (!blocking->CreateAttribute(Text(LB_ATTR_CUENAME), Text(cue.name)) ||
        !blocking->CreateAttribute(Text(LB_ATTR_CUE_GUID), CueGuid(cue.id)))
        return false;
    // The node is looked up, not made, so it must already be there once CreateBlocking has
    // returned.
    DOMNode* blockingNode = blocking->FindOneOf(Text(BLI_NODE_BLOCKING));
    if (blockingNode == nullptr)
        return false;
    blocking->SetBPM(cue.bpm);
    if (cue.bpm > 0.0)
    {
        blocking->SetBeatsPerBar(cue.beatsPerBar);
        // The usual beat count for the whole cue; AddBlock writes a count of its own only for
        // blocks that differ from it.
        blocking->SetAttributeLong(Text(BLI_ATTR_BEATS_PER_BLOCK), cue.BarsPerBlock() * cue.beatsPerBar,
                                   Text(BLI_NODE_BLOCKING));
    }

    // Block boundaries are whole samples of the audio: bar lines of the chosen tempos fall on them.
    const long total = std::lround(cue.Length() * sampleRate);
    long start = 0;
    // Bars are summed from the start of the cue, and each end is rounded from that sum, so
    // rounding errors do not pile up. With a bar of 54441.45 samples, one-bar blocks end at 54441
    // and 108883, where adding rounded lengths would give 108882. The last block ends at the cue's
    // total instead.
    int bars = 0;
    for (size_t b = 0; b < cue.blocks.size(); ++b)
    {
        const SDemoBlock& block = cue.blocks[b];
        bars += block.bars;
        const long end = b + 1 == cue.blocks.size() ? total : std::lround(bars * cue.BarLength() * sampleRate);
        if (!AddBlock(*blocking, blockingNode, cue, block, start, end, sampleRate))
            return false;
        // Each block starts on the sample where the one before it ended, which leaves neither gap
        // nor overlap.
        start = end;
    }
    return AddMixesAndLayers(*blocking, cue);
}
} // namespace

unsigned long SDemoBlocking::UsageFlags(const std::string& letters)
{
    // Letters are combined with OR, so their order and repeats make no difference: "BF" and "FBB"
    // give the same word. An unknown letter adds nothing, and an empty string gives 0.
    unsigned long flags = 0;
    for (char c : letters)
    {
        switch (c)
        {
        case 'B': flags |= SBlockInfo::kBeginning; break;
        case 'E': flags |= SBlockInfo::kEnding; break;
        case 'F': flags |= SBlockInfo::kFadeable; break;
        case 'N': flags |= SBlockInfo::kNotLengthable; break;
        case 'D': flags |= SBlockInfo::kNoLoopDampers; break;
        case 'U': flags |= SBlockInfo::kUnused; break;
        default: break;
        }
    }
    return flags;
}

bool SDemoBlocking::Write(const SDemoLibraryInfo& library, const SFileSpec& file, int sampleRate, SString& error)
{
    // Bound to its file from the start, so saving keeps the relative layer paths as written.
    SLibraryBlocking blocking(&file);
    if (!blocking.CreateDocument(Text("Libraries")))
    {
        error = u"the document cannot be made";
        return false;
    }
    // Stops at the first cue that fails and names it in the error. As saving comes after the loop,
    // a failed cue means Save is not called.
    for (const SDemoCue& cue : library.cues)
        if (!AddCue(blocking, cue, sampleRate))
        {
            error = Text("the blocking of \"" + cue.name + "\" cannot be made");
            return false;
        }
    if (!blocking.Save(nullptr, false, false))
    {
        error = u"it cannot be saved";
        return false;
    }
    return true;
}
