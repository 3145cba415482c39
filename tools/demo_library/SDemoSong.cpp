/*
 * Turns a song score into the blocks of a cue and into its music. SongBlocks and PerformSong both
 * walk the score's parts in order, and part i is block i + 1, so the two must agree on the number
 * of bars: one for each chord. In playing, SSongPlayer goes through each block bar by bar and
 * hands the chord degree to the drum, bass, pad and melody routines, which use SKey to find notes
 * and write to their own layer, or to one shared track. Tunes come from a hash of the song's seed,
 * so a song sounds the same on each run.
 */
#include "demo_library/SDemoSong.h"

#include <algorithm>
#include <cstdint>

#include "demo_library/SDemoSynth.h"

// The order is fixed by the players below, which reach the layers as 0 to 3, by the intro's
// silent-layer bits in SongBlocks and by the gains of any preset mix.
const std::vector<std::string> kDemoSongLayers = {"Drums", "Bass", "Pads", "Lead"};

namespace
{
// Semitones above the tonic for the seven scale steps.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
// The natural minor: its seventh step is 10 semitones up, and ChordNotes raises it to 11 where the
// dominant chord needs it.
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

const char* KindName(eDemoSection kind)
{
    switch (kind)
    {
    case eDemoSection::kIntro: return "Intro";
    case eDemoSection::kVerse: return "Verse";
    case eDemoSection::kChorus: return "Chorus";
    case eDemoSection::kBridge: return "Bridge";
    case eDemoSection::kEnding: return "Ending";
    }
    return "Section";
}

/** A small reproducible hash for the melody's choices. */
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    // Unsigned arithmetic wraps on overflow by definition, so the result is the same on each
    // platform. Any change to these steps would change the tunes of the songs.
    uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= c * 40503u + (h << 6) + (h >> 2);
    // Folds high bits into the low ones, which matter most here because callers take remainders by
    // 3, 4 and 5.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

/** The key: scale steps to MIDI notes, and the chords of its degrees. */
class SKey
{
  public:
    explicit SKey(const SDemoSong& song) : m_Tonic(song.tonic), m_Minor(song.minor) {}

    /** The note of scale step `step` (0 is the tonic; 7 an octave above). */
    int Note(int step) const
    {
        // Rounds down for negative steps too, where plain division would round towards zero and
        // give a negative index. Step -1 gives octave -1 and index 6, step -7 gives octave -1 and
        // index 0.
        const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
        const int index = step - 7 * octave;
        // With tonic 57 in minor, step 7 gives 69 and step -1 gives 57 - 12 + 10 = 55.
        return m_Tonic + 12 * octave + (m_Minor ? kMinor[index] : kMajor[index]);
    }
    /** The triad of a degree (1 to 7) as scale steps from the tonic; the dominant of a minor key is major. */
    std::vector<int> Chord(int degree) const { return {degree - 1, degree + 1, degree + 3}; }
    /** A chord's notes; the raised leading tone of a minor key's dominant. */
    std::vector<int> ChordNotes(int degree) const
    {
        std::vector<int> notes;
        for (int step : Chord(degree))
        {
            int note = Note(step);
            // Degree 5 in A minor with tonic 57 has steps 4, 6 and 8, which are 64, 67 and 71; the
            // middle one becomes 68, making the chord major. A chord on degree 7 keeps its root
            // unraised.
            if (m_Minor && degree == 5 && ((step % 7) + 7) % 7 == 6)
                ++note;
            notes.push_back(note);
        }
        return notes;
    }
    /** A chord's notes moved into [low, low + 12). */
    std::vector<int> Voiced(int degree, int low) const
    {
        // Each note is moved by whole octaves on its own, so the chord may come out inverted: 57,
        // 60, 64 with a low of 52 becomes 52, 57, 60, as 64 lies just outside the range.
        std::vector<int> notes = ChordNotes(degree);
        for (int& note : notes)
        {
            while (note < low)
                note += 12;
            while (note >= low + 12)
                note -= 12;
        }
        // Callers rely on ascending order: they spread the notes from left to right and pick them
        // by index for arpeggios.
        std::sort(notes.begin(), notes.end());
        return notes;
    }
    /** The bass note of a degree, in the octave below the tonic's lower octave. */
    int Bass(int degree, int fifth = 0) const
    {
        // Keeps the note from 26 to 13 semitones below the tonic. That span is wider than an
        // octave, so the two loops cannot undo each other. Roots of degrees 1 to 7 already fit; a
        // fifth may not: with tonic 57 in minor, the fifth of degree 5 starts at 47 and drops to
        // 35.
        int note = Note(degree - 1 + fifth) - 24;
        while (note > m_Tonic - 13)
            note -= 12;
        while (note < m_Tonic - 26)
            note += 12;
        return note;
    }

