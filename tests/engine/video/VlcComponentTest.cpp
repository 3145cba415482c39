#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/MixerFixture.h"
#include "engine/video/CHeadlessVideoView.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/VideoFixture.h"
#include "engine/video/VlcComponent.h"
#include "support/Screenshot.h"

namespace
{
bool HasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The frame number the counter video shows: eight columns, column k white for bit k. */
int VlcComponentCounter(const juce::Image& image)
{
    if (!image.isValid() || image.getWidth() != 128 || image.getHeight() != 32)
        return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (image.getPixelAt(bit * 16 + 8, 16).getBrightness() > 0.5f)
            number |= 1 << bit;
    return number;
}

/**
    Delivers messages (the view's timer among them) until the condition holds; false after a
    generous minute, so a fault fails the test instead of hanging it (a busy machine decodes late).
*/
template <typename Condition>
bool Pump(Condition condition)
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** A window on the screen of the given size, the player's parent. */
class VideoWindow : public juce::Component
{
public:
    VideoWindow(int width, int height)
    {
        setSize(width, height);
        addToDesktop(0);
        setVisible(true);
    }
    ~VideoWindow() override { removeFromDesktop(); }
};

class VlcComponentTest : public MixerTest
{
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        if (!HasDisplay())
            GTEST_SKIP() << "no display";
        m_Mixer = std::make_unique<CMixer>();
    }

    /** The player's view after loading the file into a window of that size. */
    VlcComponent* Load(VideoWindow& window, const std::string& path)
    {
        CVideoPlayer& player = m_Mixer->videoPlayer();
        player.setParentComponent(&window);
        int error = 0;
        EXPECT_TRUE(player.setFile(juce::String::fromUTF8(path.c_str()), error)) << error;
        return dynamic_cast<VlcComponent*>(player.view());
    }
};
} // namespace

// On a window the player gets the view that draws. Loaded, it shows the first picture; moved
// by the player, the timer brings the picture of that time; played, the pictures follow the
// clock; the window shows the picture over its whole area and the video's own sound stays
// silent; closed, the window shows no picture.
TEST_F(VlcComponentTest, ShowsThePictureOfThePlayersPosition)
{
    VideoWindow window(128, 32);
    VlcComponent* view = Load(window, VideoFiles::Counter());
    ASSERT_NE(nullptr, view) << "a parent on the screen gets the view that draws";
    CVideoPlayer& player = m_Mixer->videoPlayer();
    EXPECT_EQ(window.getLocalBounds(), view->getBounds());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(0, VlcComponentCounter(Snapshot(*view))) << "the first picture at once";
    EXPECT_NEAR(ProbeNumber(VideoFiles::Counter(), "format=duration"), player.durationInSeconds(), 1e-9);

    player.setPosition(static_cast<juce::uint64>(1.25 * 48000)); // frame 31 runs from 1.24 to 1.28 s
    ASSERT_TRUE(Pump([&] { return VlcComponentCounter(view->currentFrame()) == 31; }));
    const juce::Image shown = Snapshot(*view);
    Save(shown, "VlcComponent-frame31.png");
    EXPECT_EQ(31, VlcComponentCounter(shown));
    EXPECT_EQ(31, VlcComponentCounter(Snapshot(window))) << "the window shows it";

    player.setVolume(0.8f);
    EXPECT_EQ(0.0f, player.getVolume());

    player.setState(CVideoPlayer::playing, true);
    EXPECT_EQ(CVideoPlayer::playing, player.getState());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
    player.setState(CVideoPlayer::stopped, true);
    const double stoppedAt = player.getPosition() / 48000.0;
    EXPECT_GT(stoppedAt, 1.6);
    ASSERT_TRUE(Pump([&] { return VlcComponentCounter(view->currentFrame()) == static_cast<int>(std::floor(stoppedAt * 25.0)); }))
        << "the picture of the place the clock stopped at, not " << VlcComponentCounter(view->currentFrame());

    player.close();
    EXPECT_EQ(nullptr, player.view());
    EXPECT_EQ(0, VlcComponentCounter(Snapshot(window))) << "the window shows no picture once the player closed";
}

