#pragma once

#include <memory>
#include <vector>

#include "assembly/sound/SSoundDataLoader.h"

class CAudioRegion;
class CAudioSession;

/**
    A sound data loader over the audio engine: one engine session and one region on the file,
    which read WAV, AIFF and library ("SDTW") files and convert them to the loader's rate.
*/
class SSoundDataLoaderJuce : public SSoundDataLoader
{
public:
    /** A loader of the file at the rate (0: the file's own rate). */
    SSoundDataLoaderJuce(const SFileSpec& file, long sampleRate);
    ~SSoundDataLoaderJuce() override;

    /**
        Opens the file on a new session and region, and plays it at the loader's rate. The
        engine plays only its accepted rates: a loader rate it refuses becomes the file's own.
    */
    bool LoadSource() override;
    /** Reads the samples nearest to the range's ends, cut to the sound's end; the seconds read. */
    double LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range) override;

    /** The file's own sample rate once loaded. */
    long GetFileSampleRate() const { return m_lFileSampleRate; }
    /** The file's channel count once loaded (a mono file fills both channels of a package). */
    unsigned GetFileChannels() const;

private:
    // Declared before the region, which goes first.
    std::unique_ptr<CAudioSession> m_Session;
    std::unique_ptr<CAudioRegion> m_Region;
    long m_lFileSampleRate = 0;
    // Where a file of more than two channels puts the channels a package does not hold.
    std::vector<std::vector<float>> m_ExtraChannels;
};
