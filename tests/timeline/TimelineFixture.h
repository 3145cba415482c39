#pragma once
// Test pieces of the timeline framework: an item that records what it is asked and answers as
// told, a host that shows one pane in a viewport, off the desktop, and a drag that only carries
// the blocks it is given across the lanes.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineItem.h"
#include "timeline/framework/STimelineViewBase.h"
#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/STimelineDrag.h"
#include "ui/draw/SDraw.h"

/** Stands for a move that left its lane or a drag from another window: it carries the blocks and does nothing else. */
class CarryingDrag final : public STimelineDrag, public SCarryingDrag
{
public:
    explicit CarryingDrag(std::deque<SMoveTimes> records) : STimelineDrag({0, eAxes::kHorizontal})
    {
        GetCarried().m_Records = std::move(records);
    }
    SCarryingDrag* GetCarrying() noexcept override { return this; }
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override
    {
        DrawCarried(draw, row, clip);
    }

protected:
    bool OnMotion(const SPoint&) override { return true; }
    void OnFinish(const SPoint&) override {}
    void OnAbort() override {}
};

/** What the items of one test were asked, in order: "name:event:inside" or "name:event". */
using EventLog = std::vector<std::string>;

class RecordingItem : public STimelineItem
{
public:
    RecordingItem(std::string name, EventLog& log, long height = 20, long type = kTimelineItemNone)
        : m_Name(std::move(name)), m_Log(log)
    {
        SetHeight(height);
        SetType(type);
    }
    ~RecordingItem() override { m_Log.push_back(m_Name + ":gone"); }

    /** What the mouse handlers answer. */
    bool m_bAnswer = true;
    /** Runs inside a left press the item lies under, before it answers. */
    std::function<void(RecordingItem&)> m_OnPressInside;
    bool m_bPreDestroyAnswer = false;
    bool m_bMoving = false;
    bool m_bSizing = false;
    mutable int m_iBackPasses = 0;
    mutable std::string m_Passes;   // the draw passes, in order: "bmf" per drawing

    const std::string& Name() const { return m_Name; }

    void Initialize() override { m_Log.push_back(m_Name + ":init"); }
    bool PreDestroy() override
    {
        m_Log.push_back(m_Name + ":predestroy");
        return m_bPreDestroyAnswer;
    }
    void DrawBack(SDraw& draw, const SRect& area) const override
    {
        ++m_iBackPasses;
        m_Passes += 'b';
        STimelineItem::DrawBack(draw, area);
    }
    void DrawMiddle(SDraw&, const SRect&) const override { m_Passes += 'm'; }
    void DrawFront(SDraw&, const SRect&) const override { m_Passes += 'f'; }
    bool OnLButtonDown(const SPoint&, const SBitFlags&, bool inside) override
    {
        Record("ldown", inside);
        if (inside && m_OnPressInside)
        {
            m_OnPressInside(*this);
            // Still this item's memory: a handler may go on after removing its own item.
            m_Log.push_back(m_Name + ":after");
        }
        return m_bAnswer;
    }
    bool OnLButtonUp(const SPoint&, const SBitFlags&, bool inside) override { return Record("lup", inside); }
    bool OnLButtonDblClk(const SPoint&, const SBitFlags&, bool inside) override { return Record("dbl", inside); }
    bool OnRButtonDown(const SPoint&, const SBitFlags&, bool inside) override { return Record("rdown", inside); }
    bool OnRButtonUp(const SPoint&, const SBitFlags&, bool inside) override { return Record("rup", inside); }
    bool OnMouseMove(const SPoint&, const SBitFlags&, bool inside) override { return Record("move", inside); }
    bool OnKeyDown(eKeyTypes, bool inside) override { return Record("key", inside); }
    bool OnInvalidEvent(const SPoint&, bool inside) override { return Record("invalid", inside); }
    bool IsMovingContents() const override { return m_bMoving; }
    bool IsSizingContents() const override { return m_bSizing; }

private:
    bool Record(const char* event, bool inside)
    {
        m_Log.push_back(m_Name + ":" + event + ":" + (inside ? "in" : "out"));
        return m_bAnswer;
    }

    std::string m_Name;
    EventLog& m_Log;
};

/** A pane's host: the view draws into it; it is as large as the view's content asks. */
class TestHost : public SJuceTimelineViewBase
{
public:
    explicit TestHost(STimelineView& view) : m_View(view) { m_View.SetComponent(this); }
    ~TestHost() override { m_View.SetComponent(nullptr); }

    void AdjustTimelineWidthHeight(bool) override
    {
        setSize(static_cast<int>(m_View.TimeToPixels(m_View.GetMaxRange().GetLength())),
                static_cast<int>(m_View.GetTimelineHeight()));
    }
    void OnAdjustSize() override { ++m_iAdjusted; }
    void paint(juce::Graphics& g) override
    {
        SDraw draw(g);
        m_View.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
    }

    int m_iAdjusted = 0;

private:
    STimelineView& m_View;
};

/** A host of the given content size inside a viewport of the given size, off the desktop. */
struct ViewportRig
{
    STimelineViewBase view;
    TestHost host{view};
    juce::Viewport viewport;

    ViewportRig(int contentWidth, int contentHeight, int visibleWidth, int visibleHeight)
    {
        host.setSize(contentWidth, contentHeight);
        viewport.setScrollBarsShown(false, false);
        viewport.setViewedComponent(&host, false);
        viewport.setSize(visibleWidth, visibleHeight);
    }
};
