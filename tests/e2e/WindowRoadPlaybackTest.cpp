// The window road of playback against a reference video: a cue placed at 2 s, a counter video
// (each picture shows its own number) added through the video panel's menu with the movie
// chooser answered; Space plays the cue on a Virtual device that keeps real time, the time
// display follows the playhead, and the video's clock keeps with the playhead; the control
// bar's Play, Rewind and Fast Forward buttons pressed through the window; Project Settings with
// a start of 1 s moves the video by 1 s, and Cancel moves nothing.

#include "e2e/WindowRoadFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "app/controllers/SQVRProjectController.h"
#include "e2e/ToneMarkedDemo.h"
#include "app/controllers/SSoundController.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/mixer/CMixer.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/VideoFixture.h"
#include "engine/video/VlcComponent.h"
#include "foundation/time/STimeParser.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/video/SVideoComponent.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/DialogAnswers.h"
#include "support/OpenMenu.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
constexpr double kPlaybackRoadRate = 48000.0;
constexpr double kPlaybackRoadFps = 25.0;
constexpr double kPlaybackRoadFrame = 1.0 / kPlaybackRoadFps;
constexpr double kPlaybackRoadCueStart = 2.0;

/** The start of the first element on the document's group tracks; -1 without one. */
double PlaybackRoadCueStart(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList groups;
    tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    for (const auto& group : groups)
        if (auto* track = dynamic_cast<SSeqTrack*>(group.get()); track != nullptr && track->GetNumElements() > 0)
            return track->GetElement(0)->GetStart().GetSeconds();
    return -1.0;
}

/** The time the control bar's display shows, in seconds. */
double PlaybackRoadShown(const STimeDisplayComponent& display)
{
    const long fps = STimeParser::GetActualFrameRate();
    return static_cast<double>(display.GetFieldValue(STimeDisplayComponent::kHours) * 3600 +
                               display.GetFieldValue(STimeDisplayComponent::kMinutes) * 60 +
                               display.GetFieldValue(STimeDisplayComponent::kSeconds)) +
           static_cast<double>(display.GetFieldValue(STimeDisplayComponent::kFrames)) / static_cast<double>(fps);
}

/** The number the counter video's picture shows (column k white for bit k); -1 without a picture. */
int PlaybackRoadPictureNumber(const juce::Image& picture)
{
    if (!picture.isValid())
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (picture.getPixelAt((2 * bit + 1) * picture.getWidth() / 16, picture.getHeight() / 2).getBrightness() > 0.5f)
            number |= 1 << bit;
    return number;
}

/** The video's picture number for a time of the video (the frame that time falls in). */
int PlaybackRoadFrameAt(double videoSeconds)
{
    return static_cast<int>(std::floor(videoSeconds * kPlaybackRoadFps + 1e-6));
}

/** Restores the answerers the road sets. */
struct PlaybackRoadAnswerers
{
    ~PlaybackRoadAnswerers()
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
    }
};
} // namespace

