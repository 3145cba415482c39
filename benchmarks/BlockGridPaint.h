#pragma once
// The bin's block grid painting every block of the full demo's longest cue with waveforms at
// 1600 × 400, beside one lane holding the same cue as one clip 1600 px wide through the lanes'
// passes; each into a picture, the figures per paint and per painted column.

namespace bench
{
/** Prints the medians and the ratio per painted column; needs the toolkit's GUI started. */
void CompareBlockGridWithLane();
} // namespace bench
