/*
 * Makes cue-sheet reports without a dialog and checks the XML data, the HTML or text produced from
 * it, and what the user is told when making or showing a report fails. A test places clips on
 * tracks, delivers the waiting broadcasts, calls ShowReport on a FixedReport of the wanted type
 * and then reads the files in the documents folder. The fixture's recorded openers and message
 * boxes show whether a result was opened or a message was given. xmllint acts as an independent
 * reader, and the checks that need it are skipped when it is not installed. The contiguity rules
 * are tested directly on the controller, with no report written.
 */
#include "project/report/ReportFixture.h"
#include "foundation/system/SAppInfo.h"
#include "support/ExternalTool.h"

namespace report
{
namespace
{
/** Whether the command ran and ended with status 0. */
bool Succeeds(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    // The output is read to its end before the wait, because a child blocked on a full pipe would
    // not exit. The 30 s limit therefore starts only once the tool has closed its output.
    process.readAllProcessOutput();
    return process.waitForProcessToFinish(30000) && process.getExitCode() == 0;
}

/** The text of an XPath over a file, as xmllint evaluates it. */
juce::String XPath(const fs::path& file, const char* xpath)
{
    // The answer is text even for count(), so callers compare numbers as strings such as "4".
    return RunTool({"xmllint", "--xpath", xpath, file.string()});
}

class SReportControllerBaseTest : public ReportTest
{
};

TEST_F(SReportControllerBaseTest, RunsOfOneCueAreSummedAndEachPieceCarriesItsContributors)
{
    BuildCueSheetProject();
    m_Project->SetAdditionalInfo1(SString(u"Broadcast: Channel 4, 2027"));
    FixedReport report(SReportControllerBase::kReportCueSheet);
    ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour Trailer")));

    // The file's existence is asserted before the tool check, so a machine without xmllint still
    // proves that a report was written before the test skips.
    const fs::path xml = Documents() / "report.xml";
    ASSERT_TRUE(fs::exists(xml));
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (tools/setup.sh installs libxml2-utils with libxml2-dev)";
    EXPECT_TRUE(Succeeds({"xmllint", "--noout", xml.string()}));
    EXPECT_EQ(XPath(xml, "string(/cuesheet/@Report)"), "1.0");
    EXPECT_EQ(XPath(xml, "string(/cuesheet/title)"), "Cue Sheet");
    EXPECT_EQ(XPath(xml, "string(/cuesheet/ProjectProperties/Project)"), "Harbour Trailer");
    EXPECT_EQ(XPath(xml, "string(/cuesheet/ProjectProperties/URL)"), "") << "a project without a file";
    EXPECT_EQ(XPath(xml, "string(/cuesheet/ProjectProperties/AdditionalInfo1)"), "Broadcast: Channel 4, 2027");
    // The total runs to the end of the last clip, 50 + 2 = 52 s, and so includes the gaps; the
    // clip lengths alone add up to 46.9 s.
    EXPECT_EQ(XPath(xml, "string(/cuesheet/ProjectProperties/TotalAudioLength)"), "00:00:52:00");
    EXPECT_EQ(XPath(xml, "string(/cuesheet/AudioBlocksDescriptionsTitle)"), "Audio Block Descriptions");
    // Six clips give four entries: the first three merge into one, and the other three stand
    // alone.
    EXPECT_EQ(XPath(xml, "count(/cuesheet/Elements/Element)"), "4");

    // The three contiguous clips are one piece of 30 s; the clip after the 0.1 s gap is another.
    const struct
    {
        // Times are hours, minutes, seconds and frames, at 30 frames a second. The clip at 30.1 s
        // starts at frame 0.1 x 30 = 3, hence 00:00:30:03, and its 9.9 s become 9 s and 27 frames.
        // A null name leaves the name unchecked, as for the clip without a file, whose cue id is
        // empty rather than 0.
        const char* name;
        const char* cueId;
        const char* start;
        const char* length;
        int composers;
        int publishers;
    } expected[] = {{"Morning Light", "101", "00:00:00:00", "00:00:30:00", 2, 1},
                    {"Morning Light", "101", "00:00:30:03", "00:00:09:27", 2, 1},
                    {"Night Drive", "102", "00:00:40:00", "00:00:05:00", 2, 0},
                    {nullptr, "", "00:00:50:00", "00:00:02:00", 0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        // XPath positions count from 1, and so do the block numbers. The numbers follow the merged
        // entries, not the clips: the sixth clip is block 4.
        const std::string at = "/cuesheet/Elements/Element[" + std::to_string(i + 1) + "]";
        auto q = [&](const std::string& rest) { return XPath(xml, (rest + "").c_str()); };
        EXPECT_EQ(q("string(" + at + "/BlockNumber)"), juce::String(i + 1));
        if (expected[i].name != nullptr)
        {
            EXPECT_EQ(q("string(" + at + "/@name)"), expected[i].name) << i;
        }
        EXPECT_EQ(q("string(" + at + "/@type)"), "FileBlock") << i;
        EXPECT_EQ(q("string(" + at + "/@CueID)"), expected[i].cueId) << i;
        EXPECT_EQ(q("string(" + at + "/start)"), expected[i].start) << i;
        EXPECT_EQ(q("string(" + at + "/length)"), expected[i].length) << i;
        EXPECT_EQ(q("count(" + at + "/Composer)"), juce::String(expected[i].composers)) << i;
        EXPECT_EQ(q("count(" + at + "/Publisher)"), juce::String(expected[i].publishers)) << i;
    }
    EXPECT_EQ(XPath(xml, "string(/cuesheet/Elements/Element[1]/Composer[1]/@affiliation)"), "ASCAP");
    EXPECT_EQ(XPath(xml, "string(/cuesheet/Elements/Element[1]/Publisher[1]/@name)"), "Alpha Music");

    // The result was opened; with no viewer configured, by the desktop's opener.
    ASSERT_EQ(m_Launcher->opened.size(), 1u);
    EXPECT_EQ(m_Launcher->opened[0].first, SReportControllerBase::kViewerAppId);
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_NE(m_Opened[0].find("report.htm"), std::string::npos);
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(SReportControllerBaseTest, LayerTracksAreNotListed)
{
    BuildCueSheetProject();
    // The sound file given as second argument sets this track apart from the plain one in
    // EntriesFollowTheProjectsTimeAndAnUnshownReportSaysWhereItIs, whose clips are listed. Its
    // clip at 100 s would make a fifth entry if layers were included.
    auto layer = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, m_MorningLight.get());
    ASSERT_TRUE(m_Project->GetRootTrack()->AddChildTrack(layer, SSeqTrack::kAppend));
    Place(layer.get(), m_MorningLight.get(), 100.0, 5.0);
    // The changes to tracks and clips queue messages; they are delivered here so that the report
    // reads a settled project.
    SBroadcast::Get()->BroadcastAllWaiting();
    FixedReport report(SReportControllerBase::kReportCueSheet);
    ASSERT_TRUE(report.ShowReport(m_Project.get(), SString()));
    SXMLDatabase document;
    const SFileSpec xml = SFileSpec::FromNativePath((Documents() / "report.xml").string());
    ASSERT_TRUE(document.Open(&xml));
    EXPECT_EQ(document.GetCountOf(SString(u"/cuesheet/Elements/Element")), 4u);
    EXPECT_EQ(document.GetValueString(SString(u"/cuesheet/ProjectProperties/Project")),
              SAppInfo::Get()->GetProductName())
        << "an empty title becomes the product name";
}

TEST_F(SReportControllerBaseTest, EachTypeHasItsSheetAndResult)
{
    BuildCueSheetProject();
    const struct
    {
        int type;
        const char* result;
        const char* contains;
    } cases[] = {{SReportControllerBase::kReportHTML, "report.htm", "<table"},
                 {SReportControllerBase::kReportCueSheet, "report.htm", "Alpha Music"},
                 {SReportControllerBase::kReportText, "report.txt", "1. Morning Light [101]"}};
    // Two of the types write report.htm, so each result has to be read before the next turn
    // replaces it. The text report has a file of its own and can be read again after the loop.
    for (const auto& c : cases)
    {
        FixedReport report(c.type);
        ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour"))) << c.type;
        const std::string text = Read(Documents() / c.result);
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.type << "\n" << text;
        if (std::string(c.result) == "report.htm" && HaveTool("xmllint"))
        {
            EXPECT_TRUE(Succeeds({"xmllint", "--html", "--noout", (Documents() / c.result).string()})) << c.type;
        }
    }
    const std::string text = Read(Documents() / "report.txt");
    EXPECT_NE(text.find("   Composer: "), std::string::npos) << text;
    // The text sheet shows the same merging as the XML: three clips of 10 s appear as one piece of
    // 30 s.
    EXPECT_NE(text.find("   Start 00:00:00:00, length 00:00:30:00"), std::string::npos) << text;
}

// A file of the user's own (a hit file) has cue id 0 in the report's data, as every file
// without a catalogue cue; the sheets the user reads show no cue id for it (no "0").
TEST_F(SReportControllerBaseTest, AFileWithoutACatalogueCueShowsNoCueId)
{
    SSeqTrackEdit* track = AudioTrack();
    ASSERT_NE(track, nullptr);
    // The test body owns this file, while the fixture releases the project only in TearDown, after
    // local variables are gone. That is why the project is reset explicitly at the end of the
    // test.
    const std::shared_ptr<SSoundFile> hit = SoundFile("Door Slam", 0);
    Place(track, m_NightDrive.get(), 0.0, 5.0);
    Place(track, hit.get(), 10.0, 1.0);
    SBroadcast::Get()->BroadcastAllWaiting();
    {
        FixedReport report(SReportControllerBase::kReportCueSheet);
        ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour")));
    }
    const std::string xml = Read(Documents() / "report.xml");
    EXPECT_NE(xml.find(R"(name="Door Slam" type="FileBlock" CueID="0")"), std::string::npos) << xml;
    const std::string html = Read(Documents() / "report.htm");
    const size_t row = html.find("Door Slam");
    ASSERT_NE(row, std::string::npos) << html;
    // The search starts at the row's name, so it finds the first numeric cell after "Door Slam"
    // and not the one of another row.
    const size_t cell = html.find("<td class=\"num\">", row);
    ASSERT_NE(cell, std::string::npos) << html;
    // An empty cell is exactly 21 characters, 16 for the opening tag and 5 for the closing one.
    // With an id of 0 the same 21 characters would hold the digit and fail the comparison.
    EXPECT_EQ(html.substr(cell, 21), "<td class=\"num\"></td>") << "the Cue ID cell of the hit file: " << html.substr(row, 200);
    EXPECT_NE(html.find("<td class=\"num\">102</td>"), std::string::npos) << "a cue keeps its id";
    {
        FixedReport report(SReportControllerBase::kReportText);
        ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour")));
    }
    const std::string text = Read(Documents() / "report.txt");
    EXPECT_NE(text.find("1. Night Drive [102]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2. Door Slam\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[0]"), std::string::npos) << text;
    m_Project.reset(); // the clips go before the file they play
}

// Catalogue and user text is text in the report, never markup.
TEST_F(SReportControllerBaseTest, UserAndCatalogueTextCannotInjectMarkup)
{
    // Hostile text enters by three ways: a sound file's name here, the project's additional
    // information and the report's title below.
    m_NightDrive->SetDisplayName(SString(u"<img src=x onerror=alert(1)> & Co"));
    BuildCueSheetProject();
    m_Project->SetAdditionalInfo1(SString(u"<script>alert('x')</script>"));
    FixedReport report(SReportControllerBase::kReportCueSheet);
    ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"</title><b>bold</b>")));
    const std::string html = Read(Documents() / "report.htm");
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<img"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    // Finding the escaped forms proves that the text was kept; the absence checks above would also
    // pass if it had been dropped.
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt; &amp; Co"), std::string::npos) << html;
}

