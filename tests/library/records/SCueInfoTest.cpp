/*
 * Exercises the cue record and the library's static text helpers by comparing results with fixed
 * tables. The first tests work on values alone: tags in file names, type names, icon numbers,
 * tempo and intensity texts. The later ones use the CatalogueTest fixture and read a record with
 * Cue(id), change the record or the database, then read again to see the stored state. The frame
 * rate is set through a static call and outlives a test, so a test that changes it has to put it
 * back.
 */
#include <gtest/gtest.h>

#include "library/SyntheticCatalogue.h"
#include "foundation/time/STimeParser.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace cue_info_test
{
using namespace fixture;

namespace {

// Leaves the folder argument of FromNativePath at its default, so the result counts as a file; the
// folder case below passes true instead.
SFileSpec FileNamed(const std::string& name)
{
    return SFileSpec::FromNativePath("/music/" + name);
}

} // namespace

// The tag is "~" plus the upper-case CRC of the text before the first point, cut to three digits
// when truncated. The extension takes no part, so "Cue Name.wav" and "Cue Name" both get 3ACD5A22,
// while "a.b.wav" is tagged from "a" alone and keeps ".b.wav" behind the tag.
TEST(SCueInfoNameTag, TagsSplitAtTheFirstPoint)
{
    const struct
    {
        const char* name;
        bool truncated;
        const char* tagged;
    } cases[] = {
        {"Cue Name.wav", false, "Cue Name~3ACD5A22.wav"},
        {"Cue Name.wav", true, "Cue Name~3AC.wav"},
        {"a.b.wav", false, "a~E8B7BE43.b.wav"},
        {"Cue Name", false, "Cue Name~3ACD5A22"},
        {"Tagged~123.wav", false, "Tagged~123.wav"}, // a name with "~" stays as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tagged, Utf8(SCueInfo::EncryptFileName(Text(c.name), c.truncated))) << c.name;
    // The overload for a file specification tags the file name only; the folder in front stays as
    // it was.
    EXPECT_EQ("/music/Take~97EFC145.Two.sds", Utf8(SCueInfo::EncryptFileName(FileNamed("Take.Two.sds")).GetPath()));
}

TEST(SCueInfoNameTag, MakingCheckingAndRemovingAgree)
{
    // Names with several points are tagged at their first point; the check and the removal
    // must read the tag where it was put, or "a.b.wav" would fail its own check.
    for (const char* name : {"Cue Name.wav", "a.b.wav", "x.y.z.sds", "plain", "Take.Two.sds"})
        for (const bool truncated : {false, true})
        {
            const SFileSpec tagged = FileNamed(Utf8(SCueInfo::EncryptFileName(Text(name), truncated)));
            EXPECT_TRUE(SCueInfo::IsFileEncryptionValid(tagged)) << name << " " << truncated;
            EXPECT_TRUE(SCueInfo::IsFileNameEncrypted(tagged)) << name;
            EXPECT_EQ(truncated, SCueInfo::IsFileEncryptionTruncated(tagged)) << name;
            EXPECT_EQ(name, Utf8(SCueInfo::DecryptFileName(tagged).GetFileName())) << name << " " << truncated;
        }
}

// Being tagged and being valid are separate questions: a "~" is enough for the first, while the
// second also compares the CRC, with case. Removal does not ask for a valid tag. It drops
// everything from "~" to the first point, so "My~Song Final.wav" becomes "My.wav"; callers that
// must keep such names have to check validity first.
TEST(SCueInfoNameTag, NamesWithoutAValidTag)
{
    const struct
    {
        const char* name;
        bool valid;
        bool tagged;
        const char* plain;
    } cases[] = {
        {"Cue Name.wav", false, false, "Cue Name.wav"},
        {"Cue Name~12345678.wav", false, true, "Cue Name.wav"}, // the wrong CRC
        {"Cue Name~3acd5a22.wav", false, true, "Cue Name.wav"}, // the tag is upper case
        {"My~Song Final.wav", false, true, "My.wav"},
        {"Cue Name~3ACD5A22.wav", true, true, "Cue Name.wav"},
    };
    for (const auto& c : cases)
    {
        const SFileSpec file = FileNamed(c.name);
        EXPECT_EQ(c.valid, SCueInfo::IsFileEncryptionValid(file)) << c.name;
        EXPECT_EQ(c.tagged, SCueInfo::IsFileNameEncrypted(file)) << c.name;
        EXPECT_EQ(c.plain, Utf8(SCueInfo::DecryptFileName(file).GetFileName())) << c.name;
    }
    EXPECT_TRUE(SCueInfo::IsFileEncryptionValid(Text("Cue Name~3AC")));
    EXPECT_FALSE(SCueInfo::IsFileEncryptionValid(Text("Cue Name")));
    EXPECT_EQ("Cue Name", Utf8(SCueInfo::DecryptFileName(Text("Cue Name~3ACD5A22"))));
    // A folder is never treated as tagged, even with a name whose digits would pass as a short tag
    // on a file, and removal returns it unchanged.
    const SFileSpec folder = SFileSpec::FromNativePath("/music/Folder~3AC", true);
    EXPECT_FALSE(SCueInfo::IsFileEncryptionValid(folder));
    EXPECT_EQ(folder, SCueInfo::DecryptFileName(folder));
}

TEST(SCueInfoRecord, TypeLyricsAndPreview)
{
    SCueInfo cue;
    EXPECT_EQ(-2, cue.GetType());
    EXPECT_EQ("--- This track has no lyrics ---", Utf8(cue.GetLyrics()));
    // Type names are matched with case. An unknown or empty name gives -1, which stays distinct
    // from the -2 of a record whose type was never set.
    const struct
    {
        const char* type;
        int value;
    } types[] = {{"Music", 0}, {"SFX", 1}, {"music", -1}, {"", -1}};
    for (const auto& t : types)
    {
        cue.SetType(Text(t.type));
        EXPECT_EQ(t.value, cue.GetType()) << t.type;
    }
    cue.SetLyrics(Text("words"));
    EXPECT_EQ("words", Utf8(cue.GetLyrics()));
    cue.SetLyrics(SString());
    EXPECT_EQ("--- This track has no lyrics ---", Utf8(cue.GetLyrics()));
    cue.SetPreviewURL(Text("http://p/1"));
    EXPECT_EQ("http://p/1.mp3", Utf8(cue.GetPreviewURL()));
    // An address that already holds ".mp3" is kept even when a query follows it; looking only at
    // the end would append a second extension.
    cue.SetPreviewURL(Text("http://p/1.mp3?sig=2"));
    EXPECT_EQ("http://p/1.mp3?sig=2", Utf8(cue.GetPreviewURL()));
}

// Online outranks owned, and owned outranks the cart; each state has an odd number for multi-layer
// cues and the next even one for the others. An online multi-layer cue in the cart therefore gives
// 3, not 1.
TEST(SCueInfoRecord, IconTypes)
{
    const struct
    {
        bool multiLayer, online, owned, inCart;
        int icon;
    } cases[] = {
        {true, true, false, true, 3},   {false, true, true, false, 4}, {true, false, true, true, 5},
        {false, false, true, false, 6}, {true, false, false, true, 1}, {false, false, false, true, 2},
        {true, false, false, false, 7}, {false, false, false, false, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.icon, SCueInfo::CalcIconType(c.multiLayer, c.online, c.owned, c.inCart)) << c.icon;
    SCueInfo cue;
    cue.SetMultiLayer(true);
    EXPECT_EQ(7, cue.GetIcon());
    cue.SetOwned(true);
    EXPECT_EQ(5, cue.GetIcon());
}

TEST(SLibraryMgrTexts, IntensityAndTempoBands)
{
    // The values sit on the band edges: 429 is the last of band 1 and 430 the first of band 2.
    // Both 0 and 1001 lie outside the scale and give band 0 with an empty text.
    const struct
    {
        long intensity;
        long band;
        const char* text;
    } intensities[] = {{0, 0, ""}, {1, 1, "+"}, {429, 1, "+"}, {430, 2, "++"}, {674, 3, "+++"},
                       {675, 4, "++++"}, {1000, 5, "+++++"}, {1001, 0, ""}};
    for (const auto& c : intensities)
    {
        EXPECT_EQ(c.band, SLibraryMgr::IntensityToIntensityID(c.intensity)) << c.intensity;
        EXPECT_EQ(c.text, Utf8(SLibraryMgr::IntensityToString(c.intensity))) << c.intensity;
    }
    // A tempo band includes its lower edge, so 39.999 is in band 1 and 40 in band 2. Negative
    // tempos also land in band 1, 300 still belongs to band 12, and anything above it tested here
    // gives 0.
    const struct
    {
        float tempo;
        long band;
    } tempos[] = {{-5, 1}, {39.999f, 1}, {40, 2}, {109.999f, 5}, {300, 12}, {300.5f, 0}};
    for (const auto& c : tempos)
        EXPECT_EQ(c.band, SLibrarySearch::TempoToTempoID(c.tempo)) << c.tempo;
}

TEST(SLibraryMgrTexts, TempoTexts)
{
    // Texts carry at most one decimal, and a zero decimal is dropped. 99.95f is stored slightly
    // below 99.95, so it rounds down to 99.9, whereas 99.96f rounds up to 100.
    const struct
    {
        float tempo;
        const char* text;
    } values[] = {{120, "120"}, {120.5f, "120.5"}, {99.96f, "100"}, {99.95f, "99.9"}};
    for (const auto& c : values)
    {
        SString text;
        SLibrarySearch::ConvertTempoValue(c.tempo, text);
        EXPECT_EQ(c.text, Utf8(text)) << c.tempo;
    }
    // A second tempo of 0 means no tempo at all, whatever the first one says. The long form
    // reports a difference of 0.6 as variable but not one of 0.05; the short form shows only the
    // first tempo for 0.6 and a range for 90 and 96.
    const struct
    {
        float tempo, second;
        bool longForm;
        const char* text;
    } cases[] = {
        {120, 0, false, "n/a"},
        {120, 0, true, "No Specific Tempo"},
        {120, 120.6f, false, "120"},
        {120, 120.6f, true, "Variable (120 - 120.6 BPM)"},
        {120, 120.05f, true, "120 BPM"},
        {90, 96, false, "90 - 96"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Utf8(SLibraryMgr::TempoDisplayString(c.tempo, c.second, c.longForm))) << c.text;
}

// The empty subclass gives these tests a suite name of their own while they inherit the catalogue
// fixture.
class SCueInfoCatalogueTest : public CatalogueTest
{
};

TEST_F(SCueInfoCatalogueTest, TitlesAndTheInformationPanel)
{
    SCueInfo own;
    own.SetCueName(Text("My Take"));
    own.SetLibraryName(Text("My Files"));
    EXPECT_EQ("My Take", Utf8(own.GetTitle()));
    std::vector<SString> entries;
    // Entries come in pairs, a label at an even index and its text right after it. Rows without
    // content are left out, so this cue yields 3 pairs and the catalogue cue below 8.
    own.GetCombinedInfoVector(entries);
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ("Title:", Utf8(entries[2]));
    EXPECT_EQ("My Take", Utf8(entries[3]));
    EXPECT_EQ("My Files", Utf8(entries[5]));

    const SCueInfo cue = Cue(101);
    EXPECT_EQ("Morning Light (TWM_101)", Utf8(cue.GetTitle()));
    EXPECT_EQ("A bright start", Utf8(cue.GetDescription()));
    // The vector still holds the 6 entries of the first cue; a size of 16 afterwards shows that
    // the call replaces the content instead of appending.
    cue.GetCombinedInfoVector(entries);
    ASSERT_EQ(16u, entries.size());
    const std::vector<std::string> expected = {
        "Description:", "A bright start",
        "Instruments:", "Piano, Strings",
        "Composer:",    "Ann Lee (ASCAP) 60%\nBob Stone (BMI) 40%\n",
        "Publisher:",   "Alpha Music (ASCAP) 100%\n",
        "Source:",      "Alpha Co",
        "Title:",       "Morning Light (TWM_101)",
        "Album:",       "Alpha Strings",
        "Tempo:",       "120 BPM\n00:15.0 Frames Per Beat\n",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], Utf8(entries[i])) << i;
}

// Frames per beat are the frame rate times 60 divided by the tempo, with the tenths cut, not
// rounded: at 30 frames, 96 BPM gives 18.75 and shows 18.7; at 25 frames, 90 BPM gives 16.67 and
// shows 16.6.
TEST_F(SCueInfoCatalogueTest, TempoInformation)
{
    STimeParser::SetActualFrameRate(30);
    SCueInfo cue;
    EXPECT_EQ("No Specific Tempo\n", Utf8(cue.GetTempoInfo(false)));
    // One tempo (the second is not 0.1 above the first); owned, but no blocking to count bars in.
    cue = Cue(104);
    cue.SetOwned(true);
    EXPECT_EQ("100 BPM\n00:18.0 Frames Per Beat\n", Utf8(cue.GetTempoInfo(false)));
    cue = Cue(102);
    EXPECT_EQ("Variable (90 - 96 BPM)\n00:20.0 Frames Per Beat\n00:18.7 Frames Per Beat", Utf8(cue.GetTempoInfo(false)));
    const std::string span = "</span><span class='content-inline'>";
    EXPECT_EQ("Variable (90 - 96 BPM)\n" + span + "00:20.0 Frames Per Beat\n" + span + "00:18.7 Frames Per Beat",
              Utf8(cue.GetTempoInfo(true)));
    STimeParser::SetActualFrameRate(25);
    EXPECT_EQ("Variable (90 - 96 BPM)\n00:16.6 Frames Per Beat\n00:15.6 Frames Per Beat", Utf8(cue.GetTempoInfo(false)));
    // The panel test expects 15.0 frames for 120 BPM, which is the value at 30 frames, without
    // setting a rate itself, so 25 must not be left behind.
    STimeParser::SetActualFrameRate(30);
}

TEST_F(SCueInfoCatalogueTest, WordsOfTheCue)
{
    const SCueInfo cue = Cue(101);
    std::vector<SString> words;
    EXPECT_EQ(6, cue.GetItems(words, SLibSQLDatabase::eWordAll));
    std::vector<std::string> plain;
    for (const SString& word : words)
        plain.push_back(Utf8(word));
    EXPECT_EQ((std::vector<std::string>{"Ambient", "C major", "Film", "Piano", "Series A", "Strings"}), plain);
    // One list serves all the calls below, and each getter replaces what it holds: after the two
    // instruments, the style call leaves just {6}.
    std::list<long> ids;
    EXPECT_EQ(2, cue.GetInstrumentIDs(ids));
    EXPECT_EQ((std::list<long>{2, 1}), ids); // Piano, Strings
    EXPECT_EQ(1, cue.GetStylesIDs(ids));
    EXPECT_EQ((std::list<long>{6}), ids);
    EXPECT_EQ(2, cue.GetComposerIDs(ids));
    EXPECT_EQ((std::list<long>{1, 2}), ids); // the larger share first
    EXPECT_EQ(2, cue.GetItems(ids, SLibSQLDatabase::eWordKeyOrStyle));
}

TEST_F(SCueInfoCatalogueTest, LicenceAgreementsAndPurchase)
{
    SLibraryMgr* manager = SLibraryMgr::Get();
    SCueInfo cue = Cue(101);
    EXPECT_EQ("Buyers may use this music once.", Utf8(cue.GetLicenseAgreement())); // library 1's purchase code
    EXPECT_EQ("", Utf8(cue.GetLicenseLink()));
    // Ownership moves the cue from its library's purchase terms to the owner's terms. The record
    // is read again afterwards so that it carries the new state.
    ASSERT_TRUE(manager->SetLibOwned(1, true));
    cue = Cue(101);
    EXPECT_TRUE(cue.IsOwned());
    EXPECT_EQ("Owners may use this music in any production.", Utf8(cue.GetLicenseAgreement()));
    EXPECT_EQ("/licenses/kd", Utf8(cue.GetLicenseLink())); // a library's link as stored
    // A code set on the cue itself wins over its library's terms, even for an owned library, and
    // "NONE" suppresses both text and link instead of falling back to the library.
    cue.SetLicenseCode(Text("SC"));
    EXPECT_EQ("Single cue terms.", Utf8(cue.GetLicenseAgreement()));
    EXPECT_EQ("http://store.test/licenses/sc", Utf8(cue.GetLicenseLink()));
    cue.SetLicenseCode(Text("NONE"));
    EXPECT_EQ("", Utf8(cue.GetLicenseAgreement()));
    EXPECT_EQ("", Utf8(cue.GetLicenseLink()));

    EXPECT_TRUE(Cue(102).IsPurchasable());
    EXPECT_TRUE(Cue(101).IsPurchasable()); // through its library
    EXPECT_FALSE(Cue(103).IsPurchasable());
    // The flag is written straight to the user table, so only a freshly read cue can show its
    // effect.
    ASSERT_EQ(0, manager->GetDatabase().ExecuteCallback("UPDATE UserCueInfo SET IsSingle = 1 WHERE CueID = 102"));
    EXPECT_FALSE(Cue(102).IsPurchasable());
}

TEST_F(SCueInfoCatalogueTest, LicenceCodesInBulk)
{
    SCueLicenseSetter setter;
    setter.Process(); // nothing to write still opens and closes one bulk set
    // This record is a temporary, gone at the end of the statement, so the code must be stored
    // beyond it for the next Add to find nothing to change.
    Cue(101).SetLicenseCode(Text("KD"));
    setter.Add(101, Text("KD")); // the code it has
    setter.Add(999, Text("KD")); // no such cue
    setter.Add(102, Text("SC"));
    setter.Add(201, Text("FX"));
    ASSERT_EQ(2u, setter.GetLicenses().size());
    setter.Process();
    EXPECT_EQ("SC", Utf8(Cue(102).GetLicenseCode()));
    EXPECT_EQ("FX", Utf8(Cue(201).GetLicenseCode()));
    // Processing writes the collected codes but does not empty the collection.
    EXPECT_EQ(2u, setter.GetLicenses().size());
}

} // namespace cue_info_test
