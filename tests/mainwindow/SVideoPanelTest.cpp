// The video panel in the real window: its menu clicked through the window's peer, the movie
// chooser and the questions answered, the picture compared with what ffmpeg decodes.

#include "mainwindow/MasterWindowFixture.h"

#include "support/DialogAnswers.h"
#include "support/MaskedLibraries.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/controllers/SQVRUndoController.h"
#include "engine/mixer/CMixer.h"
#include "engine/video/CFFmpegLibraries.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/VideoFixture.h"
#include "engine/video/VlcComponent.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/video/ExternalVideoWindow.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"
#include "support/OpenMenu.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"

namespace
{
/** The text of a menu item, by id; empty when the menu has none. */
juce::String VideoMenuItemText(const juce::PopupMenu& menu, int id, bool* enabled = nullptr)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().itemID == id)
        {
            if (enabled != nullptr)
                *enabled = it.getItem().isEnabled;
            return it.getItem().text;
        }
    return {};
}
} // namespace

class VideoPanelTest : public MasterWindowTest
{
protected:
    void TearDown() override
    {
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        MasterWindowTest::TearDown();
    }

    /** The video popped out (its window open) or back, once the layout's waits are over. */
    void PopOut(SMasterWindow& window, bool out)
    {
        window.GetPanelLayout().PopOut(out);
        ASSERT_TRUE(PumpUntil([&] {
            return window.IsVideoWindowExternalShown() == out && !window.GetPanelLayout().IsWaiting();
        }));
    }

    /**
        A real click on the video menu button, then the open menu's item with the text chosen (the
        menu dismissed when none can be); shown gets the menu's first item, Add or Replace.
        Returns once the menu has closed and its item has run.
    */
    void ChooseFromMenu(SMasterWindow& window, const juce::String& text, juce::String* shown = nullptr)
    {
        SVideoComponent& video = *window.GetVideo();
        ASSERT_TRUE(video.GetMenuButton().isShowing());
        // The pointer moves over the button first, as a user's does, so the press lands on it
        // whatever the pointer last did.
        const juce::Point<int> at = CentreOf(window, video.GetMenuButton());
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                           m_Time += 500);
        Click(window, at);
        ASSERT_TRUE(PumpUntil([] { return !OpenMenuItems().empty(); })) << "the menu opens";
        EXPECT_TRUE(video.isMenuShowing());
        if (shown != nullptr)
            *shown = OpenMenuItems().front().text;
        if (!ChooseOpenMenuItem(text))
            juce::PopupMenu::dismissAllActiveMenus();
        // The chosen item runs as the menu's window goes, in the same delivery.
        ASSERT_TRUE(PumpUntil([&video] { return OpenMenuWindow() == nullptr && !video.isMenuShowing(); }));
    }

    /** A 2 s test picture (320 x 240, 25 frames a second) with a sine sound, made by ffmpeg. */
    std::string MakeTestMovie(const char* name)
    {
        const std::string path = (m_Environment->Root() / name).string();
        EXPECT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi",
                                    "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                    "-c:a", "aac", "-shortest", path},
                                   path));
        return path;
    }

    /** A press and release on a component of the window, the pointer moved over it first. */
    void ClickOn(SMasterWindow& window, juce::Component& c)
    {
        ASSERT_TRUE(c.isShowing()) << c.getName();
        const juce::Point<int> at = CentreOf(window, c);
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                           m_Time += 500);
        Click(window, at);
    }

    /** Frame n of a test movie (320 x 240) as ffmpeg decodes it; invalid when it could not. */
    static juce::Image FfmpegFrame(const std::string& movie, int n)
    {
        const std::string raw = RunTool("/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", movie,
                                                            "-vf", "select=eq(n\\," + std::to_string(n) + ")",
                                                            "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
        constexpr int w = 320;
        constexpr int h = 240;
        if (raw.size() != static_cast<size_t>(w * h * 4))
            return {};
        juce::Image frame(juce::Image::ARGB, w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* bgra = reinterpret_cast<const unsigned char*>(raw.data()) + (y * w + x) * 4;
                frame.setPixelAt(x, y, juce::Colour(bgra[2], bgra[1], bgra[0]));
            }
        return frame;
    }

    /** The picture's area of the window it is in, as that window paints it. */
    static juce::Image OnScreen(juce::Component& picture)
    {
        juce::Component* top = picture.getTopLevelComponent();
        return top->createComponentSnapshot(top->getLocalArea(&picture, picture.getLocalBounds()), true);
    }

    /**
        Whether the screen shows the frame over the area: the frame as a picture of that size
        draws it (centred over black, in proportion), compared pixel by pixel. The mean
        difference per channel stays under 6 of 255 and under 2 % of the pixels differ by more
        than 48 in sum, which allows colour conversion and scaling.
    */
    static bool ShowsFrame(const juce::Image& screen, const juce::Image& frame)
    {
        const int w = screen.getWidth();
        const int h = screen.getHeight();
        if (w < 10 || h < 10 || !frame.isValid())
            return false;
        juce::Image expected(juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g(expected);
            g.fillAll(juce::Colours::black);
            g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
            g.drawImageWithin(frame, 0, 0, w, h, juce::RectanglePlacement::centred);
        }
        double difference = 0.0;
        int far = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const juce::Colour a = screen.getPixelAt(x, y);
                const juce::Colour b = expected.getPixelAt(x, y);
                const int d = std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                              std::abs(a.getBlue() - b.getBlue());
                difference += d;
                far += d > 48;
            }
        return difference / (static_cast<double>(w) * h * 3.0) < 6.0 && far < w * h / 50;
    }

    /**
        The current document's picture: open in a view that draws, showing in its window, and
        (within the wait for its decoder) the frame n that ffmpeg decodes. The window's picture
        is saved under the name.
    */
    void ExpectPicture(SMasterWindow& window, const std::string& movie, int n, const std::string& what)
    {
        SSoundController* sound = window.GetCurrentDocument()->GetController().GetSoundController();
        ASSERT_NE(sound, nullptr) << what;
        auto* view = dynamic_cast<VlcComponent*>(sound->GetVlcComp());
        ASSERT_NE(view, nullptr) << "the player is open and draws: " << what;
        ASSERT_TRUE(view->isShowing()) << "the picture is on the screen: " << what;
        const juce::Image frame = FfmpegFrame(movie, n);
        ASSERT_TRUE(frame.isValid()) << what;
        const bool shown = PumpUntil([&] { return ShowsFrame(OnScreen(*view), frame); });
        Save(Snapshot(*view->getTopLevelComponent()), ("video_picture_" + what + ".png").c_str());
        EXPECT_TRUE(shown) << "frame " << n << " at the playhead: " << what;
    }

    /** Moves the playhead of the current document into the middle of frame n (25 a second). */
    static void PlayheadToFrame(SMasterWindow& window, int n)
    {
        window.GetCurrentDocument()->GetController().GetSoundController()->SetTime(STime((n + 0.5) / 25.0), true);
    }

    SProjectData& Project(SMasterWindow& window)
    {
        return *window.GetCurrentDocument()->GetController().GetProjectData();
    }

    /** Quits without the unsaved-changes question the video's edits would raise. */
    void Quit()
    {
        if (m_pWindow != nullptr)
            while (m_pWindow->HaveDocuments())
                if (!m_pWindow->CloseCurrentDocument(true))
                    break;
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
    }
};

