#pragma once

#include <string>
#include <vector>

#include "demo_library/SDemoScore.h"

// Songs: the showcase cues are written as a key, a groove, voices and a list of sections, each
// a row of chords, one per bar. One performer plays any song: drums, bass, pads (with a comping
// voice) and a lead melody, each into its own layer of a four-layer cue, or all into the one
// track of a single-layer cue. Every section is one block, named after its kind.

/** The kind of a song's section, which sets its block's name, usage and what may follow it. */
enum class eDemoSection
{
    kIntro,
    kVerse,
    kChorus,
    kBridge,
    kEnding
};

/** How the drums and bass play: the groove sets the meter it expects. */
enum class eDemoGroove
{
    kPop,      ///< 4/4: backbeat, eighth hats, driving eighth bass in the chorus
    kRock,     ///< 4/4: as pop with a busier kick and open hats
    kBallad,   ///< 4/4: soft kick, shaker, half-note bass
    kCalm,     ///< 4/4: no drums at all, a piano's left hand in half notes
    kCinematic, ///< 4/4: a building pulse: one low kick a bar, the chorus adds a backbeat, half-note bass
    kWaltz,    ///< 3/4: kick on one, hats on two and three, root and fifth
    kSixEight  ///< 6/8 counted in eighths: kick on one, snare on four, shaker eighths
};

/** The instrument of the lead melody or of the comping part. */
enum class eDemoVoice
{
    kNone,
    kKeys,
    kPluck,
    kBell,
    kLead
};

struct SDemoSongPart
{
    eDemoSection kind;
    /** Scale degrees 1 to 7, one chord per bar: the section has as many bars. */
    std::vector<int> chords;
};

struct SDemoSong
{
    /** The MIDI note of the key's tonic near middle C (60 is C). */
    int tonic = 60;
    bool minor = false;
    eDemoGroove groove = eDemoGroove::kPop;
    eDemoVoice lead = eDemoVoice::kLead;
    eDemoVoice comp = eDemoVoice::kNone;
    /** Varies the melody between songs. */
    unsigned seed = 1;
    std::vector<SDemoSongPart> parts;
};

/** The layer names of a four-layer song cue. */
extern const std::vector<std::string> kDemoSongLayers;

/**
    The blocks of a song: "Intro", "Verse 1", "Chorus 2", "Bridge", "Ending 1", ... Intros and
    the first verse and chorus may begin; verses, choruses and bridges are fadeable; endings
    end. A verse leads to the next verse or the first chorus; a chorus to the next chorus, the
    bridge, the first verse or any ending; a bridge to the first chorus or any ending. With
    `layered`, the intro says its drums and lead are silent.
*/
std::vector<SDemoBlock> SongBlocks(const SDemoSong& song, bool layered);

/** Plays the cue's song (SDemoCue::song) into its layers. */
void PerformSong(SDemoPerformance& performance);
