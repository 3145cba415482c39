#include "engine/mixer/CMixerThread.h"

#include <libresample.h>

#include <algorithm>

#include "engine/mixer/CMixer.h"
#include "engine/session/CAudioSession.h"

namespace
{
// Added with every sample so that silence decaying in the mix never turns denormal.
constexpr float kAntiDenormal = 1e-25f;
// A wait for the other side is ended by its event; the time limit only bounds how long an
// exit request may go unseen should a wake be missed.
constexpr int kIdleWaitMilliseconds = 100;
} // namespace

std::function<void(int, RingBuffer<float>&, juce::WaitableEvent&)> CMixerThread::s_readHook;

CMixerThread::CMixerThread(CMixer& mixer) : CEngineThread("MixerThread"), m_mixer(mixer)
{
}

CMixerThread::~CMixerThread()
{
    signalThreadShouldExit();
    do
    {
        m_mixer.m_drainedEvent.signal();
        m_mixer.m_inputReadyEvent.signal();
    } while (!waitForThreadToExit(20));
}

bool CMixerThread::inputReady(const RingBuffer<float>& ring)
{
    // A full ring, or the session's last block, which is shorter (or empty, when the session
    // ended on a whole ring or gave nothing more).
    return ring.available() == ring.capacity() || ring.isEnd();
}

void CMixerThread::takeLayout()
{
    CAudioSession* session = m_mixer.session();
    const juce::ScopedLock lock(session->getLock());
    const size_t tracks = static_cast<size_t>(session->numTracks());
    if (m_layout.size() != tracks)
        m_layout.resize(tracks);
    for (size_t t = 0; t < tracks; ++t)
    {
        const CAudioTrack* track = session->getTrack(static_cast<int>(t));
        m_layout[t] = {static_cast<int>(track->numChannels()), track->isMuted(), track->isSolo()};
    }
}

void CMixerThread::mix(int n)
{
    const int channels = m_input.getNumChannels();
    const bool solo = std::any_of(m_layout.begin(), m_layout.end(), [](const TrackLayout& t) { return t.solo; });
    const float volume = m_mixer.m_masterVolume.load();
    const float* const* in = m_input.getArrayOfReadPointers();
    for (int f = 0; f < n; ++f)
    {
        float left = 0.0f;
        float right = 0.0f;
        int c = 0;
        for (const TrackLayout& track : m_layout)
        {
            const bool audible = solo ? track.solo : !track.mute;
            if (audible && c + track.channels <= channels)
            {
                if (track.channels == 2)
                {
                    left += in[c][f] + kAntiDenormal;
                    right += in[c + 1][f] + kAntiDenormal;
                }
                else if (track.channels == 1)
                {
                    const float half = 0.5f * in[c][f];
                    left += half + kAntiDenormal;
                    right += half + kAntiDenormal;
                }
            }
            c += track.channels;
        }
        if (volume != 1.0f)
        {
            left *= volume;
            right *= volume;
        }
        m_left[static_cast<size_t>(f)] = left;
        m_right[static_cast<size_t>(f)] = right;
    }
}

int CMixerThread::convert(int room, bool last)
{
    // The converters may hold input back for their filter, or stop when the room is full:
    // what they leave waits in front for the next pass.
    const double factor = m_mixer.m_deviceRate.load() / m_mixer.m_sessionRate.load();
    room = std::min(room, static_cast<int>(m_converted[0].size()));
    int made = 0;
    while (made < room)
    {
        int used[2] = {0, 0};
        int got[2] = {0, 0};
        for (size_t c = 0; c < 2; ++c)
        {
            void* handle = m_mixer.m_converter[c];
            if (handle == nullptr)
            {
                m_pendingFrames = 0;
                m_flushed = true;
                return made;
            }
            got[c] = resample_process(handle, factor, m_pending[c].data(), m_pendingFrames, last ? 1 : 0, &used[c],
                                      m_converted[c].data() + made, room - made);
        }
        // Both sides get the same input, so both converters take and make the same counts.
        const int taken = std::clamp(std::min(used[0], used[1]), 0, m_pendingFrames);
        const int produced = std::min(got[0], got[1]);
        if (produced < 0)
        {
            m_pendingFrames = 0;
            m_flushed = last;
            break;
        }
        for (auto& side : m_pending)
            std::copy(side.begin() + taken, side.begin() + m_pendingFrames, side.begin());
        m_pendingFrames -= taken;
        made += produced;
        if (taken == 0 && produced == 0)
        {
            // Nothing more comes out: with the session's last frames given, all is flushed.
            m_flushed = last;
            break;
        }
        if (m_pendingFrames == 0 && !last)
            break;
    }
    return made;
}

