// The timeline document's sound controller: the model's change flags turned into the engine's
// events, the transport rules (play from the end starts again at the left edge, the play
// range's end, loop only on a change), and the undo bracket that stops, rebuilds once and
// restores time and loop.
#include "app/controllers/ControllerFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/mixer/CMixer.h"
#include "engine/session/CEngineTypes.h"
#include "engine/video/CHeadlessVideoView.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/VideoFixture.h"
#include "engine/session/CAudioTrack.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/automation/SParamTrack.h"

namespace
{
using SoundFlagsTest = ControllerTest;

/** A 3 s test picture written by ffmpeg at the path; false where the tool cannot write one. */
bool SoundControllerTestVideo(const std::string& movie)
{
    return MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=3:size=64x48:rate=25", "-c:v", "libx264", "-preset",
                           "ultrafast", "-pix_fmt", "yuv420p", movie},
                          movie);
}

/** The component that hosts the video's view while a test runs. */
struct SoundControllerTestVideoHost
{
    SoundControllerTestVideoHost()
    {
        parent.setSize(64, 48);
        SSoundController::SetVideoComponent(&parent);
    }
    ~SoundControllerTestVideoHost() { SSoundController::SetVideoComponent(nullptr); }
    juce::Component parent;
};
} // namespace

TEST_F(SoundFlagsTest, ChangesOfTheModelReachTheEngineByTheirFlags)
{
    struct Tracks
    {
        std::shared_ptr<SSeqTrack> played;
        std::shared_ptr<SSeqTrack> other;
        std::shared_ptr<SSeqTrack> added;
    };
    const struct
    {
        const char* what;
        std::function<void(SProjectData&, Tracks&)> edit;
        std::function<bool(SJuceSoundEngine&, Tracks&)> mirrored;
    } cases[] = {
        {"an element added (0x2)", [this](SProjectData&, Tracks& t) { Place(*t.played, 3.0); },
         [](SJuceSoundEngine& e, Tracks& t) { return e.trackFromQvrTrack(t.played.get())->numRegions() == 2; }},
        {"an element moved (0x4)",
         [](SProjectData&, Tracks& t) { t.played->GetElement(0UL)->SetStart(STime(1.0)); },
         [](SJuceSoundEngine& e, Tracks& t) {
             CAudioTrack* track = e.trackFromQvrTrack(t.played.get());
             return track->numRegions() == 1 && track->getRegion(0)->trackStart() == 48000u;
         }},
        {"a track soloed (0x4000)", [](SProjectData&, Tracks& t) { t.played->SetSolo(true); },
         [](SJuceSoundEngine& e, Tracks& t) { return e.trackFromQvrTrack(t.played.get())->isSolo(); }},
        {"a track added (0x2000)",
         [this](SProjectData& p, Tracks& t) {
             t.added = AddTrack(p);
             Place(*t.added, 5.0);
         },
         [](SJuceSoundEngine& e, Tracks& t) {
             CAudioTrack* track = t.added != nullptr ? e.trackFromQvrTrack(t.added.get()) : nullptr;
             return track != nullptr && track->numRegions() == 1;
         }},
        {"a track removed (0x1000)", [](SProjectData& p, Tracks& t) { p.GetRootTrack()->DetachChildTrack(t.other); },
         [](SJuceSoundEngine& e, Tracks& t) { return e.trackFromQvrTrack(t.other.get()) == nullptr; }},
        {"a volume point, through the automation's parent (0x80)",
         [](SProjectData&, Tracks& t) { t.played->GetVolumeTrack()->AddParam(STime(0.5), 0.5f, true); },
         [](SJuceSoundEngine& e, Tracks& t) { return e.trackFromQvrTrack(t.played.get())->volumeCurve().numPoints() > 1; }},
    };
    for (const auto& c : cases)
        for (bool inUndo : {false, true})
        {
            SDocumentData project;
            SQVRProjectController controller(&project);
            Tracks tracks{AddTrack(project), AddTrack(project), nullptr};
            Place(*tracks.played, 0.0);
            Place(*tracks.other, 0.0);
            tracks.played->GetVolumeTrack();
            Flush();
            controller.Initialize();
            SSoundController& sound = *controller.GetSoundController();
            SJuceSoundEngine& engine = *sound.GetSoundEngine();
            SBroadcast::Get()->Broadcast(kMsgDocumentOpened, false, &controller, nullptr, nullptr);
            ASSERT_NE(engine.trackFromQvrTrack(tracks.played.get()), nullptr);
            ASSERT_FALSE(c.mirrored(engine, tracks)) << c.what;
            if (inUndo)
                SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, reinterpret_cast<void*>(1), nullptr);
            c.edit(project, tracks);
            Flush();
            EXPECT_EQ(c.mirrored(engine, tracks), !inUndo) << c.what << (inUndo ? ", inside an undo" : "");
            if (inUndo)
            {
                // The end of the bracket rebuilds the engine from the model, once.
                SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, nullptr, nullptr);
                EXPECT_TRUE(c.mirrored(engine, tracks)) << c.what << ", after the undo";
            }
        }
}

