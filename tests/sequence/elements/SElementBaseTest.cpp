/*
 * Checks how a sequence element keeps its times, fades, name, gain, sound file and fade handles
 * consistent, and which kinds the factory can make. A setter changes the element at once and
 * raises change flags, while work that depends on the change can wait until it is handled. Tests
 * that look at the flags therefore call Flush after their setup, so that only the setter under
 * test can have raised what they read. Times about 1e-5 s apart count as equal, and many of the
 * odd-looking numbers sit just inside or outside that limit.
 */
#include "sequence/SequenceFixture.h"

#include "sequence/elements/SElementFactory.h"
#include "sequence/sound/SEnvelope.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using ElementTest = SequenceFixture;

TEST_F(ElementTest, FadesAreClampedToTheDurationAndShortenTheOtherFade)
{
    const struct
    {
        // The fade being set wins and the other gives way. With 10 s and a right fade of 8 s, a
        // left fade of 3 s leaves 10 - 3 = 7 s for the right one. A right fade of 8 s against a
        // left one of 4 s leaves 2 s in the same way.
        double left, right;   // fades before
        bool setLeft;         // which fade is set
        double value;
        double expectLeft, expectRight;
        bool changed;
    } cases[] = {
        {0, 8, true, 3, 3, 7, true},              // left 3 on a 10 s element whose right fade is 8 s
        {0, 8, true, 12, 10, 0, true},            // longer than the duration: the duration, the other 0
        {0, 0, false, 15, 0, 10, true},
        {3, 0, false, 15, 0, 10, true},
        {4, 0, false, 8, 2, 8, true},
        {3, 0, true, -1, 0, 0, true},             // negative becomes 0
        {0, 0, true, -2, 0, 0, false},            // ... which is no change
        {2, 0, true, 2.000005, 2, 0, false},      // within 1e-5 s of the current fade
        {2, 3, false, 3, 2, 3, false},
    };
    for (const auto& c : cases)
    {
        auto e = Clip(10.0);
        // Each pair of starting fades adds up to no more than 10 s, so the setup itself does not
        // shorten either of them.
        e->SetLeftFadeLength(c.left);
        e->SetRightFadeLength(c.right);
        // Clears the flags raised by the two setup calls. Without this the flag check below would
        // also see a change in the rows that expect none.
        Flush();
        const bool changed = c.setLeft ? e->SetLeftFadeLength(c.value) : e->SetRightFadeLength(c.value);
        const std::string what = std::string(c.setLeft ? "left " : "right ") + std::to_string(c.value);
        EXPECT_EQ(changed, c.changed) << what;
        EXPECT_EQ(e->GetLeftFadeLength(), STime(c.expectLeft)) << what;
        EXPECT_EQ(e->GetRightFadeLength(), STime(c.expectRight)) << what;
        // The content flag must agree with the returned value, so a caller may rely on either one.
        EXPECT_EQ((e->GetChangeFlags() & SElementBase::kChangeContent) != 0, c.changed) << what;
    }
}

TEST_F(ElementTest, ShorterDurationHalvesFadesThatNoLongerFit)
{
    auto e = Clip(10.0);
    e->SetLeftFadeLength(4.0);
    e->SetRightFadeLength(5.0);
    // The fades of 4 s and 5 s need 9 s but only 6 s are left, so each becomes half of the new
    // duration, 3 s. They are not scaled in proportion.
    EXPECT_TRUE(e->SetDuration(6.0));
    EXPECT_EQ(e->GetLeftFadeLength(), STime(3.0));
    EXPECT_EQ(e->GetRightFadeLength(), STime(3.0));

    // Fades of 1 s and 2 s still fit into 6 s and stay as they are.
    auto fits = Clip(10.0);
    fits->SetLeftFadeLength(1.0);
    fits->SetRightFadeLength(2.0);
    fits->SetDuration(6.0);
    EXPECT_EQ(fits->GetLeftFadeLength(), STime(1.0));
    EXPECT_EQ(fits->GetRightFadeLength(), STime(2.0));

    EXPECT_EQ(Clip(30.0)->SuggestedMaxFadeLength(), STime(10.0));
    // A 12 s fade is already longer than the 10 s suggested for a plain 30 s element, and the
    // suggestion then rises to the whole duration.
    auto longFade = Clip(30.0);
    longFade->SetLeftFadeLength(12.0);
    EXPECT_EQ(longFade->SuggestedMaxFadeLength(), STime(30.0));
}

