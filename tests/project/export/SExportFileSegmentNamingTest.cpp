/*
 * Checks how an export file name is made from a template whose tags, such as #SN or #BN, are
 * replaced by values. The first test fills a naming object from each row of a table and compares
 * the finished name. The second follows which template applies when the call, the object or both
 * give none. The last one tests the tag items and the plain text replacement on their own.
 */
#include "project/export/SExportFileSegmentNaming.h"

#include <gtest/gtest.h>

#include "support/TempTree.h"

namespace
{
// One row: the template, the four names that can fill it, and the name expected. An empty template
// asks for the default one.
struct NamingCase
{
    const char16_t* format;
    const char16_t* source;
    const char16_t* block;
    const char16_t* track;
    const char16_t* marker;
    // Decides what an unset block name shows: "#BN" gives "Block Name" in a preview and an empty
    // text otherwise.
    bool preview;
    const char* expected;
};

TEST(SExportFileSegmentNamingTest, TemplatesFillTheirTags)
{
    const NamingCase cases[] = {
        // start 1 h 2 min 3 s 12 frames: the hour does not appear
        {u"", u"Drive", u"Intro", u"", u"", false, "Drive - Intro [02;03;12]"},
        // a block named like its source leaves its part empty
        {u"", u"Drive", u"drive", u"", u"", false, "Drive -  [02;03;12]"},
        // ... and like its track under a template with the track's tag
        {u"#TN #BN", u"", u"Bass", u"bass", u"", false, "bass "},
        // lower-case tags are filled, mixed-case ones stay
        {u"#tn_#bn", u"", u"Intro", u"Drums", u"", false, "Drums_Intro"},
        {u"#Tn_#BN", u"", u"Intro", u"Drums", u"", false, "#Tn_Intro"},
        // missing values show their defaults
        {u"", u"", u"Intro", u"", u"", false, "Source Name - Intro [02;03;12]"},
        {u"#MN #BN", u"", u"Intro", u"", u"", false, "Marker Name Intro"},
        {u"#MN", u"", u"", u"", u"Chorus", false, "Chorus"},
        {u"#TN", u"", u"", u"", u"", false, "[ParentTrack] Track Name"},
        // every time tag
        {u"#SM#SS#SF-#DM#DS#DF", u"", u"", u"", u"", false, "020312-040506"},
        // the preferences page's preview of the default template: two spaces
        {u"", u"", u"", u"", u"", true, "Source Name -  [02;03;12]"},
        {u"#BN", u"", u"", u"", u"", true, "Block Name"},
        {u"#BN", u"", u"", u"", u"", false, ""},
    };
    for (const NamingCase& c : cases)
    {
        // A new object for each row, so that no name set for one row can fill a tag in the next.
        SExportFileSegmentNaming naming;
        naming.SetSourceName(SString(c.source));
        naming.SetBlockName(SString(c.block));
        naming.SetTrackName(SString(c.track));
        naming.SetMarkerName(SString(c.marker));
        // Minutes, seconds and frames, all different from those of the duration, so that a
        // mixed-up tag shows in the result.
        naming.SetStartTimes(2, 3, 12);
        naming.SetDurationTimes(4, 5, 6);
        EXPECT_EQ(Str(naming.GetFormattedFilename(SString(c.format), c.preview)), c.expected)
            << Str(SString(c.format)) << " / " << Str(SString(c.block));
    }
}

TEST(SExportFileSegmentNamingTest, TheObjectsTemplateStandsInForAnEmptyOne)
{
    SExportFileSegmentNaming naming(SString(u"#BN!"));
    naming.SetBlockName(SString(u"Intro"));
    // An empty argument falls back on the template given to the constructor.
    EXPECT_EQ(Str(naming.GetFormattedFilename(SString(), false)), "Intro!");
    EXPECT_EQ(Str(naming.GetFormatString()), "#BN!");
    naming.SetFormatString(SString());
    // Setting an empty template does not leave the object without one: it reads back as the
    // default.
    EXPECT_EQ(Str(naming.GetFormatString()), "#SN - #BN [#SM;#SS;#SF]");
    naming.SetFormatStringToDefault();
    EXPECT_EQ(Str(naming.GetFormatString()), Str(SExportFileSegmentNaming::GetDefaultFormatString()));
}

TEST(SExportFileSegmentNamingTest, ItemsAndReplacement)
{
    // The same number 7 is padded to "07" as two digits and left as "7" as a plain number.
    EXPECT_EQ(Str(SReplaceTagItem(SString(u"#X"), SReplaceTagItem::eTwoDigits, 7).GetValue()), "07");
    EXPECT_EQ(Str(SReplaceTagItem(SString(u"#X"), SReplaceTagItem::eNumber, 7).GetValue()), "7");
    // The third argument is the default, used because the value is empty.
    EXPECT_EQ(Str(SReplaceTagItem(SString(u"#X"), SString(), SString(u"dflt")).GetValue()), "dflt");
    const std::vector<SReplaceTagItem> items{SReplaceTagItem(SString(u"#A"), SString(u"1"), SString())};
    // The item is declared as "#A" and also fills "#a", so all three tags become "1".
    EXPECT_EQ(Str(SExportFileSegmentNaming::ReplaceTagsInString(SString(u"#A#a#A"), items)), "111");
    EXPECT_EQ(Str(SExportFileSegmentNaming::ReplaceTagsInString(SString(), items)), "");
}
} // namespace