TEST_F(VideoPanelTest, AddingAVideoImportsItsAudioAsTheFlagAndTheQuestionSay)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    ASSERT_NE(window.GetCurrentDocument(), nullptr);
    window.GetPanelLayout().Show(kPanelVideo);
    ASSERT_TRUE(PumpUntil([&] { return window.GetVideo()->GetProject() != nullptr; }))
        << "the panel follows the document";
    const std::string movie = MakeTestMovie("clip.mov");
    // The tips are seen once and stopped with their box.
    int tipsShown = 0;
    DialogAnswers dialogs;
    dialogs.On<SImportVideoInfoDlg>([&tipsShown](SImportVideoInfoDlg& tips) {
        ++tipsShown;
        if (!tips.IsDontShowTicked())
            tips.GetDontShowBox().triggerClick();
        tips.GetOKButton().triggerClick();
        return -1;
    });
    SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellImportVideoInfo, false);

    struct Case
    {
        bool flag;
        int answer;
        bool asked;
        bool imports;
        bool flagAfter;
    };
    const Case cases[] = {{false, 0, true, false, false}, {false, 1, true, true, false}, {false, 2, true, false, true},
                          {false, 3, true, true, true},   {true, 0, false, true, true}};
    for (const Case& c : cases)
    {
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioImport, c.flag);
        int questions = 0;
        dialogs.On<ImportVideoAudioComponent>([&questions, &c](ImportVideoAudioComponent&) {
            ++questions;
            return c.answer;
        });
        std::vector<SFilePanelRequest::EKind> panels;
        SFileChooser::SetAnswerer([&panels, &movie](const SFilePanelRequest& request) {
            panels.push_back(request.kind);
            // The movie; the import's destination panel is cancelled, so nothing is extracted.
            return request.kind == SFilePanelRequest::kOpenFile ? juce::Array<juce::File>{juce::File(movie)}
                                                                : juce::Array<juce::File>();
        });
        juce::String itemText;
        ChooseFromMenu(window, Project(window).GetRefVideo().IsValid() ? "Replace Video..." : "Add Video...",
                       &itemText);
        EXPECT_EQ(questions, c.asked ? 1 : 0) << c.flag << " " << c.answer;
        EXPECT_EQ(panels.size(), c.imports ? 2u : 1u) << "the import asks where the sound goes: " << c.answer;
        EXPECT_EQ(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellVideoAudioImport), c.flagAfter)
            << c.flag << " " << c.answer;
        EXPECT_EQ(juce::String(Project(window).GetRefVideo().GetNativePath()), juce::String(movie));
        EXPECT_NEAR((window.GetVideo()->GetVideoRange().GetEnd() - window.GetVideo()->GetVideoRange().GetStart())
                        .GetSeconds(),
                    2.0, 0.1);
    }
    EXPECT_EQ(tipsShown, 1) << "the box stopped the tips";
    EXPECT_TRUE(SMessageDialogBase::IsDontShowSet(SMessageDialogBase::kTellImportVideoInfo));

    // A file that is no video: the message, and the project keeps the video it had.
    const juce::File notVideo(juce::String((m_Environment->Root() / "notes.mov").string()));
    ASSERT_TRUE(notVideo.replaceWithText("not a movie"));
    const juce::File truncated(juce::String((m_Environment->Root() / "truncated.mov").string()));
    {
        juce::MemoryBlock head;
        ASSERT_TRUE(juce::File(movie).loadFileAsData(head));
        ASSERT_TRUE(truncated.replaceWithData(head.getData(), 2000));
    }
    for (const juce::File& bad : {notVideo, truncated})
    {
        SFileChooser::SetAnswerer([bad](const SFilePanelRequest&) { return juce::Array<juce::File>{bad}; });
        SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellVideoAudioImport, false);
        dialogs.On<ImportVideoAudioComponent>([](ImportVideoAudioComponent&) { return 0; });
        std::vector<juce::String> messages;
        SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
            messages.push_back(box.GetMessageText());
            return 1;
        });
        ChooseFromMenu(window, "Replace Video...");
        EXPECT_EQ(messages, std::vector<juce::String>{"Failed to open video."}) << bad.getFileName();
        EXPECT_EQ(juce::String(Project(window).GetRefVideo().GetNativePath()), juce::String(movie))
            << "the reference video stays";
        SMessageDialog::SetAnswerer(nullptr);
    }

    // Removed through the menu: the menu offers to add again.
    juce::String itemText;
    ChooseFromMenu(window, "Remove Video");
    EXPECT_FALSE(Project(window).GetRefVideo().IsValid());
    // The removal is a step of the document's history: undone, the video and the panel's player
    // come back; redone, both go again.
    SQVRCommandController& commands = *window.GetCurrentDocument()->GetCommandController();
    ASSERT_TRUE(commands.Undo());
    Flush();
    EXPECT_EQ(juce::String(Project(window).GetRefVideo().GetNativePath()), juce::String(movie));
    EXPECT_NEAR((window.GetVideo()->GetVideoRange().GetEnd() - window.GetVideo()->GetVideoRange().GetStart()).GetSeconds(),
                2.0, 0.1);
    ASSERT_TRUE(commands.Redo());
    Flush();
    EXPECT_FALSE(Project(window).GetRefVideo().IsValid());
    EXPECT_EQ(window.GetVideo()->GetVideoRange().GetStart().GetSeconds(), -1.0);
    ChooseFromMenu(window, "", &itemText);
    EXPECT_EQ(itemText, "Add Video...");
    bool importEnabled = true;
    EXPECT_EQ(VideoMenuItemText(window.GetVideo()->BuildMenu(), SMasterCommandTable::kImportVideoAudio, &importEnabled),
              "Import Video's Audio...");
    EXPECT_FALSE(importEnabled);
    Quit();
}