// The picture of a test-pattern video is the one ffmpeg decodes for that frame, pixel for pixel
// within the colour conversion's rounding.
TEST_F(VlcComponentTest, DrawsTheSamePixelsAsFfmpeg)
{
    const std::string& video = VideoFiles::Get().mp4;
    VideoWindow window(320, 240);
    VlcComponent* view = Load(window, video);
    ASSERT_NE(nullptr, view);
    const juce::Image first = view->currentFrame();
    ASSERT_TRUE(first.isValid());
    m_Mixer->videoPlayer().setPosition(static_cast<juce::uint64>(3.02 * 48000)); // frame 75
    ASSERT_TRUE(Pump([&] { return view->currentFrame() != first; })) << "the timer brings the new picture";
    const juce::Image shown = Snapshot(*view);
    Save(shown, "VlcComponent-testsrc75.png");

    const std::string expected = RunTool("/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", video,
                                                             "-vf", "select=eq(n\\,75)", "-frames:v", "1", "-f",
                                                             "rawvideo", "-pix_fmt", "bgra", "-"});
    ASSERT_EQ(320u * 240u * 4u, expected.size());
    double difference = 0.0;
    int far = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
        {
            const juce::Colour pixel = shown.getPixelAt(x, y);
            const auto* bgra = reinterpret_cast<const unsigned char*>(expected.data()) + (y * 320 + x) * 4;
            const int d = std::abs(pixel.getBlue() - bgra[0]) + std::abs(pixel.getGreen() - bgra[1]) +
                          std::abs(pixel.getRed() - bgra[2]);
            difference += d;
            far += d > 48;
        }
    EXPECT_LT(difference / (320.0 * 240.0 * 3.0), 4.0) << "mean difference per channel";
    EXPECT_LT(far, 320 * 240 / 100) << "pixels far from ffmpeg's";
}

// Both views keep the same clock for the player: the same duration, position and speed.
TEST_F(VlcComponentTest, TheViewsAreInterchangeable)
{
    const std::string& video = VideoFiles::Get().mov;
    CHeadlessVideoView headless;
    VlcComponent drawn;
    const juce::File file(juce::String::fromUTF8(video.c_str()));
    ASSERT_TRUE(headless.load(file));
    ASSERT_TRUE(drawn.load(file));
    EXPECT_DOUBLE_EQ(headless.getDuration(), drawn.getDuration());
    EXPECT_NEAR(ProbeNumber(video, "format=duration"), drawn.getDuration(), 1e-9);
    // Each view plays for a while at twice real time; the time it played is measured around
    // its play and stop, so a busy machine that runs the test late changes nothing.
    CVideoView* const views[] = {&headless, &drawn};
    double started[2][2] = {}; // before and after play
    for (int i = 0; i < 2; ++i)
    {
        views[i]->setOffset(0.5);
        views[i]->setPlayPosition(2.0);
        EXPECT_DOUBLE_EQ(2.0, views[i]->getPlayPosition());
        views[i]->setRate(2.0f);
        started[i][0] = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        views[i]->play();
        started[i][1] = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    }
    juce::Thread::sleep(300);
    for (int i = 0; i < 2; ++i)
    {
        CVideoView* view = views[i];
        const double stopping = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        view->stop();
        const double stopped = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        const double position = view->getPlayPosition();
        EXPECT_GE(position, 2.0 + 2.0 * (stopping - started[i][1]) - 0.1) << "twice real time";
        EXPECT_LE(position, 2.0 + 2.0 * (stopped - started[i][0]) + 0.1) << "twice real time";
        view->closeVideo();
        EXPECT_FALSE(view->isVideoOpen());
        EXPECT_EQ(-1.0, view->getPlayPosition());
    }
    EXPECT_EQ(nullptr, headless.component());
    EXPECT_EQ(&drawn, drawn.component());
}

// A video opened while its parent is off the screen is timed without a picture; once the
// parent is on the screen the same file opens again into the view that draws, and the display
// rectangle's update puts a drawing view that sits elsewhere into the parent, keeping whether
// it shows.
TEST_F(VlcComponentTest, TheViewFollowsItsParentOntoTheScreen)
{
    CVideoPlayer& player = m_Mixer->videoPlayer();
    const juce::String video = juce::String::fromUTF8(VideoFiles::Counter().c_str());
    juce::Component area;
    area.setBounds(4, 4, 120, 24);
    player.setParentComponent(&area);
    int error = 0;
    ASSERT_TRUE(player.setFile(video, error));
    const CVideoView* timed = player.view();
    EXPECT_EQ(nullptr, player.view()->component()) << "off the screen: no picture";
    EXPECT_TRUE(player.viewSuitsParent());

    VideoWindow window(128, 32);
    window.addAndMakeVisible(area);
    EXPECT_FALSE(player.viewSuitsParent()) << "on the screen the parent needs a picture";
    ASSERT_TRUE(player.setFile(video, error));
    auto* view = dynamic_cast<VlcComponent*>(player.view());
    ASSERT_NE(nullptr, view) << "the same file opened again into the view that draws";
    EXPECT_NE(timed, player.view());
    EXPECT_TRUE(player.viewSuitsParent());
    EXPECT_EQ(&area, view->getParentComponent());
    EXPECT_TRUE(player.setFile(video, error));
    EXPECT_EQ(view, player.view()) << "a view that suits is kept";

    // The view taken elsewhere (hidden there) comes back into the parent, still hidden, over
    // the parent's bounds.
    juce::Component elsewhere;
    elsewhere.addChildComponent(view);
    view->setVisible(false);
    area.setSize(100, 20);
    player.updateDisplayRect();
    EXPECT_EQ(&area, view->getParentComponent());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(area.getLocalBounds(), view->getBounds());
    window.removeChildComponent(&area);
    player.close();
}
