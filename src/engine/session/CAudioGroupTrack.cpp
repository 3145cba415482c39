/*
 * Combines child tracks into one track, either mixed down or laid out side by side. Setters store
 * the rate or block size in the group and pass it on to the children, and createTrack gives the
 * stored values to a child added later. For a mix, readSamples has each audible child fill its own
 * scratch buffer, sums the buffers into the caller's arrays, and then runs the group's volume and
 * pan curves over the sum. readSamplesIndividualTracks skips the buffers and lets the children
 * write straight into the caller's arrays. Both decide who sounds through isSoloInForce and
 * isAudible.
 */
#include "engine/session/CAudioGroupTrack.h"

#include <algorithm>

#include "engine/session/CEngineTypes.h"

using juce::uint64;

namespace
{
// Added to every sample that is summed, so that fading tails never sink into denormals.
constexpr float kDenormalGuard = 1e-25f;
} // namespace

CAudioGroupTrack::CAudioGroupTrack(CAudioSession* session) : CAudioTrack(session) {}

CAudioGroupTrack::~CAudioGroupTrack() = default;

// The group owns the child; the returned pointer stays good as more are added, because the vector
// holds pointers and not the tracks themselves. The scratch buffers are left alone here:
// prepareChildBuffers sees at the next mixed read that their number no longer matches.
CAudioTrack* CAudioGroupTrack::createTrack(void* key)
{
    auto child = std::make_unique<CAudioTrack>(m_session);
    int ignored = 0;
    child->setSampleRate(m_sampleRate, ignored);
    child->setOwnerKey(key);
    child->setBlockSize(m_blockSize);
    m_children.push_back(std::move(child));
    setNumChannels();
    return m_children.back().get();
}

bool CAudioGroupTrack::setSampleRate(int rate, int& err)
{
    m_sampleRate = rate;
    for (const auto& child : m_children)
        if (!child->setSampleRate(rate, err))
            return false;
    return true;
}

void CAudioGroupTrack::setBlockSize(unsigned blockSize)
{
    m_blockSize = blockSize;
    for (const auto& child : m_children)
        child->setBlockSize(blockSize);
    // Comes after m_blockSize is stored, since the new buffers take their length from it.
    allocateTrackBuffers();
}

uint64 CAudioGroupTrack::numSamples() const
{
    uint64 longest = 0;
    for (const auto& child : m_children)
        longest = std::max(longest, child->numSamples());
    return longest;
}

unsigned CAudioGroupTrack::largestChildChannels() const
{
    unsigned largest = 0;
    for (const auto& child : m_children)
        largest = std::max(largest, child->numChannels());
    return largest != 0 ? largest : 2;
}

unsigned CAudioGroupTrack::numChannels() const
{
    // A stored count of 0 means that none is set yet, so the children are asked directly.
    return m_numChannels != 0 ? m_numChannels : largestChildChannels();
}

// Keeps two counts: what the children supply and what the group delivers. Mono children under a
// centred pan give 1 and 1, under any other pan 1 and 2; stereo children give 2 and 2. Both are
// stored, so a later change of pan or of a child's channels shows only after another call.
void CAudioGroupTrack::setNumChannels()
{
    m_sourceChannels = largestChildChannels();
    m_numChannels = m_sourceChannels == 1 && !m_panCurve.isCentred() ? 2 : m_sourceChannels;
}

void CAudioGroupTrack::resetPlayback(uint64 position)
{
    // The group's own volume curve is a track curve too: a stop forgets its gain.
    m_volumeCurve.resetCachedGain();
    for (const auto& child : m_children)
        child->resetPlayback(position);
}

void CAudioGroupTrack::setDefaultXFades()
{
    for (const auto& child : m_children)
        child->setDefaultXFades();
}

// Adds the children up afresh: a mono and a stereo child need 3 arrays here, while the mix of the
// same two has 2 channels.
unsigned CAudioGroupTrack::numChannelsIndividualTracks() const
{
    unsigned sum = 0;
    for (const auto& child : m_children)
        sum += child->numChannels();
    return sum;
}

void CAudioGroupTrack::allocateTrackBuffers()
{
    destroyTrackBuffers();
    for (size_t i = 0; i < m_children.size(); ++i)
        m_childBuffers.emplace_back(static_cast<int>(numChannels()), static_cast<int>(m_blockSize));
}

void CAudioGroupTrack::prepareChildBuffers(long n)
{
    // Room for the widest child too, should its channels have changed since the group counted them.
    int channels = static_cast<int>(numChannels());
    for (const auto& child : m_children)
        channels = std::max(channels, static_cast<int>(child->numChannels()));
    // Looking at the first buffer is enough, because the buffers are always made together in one
    // size.
    const bool fits = m_childBuffers.size() == m_children.size()
        && (m_childBuffers.empty() || (m_childBuffers[0].getNumChannels() >= channels && m_childBuffers[0].getNumSamples() >= n));
    if (!fits)
    {
        // Only when the children, their channels or the block size changed since setBlockSize.
        destroyTrackBuffers();
        // Sized for the larger of this read and the block, so that shorter reads do not shrink the
        // buffers: n = 256 with a block of 512 allocates 512 samples, n = 700 allocates 700.
        for (size_t i = 0; i < m_children.size(); ++i)
            m_childBuffers.emplace_back(channels, static_cast<int>(std::max<long>(n, static_cast<long>(m_blockSize))));
    }
    if (m_childPointers.size() < static_cast<size_t>(channels))
        m_childPointers.resize(static_cast<size_t>(channels));
}

