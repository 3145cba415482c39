/*
 * Checks an array of arrangement slots, each placing a stretch of a source block on the
 * arrangement's time line. Arrays are written as XML text and loaded, RebuildSlotTimes lays the
 * slots end to end, and after an operation the blocks, source ranges, slot times and total length
 * are compared. The used slots and the reserve behind them are counted separately, so reading by
 * index can succeed beyond the used ones. Quantising needs an engine with a blocking, since a
 * plain array has no beat.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/BlockingFixture.h"
#include "assembly/XmlText.h"
#include "assembly/kelo/KELO_New.h"
#include "assembly/kelo/SSlotArray.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
constexpr double kSlotArrayEps = 1e-9;

struct Slot
{
    long block;
    double sourceStart;
    double sourceEnd;
    double slotStart = 0.0; ///< only read for slots without a block
    double slotEnd = 0.0;
};

/** The text of a stored slot array. */
std::string ArrayText(const std::vector<Slot>& slots, long slotsUsed, double length = 0.0)
{
    std::string text = "<KeloSlotArray currentLength=\"" + std::to_string(length) + "\" slotsUsed=\"" +
                       std::to_string(slotsUsed) + "\">";
    for (const Slot& s : slots)
        text += "<KeloSlot blockNum=\"" + std::to_string(s.block) + "\"><SlotRange start=\"" +
                std::to_string(s.slotStart) + "\" end=\"" + std::to_string(s.slotEnd) +
                "\"/><SourceRange start=\"" + std::to_string(s.sourceStart) + "\" end=\"" +
                std::to_string(s.sourceEnd) + "\"/></KeloSlot>";
    return text + "</KeloSlotArray>";
}

/** Loads a slot array from its text and lays the slots end to end. */
void Load(SSlotArray& array, const std::string& text, bool rebuild = true)
{
    XmlText xml(text);
    // A failed ASSERT ends only this helper, not the calling test, which goes on with whatever the
    // array holds.
    ASSERT_TRUE(xml.IsOpen());
    ASSERT_TRUE(array.Serialize(true, &xml.Database(), xml.Root(), 0));
    if (rebuild)
        array.RebuildSlotTimes();
}

void ExpectSlots(const SSlotArray& array, const std::vector<Slot>& expected, const char* what)
{
    ASSERT_EQ(array.GetSlotsUsed(), static_cast<long>(expected.size())) << what;
    // t adds up the source lengths, so the slots must join without gaps: 0 to 4, 4 to 12 and 12 to
    // 20 for kThree.
    double t = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const SKeloSlot* slot = array.GetSlot(static_cast<long>(i));
        EXPECT_EQ(slot->blockNum, expected[i].block) << what << ", slot " << i;
        EXPECT_NEAR(slot->sourceRange.GetStart().GetSeconds(), expected[i].sourceStart, kSlotArrayEps) << what << ", slot " << i;
        EXPECT_NEAR(slot->sourceRange.GetEnd().GetSeconds(), expected[i].sourceEnd, kSlotArrayEps) << what << ", slot " << i;
        EXPECT_NEAR(slot->slotRange.GetStart().GetSeconds(), t, kSlotArrayEps) << what << ", slot " << i;
        t += expected[i].sourceEnd - expected[i].sourceStart;
        EXPECT_NEAR(slot->slotRange.GetEnd().GetSeconds(), t, kSlotArrayEps) << what << ", slot " << i;
    }
    EXPECT_NEAR(array.GetTotalLength().GetSeconds(), t, kSlotArrayEps) << what;
}

const std::vector<Slot> kThree = {{1, 0, 4}, {2, 4, 12}, {3, 12, 20}};
} // namespace

TEST(SSlotArray, NewAndEmptiedArraysHoldNothing)
{
    SSlotArray array;
    EXPECT_EQ(array.GetSlotsUsed(), 0);
    EXPECT_EQ(array.GetCurrentSlot(), 0);
    EXPECT_NE(array.GetSlot(19), nullptr);
    EXPECT_EQ(array.FindSlotForTime(STime(0.0)), -1);
    Load(array, ArrayText(kThree, 3));
    array.SetCurrentSlot(2);
    array.Empty();
    EXPECT_EQ(array.GetSlotsUsed(), 0);
    EXPECT_EQ(array.GetCurrentSlot(), 0);
    EXPECT_NEAR(array.GetTotalLength().GetSeconds(), 0.0, kSlotArrayEps);
}

TEST(SSlotArray, ASlotWithoutBlockKeepsItsLengthWhenTimesAreRebuilt)
{
    SSlotArray array;
    // Only the length 3 of the stored range 50 to 53 is kept. The slot moves to the end of the one
    // before, 4 to 7, and the total is 4 + 3 + 8 = 15.
    Load(array, ArrayText({{1, 0, 4}, {-1, 0, 0, 50, 53}, {2, 4, 12}}, 3));
    EXPECT_NEAR(array.GetSlot(1)->slotRange.GetStart().GetSeconds(), 4.0, kSlotArrayEps);
    EXPECT_NEAR(array.GetSlot(1)->slotRange.GetEnd().GetSeconds(), 7.0, kSlotArrayEps);
    EXPECT_NEAR(array.GetSlot(2)->slotRange.GetStart().GetSeconds(), 7.0, kSlotArrayEps);
    EXPECT_NEAR(array.GetTotalLength().GetSeconds(), 15.0, kSlotArrayEps);
}

