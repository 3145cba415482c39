/*
 * Turns fixed tables of chords, arpeggios and melodies into synthesizer calls on the layer buffers
 * of a performance. A piece looks up its blocks by name, takes their start and end in seconds from
 * the performance, and passes the block's end to the instruments as a limit. The pan is set on the
 * track ahead of the notes it is meant for, so the order of SetPan and note calls matters. The two
 * sound effects have no bars and take their times from the cue's length. Block names and bar
 * counts here must agree with the cue's block list in SDemoScore.cpp.
 */
#include "demo_library/SDemoMusic.h"

#include <string>
#include <utility>
#include <vector>

#include "demo_library/SDemoScore.h"
#include "demo_library/SDemoSynth.h"

namespace
{
using Chord = std::vector<int>;
/** Notes of a line as (note, beats). */
using Line = std::vector<std::pair<int, double>>;

/** The block named `name`. */
size_t BlockNamed(const SDemoPerformance& p, const char* name)
{
    // The first match wins. Without a match the result is 0, the first block, so a block renamed
    // in the score would have its notes land on the intro; rename it in both places.
    for (size_t b = 0; b < p.cue.blocks.size(); ++b)
        if (p.cue.blocks[b].name == name)
            return b;
    return 0;
}

/** A chord held for some beats, with the bass note under it. */
struct SHarmony
{
    // The bass note, kept apart from the chord because another instrument plays it. Notes are
    // numbered in semitones, so adding 12 gives the octave above.
    int root;
    Chord chord;
    double beats;
};

/** Plays a line of notes one after the other from `start` with `play(at, length, note)`. */
template <typename Play>
void PlayLine(const Line& line, double start, double beat, Play play)
{
    // Time runs on by the length of the notes so far. With a beat of 1/3 second, the line (69, 2),
    // (66, 1) plays 69 at the start and 66 two thirds of a second later. An empty line plays
    // nothing.
    double at = start;
    for (const auto& [note, beats] : line)
    {
        play(at, beats * beat, note);
        at += beats * beat;
    }
}
} // namespace

