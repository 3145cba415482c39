#pragma once

#include <memory>
#include <vector>

#include "assembly/kelo/SBeatCalculator.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "foundation/xml/SXMLBase.h"

class SBlockInfo;
class SLayerMix;
class SSoundFile;

/** Element and attribute names of a cue's blocking in a blocking file. */
inline constexpr const char* LB_NODE_CUE = "Cue";
inline constexpr const char* LB_ATTR_CUEID = "UID";
inline constexpr const char* LB_ATTR_CUENAME = "name";
inline constexpr const char* LB_ATTR_CUE_GUID = "GUID";
inline constexpr const char* LB_NODE_NOTES = "Notes";
inline constexpr const char* BLI_NODE_BLOCKING = "Blocking";
inline constexpr const char* BLI_ATTR_BPM = "bpm";
inline constexpr const char* BLI_ATTR_BEATS_PER_BAR = "beatsperbar";
inline constexpr const char* BLI_ATTR_BEATS_PER_BLOCK = "beatsperblock";
inline constexpr const char* BLI_ATTR_BLOCKING_VERSION = "v";
inline constexpr const char* BLI_ATTR_BLOCKING_SLOP = "slop";
inline constexpr const char* BLI_ATTR_BAR_ANCHOR = "baranchor";
inline constexpr const char* BLI_NODE_PREVIEW_START_BLOCK = "PreviewStartBlock";
inline constexpr const char* BLI_NODE_PREVIEW_LENGTH = "PreviewLength";
inline constexpr const char* BLI_XPATH_BLOCK = "Blocking/B";
inline constexpr const char* BLI_XPATH_MIX = "Mixes/Mix";
inline constexpr const char* BLI_NODE_AUDIO_FILES = "AudioFiles";
inline constexpr const char* BLI_NODE_AUDIO_FILE = "AudioFile";
inline constexpr const char* BLI_ATTR_RELATIVE_PATH = "relative";
inline constexpr const char* BLI_ATTRVAL_RELATIVE_PATH_YES = "Yes";
inline constexpr const char* BLI_ATTRVAL_RELATIVE_PATH_NO = "No";
inline constexpr const char* BLI_ATTR_LAYER_NAME = "Name";
inline constexpr const char* BLI_ATTR_LAYER_NUMBER = "Layer";

/** One layer audio file of a multi-layer cue. */
struct SCueAudioFileInfo
{
    SFileSpec file;
    SString name;
    long layer = -1;
};

/**
    One cue's blocking: a view on its `Cue` element. Gives the tempo, meter and beats per
    block, builds and owns the cue's numbered blocks, finds its sections, derives a beat grid
    for every block, lists the preset layer mixes, and rescales block times for stretched
    playback. Must not outlive the document it views.
*/
class SCueBlockingInfo : public SXMLBase
{
public:
    SCueBlockingInfo(SXMLDatabase* db, DOMNode* cueElement, SXMLDatabase* second);
    /** Copies the view and every block (deep); sections, sound file and beat-data flag start empty. */
    SCueBlockingInfo(const SCueBlockingInfo& other);
    SCueBlockingInfo& operator=(const SCueBlockingInfo&) = delete;
    ~SCueBlockingInfo() override;

    /**
        Rebuilds the blocks from the `B` elements, numbered 1, 2, … in document order. The
        sections and the beat grid belonged to the old blocks: they are dropped with them and
        found again by IdentifySections and LoadBeatData.
    */
    void CacheBlocks() const;
    /** Block n (1-based); null when n is 0 or beyond the blocks. */
    SBlockInfo* Get(unsigned long n) const;
    /** Fills a non-owning list with all blocks in order; returns their number. */
    long GetBlocks(std::vector<SBlockInfo*>& out) const;
    /** The number of blocks. */
    long GetBlockCount() const;
    /** The end of the last block; 0 without blocks. */
    STime GetLength() const;

    SString GetName() const;
    SString GetID() const;
    void SetID(const SString& id);
    double GetBPM() const;
    void SetBPM(double bpm);
    /** Beats per bar; 4 when absent or 0. */
    long GetBeatsPerBar() const;
    void SetBeatsPerBar(long beats);
    long GetBeatsPerBlock() const;

    bool operator==(const SCueBlockingInfo& other) const;
    bool operator<(const SCueBlockingInfo& other) const;

    /** The layer audio files, relative paths taken from the blocking file's folder; returns their number. */
    long GetSoundFiles(std::vector<SCueAudioFileInfo>& files) const;
    /** Replaces the layer audio files, storing paths inside `base`'s folder (or the blocking file's) as relative. */
    bool SetSoundFiles(const std::vector<SCueAudioFileInfo>& files, const SFileSpec* base);
    /** The preset mixes; with defaults, "Full" when none is stored and always "Silence". */
    long GetMixes(std::vector<SLayerMix>& mixes, bool addDefaults) const;
    /** Rescales every block's start and length; trim moves both 1,176 samples earlier. */
    void ScaleBlockTimes(float factor, bool trim);
    /** Numbers the sections: consecutive blocks whose names start with the same word. */
    void IdentifySections();
    /** The first block of every section and every beginning block, in block order. */
    const std::vector<SBlockInfo*>& GetSectionHeads() const { return m_SectionHeads; }
    /** Derives the meter from the block starts unless the blocking gives beats per block. */
    long CalcOptimumBeatsPerBlock(long tempo, long tempo2);
    /** Builds the beat grid of every block; plain marks only each block's first beat as a bar. */
    void LoadBeatData(bool plain);
    bool HasBeatData() const { return m_BeatDataLoaded; }
    /** Appends one beat per block start (up to the first ending block from 31 on when asked). */
    void LoadIntoBeatMap(SCueBeatInfo& beats, bool unused, bool stopAtEnding) const;

    /** The sound file that plays this blocking, with its number of layer files. */
    void SetSoundFile(SSoundFile* file, long childLayers);
    SSoundFile* GetSoundFile() const { return m_SoundFile; }

private:
    void EnsureBlocks() const;

    // Pointers into m_Blocks: emptied whenever the blocks are rebuilt.
    mutable std::vector<SBlockInfo*> m_SectionHeads;
    SSoundFile* m_SoundFile = nullptr;
    long m_ChildLayers = 0;
    mutable std::vector<std::unique_ptr<SBlockInfo>> m_Blocks;
    mutable bool m_BlocksBuilt = false;
    mutable bool m_BeatDataLoaded = false;
};
