// Mix points written into the layer tracks' volume, and the mix track's handling of changes.
#include "sequence/cues/CueFixture.h"

#include <cmath>

#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/mix/SMixTrack.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace mix_propagation_test
{
using namespace cues;
using MixPropagationTest = CueFixture;

/** The (time, gain) points of a volume track. */
std::vector<std::pair<double, float>> Points(SParamTrack& volume)
{
    std::vector<std::pair<double, float>> points;
    for (const SParamPtr& point : volume.GetParamList())
        points.emplace_back(point->GetStart(true).GetSeconds(), static_cast<const SParam&>(*point).GetValue());
    return points;
}

/** Compares volume points within 1e-6 s and 1e-6 of gain. */
void ExpectPoints(const std::vector<std::pair<double, float>>& got, const std::vector<std::pair<double, float>>& want,
                  const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << what << ", point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << what << ", point " << i;
    }
}

TEST_F(MixPropagationTest, MixPointsHoldTheirGainUntilTheTransitionAndRampIntoTheNext)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    std::shared_ptr<SSeqElementBlock> block =
        SSeqElementBlock::Make(SRangeTime(0.0, 12.0), &m_Cue);
    group->AddElement(block, 2.0);
    SMixTrack* mix = block->GetMixTrackAsMix();
    ASSERT_NE(mix, nullptr) << "made on the group track";
    ASSERT_TRUE(mix->AddParam(3.0, 1UL, true));   // "Drums" 1/0/0 from 3 s in element time
    ASSERT_TRUE(mix->AddParam(8.0, 2UL, true));   // "Half" from 8 s
    Flush();

    const auto* first = static_cast<const SMixParam*>(mix->GetParam(0UL).get());
    EXPECT_EQ(first->GetTransitionDuration(), STime(2.0));
    SLayerMix at;
    const struct
    {
        double t;       // project time
        float layer2;
    } samples[] = {{2.0, 1.0f}, {3.0, 1.0f}, {4.0, 0.5f}, {4.5, 0.25f}, {5.0, 0.0f}};
    for (const auto& s : samples)
    {
        first->CalcMixAtTime(s.t, at);
        EXPECT_NEAR(at.GetLayerValue(2), s.layer2, 1e-6) << s.t;
    }

    // The element sits at 2 s: points at 2, 2.99 (held), 5, 7.99 (Drums held), 10 and 14 (Half).
    const std::vector<SSeqTrack*> layers = Layers(*group);
    ASSERT_EQ(layers.size(), 3u);
    const std::vector<std::pair<double, float>> layer2{{0.0, 1.0f}, {2.0, 1.0f}, {2.99, 1.0f}, {5.0, 0.0f},
                                                       {7.99, 0.0f}, {10.0, 0.5f}, {14.0, 0.5f}};
    ExpectPoints(Points(*layers[1]->GetVolumeTrack()), layer2, "layer 2");
    const std::vector<std::pair<double, float>> layer1{{0.0, 1.0f}, {2.0, 1.0f}, {2.99, 1.0f}, {5.0, 1.0f},
                                                       {7.99, 1.0f}, {10.0, 0.5f}, {14.0, 0.5f}};
    ExpectPoints(Points(*layers[0]->GetVolumeTrack()), layer1, "layer 1");

    // Without insert only the segments are cleared: the point at 0 comes back, and the one at
    // the element's end, where the last segment ends, stays.
    mix->PropagateIntoLayer(*layers[2], 3, false);
    const std::vector<std::pair<double, float>> cleared{{0.0, 1.0f}, {14.0, 0.5f}};
    ExpectPoints(Points(*layers[2]->GetVolumeTrack()), cleared, "layer 3");
}

TEST_F(MixPropagationTest, AddedPointsKeepHalfASecondApartAndOffTheElementsEnd)
{
    std::shared_ptr<SSeqTrack> group = GroupTrack();
    std::shared_ptr<SSeqElementBlock> block = SSeqElementBlock::Make(SRangeTime(0.0, 10.0), &m_Cue);
    group->AddElement(block, 0.0);
    SMixTrack* mix = block->GetMixTrackAsMix();
    ASSERT_NE(mix, nullptr);
    Flush();

    ASSERT_TRUE(mix->AddParam(4.0, 1UL, true));
    ASSERT_TRUE(mix->AddParam(4.3, 2UL, true));
    ASSERT_TRUE(mix->AddParam(9.7, 2UL, true));
    Flush();
    std::vector<double> starts;
    for (const SParamPtr& point : mix->GetParamList())
        starts.push_back(point->GetStart(true).GetSeconds());
    ASSERT_EQ(starts.size(), 3u) << "the point 0.3 s before the end is gone";
    EXPECT_DOUBLE_EQ(starts[0], 0.0);
    EXPECT_DOUBLE_EQ(starts[1], 4.0);
    EXPECT_NEAR(starts[2], 4.5, 1e-9) << "the 0.3 s segment grew to 0.5 s";
}

TEST_F(MixPropagationTest, AnUnownedMixTrackStillLengthensShortSegments)
{
    SMixTrack mix(&m_Cue);
    ASSERT_TRUE(mix.AddParam(2.0, 1UL, true));
    ASSERT_TRUE(mix.AddParam(2.2, 1UL, true));
    Flush();
    ASSERT_EQ(mix.GetNumParams(), 3u);
    EXPECT_NEAR(mix.GetParam(2UL)->GetStart(true).GetSeconds(), 2.5, 1e-9);
}
} // namespace

} // namespace mix_propagation_test
