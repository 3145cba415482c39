#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/**
    One track of synthesized sound, mono or stereo, and the instruments that play into it. A
    stereo track places each note by the pan set last (SetPan), at constant power.

    Every note is added whole: its samples start at 0 (a 2 ms rise) and fall back to 0 at its
    end (a 4 ms fall), and a note is cut, with the same fall, where its limit lies. Callers give
    the end of the block a note belongs to as its limit, so every block boundary of a track is
    silent and blocks can follow each other in any order without a click.

    Everything is deterministic: noise comes from a generator seeded by the note's place.
*/
class SDemoTrack
{
  public:
    SDemoTrack(int sampleRate, double seconds, int channels = 1);

    int GetSampleRate() const { return m_Rate; }
    int GetChannelCount() const { return m_Right.empty() ? 1 : 2; }
    /** The sample index of a time, rounded. */
    long SampleAt(double seconds) const;
    /** The mono samples, or the left channel's. */
    std::vector<float>& Samples() { return m_Samples; }
    const std::vector<float>& Samples() const { return m_Samples; }
    /** Every channel, left first. */
    std::vector<std::vector<float>> Channels() const;
    /** Where the notes added from now on sit, -1 (left) to 1 (right); a mono track ignores it. */
    void SetPan(double pan);

    /**
        Adds `voice(i)` (sample i of the note, from 0) times `gain` for a note starting at `start`
        and lasting `length` seconds, cut at `limit`.
    */
    void AddNote(double start, double length, double limit, double gain, const std::function<double(long)>& voice);

    // Drums.
    void Kick(double at, double gain, double limit);
    void Snare(double at, double gain, double limit);
    /** A closed hat, or an open one that rings longer. */
    void Hat(double at, double gain, bool open, double limit);
    void Shaker(double at, double gain, double limit);
    void Crash(double at, double gain, double limit);

    // Pitched voices, by MIDI note number.
    /** A filtered saw bass with a sine below it; `decay` > 0 lets it fade like a struck note. */
    void Bass(double at, double length, int note, double gain, double limit, double decay = 0.0);
    /** A chord of two detuned, filtered saws per note. */
    void Pad(double at, double length, const std::vector<int>& notes, double gain, double limit, double attack,
             double release);
    /** An electric piano (two-operator FM). */
    void Keys(double at, double length, int note, double gain, double limit);
    /** A plucked string (decaying harmonics). */
    void Pluck(double at, double length, int note, double gain, double limit);
    /** A bell (inharmonic decaying partials). */
    void Bell(double at, double length, int note, double gain, double limit);
    /** A synth lead: a filtered saw and square with a delayed vibrato. */
    void Lead(double at, double length, int note, double gain, double limit);

    // Sound effects.
    /** Band-passed noise sweeping up and down, loudest at 60 % of its length. */
    void Whoosh(double at, double length, double gain);
    /** A falling low boom with a noise burst and a rumble. */
    void Impact(double at, double length, double gain);
    /** A reversed cymbal: bright noise swelling up to its end. */
    void Swell(double at, double length, double gain);
    /** Noise and a tone rising together over the sound's length. */
    void Riser(double at, double length, double gain);
    /** Noise and a tone falling together, fading out. */
    void Downer(double at, double length, double gain);

    /** The largest absolute sample. */
    float Peak() const;
    /** Multiplies every sample. */
    void Scale(float factor);
    /** Adds another track sample by sample (the shorter length counts). */
    void Mix(const SDemoTrack& other);

  private:
    /** A noise generator seeded by the note's start and the instrument. */
    uint32_t Seed(double at, uint32_t instrument) const;

    int m_Rate;
    std::vector<float> m_Samples;
    /** The right channel of a stereo track; empty for a mono one. */
    std::vector<float> m_Right;
    double m_LeftGain = 1.0;
    double m_RightGain = 1.0;
};

/** The frequency of a MIDI note number (69 is 440 Hz). */
double NoteFrequency(int note);
