// The document tab's timeline over a real document: its layout, the viewports scrolling as
// one, and the zoom strip kept in step with the lanes and the project's stored zoom.

#include <gtest/gtest.h>

#include <vector>

#include "timeline/document/SJuceTimelineView.h"
#include "timeline/headers/HeaderFixture.h"

namespace
{
class TimelineTab : public headers::HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        // The tab's own document, opened as a new one: message 2 builds the panes' rows.
        m_Tab = std::make_unique<SJuceTimelineView>();
        m_Tab->NewDocument(nullptr);
        Flush();
        m_Tab->GetLanesHost().GetPane().AdjustTimelineStartEnd();
    }
    SQVRProjectController& TabController() { return m_Tab->GetController(); }
    void TearDown() override
    {
        if (m_Tab != nullptr)
            m_Tab->PreDestroy();
        m_Tab.reset();
        HeaderTest::TearDown();
    }

    std::unique_ptr<SJuceTimelineView> m_Tab;
};

TEST_F(TimelineTab, LaysOutTheFourPanesAndTheZoomStrip)
{
    m_Tab->setSize(1000, 500);
    const int t = m_Tab->GetLanesViewport().getScrollBarThickness();
    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> expected;
    };
    const std::vector<Case> cases = {
        {"ruler", m_Tab->GetRulerViewport().getBounds(), {235, 0, 765, 30}},
        {"headers", m_Tab->GetHeaderViewport().getBounds(), {0, 30, 235, 500 - t - 30}},
        {"lanes", m_Tab->GetLanesViewport().getBounds(), {235, 30, 765, 470}},
        {"zoom out", m_Tab->GetZoomOutButton().getBounds(), {5, 485, 17, 12}},
        {"slider", m_Tab->GetZoomSlider().getBounds(), {27, 485, 159, 12}},
        {"zoom in", m_Tab->GetZoomInButton().getBounds(), {191, 485, 17, 12}},
        {"zoom all", m_Tab->GetZoomAllButton().getBounds(), {213, 485, 17, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bounds, c.expected) << c.what;
    // The lanes reach at least ten minutes past the (empty) project's end, at the lanes' scale.
    const STimelineViewElements& lanes = m_Tab->GetLanesHost().GetPane();
    EXPECT_GE(lanes.GetMaxEndTime().GetSeconds(), 600.0 - 1e-6);
    EXPECT_EQ(m_Tab->GetLanesHost().getWidth(), lanes.TimeToPos(lanes.GetMaxEndTime()));
    EXPECT_EQ(m_Tab->GetRulerHost().getWidth(), m_Tab->GetLanesHost().getWidth());
}

TEST_F(TimelineTab, TheRulerAndTheLanesScrollTogether)
{
    m_Tab->GetLanesViewport().setViewPosition(3000, 0);
    EXPECT_EQ(m_Tab->GetRulerViewport().getViewPositionX(), 3000);
    m_Tab->GetRulerViewport().setViewPosition(1200, 0);
    EXPECT_EQ(m_Tab->GetLanesViewport().getViewPositionX(), 1200);
    EXPECT_EQ(m_Tab->GetRulerViewport().getViewPositionX(), 1200);
}

TEST_F(TimelineTab, TheSliderValueAndTheMagnifyGestureAsZoom)
{
    const std::vector<std::pair<double, unsigned long>> slider = {
        {75.0, 75}, {49.99995, 50}, {49.9999, 49}, {1.0, 1}, {99.99996, 100}};
    for (const auto& [value, zoom] : slider)
        EXPECT_EQ(SJuceTimelineView::SliderZoom(value), zoom) << value;

    struct Magnify
    {
        double from;
        float scale;
        double to;
    };
    for (const Magnify& m : std::vector<Magnify>{{50, 1.2F, 65}, {90, 1.2F, 100}, {20, 0.5F, 0}, {60, 1.0F, 60}})
        EXPECT_NEAR(SJuceTimelineView::MagnifiedZoom(m.from, m.scale), m.to, 1e-4) << m.from << " × " << m.scale;
}

TEST_F(TimelineTab, TheProjectsZoomReachesTheSliderAndTheLanesOnlyForItsOwnDocument)
{
    TabController().GetViewController()->SetProjectZoom(40);
    SDocumentData other;
    SQVRProjectController otherController(&other);
    EXPECT_TRUE(m_Tab->OnDocumentOpened(&otherController));
    EXPECT_NE(m_Tab->GetLanesHost().GetPane().GetZoomValue(), 40U);

    EXPECT_TRUE(m_Tab->OnDocumentOpened(&TabController()));
    EXPECT_EQ(m_Tab->GetLanesHost().GetPane().GetZoomValue(), 40U);
    EXPECT_EQ(SJuceTimelineView::SliderZoom(m_Tab->GetZoomSlider().getValue()), 40U);

    // The slider moved by the user: the lanes and the project follow.
    m_Tab->GetZoomSlider().setValue(62.0, juce::sendNotificationSync);
    EXPECT_EQ(m_Tab->GetLanesHost().GetPane().GetZoomValue(), 62U);
    EXPECT_EQ(TabController().GetViewController()->GetProjectZoom(), 62U);

    // Zoom In: one step closer, reported back to the slider and the project.
    m_Tab->GetZoomInButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    const unsigned long zoomed = m_Tab->GetLanesHost().GetPane().GetZoomValue();
    EXPECT_EQ(zoomed, TabController().GetViewController()->GetZoomInVal(62));
    EXPECT_GT(zoomed, 62U);
    EXPECT_EQ(SJuceTimelineView::SliderZoom(m_Tab->GetZoomSlider().getValue()), zoomed);
    EXPECT_EQ(TabController().GetViewController()->GetProjectZoom(), zoomed);
}
} // namespace