TEST_F(VideoPanelTest, TheDockedPanelShowsTheFrameFfmpegDecodes)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelVideo);
    Flush();
    SVideoComponent& video = *window.GetVideo();
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("clip.mp4");
    Project(window).SetRefVideo(SFileSpec::FromNativePath(movie));
    ASSERT_TRUE(video.SetupVideoPlayer());
    SSoundController* sound = window.GetCurrentDocument()->GetController().GetSoundController();
    ASSERT_NE(sound, nullptr);
    auto* view = dynamic_cast<VlcComponent*>(sound->GetVlcComp());
    ASSERT_NE(view, nullptr) << "the FFmpeg view draws the video";
    ASSERT_TRUE(PumpUntil([&] { return view->currentFrame().isValid(); }));
    const juce::Image first = view->currentFrame();
    SJuceSoundEngine* engine = video.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    engine->SetTime(STime(1.0), true); // frame 25 runs from 1.00 to 1.04 s
    ASSERT_TRUE(PumpUntil([&] { return view->currentFrame() != first; })) << "the picture of 1 s";
    const juce::Image frame = view->currentFrame();
    Save(Snapshot(video), "video_panel_docked.png");

    const int w = frame.getWidth();
    const int h = frame.getHeight();
    const std::string expected = RunTool("/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", movie,
                                                             "-vf", "select=eq(n\\,25),scale=" + std::to_string(w) +
                                                                        ":" + std::to_string(h),
                                                             "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    ASSERT_EQ(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, expected.size());
    // Tolerance: the mean difference per channel stays under 6 of 255 and under 2 % of the
    // pixels differ by more than 48 in sum, which allows colour conversion and scaling.
    double difference = 0.0;
    int far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::Colour pixel = frame.getPixelAt(x, y);
            const auto* bgra = reinterpret_cast<const unsigned char*>(expected.data()) + (y * w + x) * 4;
            const int d = std::abs(pixel.getBlue() - bgra[0]) + std::abs(pixel.getGreen() - bgra[1]) +
                          std::abs(pixel.getRed() - bgra[2]);
            difference += d;
            far += d > 48;
        }
    EXPECT_LT(difference / (static_cast<double>(w) * h * 3.0), 6.0);
    EXPECT_LT(far, w * h / 50);

    // Popped out: the panel with its picture in the separate window.
    PopOut(window, true);
    ASSERT_NE(window.GetExternalVideoWindow(), nullptr);
    Flush();
    EXPECT_TRUE(video.externWindowExists());
    Save(Snapshot(*window.GetExternalVideoWindow()), "video_panel_popped_out.png");
    PopOut(window, false);
    EXPECT_FALSE(video.externWindowExists());
    Quit();
}

