// The level meters while the search panel's preview plays, in the real window, with the search
// panel or the Clip Preview tab in front: the front panel chosen and Play pressed with clicks
// through the window's peer, the meters' bars drawn above the bottom while the preview sounds,
// and back at the bottom once it stopped.

#include "mainwindow/search/SearchPreviewFixture.h"

#include <string>

#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"

namespace
{
using PreviewMetersTest = SearchPreviewTest;

/** The pixels of the left bar's trough that differ from the idle meter's: what a level draws. */
int LitPixels(const juce::Image& now, const juce::Image& idle)
{
    int lit = 0;
    // The left trough: x 24 to 36, from y 45 down to 17 above the bottom.
    for (int y = 45; y < now.getHeight() - 17; ++y)
        for (int x = 24; x < 36; ++x)
            lit += now.getPixelAt(x, y) != idle.getPixelAt(x, y) ? 1 : 0;
    return lit;
}
} // namespace

TEST_F(PreviewMetersTest, TheMetersMoveWhileThePreviewPlaysWithEitherPanelInFront)
{
    SStoreComponent& panel = StartPreviewing();
    SMasterWindow& window = *m_pWindow;
    SVUMeterComponent& meters = *window.GetMeters();
    const juce::Image idle = Snapshot(meters);
    SStorePreviewTimelineTabComponent& tabs = *window.GetStorePreviewTimelineTabs();
    juce::DrawableButton& play = window.GetControlBar()->GetPlayButton();
    PeerMouse mouse(window);

    const struct
    {
        const char* what;
        bool clipPreview;
    } cases[] = {{"Clip Preview in front", true}, {"search panel in front", false}};
    // (The search panel is in front as the preview starts: its row was clicked.)
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.clipPreview)
        {
            // The Clip Preview tab in front, as the user brings it: a click on its tab.
            juce::TabBarButton* tab = tabs.GetTabs().getTabbedButtonBar().getTabButton(0);
            ASSERT_NE(tab, nullptr);
            mouse.Click(*tab, tab->getLocalBounds().getCentre());
            ASSERT_TRUE(PumpUntil([&] { return tabs.GetFrontPanel() == kPanelClipPreview; }));
        }
        Flush();

        // Play on the control bar: the bars rise while the preview's first seconds play.
        ASSERT_TRUE(PumpUntil([&] { return play.isEnabled(); }));
        mouse.Click(play, play.getLocalBounds().getCentre());
        ASSERT_TRUE(PumpUntil([&] { return panel.IsPlaying(); }));
        const bool risen = PumpUntil([&] {
            return (meters.GetLeftLevel() > 0.1f && meters.GetRightLevel() > 0.1f) ||
                   panel.GetCurator().GetPlayTime().GetSeconds() > 10.0;
        });
        EXPECT_TRUE(risen && meters.GetLeftLevel() > 0.1f && meters.GetRightLevel() > 0.1f)
            << meters.GetLeftLevel() << " " << meters.GetRightLevel();
        Flush();
        ::Save(Snapshot(window), (std::string("preview-meters-") + (c.clipPreview ? "clip-preview" : "search") + ".png").c_str());
        EXPECT_GT(LitPixels(Snapshot(meters), idle), 12 * 20) << "the left bar drawn at least 20 pixels high";

        // Stopped, the bars fall back to the bottom.
        mouse.Click(play, play.getLocalBounds().getCentre());
        ASSERT_TRUE(PumpUntil([&] { return !panel.IsPlaying(); }));
        EXPECT_TRUE(PumpUntil([&] { return meters.GetLeftLevel() == 0.0f && meters.GetRightLevel() == 0.0f; }));
    }
}