  private:
    int m_Tonic;
    bool m_Minor;
};

/** Plays one song: the cue's layers, or its one track for all parts. */
class SSongPlayer
{
  public:
    // Needs a cue with a song, since the pointer is followed at once; PerformSong checks it first.
    // The performance and the song are held by reference and must outlive the player.
    explicit SSongPlayer(SDemoPerformance& p)
        : m_P(p), m_Song(*p.cue.song), m_Key(*p.cue.song), m_Beat(p.BeatLength()), m_Bar(p.BarLength()),
          m_BeatsPerBar(p.cue.beatsPerBar)
    {
    }

    void Play()
    {
        // Stops at the shorter of the two lists, so a cue whose blocks do not match the score is
        // not read past its end.
        for (size_t b = 0; b < m_Song.parts.size() && b < m_P.cue.blocks.size(); ++b)
        {
            const SDemoSongPart& part = m_Song.parts[b];
            // The end of the block, not of the bar, so a crash or a long note may ring on over the
            // bar lines within its block.
            const double limit = m_P.BlockEnd(b);
            const int bars = static_cast<int>(part.chords.size());
            for (int bar = 0; bar < bars; ++bar)
            {
                const double start = m_P.BarStart(b, bar);
                const int degree = part.chords[static_cast<size_t>(bar)];
                const bool last = bar + 1 == bars;
                // The last bar of an ending is one struck chord in place of the usual parts. A
                // one-bar ending is therefore nothing but that chord.
                if (part.kind == eDemoSection::kEnding && last)
                {
                    FinalChord(start, limit, degree);
                    continue;
                }
                Drums(part.kind, start, limit, bar, last);
                Bass(part.kind, start, limit, degree);
                Pads(part.kind, start, limit, degree, bar);
                Melody(part.kind, start, limit, degree, bar, last);
            }
        }
    }

  private:
    // A single-layer cue has one buffer, so the four parts all land in it; with four buffers each
    // gets its own. There must be at least one. As the track may be shared, each part sets the pan
    // before it plays instead of counting on the last value.
    SDemoTrack& Layer(size_t k) { return m_P.layers[std::min(k, m_P.layers.size() - 1)]; }
    SDemoTrack& DrumTrack() { return Layer(0); }
    SDemoTrack& BassTrack() { return Layer(1); }
    SDemoTrack& PadTrack() { return Layer(2); }
    SDemoTrack& LeadTrack() { return Layer(3); }

    /** Beats at which the pulse falls: 4/4 every beat, 3/4 every beat, 6/8 on one and four. */
    bool SixEight() const { return m_Song.groove == eDemoGroove::kSixEight; }

    /** Whether the song has drums at all. */
    bool HasDrums() const { return m_Song.groove != eDemoGroove::kCalm; }