TEST_F(VideoPanelTest, ThePopOutWindowOpensWhereTheUserLeftIt)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const juce::Rectangle<int> screen = display->totalArea;

    // The first time: 40 % of the display each way, in its middle.
    PopOut(window, true);
    Flush();
    ExternalVideoWindow* popOut = window.GetExternalVideoWindow();
    ASSERT_NE(popOut, nullptr);
    EXPECT_EQ(popOut->getWidth(), screen.getWidth() * 2 / 5);
    EXPECT_EQ(popOut->getHeight(), screen.getHeight() * 2 / 5);
    EXPECT_NEAR(popOut->getBounds().getCentreX(), screen.getCentreX(), 1);
    EXPECT_NEAR(popOut->getBounds().getCentreY(), screen.getCentreY(), 1);

    // Moved and resized, closed by its own close button, popped out again: where it was left,
    // with the panel filling it.
    const juce::Rectangle<int> left(130, 90, 520, 330);
    popOut->setBounds(left);
    Flush();
    popOut->closeButtonPressed();
    Flush();
    ASSERT_EQ(window.GetExternalVideoWindow(), nullptr) << "the close button closes it";
    PopOut(window, true);
    Flush();
    popOut = window.GetExternalVideoWindow();
    ASSERT_NE(popOut, nullptr);
    EXPECT_EQ(popOut->getBounds(), left);
    EXPECT_EQ(window.GetVideo()->getBounds(), popOut->getContentComponent()->getLocalBounds());
    EXPECT_EQ(window.GetVideo()->getWidth(), left.getWidth());

    PopOut(window, false);
    Quit();
}

TEST_F(VideoPanelTest, AVideoLoadedAgainKeepsTheMarkersWhereTheOffsetMovedThem)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelVideo);
    SVideoComponent& video = *window.GetVideo();
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("offset.mp4");
    SProjectData& project = Project(window);
    project.SetRefVideo(SFileSpec::FromNativePath(movie));
    ASSERT_TRUE(video.SetupVideoPlayer());
    const auto videoMarkers = [&project] {
        std::vector<double> starts;
        for (const SElementPtr& element : project.GetMasterMarkerTrack()->GetElementList())
            if (dynamic_cast<SElementMarker*>(element.get()) != nullptr)
                starts.push_back(element->GetStart().GetSeconds());
        return starts;
    };
    ASSERT_EQ(videoMarkers().size(), 2u);
    EXPECT_NEAR(videoMarkers()[0], 0.0, 1e-6);
    EXPECT_NEAR(videoMarkers()[1], 2.0, 0.1);

    // The user gives the project an offset of 1.5 s in its settings.
    SCrossPlatformDlg::SetAnswerer([](juce::Component& content) {
        if (auto* settings = dynamic_cast<SJuceProjectSettingsDlg*>(&content))
        {
            settings->GetTimeEdit().SetTime(STime(1.5), false);
            settings->buttonClicked(&settings->GetOkButton());
        }
        return -1;
    });
    window.GetWindowCommands().ShowProjectSettings();
    ASSERT_NEAR(project.GetLeftEdgeOffset().GetSeconds(), 1.5, 1e-6);
    ASSERT_EQ(videoMarkers().size(), 2u);
    EXPECT_NEAR(videoMarkers()[0], 1.5, 1e-6);

    // Loaded again (as a switch back to the project does): the markers stay with the offset,
    // and so do the video's range and the marker at its end.
    ASSERT_TRUE(video.SetupVideoPlayer());
    ASSERT_EQ(videoMarkers().size(), 2u);
    EXPECT_NEAR(videoMarkers()[0], 1.5, 1e-6);
    EXPECT_NEAR(videoMarkers()[1], 3.5, 0.1);
    EXPECT_NEAR(project.GetRefVideoRange().GetStart().GetSeconds(), 1.5, 1e-6);
    EXPECT_NEAR(video.GetVideoRange().GetStart().GetSeconds(), 1.5, 1e-6);

    // A longer video in its place starts at the offset too.
    const std::string longer = (m_Environment->Root() / "longer.mp4").string();
    ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-c:v", "libx264",
                                "-pix_fmt", "yuv420p", longer},
                               longer));
    project.SetRefVideo(SFileSpec::FromNativePath(longer));
    ASSERT_TRUE(video.SetupVideoPlayer());
    ASSERT_EQ(videoMarkers().size(), 2u);
    EXPECT_NEAR(videoMarkers()[0], 1.5, 1e-6);
    EXPECT_NEAR(videoMarkers()[1], 4.5, 0.1);
    Quit();
}

