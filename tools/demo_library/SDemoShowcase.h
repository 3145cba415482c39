#pragma once

#include <vector>

#include "demo_library/SDemoScore.h"

// The showcase libraries of the full demo: long stereo song cues at 44.1 and 48 kHz in 4/4,
// 3/4 and 6/8 (three of them in four layers with preset mixes), stereo sound effects, and the
// hit-file set.

/** The showcase libraries, in the order they are written after the small demo's. */
std::vector<SDemoLibraryInfo> MakeShowcaseLibraries();
/** The hit files: cymbal swells, impacts and risers. */
std::vector<SDemoHitFile> MakeShowcaseHitFiles();
