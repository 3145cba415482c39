#pragma once
// The small demo with one change for tests that measure layers inside a mix: each layer of
// Night Drive carries a steady tone of its own under its music, so a test can tell the layers
// apart in what the engine played and measure each one's gain there. The demo a user opens
// has no such tones.

#include <cmath>
#include <vector>

#include "demo_library/SDemoMusic.h"
#include "demo_library/SDemoScore.h"
#include "demo_library/SDemoSynth.h"

namespace road
{
/** The tone of each Night Drive layer (drums, bass, pad), far from the music's own partials. */
constexpr double kLayerToneHz[3] = {3000.0, 4200.0, 5400.0};
/** The tones' gain before the cue is levelled. */
constexpr double kLayerToneGain = 0.04;
/** The id of Night Drive, the small demo's three-layer cue. */
constexpr long kNightDriveId = 900101;

/** Night Drive's music and, under each layer, its tone: one note per block the layer sounds in. */
inline void PerformToneMarkedNightDrive(SDemoPerformance& p)
{
    PerformNightDrive(p);
    for (size_t k = 0; k < 3 && k < p.layers.size(); ++k)
    {
        SDemoTrack& layer = p.layers[k];
        const double step = 2.0 * M_PI * kLayerToneHz[k] / layer.GetSampleRate();
        layer.SetPan(0.0);
        for (size_t b = 0; b < p.cue.blocks.size(); ++b)
        {
            // A block in which the layer is silent stays silent, so every block boundary does.
            if ((p.cue.blocks[b].silentLayers & (1ul << (k + 1))) != 0)
                continue;
            layer.AddNote(p.BlockStart(b), p.BlockEnd(b) - p.BlockStart(b), p.BlockEnd(b), kLayerToneGain,
                          [step](long i) { return std::sin(step * static_cast<double>(i)); });
        }
    }
}

/** The small demo's libraries with Night Drive's layers marked by their tones. */
inline const std::vector<SDemoLibraryInfo>& ToneMarkedDemoLibraries()
{
    static const std::vector<SDemoLibraryInfo> libraries = [] {
        std::vector<SDemoLibraryInfo> marked = GetDemoLibraries();
        for (SDemoLibraryInfo& library : marked)
            for (SDemoCue& cue : library.cues)
                if (cue.id == kNightDriveId)
                    cue.perform = &PerformToneMarkedNightDrive;
        return marked;
    }();
    return libraries;
}
} // namespace road
