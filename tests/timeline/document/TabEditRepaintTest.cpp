// What an edit in the document tab has the lanes paint again: an edit of elements alone, the
// time range staying, repaints what the elements covered and leaves the rest of the view to the
// lanes' picture, and the picture then shows what a fresh paint shows; an edit that moves the
// range or changes how every row looks repaints the whole view; a renamed track repaints its
// row. A new track keeps the rows above its own and repaints from there down. Once the lanes
// rest, the rows above and below the view are painted ahead, edits out of view too, and a
// page scroll then draws nothing and shows what a fresh paint shows.

#include "timeline/document/TabCommandsFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "sequence/tracks/SViewExtras.h"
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

    std::shared_ptr<SSeqTrackBase> takenOut; // a track a case took out, to be put back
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
        {"track A renamed: its row repaints", [](TabEditRepaintTest&) {},
         [](TabEditRepaintTest& t) {
             t.a->SetName(SString(u"A renamed"));
             return true;
         },
         false, nameBack},
        {"track A muted: every row looks different", [](TabEditRepaintTest&) {},
         [](TabEditRepaintTest& t) {
             t.a->SetEnabled(false);
             return true;
         },
         true, [](TabEditRepaintTest& t) { t.a->SetEnabled(true); }},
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
TEST_F(TabEditRepaintTest, ANewTrackKeepsTheRowsAboveItAndRepaintsFromItsRowDown)
{
    struct Case
    {
        std::string name;
        std::function<bool(TabEditRepaintTest&)> add;
        long kept; // the rows above the new one, which stay as they were
        std::function<void(TabEditRepaintTest&)> back;
    };
    const auto undo = [](TabEditRepaintTest& t) { ASSERT_TRUE(t.Controller().UndoCommand()); };
    // The track the case added, taken out again.
    const auto detachAt = [](long index) {
        return [index](TabEditRepaintTest& t) {
            const auto& children = t.Project().GetRootTrack()->GetChildTrackList();
            ASSERT_GT(static_cast<long>(children.size()), index);
            const std::shared_ptr<SSeqTrackBase> added = children[static_cast<size_t>(index)];
            t.Project().GetRootTrack()->DetachChildTrack(added);
        };
    };
    const std::vector<Case> cases = {
        {"a track added by the command with none selected: after B",
         [](TabEditRepaintTest& t) { return t.Cmd().AddTrack(); }, 2, undo},
        {"a track put between A and B",
         [](TabEditRepaintTest& t) {
             auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
             track->SetName(SString(u"Between"));
             return t.a->AddSiblingTrack(track, true);
         },
         1, detachAt(1)},
        {"a group of three layers, shown expanded, added after B",
         [](TabEditRepaintTest& t) {
             std::shared_ptr<SSeqTrack> group = t.AddGroup(t.Project());
             static_cast<SViewExtras*>(group->CreateViewExtras())->SetShowSubItems(true);
             return true;
         },
         2, detachAt(2)},
        {"A taken out and a track put in its place in one change",
         [](TabEditRepaintTest& t) {
             SSeqTrack* root = t.Project().GetRootTrack();
             t.takenOut = root->GetChildTrackList().front();
             auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
             track->SetName(SString(u"In place of A"));
             return root->DetachChildTrack(t.takenOut) && root->AddChildTrack(track, 0);
         },
         0,
         [](TabEditRepaintTest& t) {
             SSeqTrack* root = t.Project().GetRootTrack();
             ASSERT_TRUE(root->DetachChildTrack(root->GetChildTrackList().front()));
             ASSERT_TRUE(root->AddChildTrack(t.takenOut, 0));
         }},
    };
    STimelineViewInfo& headers = Tab().GetHeaderHost().GetPane();
    const STimelineViewElements& lanes = Tab().GetLanesHost().GetPane();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cmd().DeselectAllElements();
        Flush();
        juce::Image window = NewPicture();
        KeepPicture(window);
        ASSERT_LT(PendingShare(), 0.001);
        std::vector<const STimelineLabelItem*> above;
        for (long i = 0; i < c.kept; ++i)
            above.push_back(headers.GetHeader(i));
        const long keptBottom = c.kept > 0 ? above.back()->GetTop() + above.back()->GetHeight() - 1 : 0;

        ASSERT_TRUE(c.add(*this));
        Flush();
        const std::string rows = headers::RowsText(headers);
        EXPECT_TRUE(headers::RowsPaired(headers, lanes));
        for (long i = 0; i < c.kept; ++i)
            EXPECT_EQ(headers.GetHeader(i), above[static_cast<size_t>(i)]) << "row " << i << " was made again";
        // Nothing above the row the rows below it share their first line with waits to be painted.
        EXPECT_GT(PendingShare(), 0.0);
        for (const juce::Rectangle<int>& part : Cache().GetPendingArea())
            EXPECT_GE(part.getY(), keptBottom) << "a kept row repaints";
        PaintInto(window);
        EXPECT_EQ(DifferingPixels(window, FreshPaint()), 0) << "the lanes after the new track differ from a fresh paint";

        // The rows are those a build of all of them makes, in the same places.
        std::vector<long> tops;
        for (long i = 0; i < lanes.GetItemCount(); ++i)
            tops.push_back(lanes.GetItemFromPos(i)->GetTop());
        headers.Initialize();
        EXPECT_EQ(headers::RowsText(headers), rows);
        EXPECT_TRUE(headers::RowsPaired(headers, lanes));
        for (long i = 0; i < lanes.GetItemCount() && i < static_cast<long>(tops.size()); ++i)
            EXPECT_EQ(lanes.GetItemFromPos(i)->GetTop(), tops[static_cast<size_t>(i)]) << "row " << i;

        c.back(*this);
        Flush();
        EXPECT_EQ(headers::RowsText(headers), "A A|A B");
        EXPECT_TRUE(headers::RowsPaired(headers, lanes));
        a = TrackNamed(u"A");
        b = TrackNamed(u"B");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }
}
TEST_F(TabEditRepaintTest, AfterARestAPageScrollShowsRowsPaintedAheadAsAFreshPaintShowsThem)
{
    // Enough tracks for three views of lanes, each with a clip.
    std::vector<std::shared_ptr<Piece>> clips;
    for (int t = 0; t < 24; ++t)
    {
        SSeqTrack* track = CommandTest::Named(Project(), (u"T" + std::u16string(1, static_cast<char16_t>(u'a' + t))).c_str());
        clips.push_back(Place(*track, 0.5 + 0.25 * t));
    }
    Flush();
    Tab().setVisible(true); // the lanes paint ahead only when shown
    Tab().GetLanesHost().GetPane().PlayheadPosChange(STime(2.0));
    juce::Image window = NewPicture();
    KeepPicture(window);
    ASSERT_GT(Lanes().getHeight(), 2 * Viewport().getViewHeight());
    const auto rest = [this] {
        const juce::uint32 giveUp = juce::Time::getMillisecondCounter() + 20000;
        while (Cache().IsWaitingToPaintAhead() && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return !Cache().IsWaitingToPaintAhead();
    };
    const auto pageDown = [this](bool down) {
        SJuceTimelineViewElements& lanes = Tab().GetLanesHost();
        lanes.keyPressed(juce::KeyPress(down ? juce::KeyPress::pageDownKey : juce::KeyPress::pageUpKey), &lanes);
    };
    const auto paintedShare = [this] {
        double painted = 0.0;
        for (const juce::Rectangle<int>& area : Cache().GetLastPainted())
            painted += static_cast<double>(area.getWidth()) * area.getHeight();
        return painted / (static_cast<double>(Viewport().getViewWidth()) * Viewport().getViewHeight());
    };
    ASSERT_TRUE(rest());

    // Edits out of view, below it: a clip selected, the playhead moved.
    Cmd().SelectElement(clips[20], true);
    Tab().GetLanesHost().GetPane().PlayheadPosChange(STime(3.0));
    Flush();
    PaintInto(window);
    ASSERT_TRUE(rest());
    for (const bool down : {true, false, true})
    {
        SCOPED_TRACE(down ? "a page down" : "a page up");
        pageDown(down);
        PaintInto(window);
        EXPECT_EQ(paintedShare(), 0.0) << "the rows in view were painted ahead";
        EXPECT_EQ(DifferingPixels(window, FreshPaint()), 0) << "the rows painted ahead differ from a fresh paint";
        KeepPicture(window); // the fresh paint let the picture go
        ASSERT_TRUE(rest());
    }
}
} // namespace tab_edit_repaint_test
} // namespace
