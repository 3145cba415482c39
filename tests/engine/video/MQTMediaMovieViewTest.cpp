// The movie views: the time sent to the movie controller (never unit 0, never past the end),
// the action filter through which the viewer controller accepts or refuses a locate, a play
// and a stop and the delegate hears of each, the selection in 1/44100 s, and drags refused
// without a drag delegate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/video/MQTMediaMovieView.h"
#include "engine/video/VideoFixture.h"

namespace
{
/** A viewer controller that answers as told and records what it was asked. */
struct RecordingController final : MQTMediaMovieView::Controller
{
    // Answers the view's question before an action is passed on. While this is false the
    // controller is asked nothing and the movie carries out the action itself.
    bool IsReady() const override { return ready; }
    bool Locate(const STime& time) override
    {
        // Three decimals resolve single movie units: at 600 units a second one unit is about
        // 0.0017 s, so a locate that is one unit off gives a different text.
        calls.push_back("locate " + juce::String(time.GetSeconds(), 3).toStdString());
        return accept;
    }
    bool Play() override
    {
        calls.emplace_back("play");
        return accept;
    }
    bool Stop() override
    {
        calls.emplace_back("stop");
        return accept;
    }
    void SetTime(const STime& time) override
    {
        // SetTime has no answer to give, so accept plays no part here, unlike in the three
        // requests above. One decimal is enough to recognise the movie's end, whose exact length
        // depends on the container.
        calls.push_back("set time " + juce::String(time.GetSeconds(), 1).toStdString());
    }
    bool ready = true;
    bool accept = true;
    std::vector<std::string> calls;
};

struct RecordingDelegate final : MQTMediaMovieView::Delegate
{
    void mediaLocate(const STime& t) override { heard.push_back("located " + juce::String(t.GetSeconds(), 3).toStdString()); }
    void mediaPlaying(const STime&) override { heard.emplace_back("playing"); }
    void mediaStopped(const STime&, bool overrideSlaving) override
    {
        // The flag goes into the text, so a test that expects plain "stopped" also proves that the
        // flag was false.
        heard.push_back(overrideSlaving ? "stopped overriding" : "stopped");
    }
    std::vector<std::string> heard;
};

class MovieViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both checks are fatal on purpose: googletest skips the test body after a fatal failure
        // in SetUp, so no test runs on a view without its movie.
        ASSERT_TRUE(view.setMovie(juce::File(juce::String::fromUTF8(VideoFiles::Get().mp4.c_str()))));
        // The tolerance is a little more than one picture of 0.04 s. The tests therefore compare
        // with movieLength() and not with 10.
        ASSERT_NEAR(view.movieLength().GetSeconds(), 10.0, 0.05);
    }
    MQTMediaMovieView view;
};
} // namespace

TEST_F(MovieViewTest, SetTimeGoesToAtLeastOneUnitAndAtMostTheEnd)
{
    RecordingController controller;
    view.setController(&controller);
    const double unit = 1.0 / MQTMediaMovieView::kTimeScale;
    // With 600 units a second, 0 and -2 s are both raised to unit 1, 4 s plus a quarter unit is
    // 2400.25 units and counts as 2400, and 60 s is cut to the movie's length.
    const struct
    {
        double asked;
        double reached;
    } cases[] = {{0.0, unit}, {-2.0, unit}, {1.5, 1.5}, {4.0 + unit / 4, 4.0}, {60.0, view.movieLength().GetSeconds()}};
    for (const auto& c : cases)
    {
        controller.calls.clear();
        const STime asked(c.asked);
        view.setTime(&asked);
        // One call to the controller per setTime, whichever kind it is. The calls are cleared for
        // each case so that the count belongs to that case alone.
        ASSERT_EQ(controller.calls.size(), 1u) << c.asked;
        // Half a unit of tolerance still tells unit 1 from unit 0, which lie a whole unit apart.
        EXPECT_NEAR(view.time().GetSeconds(), c.reached, unit / 2 + 1e-9) << c.asked;
    }
    // Without a movie nothing is sent.
    ASSERT_TRUE(view.setMovie(juce::File()));
    // Cleared after the movie is taken away, so that only what the setTime below sends is counted.
    controller.calls.clear();
    const STime one(1.0);
    view.setTime(&one);
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(view.time().GetSeconds(), 0.0);
    EXPECT_EQ(view.movieLength().GetSeconds(), 0.0);
}