void PerformNightDrive(SDemoPerformance& p)
{
    // The indexes follow the cue's layer names in the score: drums, bass, pad. Changing the order
    // there without changing it here would put the wrong instrument in a layer's file.
    SDemoTrack& drums = p.layers[0];
    SDemoTrack& bass = p.layers[1];
    SDemoTrack& pad = p.layers[2];
    // Half a second at 120 BPM.
    const double beat = p.BeatLength();

    // The beats of the chords given to one groove bar add up to 4, so c and g, which share a bar,
    // have 2 each.
    const SHarmony am = {45, {57, 60, 64}, 4};
    const SHarmony f = {41, {57, 60, 65}, 4};
    const SHarmony c = {48, {55, 60, 64}, 2};
    const SHarmony g = {43, {55, 59, 62}, 2};
    const SHarmony e = {40, {56, 59, 64}, 4};

    /** The pad's chord spread from left to right, a note at each place. */
    auto spread = [&](double at, double length, const Chord& chord, double gain, double limit, double attack,
                      double release) {
        // Three notes land at -0.6, 0 and 0.6. The chords in this piece have three notes; a fourth
        // would be placed at 1.2.
        for (size_t n = 0; n < chord.size(); ++n)
        {
            pad.SetPan(-0.6 + 0.6 * static_cast<double>(n));
            // One note per call, because the pan just set applies to the whole call.
            pad.Pad(at, length, {chord[n]}, gain, limit, attack, release);
        }
    };

    /** One bar of the groove: four on the floor, eighth-note bass, the pad on each chord. */
    auto groove = [&](double start, double limit, const std::vector<SHarmony>& harmony, bool fill, bool openHat) {
        for (int k = 0; k < 4; ++k)
        {
            const double at = start + k * beat;
            drums.SetPan(0.0);
            drums.Kick(at, 0.9, limit);
            // The snare falls on the second and fourth beats (k is 1 and 3). With a fill the
            // fourth is left out, since the roll below starts at that very moment.
            if (k % 2 == 1 && !(fill && k == 3))
                drums.Snare(at, 0.6, limit);
            drums.SetPan(0.35);
            // Half a beat after the kick. Only the hat after the last beat can be open, leading
            // into the next bar.
            drums.Hat(at + 0.5 * beat, 0.35, openHat && k == 3, limit);
        }
        drums.SetPan(0.05);
        // Four snare hits a quarter of a beat apart fill the last beat and grow louder: 0.3, 0.42,
        // 0.54, 0.66.
        if (fill)
            for (int s = 0; s < 4; ++s)
                drums.Snare(start + 3.0 * beat + s * 0.25 * beat, 0.3 + 0.12 * s, limit);
        // Semitones above the chord's root for the eight eighths of a bar: mostly the root, twice
        // its octave, and the fifth as the last note.
        const int line[8] = {0, 0, 12, 0, 0, 0, 12, 7};
        double at = start;
        // Counts through the whole bar and is not reset per chord. With c and g the bass plays 48,
        // 48, 60, 48 and then 43, 43, 55, 50, so the closing fifth comes only at the end of the
        // bar.
        int eighth = 0;
        for (const SHarmony& h : harmony)
        {
            spread(at, h.beats * beat, h.chord, 0.16, limit, 0.05, 0.15);
            // Two eighths per beat. The 0.22 second note is a little shorter than the 0.25 second
            // step, which separates the notes.
            for (int i = 0; i < static_cast<int>(2 * h.beats); ++i, ++eighth)
                bass.Bass(at + i * 0.5 * beat, 0.22, h.root + line[eighth % 8], 0.45, limit);
            at += h.beats * beat;
        }
    };

    // Intro: the pad swells in, the bass leads into the groove.
    {
        // Nothing goes to the drum layer here; the score marks that layer as silent in this block,
        // so a drum added here needs that mark removed.
        const size_t b = BlockNamed(p, "Intro");
        const double start = p.BlockStart(b);
        const double limit = p.BlockEnd(b);
        spread(start, p.BarLength(), am.chord, 0.2, limit, 1.2, 0.15);
        // The two eighths of the last beat, 40 and 43, climb towards the 45 that opens the groove.
        bass.Bass(start + 3.0 * beat, 0.22, 40, 0.5, limit);
        bass.Bass(start + 3.5 * beat, 0.22, 43, 0.5, limit);
    }
    {
        const size_t b = BlockNamed(p, "Drive A");
        groove(p.BarStart(b, 0), p.BlockEnd(b), {am}, false, false);
        // Bars count from 0, so this is the second and last bar of the block. The limit is the end
        // of the block, not of the bar.
        groove(p.BarStart(b, 1), p.BlockEnd(b), {f}, false, true);
    }
    {
        const size_t b = BlockNamed(p, "Drive B");
        groove(p.BarStart(b, 0), p.BlockEnd(b), {c, g}, true, false);
    }
    // Ending: a bar on the dominant, then the tonic struck once and left to ring.
    {
        const size_t b = BlockNamed(p, "Ending");
        const double limit = p.BlockEnd(b);
        groove(p.BarStart(b, 0), limit, {e}, true, false);
        // The second bar of the block; the groove has filled the first.
        const double start = p.BarStart(b, 1);
        drums.SetPan(0.0);
        drums.Kick(start, 1.0, limit);
        drums.SetPan(-0.25);
        drums.Crash(start, 0.35, limit);
        bass.Bass(start, limit - start, am.root, 0.55, limit, 0.6);
        // The same chord as in the intro, but with an attack of 0.01 instead of 1.2 seconds, so it
        // strikes with the kick and crash, and a long release to fade out.
        spread(start, limit - start, am.chord, 0.2, limit, 0.01, 1.6);
    }
}