void CMixerThread::run()
{
    CMixer& mixer = m_mixer;
    CAudioSession* session = mixer.session();
    if (session == nullptr || mixer.m_inputRings[0] == nullptr || mixer.m_outputRings[0] == nullptr)
        return;
    if (mixer.m_startPosition.load() >= mixer.getEndPosition())
        return;
    {
        const juce::ScopedLock lock(mixer.m_lock);
        mixer.m_currentOutputRing = 0;
    }
    juce::int64 total = 0;
    {
        const juce::ScopedLock lock(session->getLock());
        total = static_cast<juce::int64>(session->numSamples());
        m_layout.reserve(static_cast<size_t>(session->numTracks()));
    }

    // Everything a pass needs is made here, never while mixing, from the rings as they were built.
    const bool converting = mixer.isConverting();
    if (converting)
        mixer.initSRC(); // a fresh filter: nothing of the last position leaks into this one
    const int channels = mixer.m_inputRings[0]->numChannels();
    const int capacity = static_cast<int>(mixer.m_inputRings[0]->capacity());
    const int outputCapacity = static_cast<int>(mixer.m_outputRings[0]->capacity());
    m_input.setSize(std::max(channels, 1), capacity, false, false, true);
    m_inputPointers.assign(static_cast<size_t>(m_input.getNumChannels()), nullptr);
    for (int c = 0; c < m_input.getNumChannels(); ++c)
        m_inputPointers[static_cast<size_t>(c)] = m_input.getWritePointer(c);
    m_left.assign(static_cast<size_t>(capacity), 0.0f);
    m_right.assign(static_cast<size_t>(capacity), 0.0f);
    m_pendingFrames = 0;
    m_flushed = false;
    for (auto& side : m_pending)
        side.assign(static_cast<size_t>(capacity + kConverterSlack), 0.0f);
    for (auto& side : m_converted)
        side.assign(static_cast<size_t>(outputCapacity), 0.0f);

    juce::int64 mixedTotal = mixer.m_startPosition.load();
    bool lastSeen = false; // the session's last frames were taken from the input rings
    bool midRing = false;  // input ring i was taken in part: the rest of it comes next
    int i = 0;
    while (!threadShouldExit())
    {
        RingBuffer<float>& input = *mixer.m_inputRings[static_cast<size_t>(i)];
        // With the session's end taken, the converters may still hold frames for more rings.
        const bool flushing = converting && lastSeen && !m_flushed;
        const bool done = lastSeen && !flushing; // all of it is mixed: nothing comes until the thread is ended
        const bool ready = midRing ? input.available() > 0 || input.isEnd() : inputReady(input);
        // The reader marks a ring after its frames: a full last ring may have been taken just
        // before its mark came. Then the mark on the ring behind says that the session ended.
        const bool endBehind = !done && !flushing && !ready && !midRing &&
                               mixer.m_inputRings[static_cast<size_t>((i + CMixer::kRings - 1) % CMixer::kRings)]->isEnd();
        if (done || (!flushing && !ready && !endBehind))
        {
            // The reader signals the event each time a ring gains frames (and when it ends).
            mixer.m_inputReadyEvent.wait(kIdleWaitMilliseconds);
            continue;
        }
        takeLayout();

        const juce::ScopedLock lock(mixer.m_lock);
        RingBuffer<float>& output = *mixer.m_outputRings[static_cast<size_t>(mixer.m_currentOutputRing)];
        // An output ring is written whole, once its consumer has emptied it; the consumer
        // signals the drained event each time it has.
        while (output.available() != 0 && !threadShouldExit())
            mixer.m_drainedEvent.wait(kIdleWaitMilliseconds);
        if (threadShouldExit())
            break;

        // Every copy is bounded by the buffers of this pass: what does not fit stays in its ring.
        const bool endMarked = input.isEnd();
        int room = capacity;
        if (converting)
            room = std::min(room, capacity + kConverterSlack - m_pendingFrames);
        else
            room = std::min(room, static_cast<int>(output.freeSpace()));
        const bool readNothing = flushing || endBehind;
        // Whether the pass emptied the ring is judged by what it held before the read: the
        // reader refills a ring as soon as it is empty, and frames it writes after the read
        // are the ring's next round, which comes after the other rings.
        const unsigned held = readNothing ? 0 : input.available();
        const unsigned wanted = std::min(held, static_cast<unsigned>(std::max(room, 0)));
        const int n = readNothing ? 0 : static_cast<int>(input.read(m_inputPointers.data(), wanted));
        if (!readNothing && s_readHook)
            s_readHook(i, input, mixer.m_readerEvent);
        const bool emptied = !readNothing && static_cast<unsigned>(n) == held;
        const bool last = endBehind || (endMarked && emptied);
        mix(n);
        mixedTotal += n;
        if (!readNothing)
        {
            midRing = !emptied;
            if (emptied)
                i = (i + 1) % CMixer::kRings;
            mixer.m_readerEvent.signal();
        }

        if (!converting)
        {
            const float* sides[2] = {m_left.data(), m_right.data()};
            output.write(sides, static_cast<unsigned>(n));
            lastSeen = lastSeen || last;
            if (last || mixedTotal >= total)
                output.setEnd(true);
        }
        else
        {
            if (n > 0)
            {
                std::copy_n(m_left.begin(), n, m_pending[0].begin() + m_pendingFrames);
                std::copy_n(m_right.begin(), n, m_pending[1].begin() + m_pendingFrames);
                m_pendingFrames += n;
            }
            // The converters flush what they held back once the session's last block came.
            lastSeen = lastSeen || last;
            const int made = convert(static_cast<int>(output.freeSpace()), lastSeen);
            if (made >= 1)
            {
                const float* sides[2] = {m_converted[0].data(), m_converted[1].data()};
                output.write(sides, static_cast<unsigned>(made));
            }
            if (lastSeen && m_flushed)
                output.setEnd(true);
        }
        output.setReady(true);
        mixer.m_outputReadyEvent.signal();
        mixer.m_currentOutputRing = (mixer.m_currentOutputRing + 1) % CMixer::kRings;
    }
}