    void Drums(eDemoSection kind, double start, double limit, int bar, bool last)
    {
        // The intro has no drums, which agrees with the silent layers SongBlocks marks for it.
        if (kind == eDemoSection::kIntro || !HasDrums())
            return;
        SDemoTrack& d = DrumTrack();
        const bool chorus = kind == eDemoSection::kChorus;
        const bool bridge = kind == eDemoSection::kBridge;
        // A fill leads from the last bar of a verse or bridge into the next section. The grooves
        // that play one make room for it or add it on top.
        const bool fill = last && (kind == eDemoSection::kVerse || kind == eDemoSection::kBridge);
        // Turns a beat counted from 0 into seconds, so beat 2.5 is the off-beat after the third
        // beat.
        auto at = [&](double beats) { return start + beats * m_Beat; };
        if (chorus && bar == 0)
        {
            d.SetPan(-0.25);
            d.Crash(start, 0.35, limit);
        }
        switch (m_Song.groove)
        {
        case eDemoGroove::kPop:
        case eDemoGroove::kRock:
        {
            const bool rock = m_Song.groove == eDemoGroove::kRock;
            d.SetPan(0.0);
            // The bridge drops to half the pulse, with one kick on beat 0 and one snare on beat 2
            // instead of snares on beats 1 and 3.
            if (bridge)
            {
                d.Kick(at(0), 0.85, limit);
                if (!fill)
                    d.Snare(at(2), 0.55, limit);
            }
            else
            {
                for (double k : {0.0, 2.0})
                    d.Kick(at(k), 0.9, limit);
                if (rock || chorus)
                    d.Kick(at(2.5), 0.6, limit);
                if (rock && chorus)
                    d.Kick(at(1.5), 0.5, limit);
                d.Snare(at(1), 0.6, limit);
                // Left out in a fill, as the roll below strikes its first snare at this same beat.
                if (!fill)
                    d.Snare(at(3), 0.6, limit);
            }
            d.SetPan(0.35);
            // Eight half-beats, with the ones on the beat louder; a bridge keeps only those.
            for (int e = 0; e < 8; ++e)
                if (!bridge || e % 2 == 0)
                    d.Hat(at(0.5 * e), e % 2 == 0 ? 0.32 : 0.22, (rock || chorus) && e % 2 == 1 && e != 7, limit);
            if (fill)
            {
                d.SetPan(0.05);
                // Four quarter-beat strokes at beats 3, 3.25, 3.5 and 3.75, growing from 0.3 to
                // 0.6.
                for (int s = 0; s < 4; ++s)
                    d.Snare(at(3.0 + 0.25 * s), 0.3 + 0.1 * s, limit);
            }
            break;
        }
        case eDemoGroove::kBallad:
        {
            d.SetPan(0.0);
            d.Kick(at(0), 0.7, limit);
            if (!bridge)
                d.Kick(at(2.5), 0.45, limit);
            d.Snare(at(1), 0.3, limit);
            d.Snare(at(3), chorus ? 0.45 : 0.3, limit);
            d.SetPan(-0.35);
            for (int e = 0; e < 8; ++e)
                d.Shaker(at(0.5 * e), e % 2 == 0 ? 0.25 : 0.16, limit);
            break;
        }
        // Drums has already returned for this groove; the case just keeps the switch complete.
        case eDemoGroove::kCalm:
            break;
        case eDemoGroove::kCinematic:
        {
            // The verses keep a low pulse, the chorus lifts it, the last bars roll into the next part.
            d.SetPan(0.0);
            if (!bridge)
                d.Kick(at(0), chorus ? 0.8 : 0.55, limit);
            if (chorus)
            {
                d.Kick(at(2), 0.6, limit);
                d.Snare(at(3), 0.4, limit);
            }
            // Eight strokes fill beats 2 to 3.75, rising from 0.12 to 0.47.
            if (fill)
                for (int s = 0; s < 8; ++s)
                    d.Snare(at(2.0 + 0.25 * s), 0.12 + 0.05 * s, limit);
            break;
        }
        case eDemoGroove::kWaltz:
        {
            d.SetPan(0.0);
            d.Kick(at(0), 0.8, limit);
            if (chorus)
                d.Snare(at(2), 0.4, limit);
            d.SetPan(0.35);
            d.Hat(at(1), 0.28, false, limit);
            d.Hat(at(2), 0.28, chorus, limit);
            // Three even strokes within the last beat. They do not meet the chorus snare on beat
            // 2, because a chorus has no fill.
            if (fill)
                for (int s = 0; s < 3; ++s)
                    d.Snare(at(2.0 + s / 3.0), 0.3 + 0.1 * s, limit);
            break;
        }
        case eDemoGroove::kSixEight:
        {
            d.SetPan(0.0);
            // A beat is an eighth note here: the kick on 0 and the snare on 3 mark the two pulses,
            // and the light kick on 5 leads into the next bar.
            d.Kick(at(0), 0.85, limit);
            if (!bridge)
                d.Kick(at(5), 0.4, limit);
            d.Snare(at(3), bridge ? 0.35 : 0.5, limit);
            d.SetPan(-0.35);
            for (int e = 0; e < 6; ++e)
                d.Shaker(at(e), e % 3 == 0 ? 0.32 : 0.2, limit);
            if (chorus)
            {
                d.SetPan(0.35);
                for (int e = 0; e < 6; e += 3)
                    d.Hat(at(e + 1.5), 0.2, true, limit);
            }
            break;
        }
        }
    }