void PerformLanternWaltz(SDemoPerformance& p)
{
    // The cue names no layers, so there is a single buffer and the instruments differ only by pan.
    SDemoTrack& out = p.layers[0];
    const double beat = p.BeatLength();

    const SHarmony d = {38, {62, 66, 69}, 3};
    const SHarmony a7 = {45, {61, 64, 67}, 3};
    const SHarmony gMajor = {43, {62, 67, 71}, 3};
    const SHarmony a = {45, {61, 64, 69}, 3};
    const SHarmony bm = {47, {62, 66, 71}, 3};
    struct SSection
    {
        const char* name;
        // One chord per bar; its count decides how many bars are played and must not exceed the
        // bars of the block.
        std::vector<SHarmony> harmony;
        // One line per bar, with beats adding up to 3. It may be shorter than the harmony or
        // empty.
        std::vector<Line> melody;
    };
    // The ending lists only its first bar although the block has four; the held chord after the
    // loop covers the other three.
    const std::vector<SSection> sections = {
        {"Intro", {d, a7}, {}},
        {"Theme A",
         {d, gMajor, a, d},
         {{{69, 2}, {66, 1}}, {{67, 1}, {71, 1}, {74, 1}}, {{73, 2}, {76, 1}}, {{74, 3}}}},
        {"Theme B", {bm, a}, {{{71, 2}, {74, 1}}, {{73, 2}, {69, 1}}}},
        {"Ending", {a7}, {{{76, 2}, {73, 1}}}},
    };

    // "Oom-pah-pah": the bass on the first beat, the chord on the other two, the bell above.
    for (const SSection& section : sections)
    {
        const size_t b = BlockNamed(p, section.name);
        const double limit = p.BlockEnd(b);
        for (size_t bar = 0; bar < section.harmony.size(); ++bar)
        {
            const double start = p.BarStart(b, static_cast<int>(bar));
            const SHarmony& h = section.harmony[bar];
            out.SetPan(0.0);
            // A tenth of a beat is left free, so the bass is released before the chord on the
            // second beat.
            out.Pluck(start, 0.9 * beat, h.root, 0.9, limit);
            out.SetPan(-0.35);
            for (int k = 1; k <= 2; ++k)
                for (int note : h.chord)
                    out.Keys(start + k * beat, 0.85 * beat, note, 0.12, limit);
            out.SetPan(0.3);
            // Bars without a line have no bell; the intro has none at all.
            if (bar < section.melody.size())
                PlayLine(section.melody[bar], start, beat,
                         [&](double at, double length, int note) { out.Bell(at, length, note, 0.3, limit); });
        }
    }

    // Ending: after the dominant bar, the tonic struck once and left to ring.
    const size_t b = BlockNamed(p, "Ending");
    const double start = p.BarStart(b, 1);
    const double limit = p.BlockEnd(b);
    out.SetPan(0.0);
    out.Pluck(start, limit - start, d.root, 0.9, limit);
    out.SetPan(-0.35);
    for (int note : d.chord)
        out.Keys(start, limit - start, note, 0.13, limit);
    out.SetPan(0.3);
    // 74 is the octave above the chord's lowest note, 62, and also the note that closes Theme A.
    out.Bell(start, limit - start, 74, 0.3, limit);
}

