#pragma once

#include <cstdint>

#include "engine/export/CExportFormat.h"

/**
    The sound an export renders, delivered block by block at the request's sample rate: the
    engine's mix of a session, one of its tracks, or any generated signal in tests.
*/
class CExportSampleSource
{
public:
    virtual ~CExportSampleSource() = default;

    /** Prepares to deliver the request's frames at its rate; false with an engine error code. */
    virtual bool prepareToRender(const CExportRequest& request, int& error) = 0;
    /** Channels of every block. */
    virtual int getNumChannels() const = 0;
    /** Frames the prepared request holds at its rate. */
    virtual std::uint64_t getTotalFrames() const = 0;
    /** Fills up to numFrames frames from the start of buffer; how many it gave, 0 at the end. */
    virtual int readFrames(juce::AudioBuffer<float>& buffer, int numFrames) = 0;
};