// A panel that goes edits no project: the video's sound stays in the project it followed, with
// no step in its history (the project's controller takes the sound out when the project goes).
TEST_F(VideoPanelTest, APanelThatGoesLeavesTheVideosSoundInItsProject)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelVideo);
    ASSERT_TRUE(PumpUntil([&] { return window.GetVideo()->GetProject() != nullptr; }));
    const std::string movie = MakeTestMovie("sound.mov");
    SQVRCommandController* commands = window.GetCurrentDocument()->GetCommandController();
    ASSERT_NE(commands, nullptr);
    const std::string sound = (m_Environment->Root() / "sound.aif").string();
    SFileChooser::SetAnswerer([&sound](const SFilePanelRequest& request) {
        return request.kind == SFilePanelRequest::kSaveFile ? juce::Array<juce::File>{juce::File(sound)}
                                                             : juce::Array<juce::File>();
    });
    const auto videoSoundTracks = [commands] {
        SSeqTrack::TrackList tracks;
        commands->GetTheMasterTrack()->GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3),
                                                      SSeqTrackBase::eTrackSearchAny, false);
        return std::count_if(tracks.begin(), tracks.end(), [](const std::shared_ptr<SSeqTrackBase>& track) {
            return static_cast<unsigned long>(track->GetUsage()) == SQVRCommandController::kVideoSoundUsage;
        });
    };
    ASSERT_TRUE(commands->SetReferenceVideo(SFileSpec::FromNativePath(movie)));
    Flush();
    ASSERT_TRUE(commands->ImportVideosAudioIntoCurrentProject(Project(window).GetRefVideo()));
    Flush();
    ASSERT_EQ(videoSoundTracks(), 1);
    // The file the sound track plays.
    SFileSpec soundFile;
    {
        SSeqTrack::TrackList tracks;
        commands->GetTheMasterTrack()->GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(3),
                                                      SSeqTrackBase::eTrackSearchAny, false);
        for (const std::shared_ptr<SSeqTrackBase>& track : tracks)
            if (static_cast<unsigned long>(track->GetUsage()) == SQVRCommandController::kVideoSoundUsage)
            {
                SElementList elements;
                track->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
                ASSERT_FALSE(elements.empty());
                soundFile = elements.front()->GetSourceFile()->GetFile();
            }
    }
    ASSERT_NE(SSoundFileMgr::Get()->GetSoundFile(soundFile), nullptr) << "the video's sound is open";
    SQVRUndoController& history = window.GetCurrentDocument()->GetController().GetUndoController();
    const std::uint64_t stepBefore = history.GetTopSerial();

    // A second panel, with no project and following the window's: while it lives and after it
    // goes, the project keeps the sound and its history.
    for (const bool following : {false, true})
    {
        {
            SVideoComponent panel(window, window);
            if (following)
                panel.OnDocumentSwitchCurrent(&window.GetCurrentDocument()->GetController());
            Flush();
            EXPECT_EQ(videoSoundTracks(), 1) << following;
        }
        Flush();
        EXPECT_EQ(videoSoundTracks(), 1) << "the panel that went took nothing: " << following;
        EXPECT_EQ(history.GetTopSerial(), stepBefore) << "no step: " << following;
        EXPECT_NE(SSoundFileMgr::Get()->GetSoundFile(soundFile), nullptr) << following;
    }
    // The window's own panel draws the picture again.
    EXPECT_TRUE(window.GetVideo()->SetupVideoPlayer());

    Quit();
}

// A project opened whose video the player cannot open loses its video as a step of its history,
// as any edit: the user's Undo gives the video back (the menu offers to replace it), Redo takes
// it away again.
TEST_F(VideoPanelTest, AnOpenedProjectsUnreadableVideoGoesAsOneStepThatUndoTakesBack)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelVideo);
    SVideoComponent& video = *window.GetVideo();
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("kept.mp4");
    SJuceTimelineView* first = window.GetCurrentDocument();
    ASSERT_TRUE(first->GetCommandController()->SetReferenceVideo(SFileSpec::FromNativePath(movie)));
    Flush();

    // Saved with its video, closed; the movie is then spoilt on disk.
    const juce::File saved(juce::String((m_Environment->Root() / "with video.seq").string()));
    SFileChooser::SetAnswerer([saved](const SFilePanelRequest&) { return juce::Array<juce::File>{saved}; });
    first->SaveAsDocument();
    ASSERT_TRUE(PumpUntil([&] { return saved.existsAsFile() && !first->IsModified(); }));
    SFileChooser::SetAnswerer(nullptr);
    ASSERT_TRUE(window.CloseCurrentDocument(true));
    Flush();
    ASSERT_TRUE(juce::File(movie).replaceWithText("no longer a movie"));

    std::vector<juce::String> messages;
    SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
        messages.push_back(box.GetMessageText());
        return 1;
    });
    SJuceTimelineView* opened = window.OpenDocumentView(SFileSpec::FromNativePath(saved.getFullPathName().toStdString()));
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() == &opened->GetController(); }));
    Flush();
    EXPECT_EQ(messages, std::vector<juce::String>{"Failed to open video."});
    EXPECT_FALSE(Project(window).GetRefVideo().IsValid()) << "the project let the video go";
    juce::String itemText;
    ChooseFromMenu(window, "", &itemText);
    EXPECT_EQ(itemText, "Add Video...");

    // Edit > Undo, as the menu bar and Ctrl+Z run it: the video is the project's again.
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == opened; }));
    ASSERT_TRUE(commands.invokeDirectly(STimelineCommandTable::kUndo, false)) << "the loss is a step of the history";
    Flush();
    EXPECT_EQ(juce::String(Project(window).GetRefVideo().GetNativePath()), juce::String(movie));
    ChooseFromMenu(window, "", &itemText);
    EXPECT_EQ(itemText, "Replace Video...");
    ASSERT_TRUE(commands.invokeDirectly(STimelineCommandTable::kRedo, false));
    Flush();
    EXPECT_FALSE(Project(window).GetRefVideo().IsValid());
    SMessageDialog::SetAnswerer(nullptr);
    Quit();
}

