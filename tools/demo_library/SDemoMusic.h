#pragma once

struct SDemoPerformance;

// The music of the demo cues. Each plays its cue's blocks into the layer buffers, every note
// ending inside its block, so the blocks join cleanly in any order the blocking allows. The
// buffers are stereo: each instrument has its place between the speakers.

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
