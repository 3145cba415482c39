/*
 * Checks a rectangle that holds fractional edges but reports whole numbers, from its getters and
 * edge setters to overlap, union and subtraction. Expected results are written as position and
 * size and go through two helpers, one that builds a rectangle and one that compares it. Tables
 * drive the edge setters and the subtraction, and a fresh rectangle is used for a row.
 */
#include <gtest/gtest.h>

#include "JuceHeader.h"
#include "foundation/types/SRect.h"

namespace
{
/** left, top, width, height */
struct Box
{
    // Sizes, not edges: the SRect constructor takes right and bottom instead, so the two must not
    // be mixed up.
    long l, t, w, h;
};

// Turns sizes into edges: {50, 60, 100, 100} becomes left 50, top 60, right 150, bottom 160.
SRect Make(Box b)
{
    return SRect(b.l, b.t, b.l + b.w, b.t + b.h);
}

// A failure is reported at the lines in here, so the text passed in is what tells which case went
// wrong.
void ExpectBox(const SRect& r, Box b, const char* what)
{
    EXPECT_EQ(r.Left(), b.l) << what;
    EXPECT_EQ(r.Top(), b.t) << what;
    EXPECT_EQ(r.Width(), b.w) << what;
    EXPECT_EQ(r.Height(), b.h) << what;
}

TEST(SRect, GettersTruncate)
{
    const SRect r(10, 20, 30, 60);
    ExpectBox(r, {10, 20, 20, 40}, "Set");
    EXPECT_EQ(r.Right(), 30);
    EXPECT_EQ(r.Bottom(), 60);
    EXPECT_EQ(r.CenterH(), 20);
    EXPECT_EQ(r.CenterV(), 40);

    // FromFloats takes left, top, width and height. The parts are cut separately, so Left() +
    // Width() is 0 + 2 = 2 while Right() is 3; code must not derive one from the others. The
    // bottom is -1.5 + 3.9 = 2.4, cut to 2.
    const SRect f = SRect::FromFloats(0.7f, -1.5f, 2.6f, 3.9f);
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), -1); // toward zero
    EXPECT_EQ(f.Width(), 2);
    EXPECT_EQ(f.Right(), 3); // 0.7 + 2.6 added as floats, then truncated
    EXPECT_EQ(f.Bottom(), 2);
    EXPECT_EQ(SRect(f.GetJuceRect()), f);
}

