// The order and the starts an element track gives elements added one after another, as a read
// adds them: by AddElement one at a time, by AddElements, and by reading the track's node.
#include "sequence/SequenceFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

#include "sequence/cues/SSeqElementFile.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using AddOrderTest = SequenceFixture;

struct Entry
{
    double duration, start;
};

struct OrderCase
{
    const char* what;
    std::vector<Entry> added;       // in the order they are added
    std::vector<int> order;         // the indexes of the added elements, in track order
    std::vector<double> starts;     // the starts in track order, exactly
};

// What adding one element after another has always given (taken from the track before it
// added many elements at once); a new element goes before those with an equal start.
const OrderCase kOrderCases[] = {
    {"apart, in time order", {{0, 1}, {0, 2}, {0, 3}}, {0, 1, 2}, {1, 2, 3}},
    {"apart, backwards", {{0, 3}, {0, 2}, {0, 1}}, {2, 1, 0}, {1, 2, 3}},
    {"coincident points", {{0, 5}, {0, 5}, {0, 5}, {0, 5}}, {3, 2, 1, 0}, {5, 5, 5, 5}},
    {"coincident lengths push on", {{2, 5}, {2, 5}, {2, 5}}, {2, 1, 0}, {5, 7, 9}},
    {"overlaps ripple", {{10, 0}, {10, 0}, {1, 5}, {1, 15}}, {1, 2, 0, 3}, {0, 10, 11, 21}},
    {"starts within the tolerance",
     {{0, 1.0}, {0, 1.000005}, {0, 1.0}, {0, 0.999995}, {0, 1.000009}},
     {3, 4, 2, 1, 0},
     {0.999995, 1.000009, 1.0, 1.000005, 1.0}},
    {"points under a long element", {{10, 0}, {0, 3}, {0, 3}, {0, 12}, {5, 3}, {0, 3}}, {0, 5, 4, 2, 1, 3},
     {0, 10, 10, 15, 15, 15}},
    {"a push a gap takes", {{2, 0}, {2, 3}, {2, 10}, {3, 0}, {0, 2}}, {3, 4, 0, 1, 2}, {0, 3, 3, 5, 10}},
    {"points at the end of a long element", {{10, 0}, {0, 5}, {0, 5}, {0, 5}, {0, 10}, {0, 10}},
     {0, 5, 4, 3, 2, 1}, {0, 10, 10, 10, 10, 10}},
    {"points and lengths at one time", {{1, 4}, {0, 4}, {1, 4}, {0, 4}, {1, 2}, {0, 9}}, {4, 3, 2, 1, 0, 5},
     {2, 4, 4, 5, 5, 9}},
    {"sums that round",
     {{0.1, 0.2}, {0.1, 0.2}, {0.3, 0.25}, {0, 0.3}, {0.05, 0.2000001}},
     {4, 1, 3, 2, 0},
     {0.20000009999999999, 0.2500001, 0.35000010000000004, 0.35000010000000004, 0.65000010000000008}},
};

/** The indexes of the track's elements in made, in track order. */
std::vector<int> OrderOf(const SSeqTrackEdit& track, const std::vector<SElementPtr>& made)
{
    std::vector<int> order;
    for (const SElementPtr& e : track.GetElementList())
        order.push_back(static_cast<int>(std::find(made.begin(), made.end(), e) - made.begin()));
    return order;
}

std::vector<double> StartsOf(const SSeqTrackEdit& track)
{
    std::vector<double> starts;
    for (const SElementPtr& e : track.GetElementList())
        starts.push_back(e->GetStart().GetSeconds());
    return starts;
}

/** An hour of file without audio behind it. */
class HourFile : public SSoundFile
{
public:
    HourFile() { SetFileLength(3600.0); }
};

/** A track node of file elements, named by their index, with each entry's start and duration. */
std::string TrackText(const std::vector<Entry>& entries)
{
    std::string text = R"(<Project><SeqTrack class="Edit" name="A"><usage>Audio</usage>)";
    char buffer[256];
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        std::snprintf(buffer, sizeof buffer,
                      R"(<Element type="FileBlock" name="%zu"><start>%.17g</start><length>%.17g</length>)"
                      R"(<duration>%.17g</duration><flags>0</flags><SoundFileIndex>1</SoundFileIndex></Element>)",
                      i, entries[i].start, entries[i].duration, entries[i].duration);
        text += buffer;
    }
    return text + "</SeqTrack></Project>";
}