    void Bass(eDemoSection kind, double start, double limit, int degree)
    {
        SDemoTrack& b = BassTrack();
        b.SetPan(0.0);
        const int root = m_Key.Bass(degree);
        // The fifth is fitted into the bass range by itself and may land below the root, so it is
        // lifted an octave there. On degree 5 with tonic 57 in minor the root is 40 and the fifth
        // goes from 35 to 47.
        const int fifth = m_Key.Bass(degree, 4) < root ? m_Key.Bass(degree, 4) + 12 : m_Key.Bass(degree, 4);
        auto at = [&](double beats) { return start + beats * m_Beat; };
        // One held root for the bar, whatever the groove.
        if (kind == eDemoSection::kIntro)
        {
            b.Bass(start, m_Bar, root, 0.45, limit, 1.2);
            return;
        }
        switch (m_Song.groove)
        {
        case eDemoGroove::kPop:
        case eDemoGroove::kRock:
            // Rock plays eight half-beats throughout and pop only in its chorus; other pop
            // sections have four single beats, the last on the fifth.
            if (kind == eDemoSection::kChorus || m_Song.groove == eDemoGroove::kRock)
            {
                // Semitones above the root for each half-beat. The 7 is a marker replaced by the
                // real distance to the fifth, which is 6 on the second degree of a minor key.
                const int line[8] = {0, 0, 12, 0, 0, 0, 12, 7};
                for (int e = 0; e < 8; ++e)
                    b.Bass(at(0.5 * e), 0.45 * m_Beat, root + (line[e] == 7 ? fifth - root : line[e]), 0.42, limit);
            }
            else
                for (int q = 0; q < 4; ++q)
                    b.Bass(at(q), 0.9 * m_Beat, q == 3 ? fifth : root, 0.45, limit);
            break;
        case eDemoGroove::kBallad:
        case eDemoGroove::kCinematic:
            b.Bass(at(0), 2.0 * m_Beat, root, 0.5, limit, 1.5);
            b.Bass(at(2), 2.0 * m_Beat, kind == eDemoSection::kChorus ? root : fifth, 0.42, limit, 1.5);
            break;
        case eDemoGroove::kCalm:
            // The piano's left hand: the root, then the fifth, each left to ring for two beats.
            b.Keys(at(0), 1.9 * m_Beat, root + 12, 0.3, limit);
            b.Keys(at(2), 1.9 * m_Beat, (kind == eDemoSection::kChorus ? root : fifth) + 12, 0.24, limit);
            break;
        case eDemoGroove::kWaltz:
            // The root falls on the first beat; only a chorus adds the fifth on the third.
            b.Bass(at(0), 0.95 * m_Beat, root, 0.5, limit, 0.6);
            if (kind == eDemoSection::kChorus)
                b.Bass(at(2), 0.9 * m_Beat, fifth, 0.35, limit, 0.5);
            break;
        case eDemoGroove::kSixEight:
            b.Bass(at(0), 2.8 * m_Beat, root, 0.45, limit);
            b.Bass(at(3), 2.8 * m_Beat, kind == eDemoSection::kBridge ? root : fifth, 0.38, limit);
            break;
        }
    }