TEST(SRect, EdgeSetters)
{
    struct Case
    {
        const char* name;
        void (*op)(SRect&);
        Box expected;
    };
    // The start box spans 0 to 100 across and 20 to 60 down. Moving the top or left edge keeps the
    // opposite edge as long as it is not passed: top 50 leaves a height of 10. Past it, the whole
    // box moves with its size: top 70 keeps the height 40. Deflating takes the amount off both
    // sides, so 10 across turns 100 into 80; when nothing would be left, the box shrinks to its
    // centre, here 50, 40.
    const Case cases[] = {
        {"top above bottom keeps bottom", [](SRect& r) { r.SetTop(50); }, {0, 50, 100, 10}},
        {"top below bottom moves", [](SRect& r) { r.SetTop(70); }, {0, 70, 100, 40}},
        {"bottom", [](SRect& r) { r.SetBottom(30); }, {0, 20, 100, 10}},
        {"left keeps right", [](SRect& r) { r.SetLeft(40); }, {40, 20, 60, 40}},
        {"left beyond right moves", [](SRect& r) { r.SetLeft(150); }, {150, 20, 100, 40}},
        {"right", [](SRect& r) { r.SetRight(50); }, {0, 20, 50, 40}},
        {"width and height", [](SRect& r) { r.SetWidth(5); r.SetHeight(6); }, {0, 20, 5, 6}},
        {"offset", [](SRect& r) { r.OffsetRect(-3, 4); }, {-3, 24, 100, 40}},
        {"deflate", [](SRect& r) { r.DeflateRect(10, 5); }, {10, 25, 80, 30}},
        {"inflate", [](SRect& r) { r.InflateRect(10, 5); }, {-10, 15, 120, 50}},
        {"deflate too far collapses", [](SRect& r) { r.DeflateRect(60, 25); }, {50, 40, 0, 0}},
        {"empty", [](SRect& r) { r.Empty(); }, {0, 0, 0, 0}},
        {"from point", [](SRect& r) { r.SetFromPoint(SPoint(5, 6), 2); }, {3, 4, 4, 4}},
        {"from point no margin", [](SRect& r) { r.SetFromPoint(SPoint(5, 6), 0); }, {5, 6, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SRect r = Make({0, 20, 100, 40});
        c.op(r);
        ExpectBox(r, c.expected, c.name);
    }
    // The axes collapse separately. Taking 15 off both sides of a width of 20 leaves width 0 at
    // the centre 20, while top and height stay as they were.
    SRect narrow = Make({10, 0, 20, 10});
    narrow.DeflateRect(15, 0);
    ExpectBox(narrow, {20, 0, 0, 10}, "deflate past the width");
}

TEST(SRect, NormalizeEmptyAndPoints)
{
    // The constructor keeps crossed edges as given, which shows as a negative width. Such a
    // rectangle does not count as empty until it is put in order, so callers that need ordered
    // edges must normalise first.
    SRect r(30, 40, 10, 20); // right and bottom before left and top
    EXPECT_EQ(r.Width(), -20);
    EXPECT_FALSE(r.IsEmpty());
    r.NormalizeRect();
    ExpectBox(r, {10, 20, 20, 20}, "normalised");
    // One side of zero is enough to be empty, even with a height of 45.
    EXPECT_TRUE(SRect(5, 5, 5, 50).IsEmpty());

    // Left and top belong to the box, right and bottom do not, so adjoining boxes never share a
    // point.
    const SRect box = Make({0, 0, 10, 10});
    EXPECT_TRUE(box.PtInRect(SPoint(0, 0)));
    EXPECT_TRUE(box.PtInRect(SPoint(9, 9)));
    EXPECT_FALSE(box.PtInRect(SPoint(10, 5)));
    EXPECT_FALSE(box.PtInRect(SPoint(5, 10)));
    // QDRect holds edges, not sizes: bottom is 2 + 4 = 6 and right is 1 + 3 = 4.
    const QDRect qd = Make({1, 2, 3, 4}).GetAsQDRect();
    EXPECT_EQ(qd.top, 2);
    EXPECT_EQ(qd.left, 1);
    EXPECT_EQ(qd.bottom, 6);
    EXPECT_EQ(qd.right, 4);
}

TEST(SRect, IntersectAndUnion)
{
    const SRect a = Make({0, 0, 100, 100});
    SRect out;
    EXPECT_TRUE(a.Intersect(Make({50, 60, 100, 100}), out));
    ExpectBox(out, {50, 60, 50, 40}, "overlap");
    EXPECT_FALSE(a.Intersect(Make({100, 0, 10, 10}))); // touching edges do not overlap
    // The output still holds the overlap from before; a miss has to empty it, or a caller that
    // ignores the result would use old values.
    EXPECT_FALSE(a.Intersect(Make({200, 0, 10, 10}), out));
    EXPECT_TRUE(out.IsEmpty());

    SRect u;
    // The union is the smallest box around both, including the gap between them: 0 to 30 across
    // and -5 to 10 down.
    EXPECT_TRUE(u.UnionRect(Make({0, 0, 10, 10}), Make({20, -5, 10, 10})));
    ExpectBox(u, {0, -5, 30, 15}, "union");

    SRect c = Make({0, 0, 50, 50});
    SRect limit = Make({25, 25, 100, 100});
    // Constrain cuts the box down to the overlap, 25 to 50 on both axes; it does not push it into
    // the limit with its size kept.
    EXPECT_TRUE(c.Constrain(limit));
    ExpectBox(c, {25, 25, 25, 25}, "constrained");
}

// A cut happens only if one rectangle remains, which needs the second box to span the first
// completely along one axis. A hole or a corner would leave a shape that is no rectangle, so the
// first box comes back whole, and still with true. False is kept for the case where nothing
// remains.
TEST(SRect, SubtractRect)
{
    struct Case
    {
        const char* name;
        Box b;
        bool result;
        Box expected;
    };
    const Case cases[] = {
        {"lower half", {0, 50, 100, 100}, true, {0, 0, 100, 50}},
        {"upper half", {0, -10, 100, 40}, true, {0, 30, 100, 70}},
        {"left part", {-5, 0, 30, 100}, true, {25, 0, 75, 100}},
        {"right part", {60, -1, 50, 102}, true, {0, 0, 60, 100}},
        {"hole leaves a", {25, 25, 50, 50}, true, {0, 0, 100, 100}},
        {"corner leaves a", {50, 50, 100, 100}, true, {0, 0, 100, 100}},
        {"disjoint", {200, 200, 5, 5}, true, {0, 0, 100, 100}},
        {"covered", {-10, -10, 200, 200}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SRect r;
        EXPECT_EQ(r.SubtractRect(Make({0, 0, 100, 100}), Make(c.b)), c.result) << c.name;
        ExpectBox(r, c.expected, c.name);
    }
}
} // namespace