bool CAudioGroupTrack::isSoloInForce() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const auto& child) { return child->isSolo(); });
}

bool CAudioGroupTrack::isAudible(const CAudioTrack& child, bool soloInForce) const
{
    return child.isSolo() || (!child.isMuted() && !soloInForce);
}

// Returns the longest count any audible child made: with children making 512 and 200 samples the
// result is 512, and the shorter one adds silence for the last 312.
int CAudioGroupTrack::readSamples(uint64 pos, float** out, long count, long& got, int& err)
{
    got = 0;
    err = CEngine::noError;
    if (count <= 0)
        return 0;
    // The children are mixed on the channels the group reads: both of a stereo group, one of
    // a mono group (which its pan may then spread over two).
    const unsigned delivered = numChannels();
    // The smaller of the two counts, so a mono group with its pan off centre (1 supplied, 2
    // delivered) sums a single channel.
    const unsigned channels = m_sourceChannels < delivered ? m_sourceChannels : delivered;
    prepareChildBuffers(count);
    const bool soloInForce = isSoloInForce();
    long produced = 0;
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        CAudioTrack& child = *m_children[i];
        juce::AudioBuffer<float>& buffer = m_childBuffers[i];
        // Needed for silent children too, since the sum below adds every buffer. It also leaves
        // zeros behind a child that makes fewer samples than its siblings.
        buffer.clear(0, static_cast<int>(count));
        if (!isAudible(child, soloInForce))
        {
            // A silent child counts as having reported the whole request, but does not raise
            // produced: with all children muted, got is count and the return value is 0.
            got = std::max(got, count);
            continue;
        }
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            m_childPointers[static_cast<size_t>(c)] = buffer.getWritePointer(c);
        long childGot = 0;
        const long made = child.readSamples(pos, m_childPointers.data(), count, childGot, err);
        if (child.numChannels() == 1 && channels == 2 && made > 0)
        {
            // A mono layer in a stereo group sounds on both sides, at half level each.
            buffer.applyGain(0, 0, static_cast<int>(made), 0.5f);
            buffer.copyFrom(1, 0, buffer, 0, 0, static_cast<int>(made));
        }
        got = std::max(got, childGot);
        produced = std::max(produced, made);
    }
    for (unsigned c = 0; c < channels; ++c)
    {
        // Only the produced samples are written; whatever out holds beyond them stays as it was.
        juce::FloatVectorOperations::fill(out[c], 0.0f, static_cast<int>(produced));
        for (const auto& buffer : m_childBuffers)
        {
            juce::FloatVectorOperations::add(out[c], buffer.getReadPointer(static_cast<int>(c)), static_cast<int>(produced));
            juce::FloatVectorOperations::add(out[c], kDenormalGuard, static_cast<int>(produced));
        }
    }
    // The volume runs over the summed channels before the pan, so a mono sum is already at its
    // final level when the pan takes it.
    m_volumeCurve.apply(pos, produced, out, channels, true);
    applyPanCurve(pos, produced, out);
    return static_cast<int>(produced);
}

int CAudioGroupTrack::readSamplesIndividualTracks(uint64 pos, float** out, long count, long& got, int& err)
{
    got = 0;
    err = CEngine::noError;
    if (count <= 0)
        return 0;
    const bool soloInForce = isSoloInForce();
    long produced = 0;
    unsigned offset = 0;
    for (const auto& child : m_children)
    {
        const unsigned childChannels = child->numChannels();
        if (isAudible(*child, soloInForce))
        {
            long childGot = 0;
            produced = std::max(produced, static_cast<long>(child->readSamples(pos, out + offset, count, childGot, err)));
            got = std::max(got, childGot);
        }
        else
        {
            for (unsigned c = 0; c < childChannels; ++c)
                juce::FloatVectorOperations::clear(out[offset + c], static_cast<int>(count));
            got = std::max(got, count);
        }
        // Moves on for silent children as well, so the layout does not depend on mute or solo:
        // children of 1, 2 and 1 channels always use arrays 0, 1 to 2, and 3.
        offset += childChannels;
    }
    // After the loop offset equals the sum of the children's channels, which is the number of
    // arrays in use.
    m_volumeCurve.apply(pos, produced, out, offset, true);
    // The group's pan balances each stereo child; a mono child keeps its one channel here.
    if (!m_panCurve.isCentred())
    {
        offset = 0;
        for (const auto& child : m_children)
        {
            if (child->numChannels() == 2)
                m_panCurve.applyBalance(pos, produced, out[offset], out[offset + 1]);
            offset += child->numChannels();
        }
    }
    return static_cast<int>(produced);
}
