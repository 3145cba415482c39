/*
 * Holds a stretch of stereo samples in two equal arrays and searches them for peaks and upward
 * zero crossings. A loader allocates, fills the arrays and sets the used count; the searches then
 * turn a time range into frames with GetFrameSpan, which keeps them inside the used part.
 */
#include "assembly/sound/SSoundPackageFloat.h"

#include <algorithm>
#include <cmath>

#include "foundation/time/SRangeTime.h"

SSoundPackageFloat::SSoundPackageFloat()
{
    Allocate(kDefaultCapacity);
}

SSoundPackageFloat::~SSoundPackageFloat()
{
    Kill();
}

void SSoundPackageFloat::Allocate(unsigned long n)
{
    // An equal size keeps the arrays, their samples and the used count, so repeated reads of one
    // length allocate nothing; another size, even a smaller one, reallocates.
    if (n == m_ulCapacity && m_pLeft != nullptr)
        return;
    Kill();
    // Not value-initialised: a read fills the frames it uses.
    m_pLeft.reset(new float[n]);
    m_pRight.reset(new float[n]);
    // Set only once both arrays exist, so a failed allocation leaves the capacity at 0.
    m_ulCapacity = n;
    m_ulUsed = 0;
}

void SSoundPackageFloat::Kill()
{
    m_pLeft.reset();
    m_pRight.reset();
    m_ulCapacity = 0;
    m_ulUsed = 0;
}

void SSoundPackageFloat::GetFrameSpan(const SRangeTime* range, unsigned long& first, unsigned long& end) const
{
    first = 0;
    end = m_ulUsed;
    if (range == nullptr || range->GetLength() == STime(0.0))
        return;
    const auto sample = [this](const STime& t) {
        const long s = STime::Seconds2Value(t.GetSeconds(), STime::eTimeSamples, m_lSampleRate);
        // With 4410 used frames at 44100, a range of 0.05 to 0.2 s gives 2205 to 4410, as 8820 is
        // cut.
        return std::min<unsigned long>(m_ulUsed, static_cast<unsigned long>(std::max(0L, s)));
    };
    first = sample(range->GetStart());
    end = sample(range->GetEnd());
}

long SSoundPackageFloat::GetPeaks(float& max, float& min, long channel, const SRangeTime* range) const
{
    // Both start at 0, so a span with only positive samples reports a minimum of 0.
    max = 0.0f;
    min = 0.0f;
    unsigned long first = 0;
    unsigned long end = 0;
    GetFrameSpan(range, first, end);
    const float* samples = channel == 1 ? m_pRight.get() : m_pLeft.get();
    long offset = 0;
    for (unsigned long k = first; k < end; ++k)
    {
        const float s = samples[k];
        if (s > max)
        {
            max = s;
            offset = static_cast<long>(k - first);
        }
        else if (s < min)
        {
            min = s;
            offset = static_cast<long>(k - first);
        }
    }
    return offset;
}

long SSoundPackageFloat::FindBestUpZero(const SRangeTime* range) const
{
    unsigned long first = 0;
    unsigned long end = 0;
    GetFrameSpan(range, first, end);
    if (end < first + 2)
        return -1;
    const float* left = m_pLeft.get();
    const float* right = m_pRight.get();
    long best = -1;
    float bestScore = 4.0f;
    // Each step looks at a pair, so the last frame serves only as k + 1.
    for (unsigned long k = first; k + 1 < end; ++k)
    {
        const bool leftUp = left[k] < 0.0f && left[k + 1] >= 0.0f;
        const bool rightUp = right[k] < 0.0f && right[k + 1] >= 0.0f;
        if (!leftUp && !rightUp)
            continue;
        // Both channels count even when just one crosses: −0.01 to 0.02 on both scores 0.005 +
        // 0.005 + 0.015 + 0.015 = 0.04. On equal scores the earlier frame stays.
        const float score = std::fabs(-0.005f - right[k]) + std::fabs(-0.005f - left[k])
            + std::fabs(0.005f - left[k + 1]) + std::fabs(0.005f - right[k + 1]);
        if (score < bestScore)
        {
            bestScore = score;
            best = static_cast<long>(k);
        }
    }
    return best;
}

std::unique_ptr<float[]> SSoundPackageFloat::MakeInterleavedBuffer() const
{
    return InterleaveFloatBuffers(m_pLeft.get(), m_pRight.get(), m_ulUsed);
}

std::unique_ptr<float[]> SSoundPackageFloat::InterleaveFloatBuffers(const float* left, const float* right, unsigned long n)
{
    if (left == nullptr || right == nullptr || n == 0)
        return nullptr;
    std::unique_ptr<float[]> interleaved(new float[2 * n]);
    for (unsigned long k = 0; k < n; ++k)
    {
        interleaved[2 * k] = left[k];
        interleaved[2 * k + 1] = right[k];
    }
    return interleaved;
}
