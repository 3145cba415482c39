/*
 * Builds the catalogue data of the showcase songs and effects and supplies the functions that play
 * the effects and hit files. Each song is a constant score of sections and chord degrees; Song
 * wraps one in a cue that points back to it and gets its blocks from SongBlocks, while Effect
 * makes a one-block cue around a playing function. Libraries fills in the descriptive facts of
 * each cue and then copies the cues into three libraries. No audio is made here: a cue or hit file
 * carries a function pointer, to be called later with the buffers to play into.
 */
#include "demo_library/SDemoShowcase.h"

#include <string>

#include "demo_library/SDemoSong.h"
#include "demo_library/SDemoSynth.h"

namespace
{
using K = eDemoSection;

// Each number in the lists is a scale degree and lasts one bar, so the lists also set the block
// lengths: here 2, 4, 4, 4, 4, 4, 2 and 1 bars, 25 in all, or about 48 seconds at the 124 beats a
// minute given in Libraries. Tonic 57 is the MIDI note A and true selects minor. The keyword
// "Key:A Minor" repeats this by hand, so the two must change together.
const SDemoSong kCityLights = {57, true, eDemoGroove::kPop, eDemoVoice::kLead, eDemoVoice::kNone, 11,
                               {{K::kIntro, {1, 6}},
                                {K::kVerse, {1, 6, 3, 7}},
                                {K::kVerse, {1, 6, 3, 7}},
                                {K::kChorus, {6, 7, 1, 1}},
                                {K::kChorus, {6, 7, 3, 5}},
                                {K::kBridge, {4, 4, 6, 5}},
                                {K::kEnding, {5, 1}},
                                {K::kEnding, {1}}}};

// The two verses part only in their last two bars: 6, 4 in the first and 4, 5 in the second. With
// a single chorus and a single bridge, SongBlocks names those blocks without a number.
const SDemoSong kSummit = {62, false, eDemoGroove::kRock, eDemoVoice::kLead, eDemoVoice::kNone, 23,
                           {{K::kIntro, {1, 1, 4, 4}},
                            {K::kVerse, {1, 5, 6, 4, 1, 5, 6, 4}},
                            {K::kVerse, {1, 5, 6, 4, 1, 5, 4, 5}},
                            {K::kChorus, {4, 1, 5, 6, 4, 1, 5, 5}},
                            {K::kBridge, {6, 4, 6, 5}},
                            {K::kEnding, {4, 5, 1}},
                            {K::kEnding, {1}}}};

// The waltz groove places its drums and bass on beats 0 to 2, so this score has to be paired with
// three beats to a bar. The choruses differ in the last chord alone: 1 comes to rest, 5 leads on.
const SDemoSong kHarbourWaltz = {65, false, eDemoGroove::kWaltz, eDemoVoice::kBell, eDemoVoice::kKeys, 37,
                                 {{K::kIntro, {1, 4, 5, 1}},
                                  {K::kVerse, {1, 6, 2, 5, 1, 6, 2, 5}},
                                  {K::kChorus, {4, 5, 3, 6, 2, 5, 1, 1}},
                                  {K::kChorus, {4, 5, 3, 6, 2, 5, 1, 5}},
                                  {K::kBridge, {6, 3, 4, 5}},
                                  {K::kEnding, {2, 5, 1}},
                                  {K::kEnding, {1}}}};

const SDemoSong kMorningRun = {64, false, eDemoGroove::kPop, eDemoVoice::kPluck, eDemoVoice::kKeys, 41,
                               {{K::kIntro, {1, 1}},
                                {K::kVerse, {1, 5, 6, 4, 1, 5, 4, 4}},
                                {K::kVerse, {1, 5, 6, 4, 1, 5, 4, 5}},
                                {K::kChorus, {4, 5, 1, 6, 4, 5, 1, 1}},
                                {K::kChorus, {4, 5, 1, 6, 4, 5, 6, 5}},
                                {K::kBridge, {2, 5, 3, 6}},
                                {K::kEnding, {5, 1}},
                                {K::kEnding, {1}}}};

// The calm groove has no drums at all, and in its ordinary bars the bass line is played by the
// keys voice.
const SDemoSong kQuietStudy = {60, false, eDemoGroove::kCalm, eDemoVoice::kKeys, eDemoVoice::kPluck, 53,
                               {{K::kIntro, {1, 4}},
                                {K::kVerse, {1, 6, 4, 5}},
                                {K::kChorus, {4, 5, 3, 6}},
                                {K::kChorus, {4, 5, 1, 1}},
                                {K::kBridge, {2, 5}},
                                {K::kEnding, {4, 5, 1}},
                                {K::kEnding, {1}}}};

// The six-eight groove counts six beats to a bar, with its main pulses on beats 0 and 3, so the
// cue must be given six beats.
const SDemoSong kHighlandRoad = {55, false, eDemoGroove::kSixEight, eDemoVoice::kPluck, eDemoVoice::kPluck, 67,
                                 {{K::kIntro, {1, 1}},
                                  {K::kVerse, {1, 4, 1, 5}},
                                  {K::kVerse, {1, 4, 1, 5}},
                                  {K::kChorus, {4, 1, 5, 1}},
                                  {K::kChorus, {4, 1, 5, 5}},
                                  {K::kBridge, {6, 4, 2, 5}},
                                  {K::kEnding, {5, 1}},
                                  {K::kEnding, {1}}}};

// The place in this list is the block number. The second chorus comes after the bridge, so the
// choruses are blocks 4 and 6, and SongBlocks still links 4 to 6 as neighbours of one kind.
const SDemoSong kLongShadows = {62, true, eDemoGroove::kCinematic, eDemoVoice::kLead, eDemoVoice::kKeys, 71,
                                {{K::kIntro, {1, 6, 1, 6}},
                                 {K::kVerse, {1, 6, 3, 7, 1, 6, 4, 5}},
                                 {K::kVerse, {1, 6, 4, 5}},
                                 {K::kChorus, {6, 7, 1, 1, 6, 7, 5, 5}},
                                 {K::kBridge, {4, 4, 6, 6}},
                                 {K::kChorus, {6, 7, 3, 6, 4, 5, 1, 1}},
                                 {K::kEnding, {4, 5, 1}},
                                 {K::kEnding, {1}}}};

// Both verses have the same chords, and the melody depends on the seed, the kind of section and
// the bar, so the two blocks sound alike. They stay separate blocks so that the first can run on
// into the second.
const SDemoSong kClockwork = {59, true, eDemoGroove::kWaltz, eDemoVoice::kBell, eDemoVoice::kPluck, 89,
                              {{K::kIntro, {1, 1, 5, 5}},
                               {K::kVerse, {1, 4, 7, 3, 6, 4, 5, 5}},
                               {K::kVerse, {1, 4, 7, 3, 6, 4, 5, 5}},
                               {K::kChorus, {6, 7, 1, 1, 6, 7, 5, 5}},
                               {K::kChorus, {6, 7, 3, 6, 4, 5, 1, 1}},
                               {K::kBridge, {4, 5, 4, 5}},
                               {K::kEnding, {4, 5, 1}},
                               {K::kEnding, {1}}}};

// The publisher's 100 is a share of its own, beside the composers' shares, which add up to 100
// among themselves.
const char* const kPublisher = "Publisher:Tunewright Demo Publishing:100";

// Makes a playable cue from a score. The tempo, the metre and the layering come from the caller,
// because the score holds none of them; the metre must suit the score's groove. Descriptions,
// keywords and contributors are left for the caller to fill in.
SDemoCue Song(long id, const char* name, const SDemoSong& song, double bpm, int beatsPerBar, bool layered)
{
    SDemoCue cue;
    cue.id = id;
    cue.name = name;
    cue.bpm = bpm;
    cue.beatsPerBar = beatsPerBar;
    cue.sampleRate = 44100;
    cue.channels = 2;
    // Only the address is kept, so the score must outlive the cue. The constants above do; a
    // temporary passed here would leave a dangling pointer.
    cue.song = &song;
    cue.perform = &PerformSong;
    // The same flag goes to SongBlocks, so that the intro is marked as having silent layers only
    // when there are layers to be silent.
    cue.blocks = SongBlocks(song, layered);
    if (layered)
    {
        // Copied from a constant of another source file that is built at start-up, so this must
        // not run from the initialiser of some other global, which might come first and find it
        // empty.
        cue.layers = kDemoSongLayers;
        // Gains stand in layer order: drums, bass, pads, lead. "Underscore", for example, silences
        // drums and lead, holds the bass at 0.7 and leaves the pads at full level.
        cue.mixes = {{"Full", {1.0, 1.0, 1.0, 1.0}},
                     {"No Lead", {1.0, 1.0, 1.0, 0.0}},
                     {"Rhythm Section", {1.0, 1.0, 0.0, 0.0}},
                     {"Underscore", {0.0, 0.7, 1.0, 0.0}},
                     {"Lead and Pads", {0.0, 0.0, 1.0, 1.0}}};
    }
    return cue;
}

// Makes a sound-effect cue. The tempo stays 0, which makes BarLength return 0, and the length
// comes from effectLength instead of from bars.
SDemoCue Effect(long id, const char* name, double length, void (*perform)(SDemoPerformance&))
{
    SDemoCue cue;
    cue.id = id;
    cue.name = name;
    cue.type = "SFX";
    cue.effectLength = length;
    cue.sampleRate = 44100;
    cue.channels = 2;
    // A single block of zero bars that may both begin and end the cue and cannot be lengthened;
    // nothing may follow it.
    cue.blocks = {{name, 0, "BEN", {}, 0}};
    cue.perform = perform;
    cue.contributors = {"Composer:Mara Quill:100", kPublisher};
    return cue;
}

/** Plays an effect twice, a little apart on each side, so it has width. */
template <void (SDemoTrack::*Sound)(double, double, double)>
void Wide(SDemoPerformance& p)
{
    // An effect has no named layers, so its one buffer is the first.
    SDemoTrack& out = p.layers[0];
    const double length = p.cue.Length();
    // The pan is state of the track and holds for the sounds that follow, so it is set before each
    // of the two plays.
    out.SetPan(-0.7);
    (out.*Sound)(0.0, length - 0.012, 0.6);
    // The second play starts 12 milliseconds late, and both are shortened by as much so that it
    // still ends within the cue. In a 4 second effect the left one runs from 0 to 3.988 and the
    // right one from 0.012 to 4. The effect must therefore be longer than 0.012 seconds.
    out.SetPan(0.7);
    (out.*Sound)(0.012, length - 0.012, 0.6);
}

// Cue ids are the library id times 100 plus a running number, as 900401 in library 9004; a new cue
// should keep to this and stay unique.
std::vector<SDemoLibraryInfo> Libraries()
{
    SDemoCue city = Song(900401, "City Lights", kCityLights, 124.0, 4, true);
    city.description = "electronic pop night city neon synth lead pulse urban";
    city.description2 = "Neon synth pop with a singing lead, in four layers to mix.";
    city.intensity = 650;
    city.words = {"Instrument:Drums", "Instrument:Synth Bass", "Instrument:Synth Pad", "Instrument:Synth Lead",
                  "Style:Electronic", "Key:A Minor", "Series:Demo Showcase"};
    city.contributors = {"Composer:Mara Quill:100", kPublisher};

    SDemoCue summit = Song(900402, "Summit", kSummit, 140.0, 4, true);
    summit.description = "rock anthem uplifting big drums driving triumphant sports";
    summit.description2 = "A driving rock anthem that climbs to a big chorus.";
    summit.intensity = 850;
    summit.words = {"Instrument:Drums", "Instrument:Synth Bass", "Instrument:Synth Lead", "Style:Rock",
                    "Key:D Major", "Series:Demo Showcase"};
    summit.contributors = {"Composer:Theo Vance:100", kPublisher};

    // Three beats at 96 a minute make a bar of 1.875 seconds.
    SDemoCue harbour = Song(900403, "Harbour Waltz", kHarbourWaltz, 96.0, 3, true);
    harbour.description = "waltz gentle seaside bells evening romantic three four";
    harbour.description2 = "A gentle waltz of bells and keys by the water.";
    harbour.intensity = 300;
    harbour.words = {"Instrument:Bells", "Instrument:Electric Piano", "Instrument:Synth Pad", "Style:Waltz",
                     "Key:F Major", "Series:Demo Showcase"};
    // Two composers share the work, 50 each.
    harbour.contributors = {"Composer:Mara Quill:50", "Composer:Theo Vance:50", kPublisher};

    SDemoCue morning = Song(900501, "Morning Run", kMorningRun, 156.0, 4, false);
    morning.description = "bright upbeat energetic happy sunrise running fitness";
    morning.description2 = "A bright, quick pop tune for a sunny start.";
    morning.intensity = 750;
    morning.words = {"Instrument:Guitar", "Instrument:Electric Piano", "Style:Pop", "Key:E Major",
                     "Series:Demo Showcase"};
    morning.contributors = {"Composer:Theo Vance:100", kPublisher};

    SDemoCue study = Song(900502, "Quiet Study", kQuietStudy, 72.0, 4, false);
    study.description = "calm piano ballad reflective thoughtful slow soft";
    study.description2 = "A slow, thoughtful piano ballad.";
    study.intensity = 200;
    study.words = {"Instrument:Electric Piano", "Instrument:Guitar", "Style:Ballad", "Key:C Major",
                   "Series:Demo Showcase"};
    study.contributors = {"Composer:Mara Quill:100", kPublisher};

    // The tempo counts the six beats of the bar, not the two main pulses: a bar lasts 6 * 60 / 144
    // = 2.5 seconds, so the pulses come 1.25 seconds apart.
    SDemoCue highland = Song(900503, "Highland Road", kHighlandRoad, 144.0, 6, false);
    highland.description = "folk six eight rolling countryside travel acoustic plucked";
    highland.description2 = "A rolling 6/8 folk tune of plucked strings.";
    highland.intensity = 450;
    highland.words = {"Instrument:Guitar", "Instrument:Drums", "Style:Folk", "Key:G Major", "Series:Demo Showcase"};
    highland.contributors = {"Composer:Theo Vance:100", kPublisher};

    SDemoCue shadows = Song(900504, "Long Shadows", kLongShadows, 84.0, 4, false);
    // Replaces the 44,100 that Song has set. The score is timed in seconds and beats, so nothing
    // else here depends on the rate.
    shadows.sampleRate = 48000;
    shadows.description = "cinematic dramatic minor suspense slow build documentary";
    shadows.description2 = "A slow cinematic build in D minor, at 48 kHz.";
    shadows.intensity = 550;
    shadows.words = {"Instrument:Synth Lead", "Instrument:Electric Piano", "Style:Cinematic", "Key:D Minor",
                     "Series:Demo Showcase"};
    shadows.contributors = {"Composer:Mara Quill:100", kPublisher};

    SDemoCue clockwork = Song(900505, "Clockwork", kClockwork, 132.0, 3, false);
    clockwork.description = "quirky bells mechanical curious three four toy box";
    clockwork.description2 = "A curious waltz of bells and plucked strings.";
    clockwork.intensity = 400;
    clockwork.words = {"Instrument:Bells", "Instrument:Guitar", "Style:Waltz", "Key:B Minor", "Series:Demo Showcase"};
    clockwork.contributors = {"Composer:Theo Vance:100", kPublisher};

    // The sound is a template argument, so each effect gets a plain function of its own that fits
    // the cue's function pointer.
    SDemoCue riser = Effect(900601, "Riser", 4.0, &Wide<&SDemoTrack::Riser>);
    riser.description = "riser build up tension rise transition sweep";
    riser.description2 = "A rising build of noise and tone.";
    riser.intensity = 700;
    riser.words = {"Style:Transition", "Series:Demo Showcase"};
    SDemoCue downer = Effect(900602, "Downer", 3.0, &Wide<&SDemoTrack::Downer>);
    downer.description = "downer fall drop sweep down release transition";
    downer.description2 = "A falling sweep that lets the tension go.";
    downer.intensity = 500;
    downer.words = {"Style:Transition", "Series:Demo Showcase"};
    SDemoCue boom = Effect(900603, "Boom", 3.0, &Wide<&SDemoTrack::Impact>);
    boom.description = "boom hit impact cinematic trailer low";
    boom.description2 = "A wide cinematic boom.";
    boom.intensity = 900;
    boom.words = {"Style:Cinematic", "Series:Demo Showcase"};

    SDemoLibraryInfo layers;
    layers.id = 9004;
    layers.name = "Demo Showcase Layers";
    layers.description = "Songs in four layers (drums, bass, pads, lead) with preset mixes.";
    layers.blockingName = "DemoShowcaseLayers";
    layers.volumeName = "TW DEMO SHOWCASE LAYERS";
    layers.signature = "TW-DEMO-SHOWCASE-LAYERS";
    // Goes with the true passed to Song for the three cues of this library; the two settings are
    // made separately and have to agree.
    layers.multiLayer = true;
    // The cues are copied here, so a change made to one of them after this line would not reach
    // the library.
    layers.cues = {city, summit, harbour};

    SDemoLibraryInfo songs;
    songs.id = 9005;
    songs.name = "Demo Showcase Songs";
    songs.description = "Long stereo songs from a piano ballad to a quick pop tune.";
    songs.blockingName = "DemoShowcaseSongs";
    songs.volumeName = "TW DEMO SHOWCASE SONGS";
    songs.signature = "TW-DEMO-SHOWCASE-SONGS";
    songs.cues = {morning, study, highland, shadows, clockwork};

    SDemoLibraryInfo effects;
    effects.id = 9006;
    effects.name = "Demo Showcase Effects";
    effects.description = "Stereo transitions and hits.";
    effects.blockingName = "DemoShowcaseEffects";
    effects.volumeName = "TW DEMO SHOWCASE EFFECTS";
    effects.signature = "TW-DEMO-SHOWCASE-EFFECTS";
    effects.cues = {riser, downer, boom};

    // This is the order in which the libraries are written.
    return {layers, songs, effects};
}
} // namespace