TEST_F(ElementTest, StartWithinToleranceRaisesNothingButIsStored)
{
    auto e = Clip(10.0);
    e->SetStart(5.0);
    Flush();
    // The step of 5e-6 s is below the tolerance, so no listener is told, yet the exact value is
    // kept.
    e->SetStart(5.000005);
    EXPECT_EQ(e->GetChangeFlags(), 0u);
    // Compares plain doubles, which is exact and shows that the small step was not dropped.
    EXPECT_EQ(e->GetStart().GetSeconds(), 5.000005);
    e->SetStart(5.1);
    EXPECT_NE(e->GetChangeFlags() & SElementBase::kChangeTiming, 0u);
}

TEST_F(ElementTest, RangeHoldsItsStartButNotItsEnd)
{
    auto e = Clip(10.0);
    e->SetTimes(5.0, 15.0);
    const struct
    {
        // Both limits lie 1e-5 s early. 4.999995 is 5e-6 s before the start and still inside,
        // while 14.99999 is already taken as the end and is outside. Of two elements that meet at
        // 15 s, only the later one thus holds that time.
        double t;
        bool inside;
    } cases[] = {{5.0, true}, {4.999995, true}, {4.99998, false}, {10.0, true},
                 {14.99998, true}, {14.99999, false}, {15.0, false}, {15.5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(e->TimeInRange(c.t), c.inside) << c.t;
}

TEST_F(ElementTest, RazorAtFourSecondsOfATenSecondElement)
{
    auto e = Clip(10.0);
    e->SetTimes(2.0, 12.0);
    // The cut position counts from the element's start, so 4.0 on an element starting at 2 s cuts
    // at 6 s. The element keeps 4 s and the returned one runs from 6 s to 12 s.
    const SElementPtr rest = e->Razor(4.0, true);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(e->GetDuration(), STime(4.0));
    EXPECT_EQ(rest->GetDuration(), STime(6.0));
    EXPECT_EQ(rest->GetStart(), STime(6.0));
    EXPECT_EQ(rest->GetEnd(), STime(12.0));
    // Razor has set the new duration at once, but the end is brought into line only when the
    // change is handled.
    Flush();
    EXPECT_EQ(e->GetEnd(), STime(6.0)) << "the end follows the duration once the change is handled";

    EXPECT_EQ(e->Razor(0.000005, true), nullptr) << "no cut at the start";
    EXPECT_EQ(e->GetDuration(), STime(4.0));
    // A null result does not mean that nothing was cut. Here the element is shortened to 1 s and
    // the remainder is dropped, whereas the cut at the start above leaves the duration alone.
    EXPECT_EQ(e->Razor(1.0, false), nullptr) << "without a copy only the first part is kept";
    EXPECT_EQ(e->GetDuration(), STime(1.0));
}

TEST_F(ElementTest, ExtendingKeepsAtLeastOneSample)
{
    auto e = Clip(1.0);
    EXPECT_FALSE(e->ExtendRight(-1.0));
    // Would leave half a sample at 44.1 kHz. The call is refused as a whole and not limited to the
    // shortest length, so the duration stays 1 s.
    EXPECT_FALSE(e->ExtendRight(-(1.0 - 0.5 / 44100.0)));
    EXPECT_EQ(e->GetDuration(), STime(1.0));
    // Leaves exactly one sample, about 22.7 microseconds, which is the shortest length accepted.
    EXPECT_TRUE(e->ExtendRight(-(1.0 - 1.0 / 44100.0)));
    EXPECT_EQ(e->GetDuration(), STime(1.0 / 44100.0));

    auto left = Clip(10.0);
    left->SetTimes(0.0, 10.0);
    EXPECT_FALSE(left->ExtendLeft(0.000001));
    // A positive value moves the start later and takes the same amount off the duration: the start
    // goes from 0 to 3 s, the duration from 10 to 7 s, and the end stays at 10 s.
    EXPECT_TRUE(left->ExtendLeft(3.0));
    EXPECT_EQ(left->GetStart(), STime(3.0));
    EXPECT_EQ(left->GetDuration(), STime(7.0));
    EXPECT_EQ(left->GetEnd(), STime(10.0));
    // The start never reaches or passes the end.
    for (double d : {7.0, 12.0, 7.0 - 0.5 / 44100.0})
    {
        // With 7 s left, these steps would leave nothing, a negative length and half a sample.
        // Start and duration must both stay unchanged, since altering just one of them would move
        // the end.
        EXPECT_FALSE(left->ExtendLeft(d)) << d;
        EXPECT_EQ(left->GetStart(), STime(3.0)) << d;
        EXPECT_EQ(left->GetDuration(), STime(7.0)) << d;
    }
    EXPECT_TRUE(left->ExtendLeft(7.0 - 1.0 / 44100.0));
    EXPECT_EQ(left->GetDuration(), STime(1.0 / 44100.0));
    EXPECT_EQ(left->GetEnd(), STime(10.0));
}

TEST_F(ElementTest, NameWithTheFilesDisplayName)
{
    SSoundFile drums;
    drums.SetDisplayName(SString(u"Drums"));
    SSoundFile unnamed;
    auto e = Clip(4.0);
    e->SetName(SString(u"Intro"));
    EXPECT_EQ(e->GetName(true), SString(u"Intro"));
    e->SetSourceFile(&drums);
    EXPECT_EQ(e->GetName(true), SString(u"Drums / Intro"));
    EXPECT_EQ(e->GetName(false), SString(u"Intro"));
    // A file with no display name adds neither a name nor the separator.
    e->SetSourceFile(&unnamed);
    EXPECT_EQ(e->GetName(true), SString(u"Intro"));
    e->SetSourceFile(nullptr);
}

TEST_F(ElementTest, UseCountsFollowTheSourceFile)
{
    // Declared outside the inner scope so that the files outlive their users and their counts can
    // still be read afterwards.
    SSoundFile first, second;
    {
        SElementList users;
        for (int i = 0; i < 3; ++i)
        {
            users.push_back(Clip(2.0));
            users.back()->SetSourceFile(&first);
        }
        EXPECT_EQ(first.GetRefCount(), 3);
        // Changing the file gives up the use of the old one and takes up the new one, so the
        // counts go from 3 and 0 to 2 and 1.
        users.back()->SetSourceFile(&second);
        EXPECT_EQ(first.GetRefCount(), 2);
        EXPECT_EQ(second.GetRefCount(), 1);
        SElementPtr copy = users.front()->MakeCopy();
        EXPECT_EQ(first.GetRefCount(), 3) << "a copy is a user too";
    }
    // The list and the copy are gone here, and each element gave back its use when it was
    // destroyed.
    EXPECT_EQ(first.GetRefCount(), 0);
    EXPECT_EQ(second.GetRefCount(), 0);
}

TEST_F(ElementTest, EnvelopeCarriesTheFadesAndAGainOtherThanUnity)
{
    auto e = Clip(10.0);
    e->SetTimes(2.0, 12.0);
    SEnvelope plain;
    // An element without fades and at unity gain still passes on its range, even though the
    // envelope stays inactive.
    e->GetEnvelope(plain);
    EXPECT_FALSE(plain.IsActive());
    EXPECT_EQ(plain.GetRange().GetStart(), STime(2.0));
    EXPECT_EQ(plain.GetRange().GetEnd(), STime(12.0));

    e->SetLeftFadeLength(1.0);
    e->SetBlockVolume(0.5f);
    SEnvelope shaped;
    e->GetEnvelope(shaped);
    EXPECT_TRUE(shaped.IsActive());
    EXPECT_EQ(shaped.GetFadeIn(), STime(1.0));
    EXPECT_EQ(shaped.GetFadeOut(), STime(0.0));
    EXPECT_FLOAT_EQ(shaped.GetValueAtTime(7.0), 0.5f);
    // Envelope times are track times. 2.5 s is half a second into the 1 s fade that starts at 2 s,
    // so the gain of 0.5 is halved to 0.25.
    EXPECT_FLOAT_EQ(shaped.GetValueAtTime(2.5), 0.25f);
}

TEST_F(ElementTest, ParticlesAreTheFadeHandlesInTimeOrder)
{
    auto e = Clip(10.0);
    EXPECT_TRUE(e->GetParticles().empty());
    e->SetLeftFadeLength(2.0);
    // The handles are ordered by the length of their fades, and 2.000004 is within the tolerance
    // of 2.0.
    e->SetRightFadeLength(2.000004);
    std::vector<SParticle::eParticleType> types;
    for (const SParticle& p : e->GetParticles())
        types.push_back(p.m_Type);
    EXPECT_EQ(types, (std::vector<SParticle::eParticleType>{SParticle::eParticleLeftFade, SParticle::eParticleRightFade}))
        << "equal times keep the order they were added in";

    e->SetLeftFadeLength(3.0);
    // The setter only marks the list as out of date. The next GetParticles rebuilds it, with the
    // right handle at about 2 s now ahead of the left one at 3 s.
    EXPECT_TRUE(e->AreParticlesStale());
    types.clear();
    for (const SParticle& p : e->GetParticles())
        types.push_back(p.m_Type);
    EXPECT_EQ(types, (std::vector<SParticle::eParticleType>{SParticle::eParticleRightFade, SParticle::eParticleLeftFade}));
    EXPECT_FALSE(e->AreParticlesStale());
    EXPECT_TRUE(SParticle(2.0, SParticle::eParticleBeat).IsSame(SParticle(2.000001, SParticle::eParticleBeat)));
    EXPECT_FALSE(SParticle(2.0, SParticle::eParticleBeat).IsSame(SParticle(2.0, SParticle::eParticleSection)));
}

TEST_F(ElementTest, SettersReportAChangeOnlyOnce)
{
    // The rows share this element and run in order. The flag row leaves 0x10 set, so the 0x50 of
    // the following row is still a change.
    auto e = Clip(10.0);
    Flush();
    const struct
    {
        const char* what;
        std::function<bool()> set;
        unsigned long flag;
    } cases[] = {
        {"enabled", [&] { return e->SetEnabled(false); }, SElementBase::kChangeContent},
        {"gain", [&] { return e->SetBlockVolume(0.8f); }, SElementBase::kChangeContent},
        {"name", [&] { return e->SetName(SString(u"Bridge")); }, SElementBase::kChangeName},
        {"selected", [&] { return e->SetSelected(true); }, SElementBase::kChangeSelection},
        {"flag", [&] { return e->SetFlag(0x10, true); }, SElementBase::kChangeContent},
        {"flags", [&] { return e->SetFlags(0x50); }, SElementBase::kChangeContent},
        {"duration", [&] { return e->SetDuration(12.0); }, SElementBase::kChangeTiming},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.set()) << c.what;
        // Compares the whole mask, so a setter that raised a second kind of change as well would
        // fail here.
        EXPECT_EQ(e->GetChangeFlags(), c.flag | SChanges::kChangedBit) << c.what;
        Flush();
        EXPECT_FALSE(c.set()) << c.what << " again";
        EXPECT_EQ(e->GetChangeFlags(), 0u) << c.what << " again";
    }
    EXPECT_EQ(e->GetElementFlags(), 0x50u);
}

TEST_F(ElementTest, TypeNamesAreComparedExactly)
{
    // Case and blanks count, so "marker" and "Marker " are unknown. The legacy mix type goes by
    // the text "MoodMarker", not "Mix".
    const struct
    {
        const char16_t* text;
        SElementBase::eElementType type;
    } cases[] = {{u"SmartBlock", SElementBase::eElementSmart},   {u"FileBlock", SElementBase::eElementFile},
                 {u"ElementBlock", SElementBase::eElementBlock}, {u"Marker", SElementBase::eElementMarker},
                 {u"MoodMarker", SElementBase::eElementMixLegacy}, {u"marker", SElementBase::eElementNone},
                 {u"Mix", SElementBase::eElementNone},           {u"", SElementBase::eElementNone},
                 {u"Marker ", SElementBase::eElementNone}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(SElementBase::StringToElementType(SString(c.text)), c.type) << SString(c.text).GetMultiByteString();
        // Several texts lead to the none type, so it has no single text to convert back to.
        if (c.type != SElementBase::eElementNone)
        {
            EXPECT_EQ(SElementBase::ElementTypeToString(c.type), SString(c.text));
        }
    }
    EXPECT_EQ(SElementBase::ElementTypeToString(SElementBase::eElementAudio), SString());
}

TEST_F(ElementTest, FactoryMakesMarkersAndNothingForUnknownKinds)
{
    const SElementPtr marker = SElementFactory::Create_static(SElementBase::eElementMarker);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetType(), SElementBase::eElementMarker);
    EXPECT_EQ(marker->GetTrack(), nullptr);
    // The same kind can be asked for by its element type or by the legacy code 16. The L suffix
    // makes the argument a long, which selects the overload for legacy codes.
    for (const SElementPtr& mood : {SElementFactory::Create_static(SElementBase::eElementMixLegacy),
                                    SElementFactory::Create_static(16L)})
    {
        ASSERT_NE(mood, nullptr) << "older files' mood markers";
        EXPECT_EQ(mood->GetType(), SElementBase::eElementMixLegacy);
    }
    for (std::uint32_t type : {0u, 3u, 7u, 32u, 0xFFFFFFFFu})
        EXPECT_EQ(SElementFactory::Create_static(static_cast<SElementBase::eElementType>(type)), nullptr) << type;
    EXPECT_EQ(SElementFactory::Create_static(0L), nullptr);
    EXPECT_EQ(SElementFactory::Create_static(0x654D524BL), nullptr) << "'eMRK' is no legacy element code";
}
} // namespace