TEST_F(SoundFlagsTest, TransportRulesAndTheUndoBracket)
{
    // The device calls back never: the time read after a stop is where play started, not
    // wherever the buffers played in between took it.
    CVirtualDeviceConfig device = VirtualDevice("Held Device");
    device.realTime = false;
    device.gate = [] { return false; };
    CVirtualAudioIODeviceType::setDevices({device});

    SDocumentData project;
    SQVRProjectController controller(&project);
    Place(*AddTrack(project), 0.0); // plays to 1 s
    Flush();
    controller.Initialize();
    SSoundController& sound = *controller.GetSoundController();
    SJuceSoundEngine& engine = *sound.GetSoundEngine();
    sound.OnDocumentOpened(&controller);

    // From the end (within 50 samples at 44.1 kHz) or past it, play starts at the left edge.
    const struct
    {
        double at;
        double from;
    } plays[] = {{1.0, 0.0}, {1.0 - 40.0 / 44100.0, 0.0}, {1.5, 0.0}, {1.0 - 60.0 / 44100.0, 1.0 - 60.0 / 44100.0}, {0.25, 0.25}};
    for (const auto& p : plays)
    {
        sound.Stop();
        sound.SetTime(STime(p.at), true);
        ASSERT_TRUE(sound.Play(false));
        sound.Stop();
        EXPECT_NEAR(sound.GetTime().GetSeconds(), p.from, 1e-3) << "play from " << p.at;
    }
    // With the flag, play stops at the range's end; without it, the stop point goes.
    sound.SetPlayRange(SRangeTime(STime(0.0), STime(0.5)));
    sound.SetTime(STime(0.0), true);
    sound.Play(true);
    sound.Stop();
    EXPECT_TRUE(engine.IsPlayStopSet());
    EXPECT_DOUBLE_EQ(engine.GetPlayStop().GetSeconds(), 0.5);
    sound.Play(false);
    sound.Stop();
    EXPECT_FALSE(engine.IsPlayStopSet());

    // Loop reaches the engine only when it changes, or when forced.
    sound.SetLoopPlayback(true, false);
    EXPECT_TRUE(engine.IsLoopPlayback());
    engine.SetLoopPlayback(false);
    sound.SetLoopPlayback(true, false);
    EXPECT_FALSE(engine.IsLoopPlayback()) << "unchanged: the engine is not told";
    sound.SetLoopPlayback(true, true);
    EXPECT_TRUE(engine.IsLoopPlayback());

    // The bracket keeps time and loop over the rebuild.
    sound.SetTime(STime(0.75), true);
    SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, reinterpret_cast<void*>(1), nullptr);
    EXPECT_TRUE(sound.IsInUndo());
    engine.SetLoopPlayback(false);
    sound.SetTime(STime(0.1), true);
    SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, nullptr, nullptr);
    EXPECT_FALSE(sound.IsInUndo());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 0.75, 1e-6);
    EXPECT_TRUE(engine.IsLoopPlayback());
    EXPECT_TRUE(sound.GetLoopPlayback());

    // Without an engine every request does nothing; a time is kept for the next engine.
    sound.DisposeSoundEngine();
    EXPECT_EQ(sound.GetSoundEngine(), nullptr);
    EXPECT_FALSE(sound.Play(false));
    EXPECT_FALSE(sound.Stop());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(sound.SetTime(STime(2.0), true));
    EXPECT_EQ(sound.GetTime().GetSeconds(), 0.0);
    EXPECT_EQ(sound.GetVlcComp(), nullptr);
    EXPECT_TRUE(sound.SetVideoFile(m_Tree.Spec("none.mov")));
}

