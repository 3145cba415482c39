// Elements restored from the element records of legacy movie-based projects.
#include "sequence/SequenceFixture.h"

#include <cmath>
#include <map>

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/elements/SLegacyAtomValues.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
using ElementFactoryLegacyTest = SequenceFixture;
using V = SLegacyAtomValues;

/** A record of values: longs as stored, ranges in seconds, texts. */
class Record : public SLegacyAtomValues
{
public:
    // The array reference accepts only literals of four characters plus the closing zero, so a
    // code of the wrong length does not compile. Returning the record lets calls be chained.
    Record& Long(const char (&type)[5], long value)
    {
        m_Longs[Code(type)] = value;
        return *this;
    }
    Record& Range(const char (&type)[5], double start, double end)
    {
        m_Ranges[Code(type)] = SRangeTime(start, end);
        return *this;
    }
    Record& Text(const char (&type)[5], const char16_t* text)
    {
        m_Texts[Code(type)] = SString(text);
        return *this;
    }
    bool HasValue(std::uint32_t type) const override
    {
        // Each kind of value has its own map, so a code counts as present when it is found in any
        // of them.
        return m_Longs.count(type) + m_Ranges.count(type) + m_Texts.count(type) > 0;
    }
    long GetLong(std::uint32_t type) const override
    {
        const auto found = m_Longs.find(type);
        // A missing value reads as 0, just like a stored 0. Only HasValue tells the two apart, and
        // the range and text getters work the same way.
        return found != m_Longs.end() ? found->second : 0;
    }
    SRangeTime GetRange(std::uint32_t type) const override
    {
        const auto found = m_Ranges.find(type);
        return found != m_Ranges.end() ? found->second : SRangeTime(0.0, 0.0);
    }
    SString GetText(std::uint32_t type) const override
    {
        const auto found = m_Texts.find(type);
        return found != m_Texts.end() ? found->second : SString();
    }

private:
    std::map<std::uint32_t, long> m_Longs;
    std::map<std::uint32_t, SRangeTime> m_Ranges;
    std::map<std::uint32_t, SString> m_Texts;
};

// Builds the values that the kinds share; a test then adds those of one kind. The range is in
// seconds but the duration is in samples at 44.1 kHz, so 3 s to 7 s gives 4 * 44100 = 176400.
Record Common(double start, double end, long flags, long source)
{
    Record record;
    // Rounds to the nearest sample, since a product just below a whole number would lose one if it
    // were cut off.
    record.Text("Enam", u"Legacy").Range("Erng", start, end).Long("Edur", std::lround((end - start) * 44100));
    record.Long("Eflg", flags).Long("Esrc", source);
    return record;
}

