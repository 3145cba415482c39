/*
 * Exercises a parameter track: a list of points ordered by start time, with a value range and
 * default taken from the usage flags and values interpolated between the points. Most tests build
 * a volume track through Volume, act on it, then compare the starts read back by Starts and single
 * values read by ValueAt. A constructed track already holds a default point at 0, so added points
 * begin at index 1 until a test clears or loads the track. Later tests place the track under a
 * parent and a project, where change messages are checked after Flush, and finally copy it and
 * send it through XML.
 */
#include "sequence/SequenceFixture.h"

#include <optional>

#include "sequence/automation/SParamTrack.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using ParamTrackTest = SequenceFixture;

// The cast brings the combined flags back to the enum type that the track's constructor takes.
// Both flags matter: the Param flag alone yields the empty range 0 to 0, as the first test shows.
constexpr auto kVolume = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume);
constexpr auto kPan = static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsagePan);

/** The starts of the track's points, in order. */
std::vector<double> Starts(const SParamTrackBase& track)
{
    std::vector<double> starts;
    // The starts are taken in list order and not sorted here, so comparing them with an ascending
    // vector also checks that the track inserts in order.
    for (const SParamPtr& point : track.GetParamList())
        starts.push_back(point->GetStart(true).GetSeconds());
    return starts;
}

float ValueAt(const SParamTrackBase& track, unsigned long n)
{
    // The index must exist and the point must be an SParam: GetParam gives null past the last
    // point, and neither the dereference nor the cast is checked.
    return static_cast<const SParam&>(*track.GetParam(n)).GetValue();
}

/** A volume track with points (start, value) besides its point at 0. */
std::unique_ptr<SParamTrack> Volume(std::initializer_list<std::pair<double, float>> points)
{
    auto track = std::make_unique<SParamTrack>(kVolume);
    // EXPECT is used because ASSERT macros need a function returning void. The points may come in
    // any order; the round-trip test passes 2.5 before 0.375.
    for (const auto& [start, value] : points)
        EXPECT_TRUE(track->AddParam(start, value, true)) << start;
    return track;
}

