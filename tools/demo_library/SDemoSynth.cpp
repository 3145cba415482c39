/*
 * Synthesises drums, pitched notes and sweeping effects by adding them to the sample buffers of a
 * mono or stereo track. Each instrument method packs its oscillators, filters and noise into a
 * function of the sample index and hands it to AddNote, which places, trims, fades and pans the
 * sound. Those functions mostly carry state from one sample to the next, so they must be called
 * once per index, in order from 0. A pan setting affects only notes added after it. Noise is
 * seeded from the start time and an instrument number, so the same calls give the same samples.
 */
#include "demo_library/SDemoSynth.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRise = 0.002;
constexpr double kFall = 0.004;

/** xorshift32: a small, fast, reproducible noise source with values in [-1, 1). */
class SNoise
{
  public:
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced.
    explicit SNoise(uint32_t seed) : m_State(seed != 0 ? seed : 0x9E3779B9u) {}
    double Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<double>(m_State) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t m_State;
};

/** A band-limited saw (polyBLEP) in [-1, 1]. */
class SSaw
{
  public:
    // The step is the part of a cycle covered per sample: 441 Hz at a rate of 44100 gives 0.01.
    SSaw(double frequency, int rate, double phase) : m_Step(frequency / rate), m_Phase(phase) {}
    double Next()
    {
        const double t = m_Phase;
        double v = 2.0 * t - 1.0;
        // The jump from 1 to -1 is smoothed over one step on either side of the wrap. At t = 0 the
        // plain value -1 is corrected by +1 to 0, and just before t = 1 the value 1 is also
        // brought down to 0, so both sides meet.
        if (t < m_Step)
        {
            const double x = t / m_Step;
            v -= x + x - x * x - 1.0;
        }
        else if (t > 1.0 - m_Step)
        {
            const double x = (t - 1.0) / m_Step;
            v -= x * x + x + x + 1.0;
        }
        m_Phase += m_Step;
        if (m_Phase >= 1.0)
            m_Phase -= 1.0;
        return v;
    }

  private:
    double m_Step;
    double m_Phase;
};

/** A one-pole low-pass filter. */
class SLowPass
{
  public:
    // The coefficient is the share of the distance to the input covered per sample: 1400 Hz at
    // 44100 gives about 0.18. The state is left alone, so the cutoff can be changed in mid-note
    // without a jump.
    void SetCutoff(double frequency, int rate) { m_Coefficient = 1.0 - std::exp(-2.0 * kPi * frequency / rate); }
    double Process(double x)
    {
        m_State += m_Coefficient * (x - m_State);
        return m_State;
    }

  private:
    double m_Coefficient = 1.0;
    double m_State = 0.0;
};

/** A state-variable band-pass filter whose centre may move every sample. */
class SBandPass
{
  public:
    double Process(double x, double frequency, double q, int rate)
    {
        // The centre is capped at a sixth of the rate, where f reaches 2 sin(pi/6) = 1; larger
        // values would bring this filter towards instability. At 44100 the cap is 7350 Hz.
        const double f = 2.0 * std::sin(kPi * std::min(frequency, rate / 6.0) / rate);
        m_Low += f * m_Band;
        // A larger q feeds back less of the band signal, which makes the band narrower and its
        // peak higher.
        const double high = x - m_Low - m_Band / q;
        m_Band += f * high;
        return m_Band;
    }

  private:
    double m_Low = 0.0;
    double m_Band = 0.0;
};

/** A sine that advances by rotation, so a partial costs a few multiplications per sample. */
class SPartial
{
  public:
    SPartial(double frequency, int rate)
        : m_Cos(std::cos(2.0 * kPi * frequency / rate)), m_Sin(std::sin(2.0 * kPi * frequency / rate))
    {
    }
    double Next()
    {
        const double value = m_Y;
        // The new x waits in a local because the next line still needs the old one. The point
        // starts at (1, 0), so the first value returned is 0 and a partial begins without a step.
        const double x = m_X * m_Cos - m_Y * m_Sin;
        m_Y = m_Y * m_Cos + m_X * m_Sin;
        m_X = x;
        return value;
    }

