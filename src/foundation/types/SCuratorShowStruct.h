#pragma once

#include "foundation/time/STime.h"

/** The request carried by message 22: show a cue in the Curator, or set its start and length. */
struct SCuratorShowStruct
{
    /** What the request asks. */
    enum eKind : long
    {
        kNone = 0,
        kShowCue = 1,          ///< show the cue m_lCueId
        kStartAndLength = 2,   ///< set the start and the length
        kShowCueAtStartAndLength = 3, ///< both
    };

    long m_lKind = kNone;
    long m_lCueId = 0;
    STime m_Start;
    STime m_Length;
};