TEST_F(ParamTrackTest, UsageGivesRangeDefaultAndTheFirstPoint)
{
    // The last two rows give no usable kind, once with neither volume nor pan and once with both,
    // and fall back to range 0 to 0 and value 0.
    const struct
    {
        SSeqTrackBase::eTrackUsage usage;
        float minimum, maximum, value;
    } cases[] = {{kVolume, 0.0f, 2.0f, 1.0f},
                 {kPan, -1.0f, 1.0f, 0.0f},
                 {SSeqTrackBase::eUsageParam, 0.0f, 0.0f, 0.0f},
                 {static_cast<SSeqTrackBase::eTrackUsage>(kVolume | SSeqTrackBase::eUsagePan), 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SParamTrack track(c.usage);
        EXPECT_EQ(track.GetClass(), SSeqTrackBase::eTrackClassParam);
        EXPECT_EQ(track.GetValueRange().GetStart(), c.minimum) << std::hex << c.usage;
        EXPECT_EQ(track.GetValueRange().GetEnd(), c.maximum) << std::hex << c.usage;
        // The point comes from the constructor alone. The check has to stop the test on failure,
        // since the next lines dereference point 0.
        ASSERT_EQ(track.GetNumParams(), 1u);
        EXPECT_EQ(track.GetParam(0UL)->GetStart(true), STime(0.0));
        EXPECT_EQ(ValueAt(track, 0), c.value);
        // The length is the start of the last point, so a track with just its point at 0 has
        // length 0 and still is not empty.
        EXPECT_EQ(track.GetLength(), STime(0.0));
        EXPECT_FALSE(track.IsEmpty());
    }
}

TEST_F(ParamTrackTest, OnePointPerPosition)
{
    SParamTrack track(kVolume);
    EXPECT_FALSE(track.AddParam(0.000005, 0.5f, true)) << "within 1e-5 s of the point at 0";
    EXPECT_EQ(ValueAt(track, 0), 1.0f) << "the point there keeps its place";
    // 0.00002 s is twice the 1e-5 s tolerance away from the point at 0, so it counts as a position
    // of its own.
    EXPECT_TRUE(track.AddParam(0.00002, 0.5f, true));
    EXPECT_TRUE(track.AddParam(4.0, 0.25f, true));
    // Added after the point at 4.0 but expected before it in the list.
    EXPECT_TRUE(track.AddParam(2.0, 0.75f, true));
    EXPECT_EQ(Starts(track), (std::vector<double>{0.0, 0.00002, 2.0, 4.0}));
    EXPECT_FALSE(track.AddParam(SParamPtr()));
    EXPECT_EQ(track.GetLength(), STime(4.0));
}

TEST_F(ParamTrackTest, QualifiersPickThePoint)
{
    // With the default point the track holds starts 0, 2 and 4, which the table below refers to.
    const auto track = Volume({{2.0, 0.5f}, {4.0, 1.5f}});
    const std::optional<double> none;
    const struct
    {
        double t;
        SParamTrackBase::ePositionalQualifier q;
        std::optional<double> expected;
    } cases[] = {
        {2.0, SParamTrackBase::eParamAt, 2.0},          {2.000004, SParamTrackBase::eParamAt, 2.0},
        {3.0, SParamTrackBase::eParamAt, none},         {2.0, SParamTrackBase::eParamAtOrAfter, 2.0},
        {2.5, SParamTrackBase::eParamAtOrAfter, 4.0},   {4.5, SParamTrackBase::eParamAtOrAfter, none},
        {2.0, SParamTrackBase::eParamAfter, 4.0},       {1.999995, SParamTrackBase::eParamAfter, 4.0},
        {2.0, SParamTrackBase::eParamAtOrBefore, 2.0},  {3.0, SParamTrackBase::eParamAtOrBefore, 2.0},
        {-1.0, SParamTrackBase::eParamAtOrBefore, none}, {2.0, SParamTrackBase::eParamBefore, 0.0},
        {0.0, SParamTrackBase::eParamBefore, none},     {9.0, SParamTrackBase::eParamBefore, 4.0},
        {2.0, static_cast<SParamTrackBase::ePositionalQualifier>(5), none},
    };
    for (const auto& c : cases)
    {
        const SParamPtr point = track->GetParam(c.t, c.q, true);
        // A null result becomes an empty optional, so finding no point compares like any other
        // expected value.
        const std::optional<double> start =
            point != nullptr ? std::optional<double>(point->GetStart(true).GetSeconds()) : std::nullopt;
        EXPECT_EQ(start, c.expected) << c.t << " q" << c.q;
    }
    // Three points have indices 0 to 2, so 3 is the first index past the end and gives null
    // instead of failing.
    EXPECT_EQ(track->GetParam(3UL), nullptr);
    EXPECT_EQ(track->GetNextParam(track->GetParam(2UL)), nullptr);
    EXPECT_EQ(track->GetNextParam(SParamPtr()), nullptr);
    EXPECT_EQ(track->GetNextParam(*track->GetParam(0UL)), track->GetParam(1UL));
}

TEST_F(ParamTrackTest, ValuesAreLinearBetweenPointsAndFlatAfterTheLast)
{
    auto track = Volume({{2.0, 0.5f}, {4.0, 1.5f}});
    // At 3.0 the value is halfway from 0.5 to 1.5, giving 1.0. At 1.0 it is halfway from the
    // default 1.0 at 0 to 0.5, giving 0.75. At 2.5 it is a quarter of the way from 0.5 to 1.5,
    // again 0.75. Past 4.0 the last value 1.5 holds.
    const struct
    {
        double t;
        float value;
    } cases[] = {{3.0, 1.0f}, {5.0, 1.5f}, {2.0, 0.5f}, {4.0, 1.5f}, {1.0, 0.75f}, {2.5, 0.75f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(track->GetParamValue(c.t, true), c.value) << c.t;

    // A track read from a file may hold no point at all: every reader takes the default.
    track->ClearAllParams();
    EXPECT_TRUE(track->IsEmpty());
    EXPECT_EQ(track->GetParamValue(3.0, true), 1.0f);
    EXPECT_EQ(track->GetFirstParamValue(), 1.0f);
    // The pan track answers 0.0 where the volume track answers 1.0.
    EXPECT_EQ(SParamTrack(kPan).GetFirstParamValue(), 0.0f);
}

TEST_F(ParamTrackTest, ToggleRemovesOrMakesAPointAndKeepsOneAtZero)
{
    auto track = Volume({{2.0, 0.5f}});
    // Selecting the point at 2.0 first lets the test see the toggle take that selection away.
    track->GetParam(1UL)->SetSelected(true);
    EXPECT_TRUE(track->ToggleParam(3.0, true));
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 2.0, 3.0}));
    EXPECT_EQ(ValueAt(*track, 2), 0.5f) << "the value of the last point before it";
    EXPECT_TRUE(track->GetParam(2UL)->IsSelected());
    EXPECT_FALSE(track->GetParam(1UL)->IsSelected()) << "only the new point is selected";

    // 2.000001 falls within the tolerance of the point at 2.0, so the toggle removes that point
    // instead of adding one beside it.
    EXPECT_TRUE(track->ToggleParam(2.000001, true));
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 3.0}));

    // The value is moved off the default so that a fresh default point can be told from the old
    // point left in place.
    static_cast<SParam&>(*track->GetParam(0UL)).SetValue(0.2f);
    EXPECT_TRUE(track->ToggleParam(0.0, true));
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(ValueAt(*track, 0), 1.0f) << "a default point replaces the point at 0";

    // At 0 there is already a point, so it is replaced once more and the count stays at 2.
    EXPECT_TRUE(track->ToggleParam(-5.0, true)) << "clamped to 0";
    EXPECT_EQ(track->GetNumParams(), 2u);
}

