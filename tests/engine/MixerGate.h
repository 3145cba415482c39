#pragma once
// The gate of a gated virtual device: it calls back only once the playing mixer's output holds
// the next buffer, or the whole mix has been made and the rest plays out.

#include "engine/device/CAudioDeviceCallback.h"
#include "engine/mixer/CMixer.h"

/** Whether the playing mixer's next two output rings hold the frames, or the mix has ended. */
inline bool MixerHoldsBuffer(CMixer* mixer, unsigned frames)
{
    if (mixer == nullptr || mixer->playState() != CMixer::playing || mixer->deviceCallback() == nullptr)
        return false;
    const int current = mixer->deviceCallback()->currentRing();
    unsigned held = 0;
    for (int k = 0; k < CMixer::kRings; ++k)
    {
        const RingBuffer<float>* ring = mixer->outputRing((current + k) % CMixer::kRings);
        if (ring == nullptr)
            return false;
        if (ring->isEnd())
            return true; // all of it is mixed: the rest plays out
        if (k < 2)
            held += ring->available();
    }
    return held >= frames;
}
