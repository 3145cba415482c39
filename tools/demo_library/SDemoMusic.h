#pragma once

struct SDemoPerformance;

// The music of the demo cues. Each plays its cue's blocks into the layer buffers, every note
// ending inside its block, so the blocks join cleanly in any order the blocking allows.

/**
    The steady tone each Night Drive layer carries under its music (drums, bass, pad), so that
    tests can tell the layers apart in a mix and measure each one's gain there; any later
    growth of the demo score keeps these three tones distinct.
*/
constexpr double kNightDrivePilotHz[3] = {3000.0, 4200.0, 5400.0};
/** The tones' gain before the cue is levelled. */
constexpr double kNightDrivePilotGain = 0.04;

/** 120 BPM, 4/4, A minor: drums, bass and pad layers. */
void PerformNightDrive(SDemoPerformance& performance);
/** 180 BPM, 3/4, D major: bass, "oom-pah-pah" keys and a bell melody. */
void PerformLanternWaltz(SDemoPerformance& performance);
/** 105 BPM, 4/4, C major: plucked arpeggios, a soft pad and a keys melody. */
void PerformPaperBoats(SDemoPerformance& performance);
/** 168 BPM in eighths, 6/8, E minor: shaker, kick and snare, bass, arpeggio and pad. */
void PerformCopperSky(SDemoPerformance& performance);
/** A whoosh that rises and falls. */
void PerformWhoosh(SDemoPerformance& performance);
/** A low impact with a noise burst and a rumble. */
void PerformImpact(SDemoPerformance& performance);