TEST_F(ParamTrackTest, ValueChangesAreClampedToTheRange)
{
    SParamTrack volume(kVolume), pan(kPan);
    // The references stay usable after the temporary pointers are gone because the tracks still
    // hold the points.
    auto& v = static_cast<SParam&>(*volume.GetParam(0UL));
    auto& p = static_cast<SParam&>(*pan.GetParam(0UL));
    // The return value is the value after clamping, here 3.0 cut to the volume maximum 2.0, so a
    // caller can see what was really stored.
    EXPECT_EQ(volume.ChangeParamValue(v, 3.0f), 2.0f);
    EXPECT_EQ(v.GetValue(), 2.0f);
    EXPECT_EQ(pan.ChangeParamValue(p, -2.0f), -1.0f);
    EXPECT_EQ(p.GetValue(), -1.0f);
    EXPECT_EQ(volume.ChangeParamValue(v, 0.5f), 0.5f);
    // The range is applied by the track's ChangeParamValue and not by the point, so 7.0 stays
    // although the volume range ends at 2.0.
    EXPECT_TRUE(v.SetValue(7.0f)) << "SetValue stores what it is given";
    EXPECT_EQ(v.GetValue(), 7.0f);
}

TEST_F(ParamTrackTest, DraggingASegmentsEnd)
{
    // The length counts from the point, so the dragged end lands at point plus length: 2.0 with
    // 5.0 ends at 7.0. Growing moves the last point that the segment reaches and drops those in
    // between. Lengths of zero or less change nothing.
    const struct
    {
        double point, length;
        bool result;
        std::vector<double> starts;
    } cases[] = {
        {2.0, 5.0, true, {0.0, 2.0, 7.0}},      // grows over 4: 6 moves to 7, 4 goes
        {2.0, 1.0, true, {0.0, 2.0, 3.0, 6.0}}, // shrinks: 4 moves to 3
        {2.0, 3.0, true, {0.0, 2.0, 5.0, 6.0}}, // grows to 5: 4 moves there
        {2.0, 2.0, false, {0.0, 2.0, 4.0, 6.0}}, // already ends there
        {2.0, 0.0, false, {0.0, 2.0, 4.0, 6.0}},
        {2.0, -1.0, false, {0.0, 2.0, 4.0, 6.0}},
        {6.0, 1.0, false, {0.0, 2.0, 4.0, 6.0}}, // the last point would move itself
        {0.0, 9.0, true, {0.0, 9.0}},           // 6 moves to 9, 2 and 4 go
    };
    for (const auto& c : cases)
    {
        // Each case needs a fresh track, because a successful drag moves and removes points.
        auto track = Volume({{2.0, 0.5f}, {4.0, 1.0f}, {6.0, 1.5f}});
        const SParamPtr point = track->GetParam(c.point, SParamTrackBase::eParamAt, true);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(track->SetParamLength(*point, c.length), c.result) << c.point << " + " << c.length;
        EXPECT_EQ(Starts(*track), c.starts) << c.point << " + " << c.length;
    }
    SParamTrack single(kVolume);
    EXPECT_FALSE(single.SetParamLength(*single.GetParam(0UL), 1.0)) << "one point has no segment end to drag";
}

