// The control bar's clock in the real window: after Go To, from a double click on the clock
// with the dialog answered, the clock shows the time gone to, on a fresh start and whichever
// panel held the transport before; what is checked is the clock's picture on the screen.

#include "mainwindow/CommandFixture.h"

#include <string>

#include "app/commands/SQVRCommandController.h"
#include "foundation/time/STimeParser.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "timeline/display/STimeDisplayComponent.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SGoToDlg.h"

namespace
{
using ControlBarClockTest = CommandFixture;

/** The clock's picture as a clock of its own draws a time: what the user reads there. */
juce::Image ClockPicture(const STime& time)
{
    STimeDisplayComponent clock;
    clock.SetTime(time);
    return Snapshot(clock);
}

/** The share of pixels in which two pictures of one size differ. */
double Differing(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return static_cast<double>(differing) / (a.getWidth() * a.getHeight());
}
} // namespace

TEST_F(ControlBarClockTest, AfterGoToOnAFreshStartTheClockShowsTheTimeGoneTo)
{
    // The window as a start leaves it: its first document made by the window itself, the search
    // panel in front, nothing clicked yet.
    ASSERT_TRUE(StartShell(true));
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    Flush();
    ASSERT_NE(window.GetCurrentDocument(), nullptr);
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    struct Restore
    {
        ~Restore() { SCrossPlatformDlg::SetAnswerer(nullptr); }
    } restore;
    int asked = 0;
    SCrossPlatformDlg::SetAnswerer([&asked](juce::Component& content) {
        auto* goTo = dynamic_cast<SGoToDlg*>(&content);
        if (goTo == nullptr)
            return 0;
        ++asked;
        goTo->GetTimeEdit().setText("00:00:30:00", false);
        goTo->buttonClicked(&goTo->GetOkButton());
        return -1;
    });
    STimeDisplayComponent& clock = window.GetControlBar()->GetTimeDisplay();
    PeerMouse mouse(window);
    const juce::Point<int> middle = clock.getLocalBounds().getCentre();
    mouse.Click(clock, middle);
    mouse.Click(clock, middle);
    ASSERT_TRUE(PumpUntil([&] {
        return asked == 1 && std::abs(tab.GetCommandController()->GetPlayheadTime().GetSeconds() - 30.0) < 1e-3;
    }));
    // The clock follows within a few ticks of the timer.
    const bool shown = PumpUntil([&] { return clock.GetFieldValue(STimeDisplayComponent::kSeconds) == 30; });
    Flush();
    ::Save(Snapshot(*window.GetControlBar()), "control-bar-clock-after-go-to-fresh-start.png");
    EXPECT_TRUE(shown) << clock.GetFieldValue(STimeDisplayComponent::kSeconds);
    EXPECT_LT(Differing(Snapshot(clock), ClockPicture(STime(30.0))), 0.001);
}

TEST_F(ControlBarClockTest, AfterGoToTheClockShowsTheTimeGoneTo)
{
    SMasterWindow& window = Start();
    window.setTopLeftPosition(0, 0);
    AnswerBoxes();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    struct Restore
    {
        ~Restore() { SCrossPlatformDlg::SetAnswerer(nullptr); }
    } restore;
    STimeDisplayComponent& clock = window.GetControlBar()->GetTimeDisplay();
    ASSERT_LT(Differing(Snapshot(clock), ClockPicture(STime(0.0))), 0.001) << "the clock starts at 00:00:00:00";

    // Where the transport is when the user reaches for the clock: the search panel, as the
    // window starts, or the document.
    const struct
    {
        const char* what;
        bool documentFocused;
        double seconds;
    } cases[] = {
        {"search panel in front", false, 30.0},
        {"document in front", true, 75.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Enter(window, c.documentFocused ? kDocument : kSearchFocused);
        const STime target(c.seconds);
        const juce::String typed =
            STimeParser::GetString(target, eTimeParserConvActualFrameRate, true, false).GetJuceString();
        int asked = 0;
        SCrossPlatformDlg::SetAnswerer([&asked, typed](juce::Component& content) {
            auto* goTo = dynamic_cast<SGoToDlg*>(&content);
            if (goTo == nullptr)
                return 0;
            ++asked;
            goTo->GetTimeEdit().setText(typed, false);
            goTo->buttonClicked(&goTo->GetOkButton());
            return -1;
        });
        // (Each case's double click lands on a point of its own: no click of one case makes
        // a third click of the other's.)
        PeerMouse mouse(window);
        const juce::Point<int> at = clock.getLocalBounds().getCentre().translated(c.documentFocused ? 30 : -30, 0);
        mouse.Click(clock, at);
        mouse.Click(clock, at);
        ASSERT_TRUE(PumpUntil([&] {
            return asked == 1 && std::abs(tab.GetCommandController()->GetPlayheadTime().GetSeconds() - c.seconds) < 1e-3;
        })) << asked << " " << tab.GetCommandController()->GetPlayheadTime().GetSeconds();
        Flush();
        // The fields and, on the screen, their digits.
        EXPECT_EQ(clock.GetFieldValue(STimeDisplayComponent::kMinutes), static_cast<long>(c.seconds) / 60);
        EXPECT_EQ(clock.GetFieldValue(STimeDisplayComponent::kSeconds), static_cast<long>(c.seconds) % 60);
        const juce::Image shown = Snapshot(clock);
        EXPECT_LT(Differing(shown, ClockPicture(target)), 0.001) << typed;
        EXPECT_GT(Differing(shown, ClockPicture(STime(0.0))), 0.01);
        ::Save(Snapshot(*window.GetControlBar()),
               (std::string("control-bar-clock-after-go-to-") + (c.documentFocused ? "document" : "search") + ".png")
                   .c_str());
    }
}