// The reference video starts where the project says: a project opened with a left edge of 1 s,
// or an offset handed over later, shows the video's first picture at that time and every later
// one as much later; the video's end moves with it, and so does the mixer's playable end.
TEST_F(SoundFlagsTest, TheVideoOffsetMovesThePictureAgainstTheProjectsTime)
{
    const std::string movie = m_Tree.Path("offset.mp4");
    if (!SoundControllerTestVideo(movie))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    const SoundControllerTestVideoHost host;

    SDocumentData project;
    Place(*AddTrack(project), 0.0);
    project.SetLeftEdgeOffset(STime(1.0));
    Flush();
    SQVRProjectController controller(&project);
    controller.Initialize();
    SSoundController& sound = *controller.GetSoundController();
    CMixer& mixer = sound.GetSoundEngine()->GetMixer();
    CVideoPlayer& player = mixer.videoPlayer();
    ASSERT_TRUE(sound.SetVideoFile(m_Tree.Spec("offset.mp4")));
    EXPECT_NEAR(sound.GetVideoOffset().GetSeconds(), 1.0, 1e-9) << "the project's left edge";
    const double rate = mixer.sessionSampleRate();

    const struct
    {
        double start;   // where the video starts on the project's time
        double at;      // the project time the picture is asked for
        double picture; // the video's own time shown then; -1: the picture stays where it was
    } cases[] = {{1.0, 1.5, 0.5}, {1.0, 3.5, 2.5}, {1.0, 4.5, -1.0}, {0.0, 2.0, 2.0},
                 {0.0, 3.5, -1.0}, {-0.5, 0.5, 1.0}, {2.0, 4.25, 2.25}};
    for (const auto& c : cases)
    {
        sound.SetVideoOffset(STime(c.start));
        player.setPosition(static_cast<juce::uint64>(0.25 * rate) + static_cast<juce::uint64>(std::max(0.0, c.start) * rate));
        const double before = player.videoSeconds();
        player.setPosition(static_cast<juce::uint64>(c.at * rate));
        EXPECT_NEAR(player.videoSeconds(), c.picture >= 0.0 ? c.picture : before, 1e-3) << c.start << " " << c.at;
        EXPECT_NEAR(static_cast<double>(player.endInSamples()) / rate, 3.0 + c.start, 0.05) << c.start;
        EXPECT_GE(mixer.getEndPosition(), static_cast<juce::int64>(player.endInSamples())) << c.start;
    }

    // A new offset moves the picture at the playhead at once, and a video loaded later keeps it.
    sound.SetVideoOffset(STime(0.0));
    ASSERT_TRUE(sound.SetTime(STime(2.0), true));
    sound.SetVideoOffset(STime(1.0));
    EXPECT_NEAR(player.videoSeconds(), 1.0, 1e-3) << "the picture at 2 s is the video's second 1 now";
    // Unloading answers that no video is open.
    EXPECT_FALSE(sound.SetVideoFile(SFileSpec()));
    EXPECT_EQ(player.videoSeconds(), -1.0);
    ASSERT_TRUE(sound.SetVideoFile(m_Tree.Spec("offset.mp4")));
    player.setPosition(static_cast<juce::uint64>(2.5 * rate));
    EXPECT_NEAR(player.videoSeconds(), 1.5, 1e-3);
}