TEST_F(ElementFactoryLegacyTest, EachKindTakesItsCommonAndItsOwnValues)
{
    SSoundFile file;
    // The record holds the source as a number, while the map is keyed by text: source 2 is found
    // under "2".
    const SSoundFileMap files = {{SString(u"2"), &file}};

    const SElementPtr block = SElementFactory::Create_static(V::Code("eDBL"));
    Record values = Common(3.0, 7.0, 0x300, 2);
    // The fades are stored in samples: 22050 / 44100 gives 0.5 s and 44100 gives 1 s. The source
    // range is in seconds and needs no conversion.
    values.Long("Elfd", 22050).Long("Erfd", 44100).Range("Esrn", 1.0, 5.0).Long("Esmi", 4);
    ASSERT_TRUE(SElementFactory::RestoreFromQVR3Atom_static(block, values, files));
    // The cast relies on the code eDBL creating this class. The restore call itself takes just the
    // base pointer.
    const auto& restored = static_cast<const SSeqElementBlock&>(*block);
    EXPECT_EQ(Utf8(restored.GetName(false)), "Legacy");
    EXPECT_NEAR(restored.GetStart().GetSeconds(), 3.0, 1e-9);
    EXPECT_NEAR(restored.GetLength().GetSeconds(), 4.0, 1e-9);
    EXPECT_EQ(restored.GetSourceFile(), &file);
    // Restoring registers the element as a user of the file, as setting the file by hand does.
    EXPECT_EQ(file.GetRefCount(), 1);
    EXPECT_NEAR(restored.GetLeftFadeLength().GetSeconds(), 0.5, 1e-9);
    EXPECT_NEAR(restored.GetRightFadeLength().GetSeconds(), 1.0, 1e-9);
    EXPECT_NEAR(restored.GetSourceRange().GetStart().GetSeconds(), 1.0, 1e-9);
    EXPECT_NEAR(restored.GetSourceRange().GetEnd().GetSeconds(), 5.0, 1e-9);
    EXPECT_EQ(restored.GetBlockNum(), 4);

    // An assembled cue without a file keeps its stored version; a number the map lacks gives no file.
    const SElementPtr smart = SElementFactory::Create_static(V::Code("eSMT"));
    // Source 7 is not in the map, which holds only 2. The restore still succeeds and leaves the
    // file null.
    Record cue = Common(0.0, 8.0, 0x10, 7);
    cue.Long("Evsi", 3);
    ASSERT_TRUE(SElementFactory::RestoreFromQVR3Atom_static(smart, cue, files));
    // The stored version counts from 1 and the index from 0, so 3 becomes 2.
    EXPECT_EQ(static_cast<const SSeqElementSmart&>(*smart).GetVersionIndex(), 2);
    EXPECT_EQ(smart->GetSourceFile(), nullptr);
    EXPECT_EQ(smart->GetElementFlags(), 0x10u);

    // An audio-file clip takes its crossfade, counted in samples at 44.1 kHz.
    struct SixtySeconds : SSoundFile
    {
        // Makes the file much longer than the 8 s clip, so the times used below lie well inside
        // it.
        SixtySeconds() { SetFileLength(60.0); }
    } sixty;
    const SSoundFileMap withTake = {{SString(u"3"), &sixty}};
    const SElementPtr clip = SElementFactory::Create_static(V::Code("eFIL"));
    Record take = Common(0.0, 8.0, 0x30, 3); // begins and ends on the file: head and tail joined
    // The crossfade starts at 3 s and lasts 2 s, and the clip's start and end values are 1 s and 2
    // s. Four different codes are involved, and only the last pair shares a number with the
    // length.
    take.Long("Ecrs", 3 * 44100).Long("Ecrl", 2 * 44100).Long("Etrs", 44100).Long("Etre", 2 * 44100);
    ASSERT_TRUE(SElementFactory::RestoreFromQVR3Atom_static(clip, take, withTake));
    const auto& restoredClip = static_cast<const SSeqElementFile&>(*clip);
    EXPECT_NEAR(restoredClip.GetCrossfadeTime().GetSeconds(), 3.0, 1e-9);
    EXPECT_NEAR(restoredClip.GetCrossfadeLength().GetSeconds(), 2.0, 1e-9);
    EXPECT_NEAR(restoredClip.GetClipStart().GetSeconds(), 1.0, 1e-9);
    EXPECT_NEAR(restoredClip.GetClipEnd().GetSeconds(), 2.0, 1e-9);

    // Kinds without values of their own there, and no element, give false.
    const SElementPtr mood = SElementFactory::Create_static(16L);
    // False does not mean that the element is untouched: the common values are applied first, and
    // its start has moved to 1 s. A caller that gives up on false must drop the element.
    EXPECT_FALSE(SElementFactory::RestoreFromQVR3Atom_static(mood, Common(1.0, 2.0, 0, 2), files));
    EXPECT_NEAR(mood->GetStart().GetSeconds(), 1.0, 1e-9) << "it keeps the common values";
    EXPECT_FALSE(SElementFactory::RestoreFromQVR3Atom_static(nullptr, Common(1.0, 2.0, 0, 2), files));
    // An unknown code gives a null element, which the restore call above accepts and answers with
    // false.
    EXPECT_EQ(SElementFactory::Create_static(V::Code("eXYZ")), nullptr);
}
} // namespace
