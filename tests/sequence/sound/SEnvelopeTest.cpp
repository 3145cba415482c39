/*
 * Checks the fade arithmetic of SEnvelope and the way SSoundClip moves its edges to make room for
 * a crossfade. The envelope tests compare sampled values with hand-computed ramps, then cut a
 * sub-envelope out of a larger one and compare both at the same absolute times. The clip test
 * starts from one clip and changes copies of it, so each case begins from the same timings.
 */
#include <gtest/gtest.h>

#include "sequence/sound/SEnvelope.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
SEnvelope Envelope(double start, double end, double fadeIn, double fadeOut)
{
    SEnvelope envelope;
    envelope.SetRange(start, end);
    envelope.SetFadeIn(fadeIn);
    envelope.SetFadeOut(fadeOut);
    return envelope;
}

TEST(SEnvelope, ValuesAlongTheFades)
{
    EXPECT_FLOAT_EQ(SEnvelope().GetValueAtTime(3.0), 1.0f) << "inactive";
    SEnvelope zeroFades = Envelope(0, 10, 0, 0);
    EXPECT_FALSE(zeroFades.IsActive());
    EXPECT_FLOAT_EQ(zeroFades.GetValueAtTime(0.0), 1.0f);

    const SEnvelope in = Envelope(0, 10, 1, 0);
    // The two 6 s fades overlap in a 10 s range, the fade-out starting at 4 s. At 5 s it is 1 s
    // in, giving 1 - 1/6; at 2 s only the fade-in applies, giving 2/6.
    const SEnvelope both = Envelope(0, 10, 6, 6);
    SEnvelope level = Envelope(0, 10, 2, 2);
    // The mid level scales the ramps too: 1 s into a 2 s fade gives 0.5 * 0.5 = 0.25.
    level.SetMidLevel(0.5f);
    const struct
    {
        const SEnvelope* envelope;
        double t;
        float value;
    } cases[] = {
        {&in, 0.5, 0.5f},  {&in, 5.0, 1.0f},   {&in, -1.0, 0.0f},   // clamped to the start
        {&in, 12.0, 1.0f},                                          // clamped to the end, no fade-out
        {&both, 5.0, 1.0f - 1.0f / 6.0f},                           // overlapping fades: the fade-out wins
        {&both, 2.0, 2.0f / 6.0f},
        {&level, 1.0, 0.25f}, {&level, 5.0, 0.5f}, {&level, 9.0, 0.25f}, {&level, 10.0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.envelope->GetValueAtTime(c.t), c.value, 1e-6) << c.t;
}

TEST(SEnvelope, SubEnvelopeCarriesTheRampBetweenItsEnds)
{
    // The fade-in ends at 3 s, so a part starting at 2 s begins at level 2/3 and has 1 s of fade
    // left.
    const SEnvelope whole = Envelope(0, 10, 3, 0);
    SEnvelope sub;
    sub.SetRange(2, 4);
    whole.GetSubEnvelope(sub);
    EXPECT_TRUE(sub.IsActive());
    EXPECT_FALSE(sub.IsCrossfade());
    EXPECT_NEAR(sub.GetStartLevel(), whole.GetValueAtTime(2.0), 1e-6);
    EXPECT_EQ(sub.GetFadeIn(), STime(1.0));
    EXPECT_FLOAT_EQ(sub.GetFirstMidLevel(), 1.0f);
    EXPECT_EQ(sub.GetFadeOut(), STime(0.0));
    EXPECT_FLOAT_EQ(sub.GetSecondMidLevel(), whole.GetValueAtTime(4.0));

    // Cut from the middle of a long fade-out: the exact ramp between the two values.
    const SEnvelope fadingOut = Envelope(0, 10, 0, 8);
    // The fade-out starts at 2 s, so the levels at 4 s and 6 s are 0.75 and 0.5. With no fade-in,
    // the two mid levels alone carry the slope, which passes 0.625 at 5 s.
    SEnvelope middle;
    middle.SetRange(4, 6);
    fadingOut.GetSubEnvelope(middle);
    EXPECT_EQ(middle.GetFadeIn(), STime(0.0));
    EXPECT_FLOAT_EQ(middle.GetFirstMidLevel(), fadingOut.GetValueAtTime(4.0));
    EXPECT_FLOAT_EQ(middle.GetSecondMidLevel(), fadingOut.GetValueAtTime(6.0));
    EXPECT_NEAR(middle.GetValueAtTime(5.0), fadingOut.GetValueAtTime(5.0), 1e-6);

    SEnvelope outside;
    // Starts inside the 0 to 10 s envelope but ends past it.
    outside.SetRange(8, 12);
    outside.SetMidLevel(0.3f);
    fadingOut.GetSubEnvelope(outside);
    EXPECT_FLOAT_EQ(outside.GetFirstMidLevel(), 0.3f) << "a range not inside leaves the sub-envelope alone";

    SEnvelope inactive;
    inactive.SetRange(0, 10);
    SEnvelope flat;
    flat.SetRange(1, 2);
    flat.SetMidLevel(0.3f);
    inactive.GetSubEnvelope(flat);
    EXPECT_FALSE(flat.IsActive()) << "the part of an inactive envelope is inactive";
    EXPECT_FLOAT_EQ(flat.GetFirstMidLevel(), 1.0f);
    EXPECT_EQ(flat.GetRange().GetStart(), STime(1.0)) << "the range stays";
    EXPECT_EQ(flat.GetRange().GetEnd(), STime(2.0));
}

TEST(SSoundClip, StopEqualityAndCrossfades)
{
    SSoundClip clip;
    clip.SetDestination(10.0);
    clip.SetSourceRange(2.0, 6.0);
    EXPECT_EQ(clip.GetStop(), STime(14.0));

    SSoundClip same = clip;
    // Time comparison has a tolerance, so a shift of 4 microseconds still counts as equal.
    same.SetDestination(10.000004);
    same.GetEnvelope().SetMidLevel(0.2f);
    EXPECT_TRUE(same == clip) << "envelopes are not compared";
    SSoundFile file;
    same.SetSourceFile(&file);
    EXPECT_FALSE(same == clip);

    SSoundClip second = clip;
    // Half of the crossfade goes before the cut: destination and source start both move back 0.5
    // s, which keeps the audio aligned and the stop at 14 s.
    second.SlideEarlierForCrossfadeIn(1.0);
    EXPECT_EQ(second.GetDestination(), STime(9.5));
    EXPECT_EQ(second.GetSourceRange().GetStart(), STime(1.5));
    EXPECT_EQ(second.GetStop(), STime(14.0));
    EXPECT_EQ(second.GetEnvelope().GetFadeIn(), STime(1.0));
    EXPECT_TRUE(second.GetEnvelope().IsCrossfade());
    EXPECT_EQ(second.GetEnvelope().GetRange().GetStart(), STime(9.5));

    SSoundClip first = clip;
    // The other half goes after the cut, so only the source end and the stop move, by 0.5 s.
    first.ExtendForCrossfadeOut(1.0);
    EXPECT_EQ(first.GetSourceRange().GetEnd(), STime(6.5));
    EXPECT_EQ(first.GetStop(), STime(14.5));
    EXPECT_EQ(first.GetEnvelope().GetFadeOut(), STime(1.0));
    EXPECT_TRUE(first.GetEnvelope().IsActive());
    EXPECT_EQ(first.GetEnvelope().GetRange().GetEnd(), STime(14.5));

    SSoundClip noFade = clip;
    // A zero length still marks the envelope as a crossfade, but without a fade it stays inactive.
    noFade.ExtendForCrossfadeOut(0.0);
    EXPECT_FALSE(noFade.GetEnvelope().IsActive());
    EXPECT_TRUE(noFade.GetEnvelope().IsCrossfade());
}
} // namespace