    void Pads(eDemoSection kind, double start, double limit, int degree, int bar)
    {
        SDemoTrack& p = PadTrack();
        // The chord stays within the octave that starts five semitones below the tonic, so the
        // pads move little from chord to chord.
        const std::vector<int> chord = m_Key.Voiced(degree, m_Song.tonic - 5);
        // The song's opening bar swells in over most of the bar, about 1.5 seconds at 124 beats a
        // minute in 4/4. A chorus comes in almost at once, in 0.05 seconds, and other bars take
        // 0.3.
        const double attack = kind == eDemoSection::kIntro && bar == 0 ? 0.8 * m_Bar : kind == eDemoSection::kChorus ? 0.05 : 0.3;
        const double gain = kind == eDemoSection::kChorus ? 0.13 : 0.11;
        for (size_t k = 0; k < chord.size(); ++k)
        {
            // The three notes go to -0.6, 0 and 0.6, lowest on the left. They are played one by
            // one because the pan applies to a whole call.
            p.SetPan(-0.6 + 0.6 * static_cast<double>(k));
            p.Pad(start, m_Bar, {chord[k]}, gain, limit, attack, 0.2);
        }
        if (m_Song.comp == eDemoVoice::kNone || kind == eDemoSection::kIntro)
            return;
        // The comping voice: arpeggios in 6/8 and for plucked strings, chords on the off-beats otherwise.
        p.SetPan(-0.3);
        const std::vector<int> high = m_Key.Voiced(degree, m_Song.tonic);
        if (SixEight() || m_Song.comp == eDemoVoice::kPluck)
        {
            // Six steps of a beat in 6/8, else half-beats: eight in a 4/4 bar and six in a 3/4
            // bar.
            const int steps = SixEight() ? 6 : 2 * m_BeatsPerBar;
            const double step = SixEight() ? m_Beat : 0.5 * m_Beat;
            // Indices into the three sorted chord notes. A bar of eight steps starts the pattern
            // again for its last two, and the first step of a bar drops an octave.
            const int order[6] = {0, 1, 2, 1, 0, 2};
            for (int e = 0; e < steps; ++e)
                Voice(p, m_Song.comp, start + e * step, 2.0 * step, high[static_cast<size_t>(order[e % 6])] - (e == 0 ? 12 : 0),
                      0.3, limit);
            return;
        }
        // Starts at beat 1 and leaves the first beat to the bass. The whole chord sounds at once,
        // hence a gain of 0.09 a note against 0.3 for an arpeggio.
        for (int q = 1; q < m_BeatsPerBar; ++q)
            for (int note : high)
                Voice(p, m_Song.comp, start + q * m_Beat, 0.8 * m_Beat, note, 0.09, limit);
    }

    // Scales one common gain for each instrument: 0.3 becomes 0.42 for plucked strings, 0.36 for
    // bells and 0.24 for the lead. The choice of no voice plays nothing.
    void Voice(SDemoTrack& t, eDemoVoice voice, double at, double length, int note, double gain, double limit)
    {
        switch (voice)
        {
        case eDemoVoice::kKeys: t.Keys(at, length, note, gain, limit); break;
        case eDemoVoice::kPluck: t.Pluck(at, length, note, 1.4 * gain, limit); break;
        case eDemoVoice::kBell: t.Bell(at, length, note, 1.2 * gain, limit); break;
        case eDemoVoice::kLead: t.Lead(at, length, note, 0.8 * gain, limit); break;
        case eDemoVoice::kNone: break;
        }
    }

    /** A bar's rhythm, in beats: the chorus sings longer notes; a section's last bar holds one. */
    std::vector<double> Rhythm(eDemoSection kind, uint32_t choice, bool last) const
    {
        if (last)
            return {static_cast<double>(m_BeatsPerBar)};
        // Each pattern must add up to the beats of the bar, or the melody would leave a gap or run
        // into the next bar.
        if (m_BeatsPerBar == 6)
        {
            static const std::vector<std::vector<double>> patterns = {{3, 2, 1}, {2, 1, 3}, {1, 1, 1, 3}, {3, 3}};
            return patterns[choice % patterns.size()];
        }
        if (m_BeatsPerBar == 3)
        {
            // The first and last patterns are the same, which makes that rhythm twice as likely as
            // either of the others.
            static const std::vector<std::vector<double>> patterns = {{2, 1}, {1, 1, 1}, {1.5, 0.5, 1}, {2, 1}};
            return patterns[choice % patterns.size()];
        }
        // Also used for any bar length other than 3 or 6. Bridges take their rhythm from the verse
        // patterns.
        static const std::vector<std::vector<double>> verse = {
            {1, 0.5, 0.5, 1, 1}, {0.5, 0.5, 1, 2}, {1.5, 0.5, 1, 1}, {1, 1, 0.5, 0.5, 1}};
        static const std::vector<std::vector<double>> chorus = {{2, 1, 1}, {1, 1, 2}, {1.5, 0.5, 2}, {1, 0.5, 0.5, 2}};
        const auto& patterns = kind == eDemoSection::kChorus ? chorus : verse;
        return patterns[choice % patterns.size()];
    }