// The picture follows the panel wherever the user puts it: docked in the narrow slot, hidden,
// shown again, popped out, docked again, the inspector taking the slot and giving it back, the
// window widened (the video's own slot) and narrowed again. Each place shows the frame at the
// playhead, compared pixel by pixel with the frame ffmpeg decodes.
TEST_F(VideoPanelTest, ThePictureShowsTheFrameAtThePlayheadWhereverThePanelGoes)
{
    SUserPrefs::Get()->SetAllowWideLayout(true);
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    SControlBar& bar = *window.GetControlBar();
    SVideoComponent& video = *window.GetVideo();
    const auto click = [&](EPanel_ID button) {
        ClickOn(window, bar.GetPanelButton(button, window.GetPanelLayout().IsWide()));
        ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
    };
    click(kPanelVideo);
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("places.mp4");
    SQVRCommandController& commands = *window.GetCurrentDocument()->GetCommandController();
    ASSERT_TRUE(commands.SetReferenceVideo(SFileSpec::FromNativePath(movie)));
    Flush();
    ExpectPicture(window, movie, 0, "added");

    const struct
    {
        const char* what;
        std::function<void()> step;
        bool shown;
    } steps[] = {
        {"docked_hidden", [&] { click(kPanelVideo); }, false},
        {"docked_shown_again", [&] { click(kPanelVideo); }, true},
        {"popped_out", [&] { click(SControlBar::kPopOut); }, true},
        // Pressed again, the pop-out button docks the video back in its slot.
        {"popped_back_docked", [&] { click(SControlBar::kPopOut); }, true},
        {"inspector_takes_the_slot", [&] { click(kPanelInspector); }, false},
        {"video_takes_it_back", [&] { click(kPanelVideo); }, true},
        {"widened",
         [&] {
             window.setSize(1600, 700);
             ASSERT_TRUE(PumpUntil([&] { return window.GetPanelLayout().IsWide(); }));
         },
         true},
        {"narrowed",
         [&] {
             window.setSize(1100, 700);
             ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWide(); }));
         },
         true},
    };
    int frame = 3;
    for (const auto& s : steps)
    {
        frame += 5;
        PlayheadToFrame(window, frame);
        s.step();
        Flush();
        EXPECT_EQ(window.IsVideoWindowExternalShown(), std::string(s.what) == "popped_out") << s.what;
        if (s.shown)
        {
            ExpectPicture(window, movie, frame, s.what);
            continue;
        }
        if (juce::Component* view = window.GetCurrentDocument()->GetController().GetSoundController()->GetVlcComp())
        {
            EXPECT_FALSE(view->isShowing()) << s.what;
        }
    }
    Quit();
}

// An undo or redo of an edit that leaves the video alone rebuilds the engine: the player opens
// the video again, at the playhead, docked, popped out, and when the panel was hidden during
// the undo and is shown afterwards.
TEST_F(VideoPanelTest, UndoAndRedoOfAnotherEditKeepThePictureAtThePlayhead)
{
    SUserPrefs::Get()->SetAllowWideLayout(false);
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    SControlBar& bar = *window.GetControlBar();
    SVideoComponent& video = *window.GetVideo();
    const auto click = [&](EPanel_ID button) {
        ClickOn(window, bar.GetPanelButton(button, false));
        ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
    };
    click(kPanelVideo);
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("undo.mp4");
    SQVRCommandController& commands = *window.GetCurrentDocument()->GetCommandController();
    ASSERT_TRUE(commands.SetReferenceVideo(SFileSpec::FromNativePath(movie)));
    ASSERT_TRUE(commands.AddTrack());
    Flush();
    const SFileSpec reference = Project(window).GetRefVideo();
    SSoundController& sound = *window.GetCurrentDocument()->GetController().GetSoundController();

    enum EWhere
    {
        kDocked,
        kHiddenThenShown,
        kPoppedOut
    };
    const struct
    {
        bool undo;
        EWhere where;
        const char* what;
    } cases[] = {{true, kDocked, "undo_docked"},
                 {false, kDocked, "redo_docked"},
                 {true, kHiddenThenShown, "undo_hidden_then_shown"},
                 {false, kHiddenThenShown, "redo_hidden_then_shown"},
                 {true, kPoppedOut, "undo_popped_out"},
                 {false, kPoppedOut, "redo_popped_out"}};
    int frame = 4;
    for (const auto& c : cases)
    {
        frame += 6;
        PlayheadToFrame(window, frame);
        if (c.where == kHiddenThenShown)
            click(kPanelVideo);
        if (c.where == kPoppedOut && !window.IsVideoWindowExternalShown())
            click(SControlBar::kPopOut);
        ASSERT_TRUE(c.undo ? commands.Undo() : commands.Redo()) << c.what;
        Flush();
        EXPECT_TRUE(Project(window).GetRefVideo() == reference) << "the edit undone is not the video's: " << c.what;
        ASSERT_NE(sound.GetSoundEngine(), nullptr);
        EXPECT_TRUE(sound.GetSoundEngine()->GetMixer().videoPlayer().isOpen()) << "the player is open: " << c.what;
        EXPECT_NEAR(sound.GetTime().GetSeconds(), (frame + 0.5) / 25.0, 1e-3) << c.what;
        if (c.where == kHiddenThenShown)
            click(kPanelVideo);
        ExpectPicture(window, movie, frame, c.what);
    }
    click(SControlBar::kPopOut);
    Quit();
}

