/*
 * Holds the demo score: the libraries, their cues with tempo, blocks and catalogue texts, and the
 * function that plays a cue. The timing methods turn bar counts into seconds, and the players in
 * SDemoMusic.cpp place their notes by them, so a change of tempo or bar count moves the music too.
 * A cue whose bpm is not above zero is a sound effect, timed by effectLength alone. The tables are
 * built once, on first request, and handed out as references that last as long as the program.
 */
#include "demo_library/SDemoScore.h"

#include "demo_library/SDemoMusic.h"
#include "demo_library/SDemoShowcase.h"

const char* const kDemoCompany = "Tunewright Demo Music";
const char* const kDemoLicenseCode = "DEMO";
const char* const kDemoLicenseText =
    "Demo music licence. The cues of the Tunewright demo libraries may be used, changed and "
    "published in any production, free of charge and without credit.";
// A constant rather than the day of the run, which would differ between runs of the same score.
const char* const kDemoCatalogueDate = "2025-06-01";

double SDemoPerformance::BarLength() const
{
    return cue.BarLength();
}

double SDemoPerformance::BeatLength() const
{
    // 120 BPM gives 0.5 seconds. Effects get 0, which avoids a division by zero.
    return cue.bpm > 0.0 ? 60.0 / cue.bpm : 0.0;
}

double SDemoPerformance::BlockStart(size_t b) const
{
    if (cue.bpm <= 0.0)
        return 0.0;
    int bars = 0;
    // Adds up the bars before block b: with blocks of 1, 2, 1 and 2 bars, block 3 starts after 4
    // bars. An index past the last block gives the end of the cue, which BlockEnd relies on.
    for (size_t i = 0; i < b && i < cue.blocks.size(); ++i)
        bars += cue.blocks[i].bars;
    return bars * BarLength();
}

double SDemoPerformance::BlockEnd(size_t b) const
{
    if (cue.bpm <= 0.0)
        return cue.effectLength;
    // A block ends where the next one starts; for the last block that is the end of the cue.
    return BlockStart(b + 1);
}

double SDemoPerformance::BarStart(size_t b, int bar) const
{
    // The bar counts from 0 and is not checked against the block, so too high a number gives a
    // time in a later block.
    return BlockStart(b) + bar * BarLength();
}

double SDemoCue::Length() const
{
    if (bpm <= 0.0)
        return effectLength;
    // The same sum as the end of the last block. The sound buffers are made to this length, so the
    // blocks fill them exactly.
    int bars = 0;
    for (const SDemoBlock& block : blocks)
        bars += block.bars;
    return bars * BarLength();
}

