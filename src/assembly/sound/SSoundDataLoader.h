#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

class SSoundPackageFloat;

/**
    The reader of a sound file's samples as two-channel float packages, a time range at a time.
    The source is loaded on first use; a subclass opens it and reads its samples.
*/
class SSoundDataLoader
{
public:
    SSoundDataLoader() = default;
    explicit SSoundDataLoader(const SFileSpec& file) : m_File(file) {}
    virtual ~SSoundDataLoader() = default;
    SSoundDataLoader(const SSoundDataLoader&) = delete;
    SSoundDataLoader& operator=(const SSoundDataLoader&) = delete;

    /** The length of one read of the waveform summary: 10 s. */
    virtual double GetReadPackageSize() const { return 10.0; }
    /** The sound's length; loads the source first when needed (0 when it cannot be loaded). */
    virtual STime GetLength();
    /** True for an existing file; logs why otherwise. */
    virtual bool IsFileUseable();
    /** Opens the source; the loaded flag is the result. */
    virtual bool LoadSource() = 0;
    /** Reads the range into the package; the seconds actually read. */
    virtual double LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range) = 0;

    /** Reads the range (loading the source first when needed) at the loader's rate; the seconds read, 0 on failure. */
    double LoadSegment(SSoundPackageFloat& package, const SRangeTime& range);

    void SetFile(const SFileSpec& file) { m_File = file; }
    const SFileSpec& GetFile() const { return m_File; }
    long GetSampleRate() const { return m_lSampleRate; }
    bool IsLoaded() const { return m_bLoaded; }

protected:
    SFileSpec m_File;
    STime m_Length{0.0};
    long m_lSampleRate = 44100;
    bool m_bLoaded = false;
};