// A report that cannot be made is said so, and no stale or missing file is opened.
TEST_F(SReportControllerBaseTest, AFailedTransformIsReportedAndNothingOpened)
{
    BuildCueSheetProject();
    // The temporary stream closes at the end of the statement, so the old report is complete on
    // disk before ShowReport runs.
    std::ofstream(Documents() / "report.htm") << "<html>an old report</html>";
    const fs::path empty = m_Environment->Root() / "no-sheets";
    fs::create_directories(empty);
    // Pointing the resources folder at an empty directory leaves the controller without a sheet to
    // transform with.
    SLocation::Get()->SetFolder(eResourcesFolder, SFileSpec::FromNativePath(empty.string(), true));

    FixedReport report(SReportControllerBase::kReportCueSheet);
    EXPECT_FALSE(report.ShowReport(m_Project.get(), SString(u"Harbour")));
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(m_Opened.empty());
    EXPECT_TRUE(m_Launcher->opened.empty());
    EXPECT_FALSE(fs::exists(Documents() / "report.htm")) << "the old report is not left to look current";

    // A broken sheet fails the same way.
    std::ofstream(empty / "report_cue.xsl") << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\"><xsl:value-of select=\"(\"/></xsl:template></xsl:stylesheet>";
    // The sheet now exists and is well-formed XML, but its select expression "(" is not valid
    // XPath. The boxes add up over both attempts, hence 2 below.
    EXPECT_FALSE(report.ShowReport(m_Project.get(), SString(u"Harbour")));
    EXPECT_EQ(m_Boxes.size(), 2u);
    EXPECT_TRUE(m_Opened.empty());
}