// Beside the wide layout's own video slot the other panels come and go without touching the
// picture: playback runs on from where it started, never stopped and started again, and the
// picture stays on the screen.
TEST_F(VideoPanelTest, APanelBesideTheWideVideoLeavesItsPlaybackAlone)
{
    SUserPrefs::Get()->SetAllowWideLayout(true);
    SMasterWindow& window = Start(1600, 700, true);
    AnswerBoxes();
    ASSERT_TRUE(PumpUntil([&] { return window.GetPanelLayout().IsWide(); }));
    SControlBar& bar = *window.GetControlBar();
    SVideoComponent& video = *window.GetVideo();
    const auto click = [&](EPanel_ID button) {
        ClickOn(window, bar.GetPanelButton(button, true));
        ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
    };
    click(kPanelVideo);
    ASSERT_TRUE(window.GetPanelLayout().GetState().middle);
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    const std::string movie = MakeTestMovie("beside.mp4");
    SQVRCommandController& commands = *window.GetCurrentDocument()->GetCommandController();
    ASSERT_TRUE(commands.SetReferenceVideo(SFileSpec::FromNativePath(movie)));
    Flush();
    SSoundController& sound = *window.GetCurrentDocument()->GetController().GetSoundController();
    CMixer& mixer = sound.GetSoundEngine()->GetMixer();
    ASSERT_TRUE(sound.SetTime(STime(0.2), true));
    ASSERT_TRUE(sound.Play(false));
    const juce::int64 start = mixer.playStartPosition();
    for (const EPanel_ID button :
         {kPanelInspector, kPanelMarkers, kPanelInspector})
    {
        // Some of the music has played before each click.
        const double before = sound.GetTime().GetSeconds();
        ASSERT_TRUE(PumpUntil([&] { return sound.GetTime().GetSeconds() > before + 0.02; }));
        click(button);
        EXPECT_TRUE(sound.IsPlaying()) << button;
        EXPECT_EQ(mixer.playStartPosition(), start) << "playback was not started again: " << button;
        juce::Component* view = sound.GetVlcComp();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isShowing()) << button;
    }
    sound.Stop();
    Quit();
}

TEST_F(VideoPanelTest, ThePopOutButtonPressedAgainDocksTheVideo)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelVideo);
    ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
    Flush();
    SVideoComponent& video = *window.GetVideo();
    ASSERT_TRUE(video.isShowing()) << "docked in its frame";
    juce::DrawableButton& popOut = window.GetControlBar()->GetPanelButton(SControlBar::kPopOut, false);
    const auto press = [&] {
        Click(window, window.getLocalPoint(&popOut, popOut.getLocalBounds().getCentre()));
        ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
        Flush();
    };
    press();
    ASSERT_TRUE(window.IsVideoWindowExternalShown()) << "popped out";
    press();
    EXPECT_FALSE(window.IsVideoWindowExternalShown());
    EXPECT_TRUE(video.isShowing()) << "the video is back in the window, not hidden";
    EXPECT_TRUE(window.GetPanelLayout().IsShown(kPanelVideo));
    EXPECT_FALSE(popOut.getToggleState());
    Save(Snapshot(window), "video_panel_docked_again.png");
    Quit();
}

// In the narrow layout an import in progress keeps the right slot: the pop-out closed, by its
// window's close or by the pop-out button again, leaves the import panel where it is, and the
// video goes out of sight until the user asks for it.
TEST_F(VideoPanelTest, ThePopOutClosedOverAnImportLeavesTheImportPanelShown)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    SVideoComponent& video = *window.GetVideo();
    juce::DrawableButton& popOut = window.GetControlBar()->GetPanelButton(SControlBar::kPopOut, false);
    const auto settle = [&] {
        ASSERT_TRUE(PumpUntil([&] { return !window.GetPanelLayout().IsWaiting(); }));
        Flush();
    };
    const auto pressPopOut = [&] {
        Click(window, window.getLocalPoint(&popOut, popOut.getLocalBounds().getCentre()));
        settle();
    };
    const struct
    {
        const char* name;
        std::function<void()> close;
    } closings[] = {
        {"the window's close", [&] {
             ExternalVideoWindow* external = window.GetExternalVideoWindow();
             ASSERT_NE(external, nullptr);
             ASSERT_NE(external->getPeer(), nullptr);
             // What the window manager's close box sends the window.
             external->getPeer()->handleUserClosingWindow();
             settle();
         }},
        {"the pop-out button again", pressPopOut},
    };
    for (const auto& closing : closings)
    {
        pressPopOut();
        ASSERT_TRUE(window.IsVideoWindowExternalShown()) << closing.name;
        // An import starts while the video is out (as the search panel's host link shows it).
        window.ShowFCPXPanel();
        Flush();
        ASSERT_TRUE(window.IsShowingFCPX()) << closing.name;
        closing.close();
        EXPECT_FALSE(window.IsVideoWindowExternalShown()) << closing.name;
        EXPECT_FALSE(popOut.getToggleState()) << closing.name;
        EXPECT_TRUE(window.IsShowingFCPX()) << closing.name;
        EXPECT_TRUE(window.GetFCPX()->isShowing()) << "the import panel is still on the screen: " << closing.name;
        SWindowPanel* right = window.GetUpperRightPanel();
        ASSERT_NE(right, nullptr) << closing.name;
        EXPECT_EQ(right->GetID(), kPanelFCPX) << closing.name;
        EXPECT_FALSE(video.isShowing()) << "the video did not take the import's slot: " << closing.name;
        EXPECT_FALSE(window.GetPanelLayout().IsShown(kPanelVideo)) << closing.name;
        Save(Snapshot(window), ("video_popout_closed_over_import_" + std::to_string(&closing - closings) + ".png").c_str());
        window.GetPanelLayout().Hide(kPanelFCPX);
        Flush();
    }
    Quit();
}

