#pragma once

#include <string>
#include <vector>

class SDemoTrack;
struct SDemoCue;
struct SDemoSong;

/** One block of a demo cue: a whole number of bars of its audio. */
struct SDemoBlock
{
    std::string name;
    int bars = 1;
    /** Usage flags: B may begin, E may end, F fadeable, N not lengthable. */
    std::string flags;
    /** The blocks (1-based) that may follow this one. */
    std::vector<long> follows;
    /** Bit k set: layer k (counted from 1) is silent in this block. */
    unsigned long silentLayers = 0;
};

/** A preset mix of a multi-layer cue: one gain per layer. */
struct SDemoMix
{
    std::string name;
    std::vector<double> gains;
};

/** The buffers a cue's music is played into, one per layer (one in all for a single-layer cue). */
struct SDemoPerformance
{
    const SDemoCue& cue;
    std::vector<SDemoTrack>& layers;
    /** Where block b (0-based) starts and ends, in seconds. */
    double BlockStart(size_t b) const;
    double BlockEnd(size_t b) const;
    /** Where bar `bar` (0-based) of block b starts. */
    double BarStart(size_t b, int bar) const;
    double BarLength() const;
    double BeatLength() const;
};

/** A cue of the demo: its catalogue facts, its blocks and how its music is played. */
struct SDemoCue
{
    long id = 0;
    std::string name;
    /** "Music" or "SFX". */
    std::string type = "Music";
    double bpm = 0.0;
    int beatsPerBar = 4;
    /** A sound effect's length; music cues take their length from their blocks. */
    double effectLength = 0.0;
    std::string description;  ///< searched, never shown
    std::string description2; ///< shown with the cue
    long intensity = 500;
    /** Keywords as "Type:Word" (Type "Instrument", "Style", "Key", "Series", "Project"). */
    std::vector<std::string> words;
    /** Contributors as "Composer:First Last:share" or "Publisher:Name:share". */
    std::vector<std::string> contributors;
    std::vector<SDemoBlock> blocks;
    /** Layer names of a multi-layer cue ("Drums", "Bass", "Pad"); empty for a single-layer cue. */
    std::vector<std::string> layers;
    std::vector<SDemoMix> mixes;
    /** The rate of its sound files; 0 for the demo's usual 44,100 Hz. */
    int sampleRate = 0;
    /** 1 (mono) or 2 (stereo); every cue of the demo is stereo. */
    int channels = 2;
    /** Plays the cue's music into its layer buffers. */
    void (*perform)(SDemoPerformance&) = nullptr;
    /** The song PerformSong plays, for cues written as a song. */
    const SDemoSong* song = nullptr;

    bool IsMultiLayer() const { return !layers.empty(); }
    /** The rate of its sound files in Hz. */
    int Rate() const { return sampleRate > 0 ? sampleRate : 44100; }
    /** The length of the cue's audio in seconds. */
    double Length() const;
    /** The bars of the cue's usual block: the first body's (block 2), else the only block's. */
    int BarsPerBlock() const { return blocks.size() > 1 ? blocks[1].bars : blocks.empty() ? 0 : blocks[0].bars; }
    /** The length of one bar in seconds (0 for a sound effect). */
    double BarLength() const { return bpm > 0.0 ? beatsPerBar * 60.0 / bpm : 0.0; }
};

/** A demo library: one catalogue database, one blocking file and its cues' sound files. */
struct SDemoLibraryInfo
{
    long id = 0;
    std::string name;
    std::string description;
    /** The name the catalogue database, the blocking file and the library's enabler share. */
    std::string blockingName;
    /** The volume name of the library's disc. */
    std::string volumeName;
    /** The identity of the library database ("Signature" in its `Misc`). */
    std::string signature;
    bool multiLayer = false;
    std::vector<SDemoCue> cues;
};

/** The company every demo cue and library is credited to. */
extern const char* const kDemoCompany;
/** The licence-agreement code of the demo libraries and its text. */
extern const char* const kDemoLicenseCode;
extern const char* const kDemoLicenseText;
/**
    The catalogue date of every demo library database. A working database merges a library
    again only when its date is later than the one it recorded, so this moves forward whenever
    the demo's catalogue or blocking changes.
*/
extern const char* const kDemoCatalogueDate;

/** A file of the hit-file set: "<set>/<name>.wav" in the hit-files folder. */
struct SDemoHitFile
{
    std::string set;
    std::string name;
    double length = 0.0;
    /** Plays the sound into a stereo track. */
    void (*perform)(SDemoTrack&, double length) = nullptr;
};

/**
    Which demo: the small one the tests use (three libraries of short cues), or the whole one
    the demo-library command writes, which adds the showcase libraries of long songs and the
    hit files. Every cue of both is stereo, at 44,100 Hz (one showcase song at 48,000).
*/
enum class eDemoSet
{
    kSmall,
    kFull
};

/** The small demo's libraries, in the order they are written. */
const std::vector<SDemoLibraryInfo>& GetDemoLibraries();
/** The libraries of a demo set, in the order they are written; the full set begins with the small one. */
const std::vector<SDemoLibraryInfo>& GetDemoLibraries(eDemoSet set);
/** The hit files of a demo set (none in the small one). */
const std::vector<SDemoHitFile>& GetDemoHitFiles(eDemoSet set);