TEST_F(WindowRoadTest, PlaybackKeepsTheVideoWithThePlayheadAndProjectSettingsMoveIt)
{
    // A Virtual device that keeps the wall clock's time, as a sound card and the video's clock do.
    WindowRoadDevice device("Playback Road Device", 512, 0);
    CVirtualDeviceConfig realTime;
    realTime.name = "Playback Road Device";
    realTime.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    realTime.realTime = true;
    realTime.keepsTime = true;
    realTime.defaultBufferSize = 512;
    realTime.captureFrames = static_cast<int>(6.0 * kPlaybackRoadRate);
    CVirtualAudioIODeviceType::setDevices({realTime});
    PlaybackRoadAnswerers answerers;
    DialogAnswers dialogs;

    // A 4 s counter video at 25 pictures a second, no sound.
    const std::string movie = (m_Environment->Root() / "counter.mp4").string();
    ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i",
                                "color=c=black:s=128x32:r=25:d=4,format=gray,"
                                "geq=lum='255*mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)',format=yuv420p",
                                "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", movie},
                               movie));

    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    ASSERT_NE(window.getPeer(), nullptr);
    juce::int64 clock = juce::Time::currentTimeMillis();
    // A real click: the pointer moves over the point first, as a hand does, then presses there.
    auto click = [&](juce::Component& target) {
        ASSERT_TRUE(target.isShowing()) << target.getName();
        const juce::Point<float> at = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        juce::ComponentPeer& peer = *window.getPeer();
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                              juce::MouseInputSource::defaultPressure, 0.0f, clock += 500);
        juce::ModifierKeys::currentModifiers = down;
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, down,
                              juce::MouseInputSource::defaultPressure, 0.0f, clock += 40);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                              juce::MouseInputSource::defaultPressure, 0.0f, clock += 40);
        Flush();
    };

    // A new document; the demo cue placed at 2 s as a drop would place it (message 10).
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    SJuceTimelineView& tab = *window.GetDocument(0);
    ASSERT_TRUE(PlaceDemoCue(tab, kPlaybackRoadCueStart, kPlaybackRoadCueStart + 12.0));
    ASSERT_TRUE(PumpUntil([&] { return PlaybackRoadCueStart(tab) >= 0.0; }));
    ASSERT_NEAR(PlaybackRoadCueStart(tab), kPlaybackRoadCueStart, 1e-5);

    // The video added through the panel's menu: the tips stopped, the movie chosen, its
    // (absent) sound not imported.
    SControlBar& bar = *window.GetControlBar();
    window.GetPanelLayout().Show(kPanelVideo);
    SVideoComponent& panel = *window.GetVideo();
    ASSERT_TRUE(PumpUntil([&] { return panel.GetProject() != nullptr && panel.GetMenuButton().isShowing(); }));
    dialogs.On<SImportVideoInfoDlg>([](SImportVideoInfoDlg& tips) {
        tips.GetOKButton().triggerClick();
        return -1;
    });
    SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioImport, false);
    int questions = 0;
    dialogs.On<ImportVideoAudioComponent>([&questions](ImportVideoAudioComponent&) {
        ++questions;
        return 0;
    });
    int chooserAsked = 0;
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        ++chooserAsked;
        return request.kind == SFilePanelRequest::kOpenFile ? juce::Array<juce::File>{juce::File(movie)}
                                                            : juce::Array<juce::File>();
    });
    click(panel.GetMenuButton());
    ASSERT_TRUE(PumpUntil([] { return !OpenMenuItems().empty(); })) << "the video menu opens";
    EXPECT_EQ(OpenMenuItems().front().text, "Add Video...");
    ASSERT_TRUE(ChooseOpenMenuItem("Add Video..."));
    ASSERT_TRUE(PumpUntil([&panel] { return OpenMenuWindow() == nullptr && !panel.isMenuShowing(); }));
    EXPECT_EQ(chooserAsked, 1);
    EXPECT_EQ(questions, 1);
    SProjectData& project = *tab.GetController().GetProjectData();
    ASSERT_EQ(juce::String(project.GetRefVideo().GetNativePath()), juce::String(movie));
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    SSoundController& sound = *tab.GetController().GetSoundController();
    CVideoPlayer& player = engine->GetMixer().videoPlayer();
    ASSERT_TRUE(player.isOpen());
    EXPECT_NEAR(player.durationInSeconds(), 4.0, 0.05);
    auto* picture = dynamic_cast<VlcComponent*>(player.view());
    ASSERT_NE(picture, nullptr) << "the panel on the screen gets the view that draws";
    // The picture shown for the playhead once the decoder has it.
    auto pictureShows = [&](int number) {
        return PumpUntil([&] {
            picture->updateFrame();
            return PlaybackRoadPictureNumber(picture->currentFrame()) == number;
        });
    };
    ASSERT_TRUE(pictureShows(0)) << PlaybackRoadPictureNumber(picture->currentFrame());

    // Space with the document as the focused player (what its focus announces) plays from 0.
    tab.PlayerFocused();
    ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == &tab; }));
    STimeDisplayComponent& display = bar.GetTimeDisplay();
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();
    ASSERT_TRUE(keys.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &tab));
    ASSERT_TRUE(PumpUntil([&] { return engine->IsPlaying(); }));
    EXPECT_TRUE(PumpUntil([&] { return bar.GetPlayButton().getToggleState(); })) << "the Play button shows it plays";
    // At 1 s and at 2 s the video's clock and the playhead agree within a frame, and the time
    // display has followed the playhead tick by tick (message 19) on its way there.
    std::set<double> shownOnTheWay;
    for (const double at : {1.0, 2.0})
    {
        ASSERT_TRUE(PumpUntil([&] {
            shownOnTheWay.insert(PlaybackRoadShown(display));
            return engine->GetTime().GetSeconds() >= at || !engine->IsPlaying();
        }));
        const double playhead = engine->GetTime().GetSeconds();
        const double video = player.videoSeconds();
        EXPECT_NEAR(video, playhead, kPlaybackRoadFrame) << "at " << at << " s";
        std::printf("video against playhead at %.3f s: %+.1f ms\n", playhead, (video - playhead) * 1000.0);
        ASSERT_TRUE(PumpUntil([&] { return PlaybackRoadShown(display) >= at - 0.5; })) << "the display follows";
    }
    EXPECT_GE(shownOnTheWay.size(), 10u) << "the display moved with the playhead, not once at the end";

    // The device heard the cue from 2 s on: its capture, from the device's start (at or before
    // the play's), is silent for at least the 2 s before the cue and sounds after.
    ASSERT_TRUE(PumpUntil([&] { return engine->GetTime().GetSeconds() >= 2.5 || !engine->IsPlaying(); }));
    auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    ASSERT_NE(output, nullptr);
    const juce::AudioBuffer<float> played = output->capture();
    int firstHeard = -1;
    for (int i = 0; i < played.getNumSamples() && firstHeard < 0; ++i)
        if (std::abs(played.getSample(0, i)) > 1e-3F || std::abs(played.getSample(1, i)) > 1e-3F)
            firstHeard = i;
    ASSERT_GE(firstHeard, 0) << "the cue sounds";
    EXPECT_GE(firstHeard, static_cast<int>((kPlaybackRoadCueStart - 0.05) * kPlaybackRoadRate)) << "silence before the cue";
    EXPECT_GT(played.getMagnitude(firstHeard, std::min(played.getNumSamples() - firstHeard, 9600)), 0.01F);

    // The Play button stops: the playhead, the display and the video's picture stay together.
    click(bar.GetPlayButton());
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));
    ASSERT_TRUE(PumpUntil([&] { return !bar.GetPlayButton().getToggleState(); }));
    const double stoppedAt = engine->GetTime().GetSeconds();
    ASSERT_TRUE(PumpUntil([&] { return std::abs(PlaybackRoadShown(display) - stoppedAt) <= kPlaybackRoadFrame; }))
        << PlaybackRoadShown(display) << " shown, stopped at " << stoppedAt;
    EXPECT_NE(player.getState(), CVideoPlayer::playing);
    EXPECT_NEAR(player.videoSeconds(), stoppedAt, kPlaybackRoadFrame);
    Save(Snapshot(window), "window_playback_stopped.png");

    // Rewind and Fast Forward from the buttons: the playhead goes back to 0 in steps and
    // forward again; the display and the video's picture go with it each time.
    auto followed = [&](const char* what) {
        const double t = engine->GetTime().GetSeconds();
        EXPECT_TRUE(PumpUntil([&] { return std::abs(PlaybackRoadShown(display) - t) <= kPlaybackRoadFrame; }))
            << what << ": " << PlaybackRoadShown(display) << " shown at " << t;
        if (t < player.durationInSeconds())
        {
            EXPECT_NEAR(player.videoSeconds(), t, 1e-3) << what;
            EXPECT_TRUE(pictureShows(PlaybackRoadFrameAt(t))) << what << " at " << t;
        }
    };
    for (int press = 0; press < 4 && engine->GetTime().GetSeconds() > 1e-5; ++press)
    {
        const double before = engine->GetTime().GetSeconds();
        click(bar.GetRewindButton());
        ASSERT_TRUE(PumpUntil([&] { return engine->GetTime().GetSeconds() < before - 1e-5; })) << "rewind " << press;
        followed("rewind");
    }
    EXPECT_NEAR(engine->GetTime().GetSeconds(), 0.0, 1e-5) << "rewound to the start";
    const double rewound = engine->GetTime().GetSeconds();
    click(bar.GetFastForwardButton());
    ASSERT_TRUE(PumpUntil([&] { return engine->GetTime().GetSeconds() > rewound + 1e-5; }));
    followed("fast forward");
    EXPECT_FALSE(engine->IsPlaying());

    // Project Settings with a start of 1 s: the project starts at 1 s, the playhead with it,
    // and the video's first picture shows there, 1 s later than before.
    int settingsAsked = 0;
    const char* entered = "00:00:01:00";
    bool confirm = true;
    dialogs.Otherwise([](juce::Component&) { return 0; });
    dialogs.On<SJuceProjectSettingsDlg>([&](SJuceProjectSettingsDlg& dialog) {
        ++settingsAsked;
        dialog.GetTimeEdit().setText(entered, false);
        (confirm ? dialog.GetOkButton() : dialog.GetCancelButton()).triggerClick();
        return -1;
    });
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kProjectSettings, false));
    ASSERT_TRUE(PumpUntil([&] { return settingsAsked == 1 && std::abs(sound.GetVideoOffset().GetSeconds() - 1.0) < 1e-5; }));
    EXPECT_NEAR(project.GetLeftEdgeOffset().GetSeconds(), 1.0, 1e-5);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(engine->GetTime().GetSeconds() - 1.0) < 1e-5; }));
    EXPECT_NEAR(player.videoSeconds(), 0.0, 1e-3) << "at 1 s the video's start";
    EXPECT_TRUE(pictureShows(0));
    // Played from there, the picture keeps 1 s behind the playhead.
    click(bar.GetPlayButton());
    ASSERT_TRUE(PumpUntil([&] { return engine->IsPlaying(); }));
    ASSERT_TRUE(PumpUntil([&] { return engine->GetTime().GetSeconds() >= 2.0 || !engine->IsPlaying(); }));
    const double moved = engine->GetTime().GetSeconds();
    EXPECT_NEAR(player.videoSeconds(), moved - 1.0, kPlaybackRoadFrame) << "at " << moved << " s";
    std::printf("moved video against playhead at %.3f s: %+.1f ms\n", moved, (player.videoSeconds() - moved + 1.0) * 1000.0);
    click(bar.GetPlayButton());
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));
    const double held = engine->GetTime().GetSeconds();
    EXPECT_TRUE(PumpUntil([&] { return std::abs(PlaybackRoadShown(display) - held) <= kPlaybackRoadFrame; }))
        << PlaybackRoadShown(display) << " shown, stopped at " << held;
    EXPECT_NEAR(player.videoSeconds(), held - 1.0, kPlaybackRoadFrame);
    EXPECT_TRUE(pictureShows(PlaybackRoadFrameAt(player.videoSeconds())));
    Save(Snapshot(window), "window_playback_offset.png");

    // Cancel with another time typed moves nothing.
    entered = "00:00:01:12";
    confirm = false;
    const double videoBefore = player.videoSeconds();
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kProjectSettings, false));
    ASSERT_TRUE(PumpUntil([&] { return settingsAsked == 2; }));
    Flush();
    EXPECT_NEAR(sound.GetVideoOffset().GetSeconds(), 1.0, 1e-5);
    EXPECT_NEAR(project.GetLeftEdgeOffset().GetSeconds(), 1.0, 1e-5);
    EXPECT_NEAR(engine->GetTime().GetSeconds(), held, 1e-5);
    EXPECT_NEAR(player.videoSeconds(), videoBefore, 1e-3);

    while (window.HaveDocuments())
        if (!window.CloseCurrentDocument(true))
            break;
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