// A reference video set while the engine plays or stands: the engine goes on as it was (still
// playing or still stopped, at the same time), the picture shows the video at that time, and
// the playable end reaches the video's end without cutting a longer project short.
TEST_F(SoundFlagsTest, ASetVideoLeavesTheEngineAsItWasWithThePictureAtItsTime)
{
    CVirtualDeviceConfig device = VirtualDevice("Held Device");
    device.realTime = false;
    device.gate = [] { return false; };
    CVirtualAudioIODeviceType::setDevices({device});
    const std::string movie = m_Tree.Path("bridge.mp4");
    if (!SoundControllerTestVideo(movie))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    const SoundControllerTestVideoHost host;

    SDocumentData project;
    Place(*AddTrack(project), 0.0); // plays to 1 s
    Flush();
    SQVRProjectController controller(&project);
    controller.Initialize();
    SSoundController& sound = *controller.GetSoundController();
    sound.OnDocumentOpened(&controller);
    SJuceSoundEngine& engine = *sound.GetSoundEngine();
    CMixer& mixer = engine.GetMixer();
    CVideoPlayer& player = mixer.videoPlayer();
    const double rate = mixer.sessionSampleRate();

    const struct
    {
        bool playing;
        double at;
        double projectLength;
        bool video; // false: the empty file, which closes the player
    } cases[] = {{false, 0.5, 1.0, true}, {true, 0.75, 1.0, true}, {true, 0.25, 5.0, true},
                 {false, 2.0, 5.0, true}, {true, 0.5, 1.0, false},  {false, 0.25, 1.0, false}};
    for (const auto& c : cases)
    {
        sound.Stop();
        engine.SetProjectLength(STime(c.projectLength));
        ASSERT_TRUE(sound.SetTime(STime(c.at), true));
        if (c.playing)
        {
            ASSERT_TRUE(sound.Play(false));
        }
        const SFileSpec file = c.video ? m_Tree.Spec("bridge.mp4") : SFileSpec();
        EXPECT_EQ(sound.SetVideoFile(file), c.video) << c.at;
        EXPECT_EQ(sound.IsPlaying(), c.playing) << c.at;
        EXPECT_NEAR(sound.GetTime().GetSeconds(), c.at, 1e-3) << c.at;
        EXPECT_FALSE(engine.IsEngineCleared()) << c.at;
        EXPECT_TRUE(engine.GetVideoFile() == file) << c.at;
        EXPECT_EQ(player.isOpen(), c.video) << c.at;
        if (!c.video)
            continue;
        EXPECT_NEAR(player.videoSeconds(), c.at, 0.05) << "the picture at the engine's time: " << c.at;
        EXPECT_GE(mixer.getEndPosition(), static_cast<juce::int64>(3.0 * rate) - 1) << c.at;
        EXPECT_GE(mixer.getEndPosition(), static_cast<juce::int64>(c.projectLength * rate) - 1) << c.at;
    }
    sound.Stop();
}