  private:
    double m_Cos;
    double m_Sin;
    double m_X = 1.0;
    double m_Y = 0.0;
};

// One partial of a struck or plucked sound: its frequency as a multiple of the fundamental, and
// its level at the start.
struct SPartialSpec
{
    double ratio;
    double amplitude;
    double decay; ///< seconds to fall to 1/e
};

} // namespace

double NoteFrequency(int note)
{
    // Twelve semitones double the frequency from A at note 69: note 81 gives 880 Hz, note 60 about
    // 261.6 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

SDemoTrack::SDemoTrack(int sampleRate, double seconds, int channels)
    : m_Rate(sampleRate), m_Samples(static_cast<size_t>(std::max(0L, std::lround(seconds * sampleRate))), 0.0f)
{
    // A filled right buffer is what marks a track as stereo in the other methods, so it must be
    // assigned before SetPan, which does nothing without it. More than two channels still give
    // two.
    if (channels > 1)
    {
        m_Right.assign(m_Samples.size(), 0.0f);
        SetPan(0.0);
    }
}

std::vector<std::vector<float>> SDemoTrack::Channels() const
{
    if (m_Right.empty())
        return {m_Samples};
    return {m_Samples, m_Right};
}

void SDemoTrack::SetPan(double pan)
{
    if (m_Right.empty())
        return;
    // Constant power: the centre gives each side 1/sqrt(2), so a centred note is as loud as in mono.
    const double angle = 0.25 * kPi * (std::clamp(pan, -1.0, 1.0) + 1.0);
    // With the factor sqrt(2) the centre has a gain of 1 on both sides, and a pan of -1 gives
    // about 1.414 left and 0 right. The squares of the gains sum to 2 at each position.
    m_LeftGain = std::sqrt(2.0) * std::cos(angle);
    m_RightGain = std::sqrt(2.0) * std::sin(angle);
}

long SDemoTrack::SampleAt(double seconds) const
{
    // Rounds to the nearest sample, so equal times always give the same index and a note's
    // exclusive end can meet the next note's start without overlap.
    return std::lround(seconds * m_Rate);
}

uint32_t SDemoTrack::Seed(double at, uint32_t instrument) const
{
    const auto sample = static_cast<uint32_t>(SampleAt(at));
    // The unsigned products wrap, which is harmless in a seed. The instrument term keeps two
    // sounds struck at the same moment from sharing one noise sequence.
    return (sample * 2654435761u) ^ (instrument * 40503u + 0x5bd1e995u);
}

// Adds one sound to what the track already holds. The voice receives the index within the note,
// not within the track, and is called exactly once per sample because its state advances with each
// call.
void SDemoTrack::AddNote(double start, double length, double limit, double gain,
                         const std::function<double(long)>& voice)
{
    const long first = SampleAt(start);
    // The earliest of the note's own end, the limit and the end of the track wins. A note that
    // starts before 0 is dropped whole, not trimmed, and so is one of fewer than two samples.
    const long end = std::min({SampleAt(start + length), SampleAt(limit), static_cast<long>(m_Samples.size())});
    const long count = end - first;
    if (first < 0 || count <= 1)
        return;
    const double rise = kRise * m_Rate;
    const double fall = kFall * m_Rate;
    if (m_Right.empty())
    {
        for (long i = 0; i < count; ++i)
        {
            // Rises over 2 ms and falls over 4 ms, about 88 and 176 samples at 44100. The fall is
            // measured from the trimmed end, so a note cut short by the limit still reaches 0 at
            // its last sample and does not click.
            const double envelope = std::min({1.0, i / rise, (count - 1 - i) / fall});
            m_Samples[static_cast<size_t>(first + i)] += static_cast<float>(gain * envelope * voice(i));
        }
        return;
    }
    for (long i = 0; i < count; ++i)
    {
        // The voice is evaluated once and shared by both sides; a second call would advance its
        // oscillators and noise twice per sample.
        const double value = gain * std::min({1.0, i / rise, (count - 1 - i) / fall}) * voice(i);
        m_Samples[static_cast<size_t>(first + i)] += static_cast<float>(m_LeftGain * value);
        m_Right[static_cast<size_t>(first + i)] += static_cast<float>(m_RightGain * value);
    }
}

void SDemoTrack::Kick(double at, double gain, double limit)
{
    const double rate = m_Rate;
    double phase = 0.0;
    SNoise noise(Seed(at, 1));
    AddNote(at, 0.32, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        // The pitch drops from 158 Hz towards 48 Hz. Summing phase steps keeps the sine continuous
        // while the frequency moves. A noise click covers the first 4 ms.
        phase += 2.0 * kPi * (48.0 + 110.0 * std::exp(-t / 0.035)) / rate;
        const double click = t < 0.004 ? 0.3 * noise.Next() * (1.0 - t / 0.004) : 0.0;
        return std::sin(phase) * std::exp(-t / 0.11) + click;
    });
}