TEST(SSlotArray, FindsTheSlotThatHoldsATime)
{
    SSlotArray array;
    Load(array, ArrayText(kThree, 3));
    // A slot holds its start but not its end, so 20.0 is outside. A time a hair below a start
    // counts as that start: 3.999995 is 0.000005 short of 4 and lands in slot 1, while 3.99 stays
    // in slot 0.
    const std::pair<double, long> cases[] = {{0.0, 0}, {3.99, 0}, {4.0, 1}, {3.999995, 1}, {19.9, 2}, {20.0, -1}, {-1.0, -1}};
    for (const auto& [t, slot] : cases)
        EXPECT_EQ(array.FindSlotForTime(STime(t)), slot) << t;
}

TEST(SSlotArray, CuttingAtATime)
{
    struct Case
    {
        const char* what;
        double t;
        bool dropRest;
        long result;
        std::vector<Slot> after;
    };
    // The result is the index of the first slot at or after the cut. Time 6.0 is 2 s into slot 1,
    // so block 2 with source 4 to 12 becomes 4 to 6 and 6 to 12, and the result is 2. A cut at the
    // very start and a time beyond the end both give 0.
    const Case cases[] = {
        {"inside a slot splits it in two", 6.0, false, 2, {{1, 0, 4}, {2, 4, 6}, {2, 6, 12}, {3, 12, 20}}},
        {"inside a slot with dropRest keeps the part before", 6.0, true, 2, {{1, 0, 4}, {2, 4, 6}}},
        {"at a slot's start never splits", 4.000005, false, 1, kThree},
        {"at a slot's start with dropRest drops it and all later ones", 4.0, true, 1, {{1, 0, 4}}},
        {"at the start of the arrangement with dropRest drops everything", 0.0, true, 0, {}},
        {"beyond the arrangement changes nothing", 25.0, true, 0, kThree},
    };
    for (const Case& c : cases)
    {
        SSlotArray array;
        Load(array, ArrayText(kThree, 3));
        EXPECT_EQ(array.TrimSlotsAfterTime(STime(c.t), false, c.dropRest), c.result) << c.what;
        ExpectSlots(array, c.after, c.what);
    }
}

TEST(SSlotArray, QuantisationCountsBeatsFromTheSlotHoldingTheTime)
{
    const BlxCue cue = [] {
        BlxCue c(30, "Beats");
        c.Tempo(120).Block("A", 4.3, "B", {2}).Block("B", 8, "E", {});
        return c;
    }();
    BlockingFixture file(cue);
    KELO_New engine;
    engine.SetBlocking(file.Cue());
    ASSERT_TRUE(engine.BuildOriginalLength(1));
    ASSERT_NEAR(engine.GetOneBeat(), 0.5, kSlotArrayEps);

    // Beats of 0.5 s are counted from the slot's own start. As 4.3 s is no whole number of beats,
    // the grid starts anew there: 4.56 is 0.26 s in, nearer to one beat than to none, and gives
    // 4.8. 30.0 lies in no slot and stays.
    const std::pair<double, double> cases[] = {
        {1.2, 1.0}, {1.26, 1.5}, {4.3, 4.3}, {4.54, 4.3}, {4.56, 4.8}, {4.300004, 4.3}, {30.0, 30.0}};
    for (const auto& [t, snapped] : cases)
        EXPECT_NEAR(engine.QuantizeToBeat(STime(t)).GetSeconds(), snapped, 1e-6) << t;

    SSlotArray plain;
    Load(plain, ArrayText(kThree, 3));
    EXPECT_NEAR(plain.QuantizeToBeat(STime(1.26)).GetSeconds(), 1.26, kSlotArrayEps) << "no beat, no change";

    // The second argument rounds the cut to a beat first: 5.9 is 1.6 s or 3.2 beats into slot 1,
    // so the cut falls at 4.3 + 1.5 = 5.8.
    EXPECT_EQ(engine.TrimSlotsAfterTime(STime(5.9), true, true), 2);
    EXPECT_NEAR(engine.GetLength().GetSeconds(), 5.8, 1e-6);
}