// The engine's video window: hidden, the player closes and the video stays stored; shown, or
// reset after the engine was rebuilt (an undo or redo), the stored video opens again at the
// engine's time, while a player already open is left alone. Playback stops for the change and
// goes on. Without a host the player stays closed. A video that failed to open is not tried on
// every showing again, and the video's volume reaches the soundtrack track.
TEST_F(SoundFlagsTest, TheVideoWindowOpensTheStoredVideoAgainAndHidingClosesIt)
{
    CVirtualDeviceConfig device = VirtualDevice("Held Device");
    device.realTime = false;
    device.gate = [] { return false; };
    CVirtualAudioIODeviceType::setDevices({device});
    const std::string movie = m_Tree.Path("window.mp4");
    if (!SoundControllerTestVideo(movie))
        GTEST_SKIP() << "the ffmpeg tool cannot write a test video here";
    SoundControllerTestVideoHost host;
    int made = 0;
    CVideoPlayer::setViewFactory([&made] {
        ++made;
        return std::make_unique<CHeadlessVideoView>();
    });
    struct FactoryReset
    {
        ~FactoryReset() { CVideoPlayer::setViewFactory({}); }
    } factoryReset;

    SDocumentData project;
    Place(*AddTrack(project), 0.0);
    Flush();
    SQVRProjectController controller(&project);
    controller.Initialize();
    SSoundController& sound = *controller.GetSoundController();
    sound.OnDocumentOpened(&controller);
    SJuceSoundEngine& engine = *sound.GetSoundEngine();
    CVideoPlayer& player = engine.GetMixer().videoPlayer();
    const SFileSpec video = m_Tree.Spec("window.mp4");
    const auto undoBracket = [&controller] {
        SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, reinterpret_cast<void*>(1), nullptr);
        SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, &controller, nullptr, nullptr);
    };

    const struct
    {
        const char* what;
        bool playing;
        std::function<void()> step;
        bool open;  // the player is open afterwards
        int opened; // views the step made
    } cases[] = {
        {"hidden", false, [&] { sound.SetVideoWindowVisible(false); }, false, 0},
        {"hidden while playing", true, [&] { sound.SetVideoWindowVisible(false); }, false, 0},
        {"shown after hiding", false,
         [&] {
             sound.SetVideoWindowVisible(false);
             sound.SetVideoWindowVisible(true);
         },
         true, 1},
        {"shown after hiding, playing", true,
         [&] {
             sound.SetVideoWindowVisible(false);
             sound.SetVideoWindowVisible(true);
         },
         true, 1},
        {"shown while open", false, [&] { sound.SetVideoWindowVisible(true); }, true, 0},
        {"reset while open", true, [&] { sound.ResetVideoWindow(); }, true, 0},
        {"reset after a rebuild", false,
         [&] {
             engine.OnDocumentOpened(false);
             sound.ResetVideoWindow();
         },
         true, 1},
        {"an undo bracket", false, undoBracket, true, 1},
        {"an undo bracket while playing", true, undoBracket, true, 1},
        {"shown without a host", false,
         [&] {
             SSoundController::SetVideoComponent(nullptr);
             sound.SetVideoWindowVisible(true);
             SSoundController::SetVideoComponent(&host.parent);
         },
         false, 0},
        {"reset without a host", false,
         [&] {
             SSoundController::SetVideoComponent(nullptr);
             sound.ResetVideoWindow();
             SSoundController::SetVideoComponent(&host.parent);
         },
         false, 0},
    };
    // Each case at its own time within the 1 s the project plays.
    double at = 0.05;
    for (const auto& c : cases)
    {
        at += 0.07;
        sound.Stop();
        ASSERT_TRUE(sound.SetVideoFile(video)) << c.what;
        ASSERT_TRUE(sound.SetTime(STime(at), true)) << c.what;
        if (c.playing)
        {
            ASSERT_TRUE(sound.Play(false)) << c.what;
        }
        made = 0;
        c.step();
        EXPECT_EQ(player.isOpen(), c.open) << c.what;
        EXPECT_EQ(made, c.opened) << c.what;
        // Without a host the engine stops as the player closes; everywhere else it goes on.
        const bool hostless = std::string(c.what).find("without a host") != std::string::npos;
        EXPECT_EQ(sound.IsPlaying(), c.playing && !hostless) << c.what;
        EXPECT_NEAR(sound.GetTime().GetSeconds(), at, 1e-3) << c.what;
        EXPECT_TRUE(engine.GetVideoFile() == video) << "the video stays stored: " << c.what;
        EXPECT_FALSE(engine.IsEngineCleared()) << c.what;
        if (c.open)
        {
            EXPECT_NEAR(player.videoSeconds(), at, 0.05) << "the picture at the engine's time: " << c.what;
        }
    }
    sound.Stop();

    // A file that is no video: tried once, not at every showing or resize after it.
    const juce::File notVideo(juce::String::fromUTF8(m_Tree.Path("notes.mp4").c_str()));
    ASSERT_TRUE(notVideo.replaceWithText("not a movie"));
    made = 0;
    EXPECT_FALSE(sound.SetVideoFile(m_Tree.Spec("notes.mp4")));
    EXPECT_EQ(made, 1);
    sound.ResetVideoWindow();
    sound.SetVideoWindowVisible(true);
    EXPECT_EQ(made, 1) << "the failed file is not tried again";
    EXPECT_FALSE(player.isOpen());

    // The video's volume is stored and becomes the soundtrack track's gain (2.5 is out of range).
    std::shared_ptr<SSeqTrack> soundtrack = AddTrack(project);
    Place(*soundtrack, 0.0);
    soundtrack->SetName(SString(juce::String(CEngine::kVideoSoundtrackName)));
    Flush();
    sound.OnDocumentOpened(&controller);
    for (const auto& [volume, gain] : {std::pair{0.5f, 0.5f}, std::pair{2.0f, 2.0f}, std::pair{2.5f, 1.0f}})
    {
        sound.SetVideoVolume(volume);
        EXPECT_EQ(engine.GetVideoVolume(), volume);
        CAudioTrack* track = engine.trackFromQvrTrack(soundtrack.get());
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->fadeCurve().numPoints(), 2u) << volume;
        for (const auto& point : track->fadeCurve().points())
            EXPECT_EQ(point->gain, gain) << volume;
    }
}
