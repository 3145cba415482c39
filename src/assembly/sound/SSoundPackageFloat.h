#pragma once

#include <memory>

class SRangeTime;

/**
    A piece of a sound as plain floats: a left and a right array of capacity frames, of which
    the first "used" hold samples, at a sample rate set by the loader on each read.
*/
class SSoundPackageFloat
{
public:
    /** Frames allocated at construction: 10 s at 44.1 kHz. */
    static constexpr unsigned long kDefaultCapacity = 441000;

    SSoundPackageFloat();
    ~SSoundPackageFloat();
    SSoundPackageFloat(const SSoundPackageFloat&) = delete;
    SSoundPackageFloat& operator=(const SSoundPackageFloat&) = delete;

    /** Nothing when n is the capacity; otherwise new arrays of n frames, none used. */
    void Allocate(unsigned long n);
    /** Frees both arrays; capacity and used become 0. */
    void Kill();

    /**
        The largest and smallest sample of the channel (1 the right, any other the left) over
        the frames of the range (all used frames without a range or for one of no length). The
        result is the offset, from the span's first frame, of the last sample that set a new
        maximum or minimum; 0 when none did.
    */
    long GetPeaks(float& max, float& min, long channel, const SRangeTime* range) const;
    /**
        The frame k of the range (counted from the package's start) where either channel goes
        up through zero (k below 0, k + 1 at or above) with both channels closest to −0.005
        before and +0.005 after; -1 when there is none scoring below 4.0.
    */
    long FindBestUpZero(const SRangeTime* range) const;
    /** The used frames interleaved left, right; null when empty. */
    std::unique_ptr<float[]> MakeInterleavedBuffer() const;
    /** A new array of 2 × n floats: left[0], right[0], left[1], ...; null for no arrays or n = 0. */
    static std::unique_ptr<float[]> InterleaveFloatBuffers(const float* left, const float* right, unsigned long n);

    /** The frames [first, end) of the range, each cut to the used frames. */
    void GetFrameSpan(const SRangeTime* range, unsigned long& first, unsigned long& end) const;

    unsigned long GetCapacity() const { return m_ulCapacity; }
    unsigned long GetUsed() const { return m_ulUsed; }
    void SetUsed(unsigned long used) { m_ulUsed = used; }
    long GetSampleRate() const { return m_lSampleRate; }
    void SetSampleRate(long rate) { m_lSampleRate = rate; }
    float* GetLeft() { return m_pLeft.get(); }
    float* GetRight() { return m_pRight.get(); }
    const float* GetLeft() const { return m_pLeft.get(); }
    const float* GetRight() const { return m_pRight.get(); }

private:
    unsigned long m_ulCapacity = 0;
    unsigned long m_ulUsed = 0;
    long m_lSampleRate = 44100;
    std::unique_ptr<float[]> m_pLeft;
    std::unique_ptr<float[]> m_pRight;
};