TEST_F(SReportControllerBaseTest, ContiguityRules)
{
    SSeqTrackEdit* track = AudioTrack();
    ASSERT_NE(track, nullptr);
    // The first two clips touch but play different files, so each stands alone. The last two touch
    // and share a file, so they form one run from 10 to 20 s.
    Place(track, m_MorningLight.get(), 0.0, 5.0);
    Place(track, m_NightDrive.get(), 5.0, 5.0);
    Place(track, m_MorningLight.get(), 10.0, 5.0);
    Place(track, m_MorningLight.get(), 15.0, 5.0);
    SBroadcast::Get()->BroadcastAllWaiting();
    FixedReport report(SReportControllerBase::kReportCueSheet);
    const SElementList& list = track->GetElementList();
    ASSERT_EQ(list.size(), 4u);
    const struct
    {
        // The length is measured from the given element to the end of its run, not over the whole
        // run: the third clip gives 5 + 5 = 10 s, the fourth only its own 5 s.
        bool part, first;
        double length;
    } expected[] = {{false, true, 5.0}, {false, true, 5.0}, {true, true, 10.0}, {true, false, 5.0}};
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(report.IsElementPartOfSameContiguosElements(list[i].get()), expected[i].part) << i;
        EXPECT_EQ(report.IsFirstElementOfContiguosElements(list[i].get()), expected[i].first) << i;
        EXPECT_NEAR(report.GetContiguousSameElementsLength(list[i].get()).GetSeconds(), expected[i].length, 1e-9) << i;
    }
}
// Cues on several tracks are listed by their start, and a written report nothing can show says where it is.
TEST_F(SReportControllerBaseTest, EntriesFollowTheProjectsTimeAndAnUnshownReportSaysWhereItIs)
{
    SSeqTrackEdit* first = AudioTrack();
    ASSERT_NE(first, nullptr);
    auto second = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    ASSERT_TRUE(m_Project->GetRootTrack()->AddChildTrack(second, SSeqTrack::kAppend));
    // Each track holds one early and one late clip. Listing track by track would give 30, 50, 10,
    // 40, so only a sort across tracks yields 10, 30, 40, 50.
    Place(first, m_MorningLight.get(), 30.0, 5.0);
    Place(second.get(), m_NightDrive.get(), 10.0, 5.0);
    Place(first, m_NightDrive.get(), 50.0, 5.0);
    Place(second.get(), m_MorningLight.get(), 40.0, 5.0);
    SBroadcast::Get()->BroadcastAllWaiting();

    auto refusing = std::make_unique<platform::MemoryUrlOpener>();
    refusing->accept = false; // no browser on this desktop
    // The reference is taken before ownership moves to the platform. The object itself stays where
    // it is and lives until TearDown replaces the opener.
    platform::MemoryUrlOpener& opener = *refusing;
    platform::SetUrlOpener(std::move(refusing));
    FixedReport report(SReportControllerBase::kReportCueSheet);
    // ShowReport still succeeds, since the report was written; that both openers refused it shows
    // only in the message box, which gives the file's path.
    ASSERT_TRUE(report.ShowReport(m_Project.get(), SString(u"Harbour")));

    SXMLDatabase document;
    const SFileSpec xml = SFileSpec::FromNativePath((Documents() / "report.xml").string());
    ASSERT_TRUE(document.Open(&xml));
    std::vector<std::string> starts;
    for (int i = 1; i <= 4; ++i)
        starts.push_back(Utf8(document.GetValueString(
            FromUtf8("/cuesheet/Elements/Element[" + std::to_string(i) + "]/start"))));
    EXPECT_EQ(starts, (std::vector<std::string>{"00:00:10:00", "00:00:30:00", "00:00:40:00", "00:00:50:00"}));

    ASSERT_EQ(opener.opened.size(), 1u) << "the browser was asked";
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes[0].find((Documents() / "report.htm").string()), std::string::npos) << m_Boxes[0];
    EXPECT_NE(m_Boxes[0].find("web browser"), std::string::npos) << m_Boxes[0];
}
} // namespace
} // namespace report