void SDemoTrack::Snare(double at, double gain, double limit)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, 2));
    double previous = 0.0;
    AddNote(at, 0.2, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        const double n = noise.Next();
        // The difference of neighbouring noise values removes the low end, leaving hiss above the
        // 190 Hz body, which dies away sooner.
        const double high = n - previous;
        previous = n;
        return 0.45 * std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.04) + 0.55 * high * std::exp(-t / 0.06);
    });
}

void SDemoTrack::Hat(double at, double gain, bool open, double limit)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, open ? 4 : 3));
    double p1 = 0.0;
    double p2 = 0.0;
    // Open and closed hats differ in seed, decay and length: an open one fades with 70 ms and
    // lasts up to 0.2 s, a closed one with 15 ms and 0.05 s.
    const double decay = open ? 0.07 : 0.015;
    AddNote(at, open ? 0.2 : 0.05, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        const double n = noise.Next();
        const double h1 = n - p1;
        // Differencing a second time thins the low end further than in the snare. Both stored
        // values are updated only after they have been used.
        const double h2 = h1 - p2;
        p1 = n;
        p2 = h1;
        return 0.5 * h2 * std::exp(-t / decay);
    });
}

void SDemoTrack::Shaker(double at, double gain, double limit)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, 5));
    SBandPass band;
    const int sampleRate = m_Rate;
    AddNote(at, 0.09, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        // A straight rise over 15 ms, then a decay. The max holds the decay at 1 during the rise;
        // at 40 ms the level is 1/e, about 0.37.
        const double envelope = std::min(1.0, t / 0.015) * std::exp(-std::max(0.0, t - 0.015) / 0.025);
        return 2.0 * band.Process(noise.Next(), 5000.0, 1.2, sampleRate) * envelope;
    });
}

void SDemoTrack::Crash(double at, double gain, double limit)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, 6));
    double previous = 0.0;
    AddNote(at, 2.0, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        const double n = noise.Next();
        // Subtracting only 0.6 of the previous value keeps more body than the snare's full
        // difference.
        const double high = n - 0.6 * previous;
        previous = n;
        return 0.6 * high * std::exp(-t / 0.6);
    });
}

void SDemoTrack::Bass(double at, double length, int note, double gain, double limit, double decay)
{
    const double rate = m_Rate;
    const int sampleRate = m_Rate;
    const double frequency = NoteFrequency(note);
    SSaw saw(frequency, m_Rate, 0.0);
    SLowPass first;
    SLowPass second;
    double subPhase = 0.0;
    const double release = 0.025;
    AddNote(at, length, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        // The filter closes from 1000 Hz towards 300 Hz, giving a bright start. Two one-pole
        // stages in series cut more steeply than one.
        const double cutoff = 300.0 + 700.0 * std::exp(-t / 0.08);
        first.SetCutoff(cutoff, sampleRate);
        second.SetCutoff(cutoff, sampleRate);
        subPhase += 2.0 * kPi * frequency / rate;
        // A positive decay makes the note die away as if plucked; zero or less holds it at 0.8
        // after a short accent at 1.
        double level = decay > 0.0 ? std::exp(-t / decay) : 0.8 + 0.2 * std::exp(-t / 0.05);
        // The release counts back from the full length, so it reaches 0 there. If the limit ends
        // the note earlier, the fade in AddNote does the closing.
        if (t > length - release)
            level *= std::max(0.0, (length - t) / release);
        return level * (0.6 * second.Process(first.Process(saw.Next())) + 0.5 * std::sin(subPhase));
    });
}

