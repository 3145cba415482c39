// What an edit in the document tab has the lanes paint again: an edit of elements alone, the
// time range staying, repaints what the elements covered and leaves the rest of the view to the
// lanes' picture, and the picture then shows what a fresh paint shows; an edit that moves the
// range or changes more than elements repaints the whole view.

#include "timeline/document/TabCommandsFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "support/Screenshot.h"
#include "timeline/framework/STimelineScrollCache.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles its
// files together in batches, and what this file uses stays out of the others.
namespace tab_edit_repaint_test
{
using namespace tabcommands;

class TabEditRepaintTest : public TabTest
{
public:
    juce::Viewport& Viewport() { return Tab().GetLanesViewport(); }
    juce::Component& Lanes() { return *Viewport().getViewedComponent(); }
    const STimelineScrollCache& Cache()
    {
        return dynamic_cast<const STimelineScrollCache&>(*Lanes().getCachedComponentImage());
    }

    /** The visible lanes painted into the picture, as the window paints them: cleared first. */
    void PaintInto(juce::Image& picture)
    {
        picture.clear(picture.getBounds());
        juce::Graphics g(picture);
        Viewport().paintEntireComponent(g, true);
    }
    juce::Image NewPicture() { return juce::Image(juce::Image::RGB, Viewport().getWidth(), Viewport().getHeight(), true); }

    /** The lanes keep a picture: a scroll by a pixel and back, each painted. */
    void KeepPicture(juce::Image& window)
    {
        const juce::Point<int> at = Viewport().getViewPosition();
        Viewport().setViewPosition(at.x + 1, at.y);
        PaintInto(window);
        Viewport().setViewPosition(at);
        PaintInto(window);
    }

    /** The lanes as a paint of the whole view draws them, with no picture kept. */
    juce::Image FreshPaint()
    {
        Lanes().repaint();
        juce::Image fresh = NewPicture();
        PaintInto(fresh);
        return fresh;
    }

    /** The share of the lanes in view that waits to be painted again. */
    double PendingShare()
    {
        const juce::Component& holder = *Lanes().getParentComponent();
        const juce::Rectangle<int> visible =
            Lanes().getLocalArea(&holder, holder.getLocalBounds()).getIntersection(Lanes().getLocalBounds());
        double pending = 0.0;
        for (const juce::Rectangle<int>& area : Cache().GetPendingArea())
            pending += static_cast<double>(area.getWidth()) * area.getHeight();
        return pending / (static_cast<double>(visible.getWidth()) * visible.getHeight());
    }
};

TEST_F(TabEditRepaintTest, AnEditOfElementsAloneRepaintsWhatTheyCoveredAndOtherEditsRepaintTheView)
{
    struct Case
    {
        std::string name;
        std::function<void(TabEditRepaintTest&)> select; // before the picture is taken
        std::function<bool(TabEditRepaintTest&)> edit;
        bool wholeView;
        std::function<void(TabEditRepaintTest&)> back; // the edit taken back
    };
    const auto undo = [](TabEditRepaintTest& t) { ASSERT_TRUE(t.Controller().UndoCommand()); };
    const auto nameBack = [](TabEditRepaintTest& t) { t.a->SetName(SString(u"A")); };
    constexpr double kFar = 1500.0; // past the range's end less the 10 minutes the range keeps beyond the project
    const std::vector<Case> cases = {
        {"the clip on A nudged a frame (B's clip still ends the project)",
         [](TabEditRepaintTest& t) { t.Cmd().SelectElement(t.clipA, true); },
         [](TabEditRepaintTest& t) { return t.Cmd().NudgeForwardFrame(); }, false, undo},
        {"the clip on A selected alone", [](TabEditRepaintTest&) {},
         [](TabEditRepaintTest& t) {
             t.Cmd().SelectElement(t.clipA, true);
             return true;
         },
         false, [](TabEditRepaintTest&) {}},
        {"the clip on A nudged half a second", [](TabEditRepaintTest& t) { t.Cmd().SelectElement(t.clipA, true); },
         [](TabEditRepaintTest& t) { return t.Cmd().NudgeForwardHalfSecond(); }, false, undo},
        {"the clip on A deleted", [](TabEditRepaintTest& t) { t.Cmd().SelectElement(t.clipA, true); },
         [](TabEditRepaintTest& t) { return t.Cmd().DeleteElement(); }, false, undo},
        {"the clip on B moved far on: the range follows the project's end", [](TabEditRepaintTest&) {},
         [kFar](TabEditRepaintTest& t) { return t.b->SlideElementGroup({t.clipB}, STime(kFar)); }, true,
         [kFar](TabEditRepaintTest& t) { t.b->SlideElementGroup({t.clipB}, STime(-kFar)); }},
        {"track A renamed", [](TabEditRepaintTest&) {},
         [](TabEditRepaintTest& t) {
             t.a->SetName(SString(u"A renamed"));
             return true;
         },
         true, nameBack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cmd().DeselectAllElements();
        c.select(*this);
        Flush();
        juce::Image window = NewPicture();
        KeepPicture(window);
        ASSERT_LT(PendingShare(), 0.001) << "the picture was kept and nothing waits to be painted";

        ASSERT_TRUE(c.edit(*this));
        Flush();
        const double pending = PendingShare();
        if (c.wholeView)
            EXPECT_GE(pending, 0.999);
        else
        {
            EXPECT_GT(pending, 0.0) << "the edit repainted nothing";
            EXPECT_LT(pending, 0.25) << "an edit of one clip repainted most of the view";
        }
        PaintInto(window);
        EXPECT_EQ(DifferingPixels(window, FreshPaint()), 0) << "the lanes after the edit differ from a fresh paint";

        c.back(*this);
        Flush();
        a = TrackNamed(u"A");
        b = TrackNamed(u"B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        clipA = std::dynamic_pointer_cast<Piece>(a->GetElement(0));
        clipB = std::dynamic_pointer_cast<Piece>(b->GetElement(0));
        ASSERT_NE(clipA, nullptr);
        ASSERT_NE(clipB, nullptr);
    }
}
} // namespace tab_edit_repaint_test
} // namespace
