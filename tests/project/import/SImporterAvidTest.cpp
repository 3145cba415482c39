/*
 * Feeds small tab-separated marker lists to the Avid importer and checks what reaches the project.
 * Three tests go through SDocumentImportController: a list is written to disk and imported into a
 * fresh project, and the outcome is compared with a table row. One test drives SImporterAvid
 * directly, where recognizing the file has to come before reading its records. The time code check
 * is also called by itself, with other frame rates than the 30 per second that the imports use.
 */
#include "project/import/ImportFixture.h"
#include "project/import/SImporterAvid.h"

namespace importing
{
namespace
{
// Adds nothing to ImportTest; it gives these tests a suite name of their own.
class SImporterAvidTest : public ImportTest
{
};

// Fields: user, time code, track, colour, comment, then anything up to the line end.
TEST_F(SImporterAvidTest, MarkerListsBecomeMarkersAtTheirTimeCodes)
{
    // Time codes count 30 frames to the second, so 01:00:20:15 is 3600 + 20 + 15/30 = 3620.5
    // seconds. Markers are expected in time order, and one read later goes before those already at
    // its time: A, B, C and E at 5 seconds come out as E, C, B, A, behind D at 2 seconds.
    const struct
    {
        const char* what;
        std::string text;
        // 0 when at least one marker was read, -10 when the list ends before its first marker.
        short code;
        std::vector<std::pair<std::string, double>> markers;
        // The first record read decides this: up to and including 00:59:59:00 the edge is 0, from
        // one frame later it is 3600. A marker at 00:59:59:01 therefore lies just left of the
        // edge.
        double leftEdge;
    } cases[] = {
        {"final line end", "ed\t01:00:10:00\tV1\tred\tOpening\t1\ned\t01:00:20:15\tV1\tblue\tScene two\t1\n", 0,
         {{"Opening", 3610.0}, {"Scene two", 3620.5}}, 3600.0},
        {"no final line end", "ed\t01:00:10:00\tV1\tred\tOpening\t1\ned\t01:00:20:15\tV1\tblue\tScene two\t1", 0,
         {{"Opening", 3610.0}, {"Scene two", 3620.5}}, 3600.0},
        {"first at 00:59:59:00", "ed\t00:59:59:00\tV1\tred\tJust before\t1\n", 0, {{"Just before", 3599.0}}, 0.0},
        {"first at 00:59:59:01", "ed\t00:59:59:01\tV1\tred\tJust after\t1\n", 0, {{"Just after", 3599.0 + 1.0 / 30}},
         3600.0},
        {"only the first decides", "ed\t00:00:05:00\tV1\tred\tEarly\t1\ned\t01:00:00:00\tV1\tred\tLate\t1\n", 0,
         {{"Early", 5.0}, {"Late", 3600.0}}, 0.0},
        {"leading tab ends the list", "ed\t00:00:05:00\tV1\tred\tKept\t1\n\t00:00:06:00\tV1\tred\tLost\t1\n"
                                      "ed\t00:00:07:00\tV1\tred\tAlso lost\t1\n", 0, {{"Kept", 5.0}}, 0.0},
        {"leading tab on the first line", "\t00:00:06:00\tV1\tred\tLost\t1\n", -10, {}, 0.0},
        {"an empty comment ends the list", "ed\t00:00:05:00\tV1\tred\tKept\t1\ned\t00:00:06:00\tV1\tred\t\t1\n", 0,
         {{"Kept", 5.0}}, 0.0},
        {"no tab-separated line", "just some notes\nabout the edit\n", -10, {}, 0.0},
        {"empty file", "", -10, {}, 0.0},
        {"markers at one time code, the last read first",
         "ed\t00:00:05:00\tV1\tred\tA\t1\ned\t00:00:05:00\tV1\tred\tB\t1\ned\t00:00:05:00\tV1\tred\tC\t1\n"
         "ed\t00:00:02:00\tV1\tred\tD\t1\ned\t00:00:05:00\tV1\tred\tE\t1\n",
         0, {{"D", 2.0}, {"E", 5.0}, {"C", 5.0}, {"B", 5.0}, {"A", 5.0}}, 0.0},
        {"UTF-8 comment", "ed\t00:00:01:00\tV1\tred\tCaf\xc3\xa9 sc\xc3\xa8ne\t1\r\n", 0, {{"Caf\xc3\xa9 sc\xc3\xa8ne", 1.0}},
         0.0},
    };
    for (const auto& c : cases)
    {
        SProjectData project;
        // No row expects 12, so an import that left the edge alone would fail. The rows with code
        // -10 expect 0 too: the edge is reset even when no marker is found.
        project.SetLeftEdgeOffset(STime(12.0)); // reset by the import
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        const SFileSpec file = Write("markers.txt", c.text);
        EXPECT_EQ(SDocumentImportController::Get()->Import(file, SBitFlags(SImporterBase::kFlagAvid), project, saveType),
                  c.code)
            << c.what;
        // The save type changes together with success; a refused list leaves it as the caller set
        // it.
        EXPECT_EQ(saveType, c.code == 0 ? SProjectData::eSaveTypeAvidMarkers : SProjectData::eSaveTypeNone) << c.what;
        std::vector<std::pair<std::string, double>> read;
        for (const Marker& m : Markers(project))
        {
            read.emplace_back(m.name, m.time);
            EXPECT_EQ(m.type, SElementMarker::eMarkerPlain) << c.what;
        }
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // size of the first.
        ASSERT_EQ(read.size(), c.markers.size()) << c.what;
        for (size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_EQ(read[i].first, c.markers[i].first) << c.what;
            // The tolerance is far below one frame (1/30, about 0.033 seconds), so a marker one
            // frame off is caught.
            EXPECT_NEAR(read[i].second, c.markers[i].second, 1e-6) << c.what;
        }
        EXPECT_NEAR(project.GetLeftEdgeOffset().GetSeconds(), c.leftEdge, 1e-9) << c.what;
    }
}

TEST_F(SImporterAvidTest, TheExtensionIsTxtInAnyCase)
{
    // The same valid list goes into each file, so the file name alone makes the difference between
    // 0 and -8.
    const std::string list = "ed\t00:00:05:00\tV1\tred\tMarker\t1\n";
    const struct
    {
        const char* name;
        short code;
    } cases[] = {{"a.txt", 0}, {"b.TXT", 0}, {"c.Txt", 0}, {"d.text", -8}, {"e.csv", -8}, {"f", -8}};
    for (const auto& c : cases)
    {
        SProjectData project;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        EXPECT_EQ(SDocumentImportController::Get()->Import(Write(c.name, list), SBitFlags(SImporterBase::kFlagAvid),
                                                           project, saveType),
                  c.code)
            << c.name;
    }
}

TEST_F(SImporterAvidTest, GetMarkerReadsRecordByRecord)
{
    SImporterAvid importer;
    // GetMarker takes no file: it reads on from the one given here, so this call has to come first
    // and on the same importer.
    ASSERT_TRUE(importer.IsFormatRecognized(Write("m.txt", "u\t00:00:01:15\tV1\tred\tOne\t1\n"
                                                           "u\t00:00:02:00\tV1\tred\tTwo\textra\tfields\n")));
    STime t;
    SString name;
    ASSERT_TRUE(importer.GetMarker(t, name));
    // 1 second and 15 of 30 frames.
    EXPECT_NEAR(t.GetSeconds(), 1.5, 1e-9);
    EXPECT_EQ(Utf8(name), "One");
    // The fields behind the comment are dropped and do not run into the name or the next record.
    ASSERT_TRUE(importer.GetMarker(t, name));
    EXPECT_EQ(Utf8(name), "Two");
    EXPECT_FALSE(importer.GetMarker(t, name));
    // Asking again after the end is allowed and gives the same answer.
    EXPECT_FALSE(importer.GetMarker(t, name));
}
// A list whose record holds no time code at the frame rate, or that is no text at all, is
// refused whole: nothing of it is imported and the reason names the line.
TEST_F(SImporterAvidTest, WhatIsNoTimeCodeAtTheFrameRateRefusesTheList)
{
    // Stands ahead of the bad record in several rows. If markers were added while the list is
    // still being read, "Kept" would be left in the project.
    const std::string good = "ed\t00:00:05:00\tV1\tred\tKept\t1\n";
    const struct
    {
        const char* what;
        // Texts with a NUL byte are built with an explicit length, 32 and 8 bytes, because a plain
        // literal would end at the first NUL and the row would test a shorter list.
        std::string text;
        const char* reason; ///< a part of the reason
    } cases[] = {
        {"every field at its highest", good + "ed\t99:99:99:99\tV1\tred\tFar\t1\n", "Line 2: \xe2\x80\x9c" "99:99:99:99"},
        {"minutes of 60", good + "ed\t00:60:00:00\tV1\tred\tM\t1\n", "00:60:00:00"},
        {"seconds of 60", good + "ed\t00:00:60:00\tV1\tred\tS\t1\n", "00:00:60:00"},
        {"hours of 24", good + "ed\t24:00:00:00\tV1\tred\tH\t1\n", "24:00:00:00"},
        {"frames of the rate", good + "ed\t00:00:01:30\tV1\tred\tF\t1\n", "at 30 frames per second"},
        {"an exponent", "ed\t1e308:00:00:00\tV1\tred\tHuge\t1\n", "Line 1"},
        {"5,000 digits", "ed\t" + std::string(5000, '9') + "\tV1\tred\tLong\t1\n", "\xe2\x80\xa6"},
        {"one field missing", "ed\t00:00:05\tV1\tred\tShort\t1\n", "00:00:05"},
        {"a sign", "ed\t-0:00:05:00\tV1\tred\tMinus\t1\n", "-0:00:05:00"},
        {"letters", "ed\tab:cd:ef:gh\tV1\tred\tWords\t1\n", "ab:cd:ef:gh"},
        {"a NUL byte", good + std::string("ed\t00:00:06:00\tV1\tred\tHidden\0\t1\n", 32) +
                           "ed\t00:00:07:00\tV1\tred\tAfter\t1\n", "NUL"},
        {"UTF-16 text", std::string("\xff\xfe" "e\0d\0\t\0", 8), "NUL"},
    };
    for (const auto& c : cases)
    {
        SProjectData project;
        project.SetLeftEdgeOffset(STime(12.0));
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        SString reason;
        EXPECT_EQ(SDocumentImportController::Get()->Import(Write("markers.txt", c.text), SBitFlags(SImporterBase::kFlagAvid),
                                                           project, saveType, &reason),
                  SDocumentImportController::kErrImportFailed)
            << c.what;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone) << c.what;
        EXPECT_TRUE(Markers(project).empty()) << c.what << ": nothing of a refused list is imported";
        // The reason quotes the offending text; for the 5,000 digits an ellipsis is looked for,
        // since so long a field is shortened.
        EXPECT_NE(Utf8(reason).find(c.reason), std::string::npos) << c.what << ": " << Utf8(reason);
    }