// Builds a fresh set on each call, though the cues of every set point to the same constant scores.
std::vector<SDemoLibraryInfo> MakeShowcaseLibraries()
{
    return Libraries();
}

// The playing functions below are lambdas without captures, since only those convert to the plain
// function pointer a hit file holds. Whatever varies between two files of one sound has to come
// through the length.
std::vector<SDemoHitFile> MakeShowcaseHitFiles()
{
    // Two swells, left and right, with the right one starting 10 milliseconds later and shortened
    // by the same amount, so that both reach their end together at the full length.
    auto swell = [](SDemoTrack& t, double length) {
        t.SetPan(-0.5);
        t.Swell(0.0, length, 0.7);
        t.SetPan(0.5);
        t.Swell(0.01, length - 0.01, 0.7);
    };
    // The arguments differ in order: Impact takes start, length and gain, while Crash takes start,
    // gain and the time limit. As the sound starts at 0, the length serves as that limit.
    auto impact = [](SDemoTrack& t, double length) {
        t.SetPan(0.0);
        t.Impact(0.0, length, 0.8);
        t.SetPan(-0.3);
        t.Crash(0.0, 0.3, length);
    };
    auto riser = [](SDemoTrack& t, double length) {
        t.SetPan(0.0);
        t.Riser(0.0, length, 0.8);
    };
    // Kick, like Crash, takes its gain before the limit. The impact beneath it is softer than in
    // the function above, 0.6 against 0.8.
    auto boom = [](SDemoTrack& t, double length) {
        t.SetPan(0.0);
        t.Kick(0.0, 1.0, length);
        t.Impact(0.0, length, 0.6);
    };
    // One function serves several lengths: the swell, for instance, is stretched from 2 to 4
    // seconds by its length alone.
    return {{"Cymbal Swells", "Cymbal Swell 1", 2.0, swell},
            {"Cymbal Swells", "Cymbal Swell 2", 4.0, swell},
            {"Impacts", "Impact Low", 2.5, impact},
            {"Impacts", "Impact Short", 1.0, boom},
            {"Risers", "Riser Short", 2.0, riser},
            {"Risers", "Riser Long", 6.0, riser}};
}