    void Melody(eDemoSection kind, double start, double limit, int degree, int bar, bool last)
    {
        if (kind == eDemoSection::kIntro || kind == eDemoSection::kEnding || m_Song.lead == eDemoVoice::kNone)
            return;
        SDemoTrack& t = LeadTrack();
        t.SetPan(0.15);
        // The same bar of the same kind of section sings the same tune, so verses and choruses return.
        const auto section = static_cast<uint32_t>(kind);
        // The bar counts modulo 4, so bar 5 of a section repeats the choices of bar 1, though its
        // notes still follow its own chord.
        const uint32_t choice = Hash(m_Song.seed, section, static_cast<uint32_t>(bar % 4));
        const std::vector<double> rhythm = Rhythm(kind, choice, last);
        // The middle of the tune in scale steps, 7 being the octave above the tonic. Notes stay
        // from three steps below to six above, so a chorus ranges over steps 6 to 15.
        const int base = kind == eDemoSection::kChorus ? 9 : kind == eDemoSection::kBridge ? 5 : 7;
        const std::vector<int> chord = m_Key.Chord(degree);
        // Each bar starts again from the base and not from the last note of the bar before, so a
        // bar can be played without knowing its neighbours.
        int step = base;
        double beat = 0.0;
        for (size_t n = 0; n < rhythm.size(); ++n)
        {
            const uint32_t h = Hash(choice, static_cast<uint32_t>(n), 7u);
            // Exact comparison is sound here, because the lengths are multiples of a half and add
            // up without rounding.
            const bool strong = beat == 0.0 || (m_BeatsPerBar == 4 && beat == 2.0) || (m_BeatsPerBar == 6 && beat == 3.0);
            // Strong beats, and the one long note of a last bar, take a chord tone. Other notes
            // wander up to two steps either way and are held within the range.
            if (strong || last)
            {
                // A chord tone near where the line is.
                int best = step;
                int distance = 100;
                for (int c : chord)
                    for (int octave : {0, 7, 14})
                    {
                        const int candidate = c + octave;
                        // The target is the current step or one to either side. On a tie the
                        // earlier chord note wins: with chord steps 0, 2, 4 and a target of 8,
                        // both 7 and 9 are one away and 7 is kept.
                        const int d = std::abs(candidate - (step + static_cast<int>(h % 3) - 1));
                        if (candidate >= base - 3 && candidate <= base + 6 && d < distance)
                        {
                            best = candidate;
                            distance = d;
                        }
                    }
                step = best;
            }
            else
                step = std::clamp(step + static_cast<int>(h % 5) - 2, base - 3, base + 6);
            const double length = rhythm[n] * m_Beat;
            // Sounds for 95 percent of its time, leaving a short gap before the next note.
            Voice(t, m_Song.lead, start + beat * m_Beat, 0.95 * length, m_Key.Note(step), 0.3, limit);
            beat += rhythm[n];
        }
    }

    /** The last bar of an ending: everything strikes the chord once and lets it ring to the block's end. */
    void FinalChord(double start, double limit, int degree)
    {
        // The time left in the block, used as the length of each held note.
        const double ring = limit - start;
        if (HasDrums())
        {
            SDemoTrack& d = DrumTrack();
            d.SetPan(0.0);
            d.Kick(start, 0.95, limit);
            d.SetPan(-0.25);
            d.Crash(start, 0.4, limit);
        }
        SDemoTrack& b = BassTrack();
        b.SetPan(0.0);
        b.Bass(start, ring, m_Key.Bass(degree), 0.5, limit, 0.8);
        const std::vector<int> chord = m_Key.Voiced(degree, m_Song.tonic - 5);
        SDemoTrack& p = PadTrack();
        for (size_t k = 0; k < chord.size(); ++k)
        {
            p.SetPan(-0.6 + 0.6 * static_cast<double>(k));
            p.Pad(start, ring, {chord[k]}, 0.13, limit, 0.01, 0.7 * ring);
        }
        if (m_Song.lead != eDemoVoice::kNone)
        {
            SDemoTrack& t = LeadTrack();
            t.SetPan(0.15);
            // The lead voice hands its last note to the keys; other voices keep theirs. The note
            // is the upper tonic whatever the degree, so it suits an ending that closes on degree
            // 1.
            Voice(t, m_Song.lead == eDemoVoice::kLead ? eDemoVoice::kKeys : m_Song.lead, start, ring, m_Key.Note(7), 0.3,
                  limit);
        }
    }

    SDemoPerformance& m_P;
    const SDemoSong& m_Song;
    SKey m_Key;
    // In seconds, read once from the performance, so the tempo is taken as constant through the
    // song.
    double m_Beat;
    double m_Bar;
    int m_BeatsPerBar;
};
} // namespace