TEST_F(ParamTrackTest, SlidingKeepsThePointAtZeroAndRefusesOccupiedPlaces)
{
    auto track = Volume({{2.0, 0.5f}, {4.0, 1.0f}});
    // These pointers keep the points alive after a refused slide has taken them off the track.
    const SParamPtr zero = track->GetParam(0UL), two = track->GetParam(1UL), four = track->GetParam(2UL);
    EXPECT_FALSE(track->SlideParam(zero, 1.0, true));
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 2.0, 4.0}));
    // Sliding from 2.0 past 4.0 reorders the list, so the same point object is found at index 2
    // afterwards and still belongs to the track.
    EXPECT_TRUE(track->SlideParam(two, 5.0, true));
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 4.0, 5.0}));
    EXPECT_EQ(track->GetParam(2UL), two);
    EXPECT_EQ(two->GetParentTrack(), track.get());
    // A false result does not mean an unchanged track: the point has left its old place at 5.0 and
    // is not put back.
    EXPECT_FALSE(track->SlideParam(two, 4.000001, true)) << "a point already sits there";
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 4.0})) << "the slid point is off the track";
    EXPECT_FALSE(track->SlideParam(four, -3.0, true)) << "clamped onto the point at 0";
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0}));
    EXPECT_FALSE(track->SlideParam(SParamPtr(), 1.0, true));
}

TEST_F(ParamTrackTest, ClearingRanges)
{
    auto track = Volume({{2.0, 0.5f}, {4.0, 1.0f}, {6.0, 1.5f}});
    // Both bounds lie 5e-6 s before a point. The tolerance treats them as 2.0 and 6.0, so the
    // point at 2.0 is removed as the included start and the one at 6.0 stays as the excluded end.
    track->ClearParams(SRangeTime(1.999995, 5.999995), true);
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 6.0})) << "start included, a point at the end stays";
    track->ClearParamsAfter(5.999995, true);
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0, 6.0})) << "within 1e-5 s is not after";
    // The point at 0 is at the given time and not after it, so it survives while 6.0 goes.
    track->ClearParamsAfter(0.0, true);
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0}));
    track->ClearParams(SRangeTime(0.0, 1.0), true);
    EXPECT_TRUE(track->IsEmpty()) << "a range clear adds no default point";
    track->AddParam(3.0, 0.5f, true);
    // Without a range the clear removes the point at 3.0 and puts a default point at 0, unlike the
    // range form above.
    track->ClearParams();
    EXPECT_EQ(Starts(*track), (std::vector<double>{0.0}));
    EXPECT_EQ(ValueAt(*track, 0), 1.0f);

    // Holding the old point lets the test compare it with its replacement and see that its parent
    // is reset.
    const SParamPtr zero = track->GetParam(0UL);
    EXPECT_TRUE(track->DetachParam(zero));
    EXPECT_EQ(track->GetNumParams(), 1u) << "a default point comes back";
    EXPECT_NE(track->GetParam(0UL), zero);
    EXPECT_EQ(zero->GetParentTrack(), nullptr) << "a removed point forgets the track";
    EXPECT_FALSE(track->DetachParam(zero)) << "no longer on the track";
    // DetachParam brings back a default point when the last one goes; DeleteParam leaves the track
    // empty.
    EXPECT_TRUE(track->DeleteParam(track->GetParam(0UL)));
    EXPECT_TRUE(track->IsEmpty()) << "deleting runs no repair";
}

TEST_F(ParamTrackTest, LockingDeselectsAndRefusesSelection)
{
    auto track = Volume({{2.0, 0.5f}});
    track->SetAllParamsSelected(true);
    EXPECT_TRUE(track->GetParam(0UL)->IsSelected());
    // Locking clears the selection already there, and the calls below show that neither the point
    // nor the track can select again while the lock holds.
    EXPECT_TRUE(track->SetLocked(true));
    EXPECT_FALSE(track->GetParam(0UL)->IsSelected());
    EXPECT_FALSE(track->GetParam(1UL)->IsSelected());
    EXPECT_FALSE(track->GetParam(1UL)->SetSelected(true));
    track->SetOnlyParamSelected(track->GetParam(1UL));
    EXPECT_FALSE(track->GetParam(1UL)->IsSelected());
    EXPECT_TRUE(track->SetLocked(false));
    track->SetOnlyParamSelected(track->GetParam(1UL));
    EXPECT_TRUE(track->GetParam(1UL)->IsSelected());
    EXPECT_FALSE(track->GetParam(0UL)->IsSelected());
}