void PerformPaperBoats(SDemoPerformance& p)
{
    SDemoTrack& out = p.layers[0];
    const double beat = p.BeatLength();
    const double eighth = 0.5 * beat;

    // Each chord carries its arpeggio, two eighths per beat.
    struct SArpeggio
    {
        // Holds two notes per beat of the chord: eight for 4 beats, four for 2. Other counts would
        // leave a gap or run into the next chord.
        std::vector<int> notes;
        Chord pad;
        double beats;
    };
    const SArpeggio cmaj7 = {{48, 55, 59, 64, 67, 64, 59, 55}, {59, 64, 67}, 4};
    const SArpeggio c = {{48, 55, 60, 64, 67, 64, 60, 55}, {60, 64, 67}, 4};
    const SArpeggio am = {{45, 52, 57, 60, 64, 60, 57, 52}, {60, 64, 69}, 4};
    const SArpeggio f = {{41, 48, 53, 57}, {60, 65, 69}, 2};
    const SArpeggio g = {{43, 50, 55, 59}, {59, 62, 67}, 2};
    struct SSection
    {
        const char* name;
        // A bar is a list of chords whose beats add up to 4, so f and g fill one bar together.
        std::vector<std::vector<SArpeggio>> bars;
        std::vector<Line> melody;
    };
    const std::vector<SSection> sections = {
        {"Intro", {{cmaj7}}, {}},
        {"Verse A", {{c}, {am}}, {{{76, 1}, {74, 1}, {72, 2}}, {{72, 1}, {74, 1}, {76, 1.5}, {74, 0.5}}}},
        {"Verse B", {{f, g}}, {{{72, 1}, {69, 1}, {74, 1}, {71, 1}}}},
    };

    for (const SSection& section : sections)
    {
        const size_t b = BlockNamed(p, section.name);
        const double limit = p.BlockEnd(b);
        for (size_t bar = 0; bar < section.bars.size(); ++bar)
        {
            const double start = p.BarStart(b, static_cast<int>(bar));
            double at = start;
            for (const SArpeggio& chord : section.bars[bar])
            {
                out.SetPan(-0.3);
                // The first note of a chord is louder, 0.5 against 0.35. Plucks last 0.7 seconds
                // while an eighth is about 0.29, so they overlap and ring together.
                for (size_t e = 0; e < chord.notes.size(); ++e)
                    out.Pluck(at + static_cast<double>(e) * eighth, 0.7, chord.notes[e], e == 0 ? 0.5 : 0.35, limit);
                out.SetPan(0.0);
                out.Pad(at, chord.beats * beat, chord.pad, 0.05, limit, 0.3, 0.2);
                // Moves to the next chord of the same bar: after f, g starts two beats in.
                at += chord.beats * beat;
            }
            out.SetPan(0.25);
            if (bar < section.melody.size())
                PlayLine(section.melody[bar], start, beat,
                         [&](double when, double length, int note) { out.Keys(when, length, note, 0.22, limit); });
        }
    }

    // Ending: the arpeggio climbs once and the top note rings.
    const size_t b = BlockNamed(p, "Ending");
    const double start = p.BlockStart(b);
    const double limit = p.BlockEnd(b);
    const int climb[] = {48, 55, 60, 64};
    out.SetPan(-0.3);
    // The notes enter an eighth apart but ask for the full block length, so it is the limit that
    // marks where they end.
    for (int e = 0; e < 4; ++e)
        out.Pluck(start + e * eighth, limit - start, climb[e], 0.4, limit);
    out.SetPan(0.25);
    // Four eighths make two beats, so 72 enters right after the climb and completes it.
    out.Keys(start + 2.0 * beat, limit - start, 72, 0.22, limit);
    out.SetPan(0.0);
    out.Pad(start, limit - start, {60, 64, 67}, 0.05, limit, 0.2, 1.2);
}