void SDemoTrack::Pad(double at, double length, const std::vector<int>& notes, double gain, double limit, double attack,
                     double release)
{
    const double rate = m_Rate;
    for (size_t k = 0; k < notes.size(); ++k)
    {
        const double frequency = NoteFrequency(notes[k]);
        // Six cents each way puts the two saws twelve cents apart; around 440 Hz they beat about
        // three times a second. Start phases depend on the note's place in the chord, so that the
        // saws do not begin aligned.
        const double detune = std::pow(2.0, 6.0 / 1200.0);
        SSaw low(frequency / detune, m_Rate, 0.13 * static_cast<double>(k));
        SSaw high(frequency * detune, m_Rate, 0.57 + 0.11 * static_cast<double>(k));
        SLowPass first;
        SLowPass second;
        first.SetCutoff(1400.0, m_Rate);
        second.SetCutoff(1400.0, m_Rate);
        AddNote(at, length, limit, gain, [=](long i) mutable {
            const double t = i / rate;
            // Attack and release multiply, so a pad shorter than the two together never reaches
            // its full level.
            double level = std::min(1.0, t / attack);
            if (t > length - release)
                level *= std::max(0.0, (length - t) / release);
            return level * 0.5 * second.Process(first.Process(low.Next() + high.Next()));
        });
    }
}

namespace
{
/** Adds decaying partials of a fundamental; partials above 90 % of the Nyquist rate are left out. */
std::function<double(long)> Partials(double frequency, int rate, const std::vector<SPartialSpec>& specs)
{
    std::vector<SPartial> oscillators;
    std::vector<double> amplitudes;
    std::vector<double> factors;
    for (const SPartialSpec& spec : specs)
    {
        const double f = frequency * spec.ratio;
        // Partials too close to half the rate would alias or be inaudible. At 44100 the bound is
        // 19845 Hz, so the tenth harmonic of note 96, near 20930 Hz, is skipped.
        if (f > 0.45 * rate)
            continue;
        oscillators.emplace_back(f, rate);
        amplitudes.push_back(spec.amplitude);
        // Multiplying by this once per sample leaves 1/e of the amplitude after the decay time and
        // avoids an exponential per sample.
        factors.push_back(std::exp(-1.0 / (spec.decay * rate)));
    }
    // The index is ignored: time passes only through the calls themselves, so skipped or repeated
    // calls would shift the sound.
    return [oscillators, amplitudes, factors](long) mutable {
        double sum = 0.0;
        for (size_t k = 0; k < oscillators.size(); ++k)
        {
            sum += amplitudes[k] * oscillators[k].Next();
            amplitudes[k] *= factors[k];
        }
        return sum;
    };
}
} // namespace

void SDemoTrack::Keys(double at, double length, int note, double gain, double limit)
{
    const double rate = m_Rate;
    const double frequency = NoteFrequency(note);
    AddNote(at, length, limit, gain, [=](long i) {
        const double t = i / rate;
        // The sine is phase-modulated at its own frequency, so the overtones stay harmonic. As the
        // index falls from 1.8, the tone goes from bright to nearly a pure sine.
        const double index = 1.8 * std::exp(-t / 0.25);
        const double carrier = 2.0 * kPi * frequency * t;
        return std::sin(carrier + index * std::sin(carrier)) * std::exp(-t / 0.9);
    });
}

void SDemoTrack::Pluck(double at, double length, int note, double gain, double limit)
{
    std::vector<SPartialSpec> specs;
    for (int k = 1; k <= 10; ++k)
    {
        // Plucked near a fifth of the string: the fifth harmonic is missing, the high ones die fast.
        const double amplitude = std::fabs(std::sin(k * kPi * 0.21)) / std::pow(k, 1.1);
        // The decay shortens with the harmonic number: about 0.56 s for the first and 0.13 s for
        // the tenth.
        specs.push_back({static_cast<double>(k), 0.5 * amplitude, 0.9 / (1.0 + 0.6 * k)});
    }
    AddNote(at, length, limit, gain, Partials(NoteFrequency(note), m_Rate, specs));
}

