// The item stack: stacking, inserting and removing, handing out events, drawing in passes,
// and the drawing surface inside a viewport that is not on the desktop.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "timeline/TimelineFixture.h"
#include "timeline/framework/STimelineItemScale.h"
#include "timeline/gestures/STimelineDrag.h"
#include "ui/look/SColorMgr.h"

namespace
{
/** A view holding named recording items. */
struct Stack
{
    EventLog log;
    STimelineViewBase view;
    juce::Component component;

    Stack() { component.setSize(500, 200); view.SetComponent(&component); }

    RecordingItem* Add(const std::string& name, long height = 20, long type = kTimelineItemNone)
    {
        return static_cast<RecordingItem*>(view.AddItem(std::make_unique<RecordingItem>(name, log, height, type)));
    }
    std::string Order() const
    {
        std::string names;
        for (long i = 0; i < view.GetItemCount(); ++i)
            names += static_cast<const RecordingItem*>(view.GetItemFromPos(i))->Name();
        return names;
    }
    std::string TakeLog()
    {
        std::string joined;
        for (const auto& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        log.clear();
        return joined;
    }
};

TEST(STimelineView, ConsecutiveShownItemsShareARow)
{
    Stack s;
    RecordingItem* a = s.Add("a", 20);
    RecordingItem* b = s.Add("b", 30);
    RecordingItem* c = s.Add("c", 40);
    s.view.ArrangeItems();
    EXPECT_EQ(a->GetTop(), 0);
    EXPECT_EQ(b->GetTop(), 19);
    EXPECT_EQ(c->GetTop(), 48);
    EXPECT_EQ(s.view.GetTimelineHeight(), 90);

    b->SetShow(false);
    s.view.ArrangeItems();
    EXPECT_EQ(b->GetTop(), STimelineItem::kHiddenTop);
    EXPECT_EQ(c->GetTop(), 19);
    EXPECT_EQ(s.view.GetTimelineHeight(), 60);

    // The rows of an item: the shared row belongs to both, GetItemFromPoint answers the first.
    b->SetShow(true);
    s.view.ArrangeItems();
    EXPECT_EQ(s.view.GetItemFromPoint(SPoint(0, 19)), a);
    EXPECT_EQ(s.view.GetItemFromPoint(SPoint(0, 20)), b);
    EXPECT_EQ(s.view.GetItemFromPoint(SPoint(0, 87)), c);
    EXPECT_EQ(s.view.GetItemFromPoint(SPoint(0, 88)), nullptr);
    EXPECT_EQ(s.view.GetItemFromPoint(SPoint(0, -1)), nullptr);
    EXPECT_EQ(s.view.GetItemTagFromPoint(SPoint(0, 200)), 0u);

    // The item's rectangle ends on its last row and spans the component.
    c->SetTop(10);
    c->SetHeight(20);
    EXPECT_EQ(c->GetItemRect(), SRect(0, 10, 500, 29));
    c->SetBottom(39);
    EXPECT_EQ(c->GetHeight(), 30);
    RecordingItem loose("loose", s.log);
    EXPECT_EQ(loose.GetItemRect().Width(), 0);   // no view, no component
    EXPECT_EQ(loose.GetPos(5.0), 0);

    // Time ranges over the row, and within its margins; x from the view's scale.
    s.view.SetMaxRange(1.0, 60.0);
    s.view.SetScale(0.01);
    c->SetTopMargin(2);
    c->SetBottomMargin(3);
    EXPECT_EQ(c->RangeToRect(SRangeTime(2.0, 3.5)), SRect(100, 10, 250, 39));
    EXPECT_EQ(c->RangeToMargin(SRangeTime(2.0, 3.5)), SRect(100, 12, 250, 36));
    EXPECT_EQ(c->GetPos(1.5), 50);
    EXPECT_DOUBLE_EQ(c->GetTime(50).GetSeconds(), 1.5);
}

TEST(STimelineView, InsertingFindsItsPlace)
{
    struct Case
    {
        const char* how;
        long index;
        const char* order;
    };
    // Each case starts from the stack a b c and inserts x.
    const Case cases[] = {{"at", 0, "xabc"},     {"at", 2, "abxc"},     {"at", 3, "abcx"},  {"at", -1, "abcx"},
                          {"at", 99, "abcx"},    {"after", 0, "axbc"},  {"after", 2, "abcx"}, {"before", 1, "axbc"},
                          {"before", 0, "xabc"}, {"after", -1, "abcx"}, {"before", -1, "abcx"}, {"first", 0, "xabc"}};
    for (const Case& c : cases)
    {
        Stack s;
        for (const char* name : {"a", "b", "c"})
            s.Add(name);
        RecordingItem stranger("stranger", s.log);
        const STimelineItem* anchor = c.index >= 0 ? s.view.GetItemFromPos(c.index) : &stranger;
        auto x = std::make_unique<RecordingItem>("x", s.log);
        const RecordingItem* raw = x.get();
        const std::string how = c.how;
        bool done = false;
        if (how == "at")
            done = s.view.InsertAt(c.index, std::move(x));
        else if (how == "after")
            done = s.view.InsertAfter(anchor, std::move(x));
        else if (how == "before")
            done = s.view.InsertBefore(anchor, std::move(x));
        else
            done = s.view.InsertFirst(std::move(x));
        EXPECT_TRUE(done) << how << c.index;
        EXPECT_EQ(s.Order(), c.order) << how << c.index;
        EXPECT_EQ(raw->GetView(), &s.view);
    }
    Stack s;
    s.Add("a");
    EXPECT_EQ(s.view.AddItem(nullptr), nullptr);
    EXPECT_FALSE(s.view.InsertAt(0, nullptr));
    EXPECT_FALSE(s.view.InsertAfter(nullptr, nullptr));
    EXPECT_FALSE(s.view.InsertBefore(nullptr, nullptr));
    EXPECT_FALSE(s.view.InsertFirst(nullptr));
    EXPECT_EQ(s.Order(), "a");
    RecordingItem outside("o", s.log);
    EXPECT_EQ(s.view.GetItemPos(nullptr), -1);
    EXPECT_EQ(s.view.GetItemPos(&outside), 1);
    EXPECT_EQ(s.view.GetItemFromPos(1), nullptr);
    EXPECT_EQ(s.view.GetItemFromPos(-1), nullptr);
    s.view.InitializeItem(&outside);   // not in the list: not initialised
    s.view.InitializeItem(s.view.GetItemFromPos(0));
    EXPECT_EQ(s.TakeLog(), "a:init");
}

TEST(STimelineView, EventsGoToTheItemUnderThePointOnly)
{
    // a (rows 0-19), r (rows 19-48, leaves the stack when pressed inside), h (hidden).
    Stack s;
    RecordingItem* a = s.Add("a", 20);
    RecordingItem* r = s.Add("r", 30);
    RecordingItem* h = s.Add("h", 40);
    h->SetShow(false);
    s.view.ArrangeItems();
    a->m_bAnswer = true;
    r->m_bAnswer = false;
    h->m_bAnswer = true;
    r->m_OnPressInside = [&s](RecordingItem& self) { s.view.RemoveItem(&self, true); };

    struct Step
    {
        const char* event;
        long y;
        bool result;
        const char* log;
    };
    const Step steps[] = {
        {"lup", 5, true, "a:lup:in"},
        // Row 19 is a's last and r's first: r is drawn over it, so r is under the mouse.
        {"rdown", 19, false, "r:rdown:in"},
        {"dbl", 30, false, "r:dbl:in"},
        // Below the stack nothing is asked; the hidden item lies nowhere.
        {"rup", 60, false, ""},
        {"invalid", 19, false, "r:invalid:in"},
        {"move", 30, false, "r:move:in"},
        {"move", 5, true, "a:move:in"},
        // r removes itself: its answer is ignored; r goes once the press is over.
        {"ldown", 19, false, "r:ldown:in r:predestroy r:after r:gone"},
        {"ldown", 19, true, "a:ldown:in"},
        {"ldown", 30, false, ""},
    };
    for (const Step& step : steps)
    {
        const std::string event = step.event;
        const SPoint p(100, step.y);
        const SBitFlags flags(kMouseFlagLeftButton);
        bool result = false;
        if (event == "ldown")
            result = s.view.OnLButtonDown(p, flags);
        else if (event == "lup")
            result = s.view.OnLButtonUp(p, flags);
        else if (event == "dbl")
            result = s.view.OnLButtonDblClk(p, flags);
        else if (event == "rdown")
            result = s.view.OnRButtonDown(p, flags);
        else if (event == "rup")
            result = s.view.OnRButtonUp(p, flags);
        else if (event == "move")
            result = s.view.OnMouseMove(p, flags);
        else
            result = s.view.OnInvalidEvent(p);
        EXPECT_EQ(result, step.result) << event << " " << step.y;
        EXPECT_EQ(s.TakeLog(), step.log) << event << " " << step.y;
    }
    EXPECT_EQ(s.Order(), "ah");

    // Keys go to the items in order until one takes it.
    a->m_bAnswer = false;
    EXPECT_TRUE(s.view.OnKeyDown(kKeySpace));
    EXPECT_EQ(s.TakeLog(), "a:key:in h:key:in");
    h->m_bAnswer = false;
    EXPECT_FALSE(s.view.OnKeyDown(kKeyDelete));
    EXPECT_EQ(s.TakeLog(), "a:key:in h:key:in");
}

/** A drag that logs what reaches it, pressed on a row or on the pane itself. */
class LoggingDrag : public STimelineDrag
{
public:
    LoggingDrag(STimelineItem* row, EventLog& log) : STimelineDrag({0, eAxes::kEither}), m_pRow(row), m_Log(log) {}
    STimelineItem* GetItem() const noexcept override { return m_pRow; }

protected:
    bool OnMotion(const SPoint& p) override
    {
        m_Log.push_back("drag:motion:" + std::to_string(p.y));
        return true;
    }
    void OnFinish(const SPoint& p) override { m_Log.push_back("drag:finish:" + std::to_string(p.y)); }
    void OnAbort() override { m_Log.push_back("drag:abort"); }

private:
    STimelineItem* m_pRow;
    EventLog& m_Log;
};

TEST(STimelineView, ALiveDragTakesTheMotionsAndTheReleaseAndItsRowHearsASecondButton)
{
    for (const bool onRow : {true, false})
    {
        SCOPED_TRACE(onRow ? "pressed on a" : "pressed on the pane");
        Stack s;
        RecordingItem* a = s.Add("a", 20);
        s.Add("b", 20);
        s.view.ArrangeItems();
        s.view.GetDrags().Begin(std::make_unique<LoggingDrag>(onRow ? a : nullptr, s.log), SPoint(10, 5),
                                SBitFlags());
        s.TakeLog();
        // The motions go to the drag wherever the pointer is, the rows see none.
        EXPECT_TRUE(s.view.OnMouseMove(SPoint(10, 30), SBitFlags(kMouseFlagLeftButton)));
        EXPECT_TRUE(s.view.OnMouseMove(SPoint(10, 500), SBitFlags(kMouseFlagLeftButton)));
        EXPECT_EQ(s.TakeLog(), "drag:motion:30 drag:motion:500");
        // A second button and a cancelled event reach the drag's row as well as the row under
        // the pointer, the drag's row first; over the drag's own row, once.
        s.view.OnRButtonDown(SPoint(10, 30), SBitFlags());
        EXPECT_EQ(s.TakeLog(), onRow ? "a:rdown:out b:rdown:in" : "b:rdown:in");
        s.view.OnInvalidEvent(SPoint(10, 300));
        EXPECT_EQ(s.TakeLog(), onRow ? "a:invalid:out" : "");
        s.view.OnRButtonDown(SPoint(10, 5), SBitFlags());
        EXPECT_EQ(s.TakeLog(), "a:rdown:in");
        // The release goes to the drag alone, which is then gone; the next one reaches the row.
        EXPECT_TRUE(s.view.OnLButtonUp(SPoint(10, 30), SBitFlags()));
        EXPECT_EQ(s.TakeLog(), "drag:finish:30");
        EXPECT_FALSE(s.view.GetDrags().IsActive());
        s.view.OnLButtonUp(SPoint(10, 30), SBitFlags());
        s.view.OnMouseMove(SPoint(10, 30), SBitFlags());
        EXPECT_EQ(s.TakeLog(), "b:lup:in b:move:in");
    }
}

TEST(STimelineView, AHandlerThatRemovesAnotherItemEndsTheDispatch)
{
    Stack s;
    RecordingItem* a = s.Add("a", 20);
    RecordingItem* b = s.Add("b", 20);
    s.Add("c", 20);
    s.view.ArrangeItems();
    a->m_OnPressInside = [&s, b](RecordingItem&) { s.view.RemoveItem(b, true); };
    a->m_bAnswer = true;
    EXPECT_FALSE(s.view.OnLButtonDown(SPoint(0, 5), SBitFlags()));
    EXPECT_EQ(s.TakeLog(), "a:ldown:in b:predestroy a:after b:gone");
    EXPECT_EQ(s.Order(), "ac");
}

/** A drag on one item whose release runs an edit, then reads its item, as a lane's gesture does. */
class ItemHoldingDrag : public STimelineDrag
{
public:
    ItemHoldingDrag(RecordingItem& item, EventLog& log, std::function<void()> edit)
        : STimelineDrag({0, eAxes::kEither}), m_Item(item), m_Log(log), m_Edit(std::move(edit))
    {
    }

protected:
    void OnStart(const SPoint&) override {}
    bool OnBelowThreshold(const SPoint&) override { return true; }
    bool OnThresholdPassed(const SPoint& p) override { return OnMotion(p); }
    bool OnMotion(const SPoint&) override
    {
        m_Edit();
        m_Log.push_back("motion read " + m_Item.Name());
        return true;
    }
    void OnFinish(const SPoint&) override
    {
        m_Edit();
        m_Log.push_back("finish read " + m_Item.Name());
    }
    void OnAbort() override { m_Log.push_back("abort"); }

private:
    RecordingItem& m_Item;
    EventLog& m_Log;
    std::function<void()> m_Edit;
};

TEST(STimelineView, ItemsAnEditInsideADragsCallRemovesLiveUntilTheCallReturns)
{
    // The edit a release runs can rebuild every row (the lanes follow the project), while the
    // drag still holds the row it was pressed on: the rows go only once the call has returned.
    for (const bool finish : {true, false})
    {
        SCOPED_TRACE(finish ? "finish" : "motion");
        Stack s;
        RecordingItem* a = s.Add("a");
        s.Add("b");
        s.view.ArrangeItems();
        s.view.GetDrags().Begin(std::make_unique<ItemHoldingDrag>(*a, s.log, [&s] { s.view.RemoveAll(); }),
                                SPoint(1, 1), SBitFlags());
        s.log.clear();
        if (finish)
            EXPECT_TRUE(s.view.GetDrags().Finish(SPoint(30, 1), SBitFlags()));
        else
            EXPECT_TRUE(s.view.GetDrags().Motion(SPoint(30, 1), SBitFlags()));
        EXPECT_EQ(s.TakeLog(), std::string(finish ? "" : "abort ") + "a:predestroy b:predestroy " +
                                   (finish ? "finish" : "motion") + " read a a:gone b:gone");
        EXPECT_EQ(s.view.GetItemCount(), 0);
    }
}

TEST(STimelineView, RemovingAndTearingDown)
{
    Stack s;
    RecordingItem* a = s.Add("a");
    RecordingItem* b = s.Add("b");
    s.Add("c");

    // Without destroying, the caller receives the item alive.
    std::unique_ptr<STimelineItem> kept = s.view.RemoveItem(b, false);
    EXPECT_EQ(kept.get(), b);
    EXPECT_EQ(s.Order(), "ac");
    EXPECT_EQ(s.TakeLog(), "");
    EXPECT_EQ(s.view.RemoveItem(b, true), nullptr);   // not in the list: nothing happens
    EXPECT_EQ(s.view.RemoveItem(nullptr, true), nullptr);
    EXPECT_EQ(s.TakeLog(), "");
    kept.reset();
    EXPECT_EQ(s.TakeLog(), "b:gone");

    EXPECT_EQ(s.view.RemoveItem(a, true), nullptr);
    EXPECT_EQ(s.TakeLog(), "a:predestroy a:gone");

    // An item whose PreDestroy moves another: the walk goes on after the answering item.
    Stack t;
    RecordingItem* x = t.Add("x");
    t.Add("y");
    RecordingItem* z = t.Add("z");
    x->m_bPreDestroyAnswer = true;
    t.log.clear();
    t.view.PreDestroy();
    EXPECT_EQ(t.TakeLog(), "x:predestroy y:predestroy z:predestroy");
    (void)z;
    t.view.RemoveAll();
    EXPECT_EQ(t.TakeLog(), "x:predestroy y:predestroy z:predestroy x:gone y:gone z:gone");
    EXPECT_EQ(t.view.GetItemCount(), 0);

    // Destroying the view deletes what is left, in list order, without PreDestroy.
    EventLog log;
    {
        STimelineView view;
        view.AddItem(std::make_unique<RecordingItem>("p", log));
        view.AddItem(std::make_unique<RecordingItem>("q", log));
    }
    EXPECT_EQ(log, (EventLog{"p:gone", "q:gone"}));
}

TEST(STimelineView, MovingAndSizingItemsAskForScrolling)
{
    Stack s;
    RecordingItem* a = s.Add("a");
    RecordingItem* b = s.Add("b");
    EXPECT_FALSE(s.view.IsMovingContents());
    EXPECT_FALSE(s.view.ShouldScroll());
    b->m_bSizing = true;
    EXPECT_FALSE(s.view.IsMovingContents());
    EXPECT_TRUE(s.view.ShouldScroll());
    b->m_bSizing = false;
    a->m_bMoving = true;
    EXPECT_TRUE(s.view.IsMovingContents());
    EXPECT_TRUE(s.view.ShouldScroll());
    EXPECT_FALSE(s.view.AdjustCursor(SPoint()));
}

/** A drawing of the stack into a picture 200 × 100. */
struct Painted
{
    juce::Image image{juce::Image::ARGB, 200, 100, true};
    juce::Colour At(int x, int y) const { return image.getPixelAt(x, y); }
};

TEST(STimelineView, DrawsTheBackgroundThenEachItemThatMeetsTheClip)
{
    EventLog log;
    STimelineView view;
    juce::Component component;
    component.setSize(200, 100);
    view.SetComponent(&component);
    view.SetBackgroundColor(SColor(0.0f, 0.0f, 1.0f, 1.0f));
    auto* a = static_cast<RecordingItem*>(view.AddItem(std::make_unique<RecordingItem>("a", log, 20)));
    auto* b = static_cast<RecordingItem*>(view.AddItem(std::make_unique<RecordingItem>("b", log, 20)));
    auto* n = static_cast<RecordingItem*>(view.AddItem(std::make_unique<RecordingItem>("n", log, 20)));
    auto* h = static_cast<RecordingItem*>(view.AddItem(std::make_unique<RecordingItem>("h", log, 20)));
    a->SetBackgroundColor(SColor(1.0f, 0.0f, 0.0f, 1.0f));
    b->SetBackgroundColor(SColor(0.0f, 1.0f, 0.0f, 1.0f));
    n->SetBackgroundColor(SColor(-1.0f, 0.0f, 0.0f, 1.0f));   // none of its own: erased
    h->SetShow(false);
    view.ArrangeItems();   // a 0-19, b 19-38, n 38-57

    Painted p;
    {
        juce::Graphics g(p.image);
        SDraw draw(g);
        view.Draw(draw, SRect(0, 0, 200, 100));
    }
    EXPECT_EQ(p.At(10, 5), juce::Colours::red);
    EXPECT_EQ(p.At(10, 18), juce::Colours::red);
    EXPECT_EQ(p.At(10, 19), juce::Colour(0xff00ff00));   // the later item is drawn over the shared row
    EXPECT_EQ(p.At(10, 40), kBackgroundColor);
    EXPECT_EQ(p.At(10, 70), juce::Colours::blue);        // below the stack: the view's background
    EXPECT_EQ(a->m_Passes, "bmf");
    EXPECT_EQ(h->m_Passes, "");

    // A clip over b alone draws only b, and only the clip changes.
    a->m_Passes.clear();
    b->m_Passes.clear();
    n->m_Passes.clear();
    view.SetBackgroundColor(SColor(-1.0f, -1.0f, -1.0f, 1.0f));   // no background of its own
    Painted q;
    {
        juce::Graphics g(q.image);
        g.fillAll(juce::Colours::black);
        g.reduceClipRegion(50, 22, 20, 10);
        SDraw draw(g);
        view.Draw(draw, SRect(50, 22, 70, 32));
    }
    EXPECT_EQ(a->m_Passes, "");
    EXPECT_EQ(b->m_Passes, "bmf");
    EXPECT_EQ(n->m_Passes, "");
    EXPECT_EQ(q.At(55, 25), juce::Colour(0xff00ff00));
    EXPECT_EQ(q.At(45, 25), juce::Colours::black);

    // Refreshing draws every item whole.
    b->m_Passes.clear();
    juce::Graphics g(q.image);
    SDraw draw(g);
    view.RefreshTimeline(draw);
    EXPECT_EQ(a->m_Passes, "bmf");
    EXPECT_EQ(b->m_Passes, "bmf");
    view.RefreshItem(draw, nullptr);
}

TEST(STimelineView, TheBackgroundBelowOpaqueItemsIsLeftOutWithoutChangingThePicture)
{
    /** A row in its own colour that may say its back pass hides what lies below. */
    class FilledRow : public STimelineItem
    {
    public:
        FilledRow(long height, const SColor& colour, bool opaque) : m_bOpaque(opaque)
        {
            SetHeight(height);
            SetBackgroundColor(colour);
        }
        bool IsOpaque() const override { return m_bOpaque && m_bSays; }
        bool m_bOpaque;
        bool m_bSays = true;
    };
    // Opaque rows around a translucent one and a hidden one; the stack ends above the bottom.
    struct Row
    {
        long height;
        SColor colour;
        bool opaque;
        bool shown;
    };
    const std::vector<Row> rows = {
        {20, SColor(1.0f, 0.0f, 0.0f, 1.0f), true, true},  {15, SColor(0.0f, 1.0f, 0.0f, 1.0f), true, true},
        {25, SColor(1.0f, 1.0f, 0.0f, 0.4f), false, true}, {30, SColor(0.0f, 0.5f, 1.0f, 1.0f), true, false},
        {18, SColor(0.5f, 0.0f, 1.0f, 1.0f), true, true},
    };
    STimelineView view;
    juce::Component component;
    component.setSize(300, 120);
    view.SetComponent(&component);
    view.SetBackgroundColor(SColor(0.2f, 0.3f, 0.9f, 1.0f));
    std::vector<FilledRow*> items;
    for (const Row& row : rows)
    {
        items.push_back(static_cast<FilledRow*>(view.AddItem(std::make_unique<FilledRow>(row.height, row.colour, row.opaque))));
        items.back()->SetShow(row.shown);
    }
    view.ArrangeItems();

    const auto paint = [&](const SRect& clip, bool say) {
        for (FilledRow* item : items)
            item->m_bSays = say;
        juce::Image image(juce::Image::ARGB, 340, 140, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        g.setOrigin({20, 10});
        g.reduceClipRegion(SDraw::JuceRect(clip));
        SDraw draw(g);
        view.Draw(draw, clip);
        return image;
    };
    const auto sameAs = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return std::to_string(x) + ", " + std::to_string(y);
        return std::string();
    };
    const std::vector<SRect> clips = {
        SRect(0, 0, 300, 120),    // the whole view
        SRect(40, 10, 200, 70),   // from inside a row to inside another
        SRect(10, 30, 90, 45),    // within the translucent row
        SRect(-20, 0, 320, 120),  // past the rows' sides
        SRect(0, 80, 300, 120),   // below the stack
    };
    for (const SRect& clip : clips)
        EXPECT_EQ(sameAs(paint(clip, true), paint(clip, false)), "")
            << clip.Left() << ", " << clip.Top() << ", " << clip.Right() << ", " << clip.Bottom();
}

TEST(STimelineItemScale, ValuesMapToTheUsableRows)
{
    STimelineItemScale item;
    item.SetTop(100);
    item.SetHeight(41);   // rows 100-140; bottom row 140, 40 usable rows
    EXPECT_FLOAT_EQ(item.GetValuePerPixel(), 2.0f / 40.0f);
    EXPECT_EQ(item.ValueToV(-1.0f), 140);
    EXPECT_EQ(item.ValueToV(1.0f), 100);
    EXPECT_EQ(item.ZeroLine(), 120);
    item.SetCenterValue(0.5f);
    EXPECT_EQ(item.CenterLine(), 110);
    EXPECT_FLOAT_EQ(item.VToValue(120), 0.0f);
    EXPECT_FLOAT_EQ(item.VToValue(50), 1.0f);    // above the usable rows: the range end
    EXPECT_FLOAT_EQ(item.VToValue(170), -1.0f);  // below them: the range start

    // Margins and offsets narrow the rows; the bottom offset counts from the top.
    item.SetTopMargin(2);
    item.SetBottomMargin(2);
    item.SetValueScale(-0.8f, 0.8f);
    EXPECT_EQ(item.ValueToV(-0.8f), 138);
    EXPECT_EQ(item.ValueToV(0.8f), 102);
    item.SetTopOffset(16);
    item.SetHeight(41);
    EXPECT_EQ(item.ValueToV(0.8f), 116);
    item.SetBottomOffset(30);
    item.SetHeight(41);
    EXPECT_EQ(item.ValueToV(-0.8f), 130);
    EXPECT_EQ(item.ValueToV(0.8f), 116);

    // No usable rows: one value per pixel.
    STimelineItemScale flat;
    flat.SetHeight(1);
    EXPECT_FLOAT_EQ(flat.GetValuePerPixel(), 1.0f);
    EXPECT_FLOAT_EQ(flat.ValueAtTime(3.0), 0.0f);
    EXPECT_FLOAT_EQ(flat.StartingValue(), 0.0f);
}

TEST(SDrawingView, TheVisibleAreaOfAViewportOffTheDesktop)
{
    ViewportRig rig(10000, 600, 800, 300);
    ASSERT_FALSE(rig.host.isOnDesktop());
    EXPECT_EQ(rig.view.GetViewRect(), SRect(0, 0, 800, 300));
    rig.viewport.setViewPosition(1000, 50);
    EXPECT_EQ(rig.view.GetViewRect(), SRect(1000, 50, 1800, 350));
    EXPECT_EQ(rig.view.GetVisibleViewRect(), SRect(0, 0, 800, 300));
    EXPECT_EQ(rig.view.LocatePtInCurView(SPoint(1200, 60)), SPoint(200, 10));
    EXPECT_EQ(rig.host.GetScrollPosition(), juce::Point<int>(1000, 50));
    EXPECT_EQ(rig.host.GetViewArea(), juce::Rectangle<int>(1000, 50, 800, 300));
    EXPECT_EQ(rig.view.GetPosPositionInView(1200), 200);
    EXPECT_EQ(rig.view.GetPosPositionInView(999), -1);
    EXPECT_FALSE(rig.view.IsStartInView());
    rig.host.ScrollBy(-1000, -50);
    EXPECT_TRUE(rig.view.IsStartInView());
    rig.view.SetMaxRange(0.0, 100.0);
    rig.view.SetViewableRange(0.0, 10.0);   // 10,000 px
    EXPECT_FALSE(rig.view.IsEndInView());
    rig.view.SetViewableRange(0.0, 80.0);   // 1,250 px
    EXPECT_FALSE(rig.view.IsEndInView());
    rig.view.SetScale(0.125);               // 800 px
    EXPECT_TRUE(rig.view.IsEndInView());
    rig.view.AdjustSize();
    EXPECT_EQ(rig.host.m_iAdjusted, 1);

    // Without a viewport: empty rectangles, points unchanged.
    STimelineView loose;
    juce::Component plain;
    loose.SetComponent(&plain);
    EXPECT_TRUE(loose.GetViewRect().IsEmpty());
    EXPECT_EQ(loose.LocatePtInCurView(SPoint(3, 4)), SPoint(3, 4));
    loose.BringPtIntoView(5000, 5000);
    loose.AdjustSize();
    loose.Invalidate();
}

TEST(SDrawingView, BringPtIntoViewScrollsOnlyWhatIsOutOfView)
{
    struct Case
    {
        juce::Point<int> from;
        long x, y;
        juce::Point<int> to;
    };
    const Case cases[] = {
        {{0, 0}, -1, -1, {0, 0}},
        {{0, 0}, 5000, -1, {4990, 0}},      // 10 px from the left edge, y kept
        {{0, 100}, 5000, -1, {4990, 100}},
        {{0, 0}, 400, 100, {0, 0}},         // already in view
        {{0, 0}, 800, 300, {0, 0}},         // the right and bottom edges count as in view
        {{0, 0}, 801, -1, {791, 0}},
        {{2000, 0}, 1999, -1, {1989, 0}},
        {{0, 0}, -1, 450, {0, 300}},        // the row goes to the top (the viewport stops at the content's end)
        {{0, 200}, 100, 150, {0, 150}},
    };
    for (const Case& c : cases)
    {
        ViewportRig rig(10000, 600, 800, 300);
        rig.viewport.setViewPosition(c.from);
        rig.view.BringPtIntoView(c.x, c.y);
        EXPECT_EQ(rig.viewport.getViewPosition(), c.to) << c.x << "," << c.y;
    }
}
} // namespace
