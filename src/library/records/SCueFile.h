#pragma once

#include <memory>

#include "foundation/text/SString.h"

/** One audio file of a cue, from a `Files` row. */
struct SCueFile
{
    long m_CueID = 0;
    SString m_CDPath;
    SString m_FileName;
    /** The sample-rate class: 1 for 22 kHz, 2 for 44 kHz, 3 for 48 kHz, 0 otherwise. */
    int m_RateClass = 0;
    /** Empty for a main file; the instrument layer's name otherwise. */
    SString m_LayerName;
};

using SCueFilePtr = std::shared_ptr<SCueFile>;