TEST(SSlotArray, AppendingAndCopyingSlots)
{
    SSlotArray source;
    Load(source, ArrayText(kThree, 3));
    source.SetCurrentSlot(25);

    SSlotArray copy;
    // A last index of -1 means the last used slot. The current slot and the reserve come along, so
    // index 44, 19 beyond the current 25, exists in the copy.
    copy.CopyFrom(source, 1, -1);
    ExpectSlots(copy, {{2, 4, 12}, {3, 12, 20}}, "from slot 1 to the end");
    EXPECT_EQ(copy.GetCurrentSlot(), 25);
    EXPECT_NE(copy.GetSlot(44), nullptr);

    copy.AppendSlots(source, 0, 0);
    ExpectSlots(copy, {{2, 4, 12}, {3, 12, 20}, {1, 0, 4}}, "one more");
    copy.AppendSlots(source, 2, 1);
    EXPECT_EQ(copy.GetSlotsUsed(), 3) << "first after last appends nothing";

    // 3.0 is the time taken away, not the new length: 4 to 12 becomes 4 to 9, and the later slots
    // move forward by 3 s.
    copy.ShortenSlot(0, STime(3.0));
    ExpectSlots(copy, {{2, 4, 9}, {3, 12, 20}, {1, 0, 4}}, "shortened");
    copy.ShortenSlot(3, STime(1.0));
    copy.TrimSlotsAfter(3);
    copy.TrimSlotsAfter(-1);
    EXPECT_EQ(copy.GetSlotsUsed(), 3) << "indexes outside the used slots change nothing";
    // Slot 1 itself goes too, not just the slots behind it, so one slot is left.
    copy.TrimSlotsAfter(1);
    ExpectSlots(copy, {{2, 4, 9}}, "trimmed");
}

TEST(SSlotArray, MovingTheCurrentSlotGrowsTheReserve)
{
    SSlotArray array;
    EXPECT_EQ(array.GetSlot(20), nullptr);
    for (int i = 0; i < 20; ++i)
        array.NextSlot();
    EXPECT_EQ(array.GetCurrentSlot(), 20);
    // The reserve reaches 20 slots from the current one on: with the current slot at 20, indexes
    // up to 39 exist.
    EXPECT_NE(array.GetSlot(39), nullptr);
    array.SetCurrentSlot(0);
    EXPECT_EQ(array.PrevSlot(), 0) << "the current slot never goes below 0";
}

TEST(SSlotArray, SlotsRoundTripThroughTheirXml)
{
    SSlotArray array;
    Load(array, ArrayText({{1, 0, 4}, {3, 12, 17.5}, {2, 4, 12}}, 3));

    XmlText out("<Project/>");
    ASSERT_TRUE(array.Serialize(false, &out.Database(), out.Root(), 0));
    const std::string text = out.Text();
    EXPECT_NE(text.find("<KeloSlotArray currentLength=\"17.5"), std::string::npos) << text;
    EXPECT_NE(text.find("slotsUsed=\"3\""), std::string::npos) << text;

    XmlText back(text);
    SSlotArray loaded;
    ASSERT_TRUE(loaded.Serialize(true, &back.Database(), back.Find("//KeloSlotArray"), 0));
    // Nothing was rebuilt after loading, so the slot ranges compared here are those read from the
    // text.
    ExpectSlots(loaded, {{1, 0, 4}, {3, 12, 17.5}, {2, 4, 12}}, "loaded");
    EXPECT_EQ(loaded.GetSlot(1)->firstTry, 3);
}

TEST(SSlotArray, StoredCountsNeverReachPastTheSlotsRead)
{
    struct Case
    {
        const char* what;
        std::string text;
        long used;
        double length;
    };
    // The count in use is held between 0 and the slots present. When a count of 5 is cut to 3, the
    // stored length of 33 gives way to the slots' own 20; a count of 2 is covered, and 33 stays as
    // stored.
    const Case cases[] = {
        {"more slots claimed than stored", ArrayText(kThree, 9, 20.0), 3, 20.0},
        {"a negative count", ArrayText(kThree, -4, 20.0), 0, 0.0},
        {"fewer slots claimed than stored", ArrayText(kThree, 2, 12.0), 2, 12.0},
        {"no slots stored: the previous slots stay, as far as they go", ArrayText({}, 5, 33.0), 3, 20.0},
        {"no slots stored with a count the previous slots cover", ArrayText({}, 2, 33.0), 2, 33.0},
    };
    for (const Case& c : cases)
    {
        SSlotArray array;
        Load(array, ArrayText(kThree, 3));
        // Left unrebuilt, so that count and length are checked just as loading leaves them.
        Load(array, c.text, false);
        EXPECT_EQ(array.GetSlotsUsed(), c.used) << c.what;
        EXPECT_NEAR(array.GetTotalLength().GetSeconds(), c.length, kSlotArrayEps) << c.what;
        for (long i = 0; i < array.GetSlotsUsed(); ++i)
            EXPECT_NE(array.GetSlot(i), nullptr) << c.what;
        array.RebuildSlotTimes();
        array.TrimSlotsAfterTime(STime(5.0), false, false);
    }
}

TEST(SSlotArray, LoadingASlotWithoutRangesReportsIt)
{
    XmlText xml("<KeloSlot blockNum=\"4\"><SlotRange start=\"1\" end=\"2\"/></KeloSlot>");
    SKeloSlot slot;
    // The missing SourceRange makes the load report false, yet what was present is still taken
    // over: the block number and the slot range.
    EXPECT_FALSE(slot.Serialize(true, &xml.Database(), xml.Root(), 0));
    EXPECT_EQ(slot.blockNum, 4);
    EXPECT_NEAR(slot.slotRange.GetEnd().GetSeconds(), 2.0, kSlotArrayEps);
    EXPECT_NEAR(slot.sourceRange.GetEnd().GetSeconds(), 0.0, kSlotArrayEps);
}