void PerformCopperSky(SDemoPerformance& p)
{
    SDemoTrack& out = p.layers[0];
    // The score gives this tempo in eighths, so a beat is already an eighth, about 0.36 seconds,
    // and a bar has six.
    const double eighth = p.BeatLength();

    // Each chord holds three eighths (half a bar) or six (a whole bar) of its arpeggio.
    struct SChord
    {
        int root;
        // Its size is also the chord's length in eighths. The chords of a bar must add up to 6: em
        // alone, or d and b7 with 3 each.
        std::vector<int> arpeggio;
        Chord pad;
    };
    const SChord em = {40, {52, 59, 64, 67, 64, 59}, {59, 64, 67}};
    const SChord c = {36, {48, 55, 60, 64, 60, 55}, {60, 64, 67}};
    const SChord d = {38, {50, 57, 62}, {57, 62, 66}};
    const SChord b7 = {35, {47, 54, 57}, {57, 63, 66}};
    struct SSection
    {
        const char* name;
        std::vector<std::vector<SChord>> bars;
        bool drums;
    };
    const std::vector<SSection> sections = {
        {"Intro", {{em}}, false}, {"Ride A", {{em}, {c}}, true}, {"Ride B", {{d, b7}}, true}};

    for (const SSection& section : sections)
    {
        const size_t b = BlockNamed(p, section.name);
        const double limit = p.BlockEnd(b);
        for (size_t bar = 0; bar < section.bars.size(); ++bar)
        {
            const double start = p.BarStart(b, static_cast<int>(bar));
            out.SetPan(-0.4);
            // Accents on the first and fourth eighths mark the two halves of the 6/8 bar.
            for (int e = 0; e < 6; ++e)
                out.Shaker(start + e * eighth, e % 3 == 0 ? 0.35 : 0.2, limit);
            double at = start;
            for (const SChord& chord : section.bars[bar])
            {
                const double length = static_cast<double>(chord.arpeggio.size()) * eighth;
                out.SetPan(0.3);
                for (size_t e = 0; e < chord.arpeggio.size(); ++e)
                    out.Pluck(at + static_cast<double>(e) * eighth, 0.8, chord.arpeggio[e], 0.3, limit);
                out.SetPan(0.0);
                if (section.drums)
                {
                    // A bass note every three eighths: the root, then the fifth. For em that is 40
                    // and 47; a chord of three eighths, such as d, gets only its root, 38.
                    for (size_t e = 0; e < chord.arpeggio.size(); e += 3)
                        out.Bass(at + static_cast<double>(e) * eighth, 2.6 * eighth, chord.root + (e == 3 ? 7 : 0), 0.4,
                                 limit);
                    out.Pad(at, length, chord.pad, 0.06, limit, 0.25, 0.2);
                }
                at += length;
            }
            // The intro has just shaker and plucked notes; bass and pad are held back by the same
            // flag above.
            if (!section.drums)
                continue;
            out.Kick(start, 0.85, limit);
            out.Kick(start + 5.0 * eighth, 0.45, limit);
            out.Snare(start + 3.0 * eighth, 0.5, limit);
        }
    }

    const size_t b = BlockNamed(p, "Ending");
    const double start = p.BlockStart(b);
    const double limit = p.BlockEnd(b);
    out.SetPan(0.0);
    out.Kick(start, 0.9, limit);
    out.Bass(start, limit - start, em.root, 0.45, limit, 0.7);
    out.Pad(start, limit - start, em.pad, 0.07, limit, 0.05, 1.5);
    out.SetPan(-0.25);
    out.Crash(start, 0.3, limit);
    out.SetPan(0.3);
    // Only the first four notes of em, 52, 59, 64 and 67, because the rest of the arpeggio
    // descends. They come at half an eighth, a quick strum.
    for (size_t e = 0; e < 4; ++e)
        out.Pluck(start + static_cast<double>(e) * 0.5 * eighth, limit - start, em.arpeggio[e], 0.3, limit);
}

void PerformWhoosh(SDemoPerformance& p)
{
    // Twice, a little apart on each side, so the air has width.
    SDemoTrack& out = p.layers[0];
    // An effect has no block limit to pass, so start and length must stay within the cue by
    // themselves: of 2 seconds, the left one runs from 0 to 1.988 and the right one from 0.012 to
    // 2.
    const double length = p.cue.Length();
    out.SetPan(-0.7);
    out.Whoosh(0.0, length - 0.012, 0.6);
    out.SetPan(0.7);
    out.Whoosh(0.012, length - 0.012, 0.6);
}

void PerformImpact(SDemoPerformance& p)
{
    SDemoTrack& out = p.layers[0];
    // The same widening as in the whoosh with a shorter offset of 8 milliseconds; the right one
    // ends exactly with the cue.
    const double length = p.cue.Length();
    out.SetPan(-0.5);
    out.Impact(0.0, length - 0.008, 0.6);
    out.SetPan(0.5);
    out.Impact(0.008, length - 0.008, 0.6);
}