namespace
{
enum MissingFFmpegExit
{
    kMissingFFmpegOk = 0,
    kMissingFFmpegAddNotTold = 1,
    kMissingFFmpegOpenNotTold = 2,
    kMissingFFmpegDocumentLost = 4,
    kMissingFFmpegWindowGone = 8
};

/** Whether the boxes said, each, that the video cannot be played and which library is missing. */
bool ToldLibraryMissing(const std::vector<juce::String>& messages)
{
    if (messages.size() != 1)
        return false;
    std::cerr << messages[0] << "\n";
    return messages[0].startsWith("The video cannot be played: the video library libavformat.so.") &&
           messages[0].contains("could not be opened") && messages[0].contains("Install FFmpeg's libraries");
}
} // namespace

// The program started where the loader finds FFmpeg's libavformat but cannot open it (a broken
// copy first on the library path): a video added from the panel's menu and a project opened
// with its video each give the box that says the video cannot be played and why; the window
// and the documents open before stay, and the program goes on. The child is a new start of
// this program under the broken path (the loader reads it at the start).
TEST_F(VideoPanelTest, WithoutFFmpegAVideoIsRefusedWithABoxAndTheSessionGoesOn)
{
    const MaskedLibraries masked({CFFmpegLibraries::FileName(CFFmpegLibraries::Library::avformat)});
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto session = [this] {
        SMasterWindow& window = Start(1100, 700, true);
        AnswerBoxes();
        window.GetPanelLayout().Show(kPanelVideo);
        if (!PumpUntil([&] { return window.GetVideo()->GetProject() != nullptr; }))
            std::_Exit(kMissingFFmpegWindowGone);
        const juce::File movie(juce::String((m_Environment->Root() / "clip.mov").string()));
        movie.replaceWithText("any file: without FFmpeg none is read");
        std::vector<juce::String> messages;
        SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
            messages.push_back(box.GetMessageText());
            return 1;
        });
        DialogAnswers dialogs;
        dialogs.On<SImportVideoInfoDlg>([](SImportVideoInfoDlg& tips) {
            tips.GetOKButton().triggerClick();
            return -1;
        });
        dialogs.On<ImportVideoAudioComponent>([](ImportVideoAudioComponent&) { return 0; });
        SFileChooser::SetAnswerer([movie](const SFilePanelRequest&) { return juce::Array<juce::File>{movie}; });
        int failed = 0;
        ChooseFromMenu(window, "Add Video...");
        if (!ToldLibraryMissing(messages))
            failed |= kMissingFFmpegAddNotTold;

        // A project saved with that video, opened beside the first document.
        const juce::File project(juce::String((m_Environment->Root() / "with video.seq").string()));
        project.replaceWithText(R"(<?xml version="1.0" encoding="UTF-8"?>
<Project apptag="QVR" platform="MAC" version="101" LastDefaultTrackNum="1">
  <VideoFile>)" + movie.getFullPathName() + R"(</VideoFile>
  <VideoVolume>1.0</VideoVolume>
  <SoundTrackVolume>1.0000000000</SoundTrackVolume>
  <FileList/>
  <SeqTrack class="Sequence" name="" enabled="true" selected="false" locked="false" solo="false" hitFile="false">
    <usage>Group</usage>
  </SeqTrack>
</Project>
)");
        messages.clear();
        SJuceTimelineView* opened =
            window.OpenDocumentView(SFileSpec::FromNativePath(project.getFullPathName().toStdString()));
        PumpUntil([&] { return opened == nullptr || window.GetVideo()->GetProject() == &opened->GetController(); });
        Flush();
        if (!ToldLibraryMissing(messages))
            failed |= kMissingFFmpegOpenNotTold;
        if (opened == nullptr || window.GetNumDocuments() != 2)
            failed |= kMissingFFmpegDocumentLost;
        if (!window.isShowing())
            failed |= kMissingFFmpegWindowGone;
        std::cerr.flush();
        std::_Exit(failed);
    };
    EXPECT_EXIT(session(), testing::ExitedWithCode(kMissingFFmpegOk), "");
}