TEST_F(ParamTrackTest, SegmentsEndAtTheNextPointOrTheProjectsEnd)
{
    // Declared before root, so the project is destroyed after the track that is given its address.
    TestProject project;
    project.m_End = 90.0;
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    SParamTrack& volume = *root.GetVolumeTrack();
    volume.AddParam(10.0, 0.5f, true);
    const SParamPtr zero = volume.GetParam(0UL), last = volume.GetParam(1UL);
    // A segment ends where the next point starts, here at 10.0.
    EXPECT_EQ(zero->GetEnd(true), STime(10.0));
    EXPECT_EQ(zero->GetLength(), STime(10.0));
    EXPECT_EQ(last->GetEnd(true).GetSeconds(), kInfinityEnd) << "without a project";
    root.SetParentProject(&project);
    EXPECT_EQ(last->GetEnd(true), STime(90.0));
    EXPECT_EQ(last->GetEnd(false), STime(90.0));
    // The length stays at kInfinityEnd although the end is now 90.0, so for the last point it must
    // not be taken as end minus start.
    EXPECT_EQ(last->GetLength().GetSeconds(), kInfinityEnd) << "no owner element";
    // Time within a point counts from its start: 12.0 minus 10.0 is 2.0.
    EXPECT_EQ(last->TrackTime2ParamTime(12.0), STime(2.0));
    SParam loose(3.0);
    EXPECT_EQ(loose.GetEnd(true).GetSeconds(), kInfinityEnd);
    // A point on no track leaves the time as it is; its own start of 3.0 is not subtracted.
    EXPECT_EQ(loose.TrackTime2ParamTime(12.0), STime(12.0));
}

