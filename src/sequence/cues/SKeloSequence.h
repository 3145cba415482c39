#pragma once

#include "foundation/time/STime.h"

class KELO_New;
class SSeqTrackEdit;

/**
    Turns an arrangement into library blocks on a track: one block per used slot at the
    slot's place from a start time, the blocks silent in a layer left out (layer 0 leaves out
    none), the last block faded out by the arrangement's fade-out length. The track announces
    nothing while the blocks are added.
*/
class SKeloSequence
{
public:
    /** False for an arrangement without length; nothing is added then. */
    static bool MakeSequence(const KELO_New& arrangement, SSeqTrackEdit& track, const STime& start, long layer);
};
