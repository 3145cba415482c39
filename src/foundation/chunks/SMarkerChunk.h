#pragma once

#include <cstdint>

#include "foundation/types/SDataBlock.h"
#include "foundation/text/SString.h"

/**
    Builds the data of a WAVE file's "cue " chunk and of its companion "LIST" chunk of type
    "adtl" with one "labl" entry per marker. Cue point ids run 1, 2, 3 ... in the order markers
    are added; all numbers are little-endian. One builder serves one file.
*/
class SMarkerChunk
{
public:
    static constexpr const char* ksMarkerChunkId = "cue ";
    static constexpr const char* ksNameDataChunkId = "LIST";
    static constexpr const char* ksNameDataTypeId = "adtl";
    static constexpr const char* ksLabelDataId = "labl";
    static constexpr const char* ksMarkerDataId = "data";

    /** Adds a marker at a sample offset: one cue point and one label with the name's Mac Roman
        bytes (zero bytes when the name has no Mac Roman form). */
    void AddMarker(unsigned long sampleOffset, const SString& name);

    /** The cue data with the final count at its start. */
    const SDataBlock& GetFinalMarkerData();

    /** The label data: "adtl" and the label entries. */
    const SDataBlock& GetFinalLabelData() const { return m_LabelData; }

    static SString GetMarkerChunkId();
    static SString GetLabelChunkId();

    uint32_t GetMarkerCount() const { return m_Count; }

private:
    uint32_t m_Count = 0;
    SDataBlock m_CueData;
    SDataBlock m_LabelData;
};
