#pragma once

#include <cstdint>
#include <functional>
#include <vector>

/**
    One mono track of synthesized sound and the instruments that play into it.

    Every note is added whole: its samples start at 0 (a 2 ms rise) and fall back to 0 at its
    end (a 4 ms fall), and a note is cut, with the same fall, where its limit lies. Callers give
    the end of the block a note belongs to as its limit, so every block boundary of a track is
    silent and blocks can follow each other in any order without a click.

    Everything is deterministic: noise comes from a generator seeded by the note's place.
*/
class SDemoTrack
{
  public:
    SDemoTrack(int sampleRate, double seconds);

    int GetSampleRate() const { return m_Rate; }
    /** The sample index of a time, rounded. */
    long SampleAt(double seconds) const;
    std::vector<float>& Samples() { return m_Samples; }
    const std::vector<float>& Samples() const { return m_Samples; }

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

    // Sound effects.
    /** Band-passed noise sweeping up and down, loudest at 60 % of its length. */
    void Whoosh(double at, double length, double gain);
    /** A falling low boom with a noise burst and a rumble. */
    void Impact(double at, double length, double gain);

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
};

/** The frequency of a MIDI note number (69 is 440 Hz). */
double NoteFrequency(int note);