namespace
{
/**
    Intro, two loopable bodies and an ending: the shape every demo music cue has. The bodies
    are a whole phrase and half of one, so arrangements from either beginning reach any length
    in steps of the shorter one, and a fade of the longer body covers the rest.
*/
std::vector<SDemoBlock> Blocks(const char* intro, int introBars, const char* bodyA, int bodyABars, const char* bodyB,
                               int bodyBBars, const char* ending, int endingBars, std::vector<long> afterB,
                               unsigned long introSilence = 0)
{
    // The number lists name the blocks that may follow, counted from 1 in the order given here:
    // the intro leads to 2, the first body, and the ending leads nowhere. The index b of the
    // timing methods counts from 0 instead.
    return {
        {intro, introBars, "B", {2}, introSilence},
        {bodyA, bodyABars, "BF", {2, 3, 4}, 0},
        {bodyB, bodyBBars, "F", std::move(afterB), 0},
        {ending, endingBars, "E", {}, 0},
    };
}

std::vector<SDemoLibraryInfo> MakeLibraries()
{
    SDemoCue nightDrive;
    // Cue ids in this table are the library's id followed by two digits: 9001 has 900101 and
    // 900102.
    nightDrive.id = 900101;
    nightDrive.name = "Night Drive";
    nightDrive.bpm = 120.0;
    nightDrive.beatsPerBar = 4;
    nightDrive.description = "driving electronic synth pop night city pulse four on the floor";
    nightDrive.description2 = "A driving synth groove for night-time city shots.";
    nightDrive.intensity = 700;
    nightDrive.words = {"Instrument:Drums", "Instrument:Synth Bass", "Instrument:Synth Pad",
                        "Style:Electronic", "Key:A Minor",           "Series:Demo"};
    nightDrive.contributors = {"Composer:Mara Quill:100", "Publisher:Tunewright Demo Publishing:100"};
    // The intro has no drums: layer 1 is silent in it.
    nightDrive.blocks = Blocks("Intro", 1, "Drive A", 2, "Drive B", 1, "Ending", 2, {2, 3, 4}, 1ul << 1);
    // This order is shared by the buffers in PerformNightDrive, the weights in the mixes and the
    // bits of the silence mask. The mask counts from 1, so bit 1 stands for the drums, which are
    // layers[0] in the player.
    nightDrive.layers = {"Drums", "Bass", "Pad"};
    // One weight per layer in the order above: "No Drums" is 0 for the drums and 1 for bass and
    // pad.
    nightDrive.mixes = {{"Full", {1.0, 1.0, 1.0}},
                        {"Rhythm Section", {1.0, 1.0, 0.0}},
                        {"No Drums", {0.0, 1.0, 1.0}},
                        {"Pad Only", {0.0, 0.0, 1.0}}};
    nightDrive.perform = &PerformNightDrive;

    SDemoCue waltz;
    waltz.id = 900102;
    waltz.name = "Lantern Waltz";
    waltz.bpm = 180.0;
    waltz.beatsPerBar = 3;
    waltz.description = "waltz gentle nostalgic evening lanterns music box bell";
    waltz.description2 = "A light waltz with a bell melody over plucked bass and keys.";
    waltz.intensity = 350;
    waltz.words = {"Instrument:Bells", "Instrument:Electric Piano", "Style:Waltz", "Key:D Major", "Series:Demo"};
    waltz.contributors = {"Composer:Theo Vance:100", "Publisher:Tunewright Demo Publishing:100"};
    // The ending has four bars: one on the dominant and three for the final chord to ring, as the
    // player divides them.
    waltz.blocks = Blocks("Intro", 2, "Theme A", 4, "Theme B", 2, "Ending", 4, {2, 3, 4});
    waltz.perform = &PerformLanternWaltz;

    SDemoCue paperBoats;
    paperBoats.id = 900201;
    paperBoats.name = "Paper Boats";
    paperBoats.bpm = 105.0;
    paperBoats.beatsPerBar = 4;
    paperBoats.description = "warm acoustic plucked arpeggio hopeful childhood gentle piano";
    paperBoats.description2 = "Warm plucked arpeggios with a simple keys melody.";
    paperBoats.intensity = 250;
    paperBoats.words = {"Instrument:Guitar", "Instrument:Electric Piano", "Style:Acoustic", "Key:C Major",
                        "Series:Demo"};
    // The last figure is a share, adding up to 100 within a role: two composers with 50 each, one
    // publisher with 100.
    paperBoats.contributors = {"Composer:Mara Quill:50", "Composer:Theo Vance:50",
                               "Publisher:Tunewright Demo Publishing:100"};
    paperBoats.blocks = Blocks("Intro", 1, "Verse A", 2, "Verse B", 1, "Ending", 1, {2, 3, 4});
    paperBoats.perform = &PerformPaperBoats;

    SDemoCue copperSky;
    copperSky.id = 900202;
    copperSky.name = "Copper Sky";
    // Counts eighths, not quarters, to go with six beats per bar; the player takes one beat as one
    // eighth.
    copperSky.bpm = 168.0;
    copperSky.beatsPerBar = 6;
    copperSky.description = "folk rock six eight rolling road trip open country shaker";
    copperSky.description2 = "A rolling 6/8 folk-rock ride with shaker and plucked strings.";
    copperSky.intensity = 550;
    copperSky.words = {"Instrument:Guitar", "Instrument:Drums", "Style:Folk Rock", "Key:E Minor", "Series:Demo"};
    copperSky.contributors = {"Composer:Theo Vance:100", "Publisher:Tunewright Demo Publishing:100"};
    // The second body ends on the dominant: it leads back into the first or to the ending.
    copperSky.blocks = Blocks("Intro", 1, "Ride A", 2, "Ride B", 1, "Ending", 1, {2, 4});
    copperSky.perform = &PerformCopperSky;

    SDemoCue whoosh;
    whoosh.id = 900301;
    whoosh.name = "Whoosh";
    whoosh.type = "SFX";
    // Gives the length in seconds, and works only while bpm is not above zero.
    whoosh.effectLength = 2.0;
    whoosh.description = "whoosh swoosh transition swish pass by air";
    whoosh.description2 = "An airy whoosh for transitions.";
    whoosh.intensity = 500;
    whoosh.words = {"Style:Transition", "Series:Demo"};
    whoosh.contributors = {"Composer:Mara Quill:100", "Publisher:Tunewright Demo Publishing:100"};
    // An effect is a single block of 0 bars with no followers, as its time does not come from
    // bars.
    whoosh.blocks = {{"Whoosh", 0, "BEN", {}, 0}};
    whoosh.perform = &PerformWhoosh;

    SDemoCue impact;
    impact.id = 900302;
    impact.name = "Impact";
    impact.type = "SFX";
    impact.effectLength = 2.5;
    impact.description = "impact hit boom low cinematic trailer slam";
    impact.description2 = "A deep cinematic impact.";
    impact.intensity = 900;
    impact.words = {"Style:Cinematic", "Series:Demo"};
    impact.contributors = {"Composer:Theo Vance:100", "Publisher:Tunewright Demo Publishing:100"};
    impact.blocks = {{"Impact", 0, "BEN", {}, 0}};
    impact.perform = &PerformImpact;

    SDemoLibraryInfo pulse;
    pulse.id = 9001;
    pulse.name = "Demo Pulse";
    pulse.description = "Grooves and dances; Night Drive comes as drum, bass and pad layers to mix.";
    // The base name of the library's catalogue and blocking files. It must differ between
    // libraries, or one would overwrite the other's files.
    pulse.blockingName = "DemoPulse";
    pulse.volumeName = "TW DEMO PULSE";
    pulse.signature = "TW-DEMO-PULSE";
    // Set for the one library here that has a cue with layers.
    pulse.multiLayer = true;
    // The cues are copied at this point, so they must be complete; later changes to the local
    // variables would not reach the library.
    pulse.cues = {nightDrive, waltz};

    SDemoLibraryInfo keys;
    keys.id = 9002;
    keys.name = "Demo Strings and Keys";
    keys.description = "Acoustic and folk cues.";
    keys.blockingName = "DemoKeys";
    keys.volumeName = "TW DEMO KEYS";
    keys.signature = "TW-DEMO-KEYS";
    keys.cues = {paperBoats, copperSky};

    SDemoLibraryInfo effects;
    effects.id = 9003;
    effects.name = "Demo Effects";
    effects.description = "Sound effects for transitions and hits.";
    effects.blockingName = "DemoEffects";
    effects.volumeName = "TW DEMO EFFECTS";
    effects.signature = "TW-DEMO-EFFECTS";
    effects.cues = {whoosh, impact};

    // This order is also the order in which the libraries are written and reported.
    return {pulse, keys, effects};
}
} // namespace

const std::vector<SDemoLibraryInfo>& GetDemoLibraries()
{
    // Built on the first call; later calls return the same object, so callers may keep the
    // reference.
    static const std::vector<SDemoLibraryInfo> libraries = MakeLibraries();
    return libraries;
}

const std::vector<SDemoLibraryInfo>& GetDemoLibraries(eDemoSet set)
{
    // The small set followed by the showcase libraries. The first call builds it whichever set is
    // asked for, so even a request for the small set pays for it once.
    static const std::vector<SDemoLibraryInfo> full = [] {
        std::vector<SDemoLibraryInfo> libraries = GetDemoLibraries();
        for (SDemoLibraryInfo& library : MakeShowcaseLibraries())
            libraries.push_back(std::move(library));
        return libraries;
    }();
    return set == eDemoSet::kFull ? full : GetDemoLibraries();
}

const std::vector<SDemoHitFile>& GetDemoHitFiles(eDemoSet set)
{
    // A lasting empty list, because the function returns a reference and a temporary would be gone
    // by the time the caller reads it.
    static const std::vector<SDemoHitFile> none;
    static const std::vector<SDemoHitFile> hits = MakeShowcaseHitFiles();
    return set == eDemoSet::kFull ? hits : none;
}
