// Hit files: the name and hit offset read from a file's name, and the index of sets with its
// defaults, look-ups and next-file cycling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/hitfiles/SHitFileCollection.h"
#include "sequence/hitfiles/SHitFileInfo.h"

namespace
{
SFileSpec File(const std::string& path)
{
    return SFileSpec::FromNativePath(path);
}

// The set is the name of the folder that holds the file. The name ends before the first bracket,
// with the spaces there trimmed, and the number after that bracket is the hit in milliseconds:
// "Whoosh Up [1500].aif" gives "Whoosh Up" and 1.5 s. The closing bracket may be missing, text
// that is no number gives 0 but is still cut off, and of "[1] [2]" the first counts.
TEST(HitFileInfo, TheNameAndTheHitComeFromTheFileName)
{
    const struct
    {
        const char* path;
        const char* set;
        const char* name;
        double offset;
    } cases[] = {
        {"/hits/Whooshes/Whoosh Up [1500].aif", "Whooshes", "Whoosh Up", 1.5},
        {"/hits/Impacts/Impact.wav", "Impacts", "Impact", 0.0},
        {"/hits/Rises/Rise [300.wav", "Rises", "Rise", 0.3},
        {"/hits/Booms/Boom   [250]", "Booms", "Boom", 0.25},
        {"/hits/Booms/[40].wav", "Booms", "", 0.04},
        {"/hits/Booms/Odd [x].wav", "Booms", "Odd", 0.0},
        {"/hits/Booms/Two [1] [2].wav", "Booms", "Two", 0.001},
    };
    for (const auto& c : cases)
    {
        const SHitFileInfo info{File(c.path)};
        EXPECT_EQ(Utf8(info.GetSetName()), c.set) << c.path;
        EXPECT_EQ(Utf8(info.GetName()), c.name) << c.path;
        EXPECT_NEAR(info.GetHitOffset().GetSeconds(), c.offset, 1e-12) << c.path;
        EXPECT_EQ(info.GetFile(), File(c.path));
    }
    SHitFileInfo info{File("/hits/Booms/Boom [250].wav")};
    info.SetFile(SFileSpec());
    EXPECT_EQ(Utf8(info.GetName()), "Boom") << "an invalid reference changes nothing";
    EXPECT_TRUE(SHitFileInfo().GetName().IsEmpty());
}

/** An index of the given files, added in order. */
void Fill(SHitFileCollection& index, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        EXPECT_TRUE(index.AddHitFile(File(path))) << path;
}

// Joins set and name, because the same name may occur in more than one set.
std::string NameOf(const SHitFileInfo& info)
{
    return Utf8(info.GetSetName()) + "/" + Utf8(info.GetName());
}

TEST(HitFileCollection, SetsKeepTheFirstEntryOfANameAndFindTheirDefaults)
{
    SHitFileCollection index;
    EXPECT_FALSE(index.AddHitFile(SFileSpec()));
    EXPECT_EQ(index.GetDefaultHitFileSet(), nullptr);
    SHitFileInfo info;
    EXPECT_FALSE(index.GetHitFileInfo(SString(), SString(), info));
    EXPECT_FALSE(index.GetNextHitFileInfo(File("/h/Booms/Boom.wav"), info));

    // All three files are accepted, though two of them share the name "Hit 1" once the extension
    // is gone; the second of those adds no entry, which leaves a set of 2.
    Fill(index, {"/h/Booms/Hit 1.aif", "/h/Booms/Hit 1.wav", "/h/Booms/Big [100].wav"});
    ASSERT_NE(index.GetHitFileSet(SString(u"Booms")), nullptr);
    EXPECT_EQ(index.GetHitFileSet(SString(u"Booms"))->size(), 2u);
    ASSERT_TRUE(index.GetHitFileInfo(SString(u"Booms"), SString(u"Hit 1"), info));
    EXPECT_EQ(info.GetFile(), File("/h/Booms/Hit 1.aif")) << "the first listed stays";
    EXPECT_EQ(index.GetHitFileSet(SString()), nullptr);
    EXPECT_EQ(index.GetDefaultHitFileSet(), index.GetHitFileSet(SString(u"Booms"))) << "no Cymbal Swells";

    Fill(index, {"/h/Cymbal Swells/Cymbal Swell 2.wav", "/h/Cymbal Swells/Cymbal Swell 1 [900].wav",
                 "/h/Cymbal Swells/Another.wav"});
    EXPECT_EQ(index.GetDefaultHitFileSet(), index.GetHitFileSet(SString(u"Cymbal Swells")));
    // The old entry shows that the list is replaced, not appended to.
    std::vector<SString> names{SString(u"old")};
    index.GetSubDirectoryNames(names);
    EXPECT_EQ(names, (std::vector<SString>{SString(u"Booms"), SString(u"Cymbal Swells")}));

    // An unknown name falls back to the default of its set, an unknown set to the default of the
    // default set, even where the name exists elsewhere: "Big" is in Booms, yet "No Such Set"
    // leads to "Cymbal Swell 1". That entry is preferred over "Another", which sorts before it.
    const struct
    {
        const char16_t* set;
        const char16_t* name;
        const char* found;
    } lookups[] = {
        {u"Cymbal Swells", u"Another", "Cymbal Swells/Another"},
        {u"Cymbal Swells", u"Missing", "Cymbal Swells/Cymbal Swell 1"},
        {u"Booms", u"Missing", "Booms/Big"},
        {u"", u"Big", "Cymbal Swells/Cymbal Swell 1"},
        {u"No Such Set", u"Big", "Cymbal Swells/Cymbal Swell 1"},
    };
    for (const auto& l : lookups)
    {
        ASSERT_TRUE(index.GetHitFileInfo(SString(l.set), SString(l.name), info)) << Utf8(SString(l.name));
        EXPECT_EQ(NameOf(info), l.found) << Utf8(SString(l.set)) << " / " << Utf8(SString(l.name));
    }
    // The record still holds the last look-up, whose file name carries [900], so 0.9 s.
    EXPECT_NEAR(info.GetHitOffset().GetSeconds(), 0.9, 1e-12);

    ASSERT_TRUE(index.GetHitFileInfo(File("/h/Booms/Big [100].wav"), info));
    EXPECT_EQ(NameOf(info), "Booms/Big");
    // The path leads to the entry "Hit 1", but that one holds the .aif file, so a matching name is
    // not enough.
    EXPECT_FALSE(index.GetHitFileInfo(File("/h/Booms/Hit 1.wav"), info)) << "the entry of that name has another file";
}

TEST(HitFileCollection, NextCyclesThroughEveryFileOfEverySet)
{
    SHitFileCollection index;
    Fill(index, {"/h/Booms/B.wav", "/h/Booms/A.wav", "/h/Rises/R.wav", "/h/Cymbal Swells/Swell.wav"});
    std::vector<std::string> cycle;
    SHitFileInfo info;
    SFileSpec at = File("/h/Booms/A.wav");
    // Sets and the files in them follow each other by name, not in the order they were added. From
    // A the walk goes to B, leaves Booms for the next set, and after Rises, the last, returns to
    // Booms. Five steps over four files show the cycle starting again.
    for (int k = 0; k < 5; ++k)
    {
        ASSERT_TRUE(index.GetNextHitFileInfo(at, info));
        cycle.push_back(NameOf(info));
        at = info.GetFile();
    }
    EXPECT_EQ(cycle, (std::vector<std::string>{"Booms/B", "Cymbal Swells/Swell", "Rises/R", "Booms/A", "Booms/B"}));

    // A file the index does not know gives the default set's default file.
    for (const char* unknown : {"/h/Booms/Unknown.wav", "/h/Elsewhere/A.wav", ""})
    {
        ASSERT_TRUE(index.GetNextHitFileInfo(File(unknown), info)) << unknown;
        EXPECT_EQ(NameOf(info), "Cymbal Swells/Swell") << unknown;
    }
    SHitFileCollection other;
    Fill(other, {"/h/Booms/A.wav"});
    // A set of another index is not recognised, although this index has one of the same name.
    EXPECT_EQ(index.GetNextFileFileSet(other.GetHitFileSet(SString(u"Booms"))), nullptr);
    EXPECT_EQ(index.GetNextFileFileSet(index.GetHitFileSet(SString(u"Rises"))), index.GetHitFileSet(SString(u"Booms")));
}
} // namespace