// Derives the blocks and the allowed order of play from the kinds of the parts alone. Only endings
// get the E flag, so a score without one gives a cue with no block marked to end on.
std::vector<SDemoBlock> SongBlocks(const SDemoSong& song, bool layered)
{
    // Block numbers (1-based) of each kind, in order.
    std::vector<std::vector<long>> of(5);
    // Numbers start at 1 to match the follows lists, which leaves 0 free to mean no block. The
    // kind serves as an index, so its value must stay below 5.
    for (size_t i = 0; i < song.parts.size(); ++i)
        of[static_cast<size_t>(song.parts[i].kind)].push_back(static_cast<long>(i + 1));
    const auto& verses = of[static_cast<size_t>(eDemoSection::kVerse)];
    const auto& choruses = of[static_cast<size_t>(eDemoSection::kChorus)];
    const auto& bridges = of[static_cast<size_t>(eDemoSection::kBridge)];
    const auto& endings = of[static_cast<size_t>(eDemoSection::kEnding)];
    // The next block of the same kind, or 0 after the last: with verses 2 and 3, it gives 3 for 2
    // and 0 for 3.
    auto next = [](const std::vector<long>& list, long n) {
        const auto it = std::find(list.begin(), list.end(), n);
        return it != list.end() && it + 1 != list.end() ? *(it + 1) : 0L;
    };

    std::vector<SDemoBlock> blocks;
    std::vector<int> counts(5, 0);
    for (size_t i = 0; i < song.parts.size(); ++i)
    {
        const SDemoSongPart& part = song.parts[i];
        const auto kind = static_cast<size_t>(part.kind);
        const long n = static_cast<long>(i + 1);
        SDemoBlock block;
        block.bars = static_cast<int>(part.chords.size());
        std::string name = KindName(part.kind);
        // Numbers are added only where a kind occurs more than once, so a lone verse is plain
        // "Verse" and two become "Verse 1" and "Verse 2".
        if (of[kind].size() > 1)
            name += " " + std::to_string(++counts[kind]);
        block.name = name;
        std::vector<long> follows;
        // Drops the 0 that stands for no block, so the cases below need not test for it, and keeps
        // each number once.
        auto add = [&follows](long b) {
            if (b > 0 && std::find(follows.begin(), follows.end(), b) == follows.end())
                follows.push_back(b);
        };
        switch (part.kind)
        {
        case eDemoSection::kIntro:
            block.flags = "B";
            add(verses.empty() ? (choruses.empty() ? 0 : choruses.front()) : verses.front());
            // Bits 1 and 4 mark drums and lead, giving 18. They must match Drums and Melody, which
            // play nothing in an intro.
            if (layered)
                block.silentLayers = (1ul << 1) | (1ul << 4);
            break;
        case eDemoSection::kVerse:
            // The first verse may also begin the music, so a cue can start without its intro.
            block.flags = !verses.empty() && n == verses.front() ? "BF" : "F";
            add(next(verses, n));
            add(choruses.empty() ? 0 : choruses.front());
            break;
        case eDemoSection::kChorus:
            block.flags = !choruses.empty() && n == choruses.front() ? "BF" : "F";
            // A chorus has the most ways on: the next chorus, the bridges, back to the first
            // verse, or an ending. In a song of intro, two verses, two choruses, bridge and two
            // endings, chorus 1 is block 4 and leads to 2, 5, 6, 7 and 8.
            add(next(choruses, n));
            for (long b : bridges)
                add(b);
            add(verses.empty() ? 0 : verses.front());
            for (long e : endings)
                add(e);
            break;
        case eDemoSection::kBridge:
            block.flags = "F";
            // A bridge goes back to the first chorus, even when another chorus comes right after
            // it in the score.
            add(choruses.empty() ? 0 : choruses.front());
            for (long e : endings)
                add(e);
            break;
        case eDemoSection::kEnding:
            block.flags = "E";
            break;
        }
        // The cases add blocks by kind, not by number: a chorus in block 4 with another in 6 and a
        // bridge in 5 collects 6, 5, 2 before sorting.
        std::sort(follows.begin(), follows.end());
        block.follows = follows;
        blocks.push_back(block);
    }
    return blocks;
}

void PerformSong(SDemoPerformance& performance)
{
    // A cue without a song is left silent; the player's constructor would follow the null pointer.
    if (performance.cue.song != nullptr)
        SSongPlayer(performance).Play();
}