TEST_F(ParamTrackTest, PointChangesReachListenersThroughTheTrack)
{
    TestProject project;
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    root.SetParentProject(&project);
    const auto audio = std::static_pointer_cast<SSeqTrack>(
        root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
    SParamTrack& volume = *audio->GetVolumeTrack();
    // Flushing before the recorder exists keeps messages from the setup out of what it records.
    Flush();
    AnnouncementRecorder recorder;

    volume.AddParam(5.0, 0.5f, true);
    Flush();
    // The check must stop the test when nothing was recorded, because calling back on an empty
    // vector is undefined.
    ASSERT_FALSE(recorder.FlagsOf(&volume).empty());
    EXPECT_EQ(recorder.FlagsOf(&volume).back(), SChanges::kChangedBit | SParamBase::kChangeAdded);
    ASSERT_FALSE(recorder.FlagsOf(audio.get()).empty());
    // The mask ignores other bits that the parent track's message may carry.
    EXPECT_EQ(recorder.FlagsOf(audio.get()).back() & SParamBase::kChangeAdded, SParamBase::kChangeAdded)
        << "point flags pass up unchanged";

    // Old records are dropped so that the empty result below can only refer to the removal.
    recorder.m_Seen.clear();
    volume.DetachParam(volume.GetParam(1UL));
    EXPECT_EQ(recorder.FlagsOf(&volume), std::vector<std::uint32_t>{}) << "the track learns of it before its message";
    Flush();
    ASSERT_FALSE(recorder.FlagsOf(&volume).empty());
    EXPECT_NE(recorder.FlagsOf(&volume).back() & SParamBase::kChangeRemoving, 0u);
}

TEST_F(ParamTrackTest, CopiesTakeThePointsAndTheUsage)
{
    auto track = Volume({{2.0, 0.5f}, {4.0, 1.5f}});
    track->GetParam(1UL)->SetSelected(true);
    const auto copy = std::static_pointer_cast<SParamTrack>(track->MakeCopy());
    EXPECT_EQ(copy->GetUsage(), kVolume);
    EXPECT_EQ(copy->GetDefaultValue(), 1.0f);
    EXPECT_EQ(Starts(*copy), Starts(*track));
    // The copy has point objects of its own whose parent is the copy, so editing one track leaves
    // the other's points alone.
    EXPECT_NE(copy->GetParam(1UL), track->GetParam(1UL));
    EXPECT_EQ(copy->GetParam(1UL)->GetParentTrack(), copy.get());
    EXPECT_TRUE(copy->GetParam(1UL)->IsSelected());
    EXPECT_EQ(ValueAt(*copy, 2), 1.5f);

    SParamTrack pan(kPan);
    // Copying into an existing pan track replaces its usage and default as well as its points, so
    // the default goes from 0.0 to 1.0.
    pan.CopyInternally(track.get());
    EXPECT_EQ(pan.GetUsage(), kVolume);
    EXPECT_EQ(pan.GetDefaultValue(), 1.0f);
    EXPECT_EQ(Starts(pan), Starts(*track));
    EXPECT_EQ(ValueAt(pan, 1), 0.5f);
}

TEST_F(ParamTrackTest, PointsRoundTripThroughTheProjectFile)
{
    // The points are given out of order but written by start, so in the one-based paths below
    // Param[1] is the default point, Param[2] the one at 0.375 and Param[3] the one at 2.5.
    auto track = Volume({{2.5, 0.5f}, {0.375, 1.75f}});
    track->SetName(SString(u"Volume"));
    track->GetParam(1UL)->SetSelected(true);
    SSoundFileMap files;
    XmlDocument first;
    // The first argument chooses the direction: false writes the track, true reads it.
    ASSERT_TRUE(track->Serialize(false, &first.Db(), first.Root(), files, 101, false));
    EXPECT_EQ(first.Count(u"/Project/SeqTrack[@class='Param']/Param"), 3u);
    EXPECT_EQ(first.Db().GetValueString(SString(u"/Project/SeqTrack/Param[3]/value")), SString(u"0.5000000000"));
    EXPECT_EQ(first.Db().GetAttributeString(SString(u"selected"), first.Find(u"/Project/SeqTrack/Param[2]")),
              SString(u"true"));
    const std::string text = first.Text();

    XmlDocument second;
    ASSERT_TRUE(second.Parse(text));
    // Starting without a usage ensures that the usage and default checked below come from the
    // file.
    SParamTrack loaded(SSeqTrackBase::eUsageNone);
    ASSERT_TRUE(loaded.Serialize(true, &second.Db(), second.Find(u"/Project/SeqTrack"), files, 101, false));
    EXPECT_EQ(loaded.GetUsage(), kVolume);
    EXPECT_EQ(loaded.GetDefaultValue(), 1.0f) << "the usage read gives the range";
    EXPECT_EQ(Starts(loaded), Starts(*track));
    EXPECT_FLOAT_EQ(loaded.GetParamValue(1.0, true), track->GetParamValue(1.0, true));
    XmlDocument third;
    ASSERT_TRUE(loaded.Serialize(false, &third.Db(), third.Root(), files, 101, false));
    // Writing the loaded track must give the same text, which also covers fields not compared one
    // by one.
    EXPECT_EQ(third.Text(), text);
}

TEST_F(ParamTrackTest, ATrackNodeWithoutPointsLoadsNone)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Param" locked="true"><usage>Param</usage><usage>Volume</usage>)"
                          R"(<Param selected="true"><start>1.0</start><value>0.5</value></Param></SeqTrack>)"
                          R"(<SeqTrack class="Param"><usage>Param</usage><usage>Volume</usage></SeqTrack></Project>)"));
    SSoundFileMap files;
    // Both tracks start with their default point at 0, so the checks below also show that loading
    // drops it.
    SParamTrack locked(kVolume), empty(kVolume);
    ASSERT_TRUE(locked.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[1]"), files, 101, false));
    EXPECT_TRUE(locked.IsLocked());
    EXPECT_EQ(Starts(locked), (std::vector<double>{1.0})) << "no default point is added when loading";
    EXPECT_TRUE(locked.GetParam(0UL)->IsSelected()) << "read before it joined the locked track";
    ASSERT_TRUE(empty.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[2]"), files, 101, false));
    // The node has no points and the track stays empty, so the readers below answer with the
    // volume default 1.0.
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetFirstParamValue(), 1.0f);
    EXPECT_EQ(empty.GetParamValue(10.0, true), 1.0f);
}
} // namespace