    // Time codes at the frame rate, with drop-frame and other separators and spaces around them.
    const struct
    {
        // Hours, minutes and seconds need two digits each, while the frames may have one, as in
        // 01:00:10:5. Colon, semicolon and full stop separate fields; a space may stand around the
        // code but not within it.
        const char* code;
        // The frame field runs from 0 to one below this: at 25, frame 24 is valid and 25 is not.
        long rate;
        bool valid;
    } codes[] = {{"23:59:59:29", 30, true}, {"00:00:00:00", 30, true}, {"01:00:00;12", 30, true},
                 {"01.00.00.25", 25, false}, {"01.00.00.24", 25, true}, {" 01:00:10:00 ", 30, true},
                 {"01:00:10:5", 30, true},   {"01:00:10:59", 60, true}, {"01:00:10:60", 60, false},
                 {"01:00:10", 30, false},    {"1:00:10:00", 30, false}, {"01:00:10:0000", 30, false},
                 {"01::0:10:00", 30, false}, {"01 00 10 00", 30, false}, {"", 30, false}};
    for (const auto& c : codes)
        EXPECT_EQ(SImporterAvid::IsTimeCode(SString(FromUtf8(c.code)), c.rate), c.valid) << c.code << " at " << c.rate;
}
} // namespace
} // namespace importing