void SDemoTrack::Bell(double at, double length, int note, double gain, double limit)
{
    // The ratios 2.76 and 5.4 are not whole numbers, which gives the metallic ring; higher
    // partials also fade sooner.
    AddNote(at, length, limit, gain,
            Partials(NoteFrequency(note), m_Rate,
                     {{1.0, 0.6, 1.2}, {2.0, 0.25, 0.8}, {2.76, 0.18, 0.5}, {5.4, 0.08, 0.25}}));
}

void SDemoTrack::Lead(double at, double length, int note, double gain, double limit)
{
    const double rate = m_Rate;
    const int sampleRate = m_Rate;
    const double frequency = NoteFrequency(note);
    double phase = 0.0;
    SLowPass first;
    SLowPass second;
    // Short notes get a proportional release so that it does not swallow them: a note of 0.1 s
    // releases over 0.03 s.
    const double release = std::min(0.08, 0.3 * length);
    AddNote(at, length, limit, gain, [=](long i) mutable {
        const double t = i / rate;
        // The vibrato comes in after a quarter second, as a singer's would.
        const double depth = 0.004 * std::min(1.0, std::max(0.0, t - 0.25) / 0.3);
        // The vibrato bends the phase step, not the phase, so the pitch stays smooth. Its depth is
        // 0 until 0.25 s and reaches 0.4 percent, about 7 cents, at 0.55 s.
        phase += frequency * (1.0 + depth * std::sin(2.0 * kPi * 5.5 * t)) / rate;
        phase -= std::floor(phase);
        const double saw = 2.0 * phase - 1.0;
        const double square = phase < 0.5 ? 1.0 : -1.0;
        const double cutoff = 1200.0 + 2200.0 * std::exp(-t / 0.15);
        first.SetCutoff(cutoff, sampleRate);
        second.SetCutoff(cutoff, sampleRate);
        double level = std::min(1.0, t / 0.02) * (0.75 + 0.25 * std::exp(-t / 0.2));
        if (t > length - release)
            level *= std::max(0.0, (length - t) / release);
        return level * 0.5 * second.Process(first.Process(0.6 * saw + 0.4 * square));
    });
}

void SDemoTrack::Whoosh(double at, double length, double gain)
{
    const double rate = m_Rate;
    const int sampleRate = m_Rate;
    SNoise noise(Seed(at, 7));
    SBandPass band;
    AddNote(at, length, at + length, gain, [=](long i) mutable {
        // A length of 0 never gets to this division, because AddNote returns before calling the
        // voice.
        const double x = i / rate / length; // 0 to 1 over the sound
        const double peak = 0.6;
        const double shape =
            x < peak ? std::sin(0.5 * kPi * x / peak) : std::cos(0.5 * kPi * (x - peak) / (1.0 - peak));
        // The band climbs from 250 to 3500 Hz at 60 percent of the length, then falls to 805 Hz.
        // Both halves meet at 3500 Hz, where the loudness also peaks, so nothing jumps there.
        const double frequency =
            x < peak ? 250.0 * std::pow(14.0, x / peak) : 3500.0 * std::pow(0.23, (x - peak) / (1.0 - peak));
        return 3.0 * shape * shape * band.Process(noise.Next(), frequency, 2.5, sampleRate);
    });
}

