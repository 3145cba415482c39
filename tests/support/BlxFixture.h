#pragma once

#include <string>
#include <vector>

/**
    Writes blocking files (BLX) from a compact description of cues, for the assembly tests
    and the demo library. A cue is described in a few lines:

        BlxCue cue(7, "Main Title");
        cue.Tempo(120, 4, 16)
           .Block("Intro A", 4.0, "B", {2, 3})
           .Block("Verse 1", 8.0, "", {2, 3})
           .Block("End", 4.0, "EF", {});

    Blocks follow each other in the cue's audio unless a start is given. Flag letters:
    B may begin, E may end, F fadeable, N not lengthable, D no loop dampers, U unused.
    The list after the flags names the blocks that may follow the block.
*/
struct BlxBlock
{
    std::string name;
    double start = -1.0; ///< seconds; below 0 means right after the previous block
    double length = 0.0; ///< seconds
    std::string flags;
    std::vector<long> next;           ///< blocks that may follow this one
    std::vector<unsigned long> words; ///< explicit compatibility words, used instead of `next` when given
    unsigned long layerSilence = 0;
    long beatsPerBlock = 0;
    long beatsPerBar = 0;
    bool inSamples = false; ///< store start and length as samples at 44,100 Hz only
    bool noFlags = false;   ///< leave out the flags element altogether
};

struct BlxMix
{
    std::string name;
    std::vector<double> gains;
};

struct BlxLayerFile
{
    std::string path;
    std::string name;
    long layer = 0;
    bool relative = true;
};

struct BlxCue
{
    long id = 0;
    std::string name;
    double bpm = 0.0;
    long beatsPerBar = 0;   ///< 0 leaves the attribute out
    long beatsPerBlock = 0; ///< 0 leaves the attribute out
    std::vector<BlxBlock> blocks;
    std::vector<BlxMix> mixes;
    std::vector<BlxLayerFile> files;

    BlxCue() = default;
    BlxCue(long cueId, std::string cueName) : id(cueId), name(std::move(cueName)) {}

    BlxCue& Tempo(double tempo, long perBar = 0, long perBlock = 0);
    BlxCue& Block(std::string blockName, double blockLength, std::string blockFlags, std::vector<long> follows);
    /** Adds a fully described block. */
    BlxCue& Add(BlxBlock block);
    BlxCue& Mix(std::string mixName, std::vector<double> gains);
    BlxCue& File(std::string path, std::string layerName, long layer, bool relative = true);
};

/** The usage-flag word of a flag-letter text. */
unsigned long BlxFlags(const std::string& letters);

/** The text of a blocking file holding the cues. */
std::string BlxText(const std::vector<BlxCue>& cues);

/** Writes the blocking file; false when it cannot be written. */
bool WriteBlx(const std::string& path, const std::vector<BlxCue>& cues);