TEST_F(AddOrderTest, ElementsAddedOneAfterAnotherKeepTheirOrder)
{
    for (const OrderCase& c : kOrderCases)
    {
        SCOPED_TRACE(c.what);
        // One at a time; all at once; the first half one at a time and the rest at once.
        for (std::size_t alone : {c.added.size(), std::size_t{0}, c.added.size() / 2})
        {
            SCOPED_TRACE(testing::Message() << alone << " added alone");
            SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
            std::vector<SElementPtr> made;
            std::vector<SSeqTrackEdit::Placement> rest;
            for (const Entry& e : c.added)
            {
                made.push_back(Clip(e.duration));
                if (made.size() <= alone)
                    track.AddElement(made.back(), e.start);
                else
                    rest.push_back({made.back(), e.start});
            }
            track.AddElements(rest);
            EXPECT_EQ(OrderOf(track, made), c.order);
            EXPECT_EQ(StartsOf(track), c.starts);
            for (const SElementPtr& e : made)
                EXPECT_EQ(e->GetTrack(), &track);
        }

        // A read of the track's node.
        HourFile file;
        SSoundFileMap files{{SString(u"1"), &file}};
        XmlDocument doc;
        ASSERT_TRUE(doc.Parse(TrackText(c.added)));
        SSeqTrackEdit read(SSeqTrackBase::eUsageAudio);
        ASSERT_TRUE(read.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[1]"), files, 101, false));
        std::vector<int> names;
        for (const SElementPtr& e : read.GetElementList())
            names.push_back(static_cast<int>(e->GetName(false).GetLongValue()));
        EXPECT_EQ(names, c.order) << "read";
        EXPECT_EQ(StartsOf(read), c.starts) << "read";
    }
}

// Starts that are no number, or elements already on the track: the same as one by one.
TEST_F(AddOrderTest, OddPlacementsGoAsOneByOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Entry> entries = {{0, 5}, {1, nan}, {0, 5}, {2, 1}, {0, nan}, {0, 5}, {1, 0}};
    for (const bool again : {false, true})
    {
        SSeqTrackEdit one(SSeqTrackBase::eUsageAudio);
        SSeqTrackEdit all(SSeqTrackBase::eUsageAudio);
        std::vector<SElementPtr> madeOne;
        std::vector<SElementPtr> madeAll;
        std::vector<SSeqTrackEdit::Placement> placements;
        for (const Entry& e : entries)
        {
            madeOne.push_back(Clip(e.duration));
            one.AddElement(madeOne.back(), e.start);
            madeAll.push_back(Clip(e.duration));
            placements.push_back({madeAll.back(), e.start});
        }
        if (again)
        {
            one.AddElement(madeOne[2], 0.5);
            placements.push_back({madeAll[2], 0.5});
        }
        all.AddElements(placements);
        EXPECT_EQ(OrderOf(all, madeAll), OrderOf(one, madeOne)) << again;
        ASSERT_EQ(all.GetNumElements(), one.GetNumElements());
        for (unsigned long i = 0; i < one.GetNumElements(); ++i)
        {
            const double a = all.GetElement(i)->GetStart().GetSeconds();
            const double b = one.GetElement(i)->GetStart().GetSeconds();
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << i << ": " << a << " " << b;
        }
    }
}

/** A point element that counts how often the overlap repair asks for its end. */
class CountedPoint : public TestClip
{
public:
    STime SnapAfterTime() const override
    {
        ++s_lAsked;
        return TestClip::SnapAfterTime();
    }
    static inline long s_lAsked = 0;
};

TEST_F(AddOrderTest, ElementsAtOneTimeCostTheSameEachHoweverMany)
{
    // Each new element goes before all those at its time; the repair after it used to walk to
    // the end of the list, asking every later element for its end: n²/2 questions in all.
    constexpr int kCount = 5000;
    SSeqTrackEdit track(SSeqTrackBase::eUsageMarkers);
    track.AddElement(Clip(2.0), 0.0);
    track.AddElement(Clip(1.0), 900.0);
    std::vector<SSeqTrackEdit::Placement> points;
    for (int i = 0; i < kCount; ++i)
        points.push_back({std::make_shared<CountedPoint>(), 300.0});
    CountedPoint::s_lAsked = 0;
    track.AddElements(points);
    EXPECT_LE(CountedPoint::s_lAsked, 3L * kCount);

    ASSERT_EQ(track.GetNumElements(), static_cast<unsigned long>(kCount + 2));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(track.GetElement(static_cast<unsigned long>(i + 1)), points[static_cast<std::size_t>(kCount - 1 - i)].element)
            << "the last added comes first, at " << i;
    EXPECT_EQ(track.GetElement(static_cast<unsigned long>(kCount + 1))->GetStart(), STime(900.0));
}

TEST_F(AddOrderTest, AReadOfManyMarkersAtOneTimeGivesThemLastFirst)
{
    constexpr int kCount = 20000;
    std::string text = R"(<Project><SeqTrack class="Edit" name="M"><usage>Markers</usage>)";
    text += R"(<Element type="Marker" name="before"><start>1</start></Element>)";
    for (int i = 0; i < kCount; ++i)
        text += R"(<Element type="Marker" name=")" + std::to_string(i) + R"("><start>60</start></Element>)";
    text += R"(<Element type="Marker" name="after"><start>120</start></Element></SeqTrack></Project>)";
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(text));
    SSoundFileMap files;
    SSeqTrackEdit track(SSeqTrackBase::eUsageMarkers);
    ASSERT_TRUE(track.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[1]"), files, 101, false));
    ASSERT_EQ(track.GetNumElements(), static_cast<unsigned long>(kCount + 2));
    EXPECT_EQ(track.GetElement(0)->GetName(false), SString(u"before"));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(track.GetElement(static_cast<unsigned long>(i + 1))->GetName(false), FromUtf8(std::to_string(kCount - 1 - i)))
            << i;
    EXPECT_EQ(track.GetElement(kCount + 1)->GetName(false), SString(u"after"));
    EXPECT_EQ(track.GetElement(kCount)->GetStart(), STime(60.0));
}
} // namespace