TEST_F(MovieViewTest, TheControllerAcceptsOrRefusesEachActionAndTheDelegateHearsOfIt)
{
    RecordingController controller;
    RecordingDelegate delegate;
    view.setController(&controller);
    view.setDelegate(&delegate);
    using A = MQTMediaMovieView;
    // The rows run in order on one view and build on each other: "play accepted" leaves the movie
    // playing, "stop refused" expects it to be still playing, and "stop accepted" ends it.
    // Inserting or moving a row can change what later rows must expect.
    const struct
    {
        const char* what;
        bool ready;
        bool accept;
        int action;
        // For a locate this is a position in movie units, so 1200 / 600 gives 2.000 s. For
        // kActionPlay it is a rate: 1.0 plays and 0.0 stops.
        double value;
        bool carriedOut;
        const char* asked; // what the controller was asked; empty: nothing
        // The delegate hears of a refused action too: the refused locate to 2400 is still reported
        // as "located 4.000" although the view stays at 2 s.
        const char* heard; // what the delegate heard
        bool playingAfter;
    } cases[] = {
        {"locate accepted", true, true, A::kActionGoToTime, 1200, true, "locate 2.000", "located 2.000", false},
        {"locate refused", true, false, A::kActionGoToTime, 2400, false, "locate 4.000", "located 4.000", false},
        {"not ready: left to the movie", false, false, A::kActionGoToTime, 1800, true, "", "", false},
        {"play refused", true, false, A::kActionPlay, 1.0, false, "play", "playing", false},
        {"play accepted", true, true, A::kActionPlay, 1.0, true, "play", "playing", true},
        {"stop refused before the end", true, false, A::kActionPlay, 0.0, false, "stop", "stopped", true},
        {"stop accepted", true, true, A::kActionPlay, 0.0, true, "stop", "stopped", false},
        {"another action", true, false, 3, 0.0, true, "", "", false},
    };
    for (const auto& c : cases)
    {
        controller.ready = c.ready;
        controller.accept = c.accept;
        controller.calls.clear();
        delegate.heard.clear();
        // Taken before the action because a refused locate must leave the time here. In the second
        // row that is 2 s, not the 4 s asked for.
        const double before = view.time().GetSeconds();
        EXPECT_EQ(view.doMovieControllerAction(c.action, c.value), c.carriedOut) << c.what;
        // An empty text stands for no call at all, so it becomes an empty list and not a list
        // holding one empty string.
        EXPECT_EQ(controller.calls, std::string(c.asked).empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{c.asked})
            << c.what;
        EXPECT_EQ(delegate.heard,
                  std::string(c.heard).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.heard})
            << c.what;
        EXPECT_EQ(view.isMoviePlaying(), c.playingAfter) << c.what;
        // Only a locate's value is a position. The row that is not ready must still move the view,
        // to 1800 / 600 = 3 s, without the controller being asked.
        if (c.action == A::kActionGoToTime)
        {
            EXPECT_NEAR(view.time().GetSeconds(), c.carriedOut ? c.value / A::kTimeScale : before, 1e-6) << c.what;
        }
    }

    // A stop at the end: the controller is set to the end and the movie stops.
    const STime end = view.movieLength();
    // The time asked for lies 5 s past the end, so the view comes to rest on the end. The
    // controller is then made ready but refusing, the same answers that kept the movie playing in
    // the "stop refused" row.
    controller.ready = false;
    const STime past(end.GetSeconds() + 5.0);
    view.setTime(&past);
    controller.ready = true;
    controller.accept = false;
    // Cleared after the move, so that only the calls made by the stop are compared.
    controller.calls.clear();
    EXPECT_TRUE(view.doMovieControllerAction(A::kActionPlay, 0.0)) << "carried out whatever the controller says";
    // The exact list also proves that Stop was not asked: at the end the controller is told the
    // time and has no say.
    EXPECT_EQ(controller.calls, std::vector<std::string>{"set time " + juce::String(end.GetSeconds(), 1).toStdString()});

    // Another filter replaces the default one.
    view.setActionFilter([](MQTMediaMovieView&, int, double) { return true; });
    controller.calls.clear();
    // A filter that returns true keeps the action from the movie, so the call reports false. The
    // controller hears nothing because asking it was the work of the default filter.
    EXPECT_FALSE(view.doMovieControllerAction(A::kActionGoToTime, 600));
    EXPECT_TRUE(controller.calls.empty());
}

TEST_F(MovieViewTest, TheSelectionCountsUnitsOf44100AndDragsNeedTheDragDelegate)
{
    // Seconds times 44100: 2.25 s is 99225 units. The last length is 44.1 units and is expected as
    // 45, so a started unit counts as a whole one.
    const struct
    {
        double start, length;
        long startUnits, lengthUnits;
    } cases[] = {{0.0, 1.0, 0, 44100}, {1.0, 0.5, 44100, 22050}, {2.25, 0.001, 99225, 45}};
    for (const auto& c : cases)
    {
        const STime start(c.start);
        const STime length(c.length);
        view.setSelectionSetting(&start, &length);
        EXPECT_EQ(view.selectionStart(), c.startUnits) << c.start;
        EXPECT_EQ(view.selectionLength(), c.lengthUnits) << c.length;
    }
    EXPECT_FALSE(view.getWantsKeyboardFocus()) << "the view never takes the keyboard focus";

    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails drag(juce::var("cue"), &source, {10, 10});
    EXPECT_FALSE(view.isInterestedInDragSource(drag)) << "no drag delegate: refused";
    // There is nothing to assert: with no delegate to receive it, the drop only has to return.
    view.itemDropped(drag);

    struct Taker final : MQTMediaMovieView::DragDelegate
    {
        using Details = juce::DragAndDropTarget::SourceDetails;
        // Counts the call and accepts the drag in one expression, since the count is above zero
        // after the first increment.
        bool draggingEntered(const Details&) override { return ++entered > 0; }
        bool prepareForDragOperation(const Details&) override { return true; }
        bool performDragOperation(const Details& d) override
        {
            performed.push_back(d.description.toString().toStdString());
            return true;
        }
        int entered = 0;
        std::vector<std::string> performed;
    } taker;
    view.setDragDelegate(&taker);
    EXPECT_TRUE(view.isInterestedInDragSource(drag));
    view.itemDropped(drag);
    // Still one after both calls: the drop goes to performDragOperation without asking
    // draggingEntered again.
    EXPECT_EQ(taker.entered, 1);
    EXPECT_EQ(taker.performed, std::vector<std::string>{"cue"});

    // A delegate that answers none of the calls refuses as no delegate does.
    MQTMediaMovieView::DragDelegate silent;
    view.setDragDelegate(&silent);
    EXPECT_FALSE(view.isInterestedInDragSource(drag));
}