void SDemoTrack::Impact(double at, double length, double gain)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, 8));
    SLowPass burst;
    SLowPass rumble;
    burst.SetCutoff(2500.0, m_Rate);
    rumble.SetCutoff(180.0, m_Rate);
    double phase = 0.0;
    AddNote(at, length, at + length, gain, [=](long i) mutable {
        const double t = i / rate;
        // The boom sinks from 70 Hz towards 38 Hz. One noise value per sample feeds both filters:
        // a short burst and a long, low rumble.
        phase += 2.0 * kPi * (38.0 + 32.0 * std::exp(-t / 0.3)) / rate;
        const double n = noise.Next();
        const double boom = std::sin(phase) * std::exp(-t / 0.5);
        return 0.8 * boom + 0.7 * burst.Process(n) * std::exp(-t / 0.08) + 1.5 * rumble.Process(n) * std::exp(-t / 0.9);
    });
}

void SDemoTrack::Swell(double at, double length, double gain)
{
    const double rate = m_Rate;
    SNoise noise(Seed(at, 9));
    double p1 = 0.0;
    AddNote(at, length, at + length, gain, [=](long i) mutable {
        const double x = i / rate / length;
        const double n = noise.Next();
        const double high = n - 0.7 * p1;
        p1 = n;
        // The power keeps the start quiet, with under 18 percent of the level at half time. The
        // sound is loudest at its end, so the closing fade in AddNote is what stops it cleanly.
        return 0.7 * high * std::pow(x, 2.5);
    });
}

void SDemoTrack::Riser(double at, double length, double gain)
{
    const double rate = m_Rate;
    const int sampleRate = m_Rate;
    SNoise noise(Seed(at, 10));
    SBandPass band;
    double phase = 0.0;
    AddNote(at, length, at + length, gain, [=](long i) mutable {
        const double x = i / rate / length;
        // The pitch rises evenly to the ear from 200 to 2400 Hz, with the noise band an octave
        // above the tone.
        const double frequency = 200.0 * std::pow(12.0, x);
        phase += 2.0 * kPi * frequency / rate;
        // The level grows with the square of time and drops to 0 over the last 3 percent.
        const double level = x * x * (x > 0.97 ? (1.0 - x) / 0.03 : 1.0);
        return level * (0.35 * std::sin(phase) + 2.5 * band.Process(noise.Next(), 2.0 * frequency, 3.0, sampleRate));
    });
}

void SDemoTrack::Downer(double at, double length, double gain)
{
    const double rate = m_Rate;
    const int sampleRate = m_Rate;
    SNoise noise(Seed(at, 11));
    SBandPass band;
    double phase = 0.0;
    AddNote(at, length, at + length, gain, [=](long i) mutable {
        const double x = i / rate / length;
        // Falls from 1800 to 60 Hz, while the level rises over the first 2 percent and then fades
        // to 0.
        const double frequency = 1800.0 * std::pow(1.0 / 30.0, x);
        phase += 2.0 * kPi * frequency / rate;
        const double level = std::min(1.0, x / 0.02) * (1.0 - x) * (1.0 - x);
        return level * (0.5 * std::sin(phase) + 2.0 * band.Process(noise.Next(), 1.5 * frequency, 2.0, sampleRate));
    });
}

float SDemoTrack::Peak() const
{
    float peak = 0.0f;
    // The right buffer of a mono track is empty and adds nothing. A silent or empty track gives 0,
    // which a caller must check before dividing by the peak.
    for (const std::vector<float>* channel : {&m_Samples, &m_Right})
        for (float s : *channel)
            peak = std::max(peak, std::fabs(s));
    return peak;
}

void SDemoTrack::Scale(float factor)
{
    // One factor for both sides keeps the stereo balance.
    for (std::vector<float>* channel : {&m_Samples, &m_Right})
        for (float& s : *channel)
            s *= factor;
}

void SDemoTrack::Mix(const SDemoTrack& other)
{
    // Both tracks are aligned at their first sample. Only the common length is mixed: this track
    // never grows, and the rest of a longer one is ignored.
    const size_t count = std::min(m_Samples.size(), other.m_Samples.size());
    for (size_t i = 0; i < count; ++i)
        m_Samples[i] += other.m_Samples[i];
    // A mono track mixed into a stereo one goes to both sides alike.
    const std::vector<float>& right = other.m_Right.empty() ? other.m_Samples : other.m_Right;
    if (!m_Right.empty())
        for (size_t i = 0; i < count; ++i)
            m_Right[i] += right[i];
}
