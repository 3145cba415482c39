// The FCPX link: the extension's request, the event name, the library location, and the
// import document written beside the rendered audio for Final Cut Pro X.

#include <cstdlib>
#include <ctime>

#include "app/host/HostLinkFixture.h"
#include "app/host/MFCPXPluginController.h"
#include "foundation/xml/SXMLBase.h"
#include "support/ExternalTool.h"

namespace
{
// Drives the Final Cut Pro X link from the incoming request to the import document, with fake
// windows and projects in place of the program's own. A request is a set of text values that
// InitWithData reads into the link; ExportTrack then renders through the fake curator or timeline
// and hands the document to a launcher that only records it. The static helpers for event names,
// library paths and document text are also tested alone, so a failure in the full export can be
// traced to one step. Time zone and clock are fixed because the expected event names contain a
// date and time.
class FCPXLinkTest : public HostLinkTest
{
protected:
    FCPXLinkTest()
    {
        // The expected names show local time while July3rd is built in UTC, so the two must agree;
        // tzset makes the C library take up the new TZ.
        m_Environment.Set("TZ", "UTC");
        ::tzset();
    }
    ~FCPXLinkTest() override { ::tzset(); }

    MFCPXPluginController& Link()
    {
        // The link is made on first use and reused afterwards, so repeated calls within a test
        // keep what a request has set.
        if (manager.GetFCPXLink() == nullptr)
            manager.CreateCommunication(ePluginControllerFCPX);
        return *manager.GetFCPXLink();
    }

    /** 3 July 2015, 09:05 UTC. */
    static std::time_t July3rd()
    {
        std::tm when{};
        // tm counts years from 1900 and months from 0, so 115 is 2015 and 6 is July; timegm reads
        // the fields as UTC.
        when.tm_year = 115;
        when.tm_mon = 6;
        when.tm_mday = 3;
        when.tm_hour = 9;
        when.tm_min = 5;
        return timegm(&when);
    }

    /** The values of an XPath over the written import document, joined by "|". */
    static std::string Values(const std::string& document, const char* xpath)
    {
        SXMLDatabase xml;
        // A document that does not parse gives a marker of its own, because an empty answer
        // already stands for no match or for matches without text.
        if (!xml.ImportXMLString(SDataBlock(document.data(), static_cast<unsigned long>(document.size()))))
            return "<unparsed>";
        std::vector<DOMNode*> nodes;
        xml.Query(FromUtf8(xpath));
        xml.GetQueryResults(nodes);
        std::string joined;
        for (DOMNode* node : nodes)
        {
            // The content comes back with entities resolved, so callers compare with plain text
            // and not with escaped markup. The buffer belongs to the caller and has to go back
            // through xmlFree.
            xmlChar* text = xmlNodeGetContent(node);
            joined += (joined.empty() ? "" : "|") + std::string(reinterpret_cast<const char*>(text));
            xmlFree(text);
        }
        return joined;
    }

    static const std::string& Template()
    {
        // Read on the first call and kept for the rest of the process, so the cases share one
        // copy.
        static const std::string text = [] {
            SFileSpec resource;
            resource.SetToResourcesDirectory();
            resource.AppendToPath(SString(u"importxml.fcpxml"));
            return TempTree::Read(resource.GetNativePath());
        }();
        return text;
    }
};
} // namespace

TEST_F(FCPXLinkTest, TheExtensionsRequestIsReadAndCleaned)
{
    struct Case
    {
        const char* what;
        MUserInfo request;
        bool accepted;
        double length;
        const char* library;
        bool libraryIsAPath;
        const char* importName;
        bool addTimestamp;
        const char* soundName;
        const char* keyword;
    };
    // Sound names have forbidden characters replaced one for one and the ends trimmed: in "
    // Theme: Main/End\t" the colon becomes a space beside the existing one, hence two spaces in
    // "Theme  Main End". Keywords are only trimmed, so their comma survives. An absent flag counts
    // as true, and "untitled" stands in for an empty event name only when the timestamp is off,
    // since otherwise the date alone can name the event.
    const Case cases[] = {
        {"a full request",
         {{u"length", u"12.345"}, {u"libraryName", u"Show"}, {u"importName", u"Spot A"}, {u"addTimestamp", u"false"},
          {u"soundName", u"  Theme: Main/End\t"}, {u"keyword", u" Drums, Brass \n"}},
         true, 12.345, "Show", false, "Spot A", false, "Theme  Main End", "Drums, Brass"},
        {"no length: refused, the rest taken", {{u"importName", u"Spot*B"}}, false, 0.0, "", false, "Spot B", true, "",
         ""},
        {"a length that is no number", {{u"length", u"12 s"}}, false, 0.0, "", false, "", true, "", ""},
        {"a negative length", {{u"length", u"-3"}}, false, 0.0, "", false, "", true, "", ""},
        {"a length past any number", {{u"length", u"1e999"}}, false, 0.0, "", false, "", true, "", ""},
        {"a timestamp flag that is no boolean", {{u"length", u"5"}, {u"addTimestamp", u"maybe"}}, false, 5.0, "",
         false, "", true, "", ""},
        {"no event and no timestamp", {{u"length", u"5"}, {u"addTimestamp", u"0"}}, true, 5.0, "", false, "untitled",
         false, "", ""},
        {"a library path is kept as it is",
         {{u"length", u"5"}, {u"libraryName", u"/Volumes/Media/Show & Tell.fcpbundle"}}, true, 5.0,
         "/Volumes/Media/Show & Tell.fcpbundle", true, "", true, "", ""},
        {"a library name loses the characters of no file name", {{u"length", u"5"}, {u"libraryName", u"A/B:C~D"}},
         true, 5.0, "A B C D", false, "", true, "", ""},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a closed connection, so nothing carries over: the second one
        // expects length 0 and no library straight after a case that set 12.345 and "Show".
        manager.CloseConnection(ePluginControllerAny);
        MFCPXPluginController& link = Link();
        EXPECT_EQ(c.accepted, link.InitWithData(c.request)) << c.what;
        // This holds for refused requests too: the plug-in type follows from the link having been
        // created, not from the request being accepted.
        EXPECT_EQ(ePlugInFCPX, manager.GetPluginType()) << c.what;
        EXPECT_DOUBLE_EQ(c.length, link.GetLength()) << c.what;
        EXPECT_EQ(c.library, Utf8(link.GetLibraryName())) << c.what;
        EXPECT_EQ(c.libraryIsAPath, link.IsLibraryAPath()) << c.what;
        EXPECT_EQ(c.importName, Utf8(link.GetImportName())) << c.what;
        EXPECT_EQ(c.addTimestamp, link.GetAddTimestamp()) << c.what;
        EXPECT_EQ(c.soundName, Utf8(link.GetSoundName())) << c.what;
        EXPECT_EQ(c.keyword, Utf8(link.GetKeyword())) << c.what;
    }
}

TEST_F(FCPXLinkTest, ARefusedRequestDoesNotActivateCurator)
{
    // "abc" is not a number, so the request is refused before it touches the window. The exact
    // call list and the single BringToFront below therefore belong to the second request alone.
    manager.OnFCPXRequest(MNotification{SString(u"QVR::FCPX_plugin"), {{SString(u"length"), SString(u"abc")}}});
    EXPECT_TRUE(app.window.calls.empty());
    manager.OnFCPXRequest(MNotification{SString(u"QVR::FCPX_plugin"), {{SString(u"length"), SString(u"12.345")}}});
    // The order matters here: the store has its length and the new mode before it is shown with
    // the focus.
    EXPECT_EQ((std::vector<std::string>{"SetStoreLength", "AppModeChange", "ShowStore(focus)"}), app.window.calls);
    EXPECT_DOUBLE_EQ(12.345, app.window.length.GetSeconds());
    EXPECT_EQ(1, app.fronts);
    EXPECT_FALSE(manager.IsUsingTimeline());
}

TEST_F(FCPXLinkTest, TheEventNameCarriesTheDateAndTime)
{
    // The name made from an empty import name follows the locale; in the C locale it starts out as
    // 07/03/15 09:05:00 before the separators are replaced.
    m_Environment.Set("LC_ALL", "C");
    // After a given name, month, day and hour are written without a leading zero, while the
    // minutes keep two digits: 7-3-15 9.05.
    EXPECT_EQ("Spot A 7-3-15 9.05", Utf8(MFCPXPluginController::EventName(SString(u"Spot A"), true, July3rd())));
    EXPECT_EQ("Spot A", Utf8(MFCPXPluginController::EventName(SString(u"Spot A"), false, July3rd())));
    EXPECT_EQ("untitled", Utf8(MFCPXPluginController::EventName(SString(u"untitled"), false, July3rd())));
    // An empty name: the date and time as the user's locale writes them, with no ":" or "/".
    EXPECT_EQ("07-03-15 09.05.00", Utf8(MFCPXPluginController::EventName(SString(), true, July3rd())));
}

TEST_F(FCPXLinkTest, TheLibraryIsFoundInMoviesThenDocuments)
{
    const std::string home = Folder("home");
    Folder("home/Documents/Show.fcpbundle");
    bool found = false;
    EXPECT_EQ(home + "/Documents/Show.fcpbundle",
              Utf8(MFCPXPluginController::PathToFCPXLibrary(SString(u"Show"), found)));
    EXPECT_TRUE(found);
    // The copy in Documents still exists, so this shows that Movies is searched first and not
    // merely searched as well.
    Folder("home/Movies/Show.fcpbundle");
    EXPECT_EQ(home + "/Movies/Show.fcpbundle", Utf8(MFCPXPluginController::PathToFCPXLibrary(SString(u"Show"), found)));
    // An unknown library returns the name unchanged. The flag is still true from the calls above,
    // so the function itself has to set it to false.
    EXPECT_EQ("Other", Utf8(MFCPXPluginController::PathToFCPXLibrary(SString(u"Other"), found)));
    EXPECT_FALSE(found);

    // The bundle extension is dropped and spaces are percent-encoded, but "&" stays as it is;
    // escaping it for XML is left to the step that fills in the document.
    EXPECT_EQ("file:///Volumes/Media/Show", Utf8(MFCPXPluginController::PrepPathForFCPX(SString(u"/Volumes/Media/Show.fcpbundle"))));
    EXPECT_EQ("file:///Volumes/My%20Media/Show%20&%20Tell",
              Utf8(MFCPXPluginController::PrepPathForFCPX(SString(u"/Volumes/My Media/Show & Tell"))));
    EXPECT_EQ("", Utf8(MFCPXPluginController::PrepPathForFCPX(SString())));
}

TEST_F(FCPXLinkTest, TheDefaultLibraryFolderIsMadeOncePerUser)
{
    // This early failure must not use up the single attempt: the call after ~/Movies is made still
    // has to succeed.
    EXPECT_FALSE(MFCPXPluginController::CreatePluginLibraryAndRegister()); // no ~/Movies
    const std::string movies = Folder("home/Movies");
    EXPECT_TRUE(MFCPXPluginController::CreatePluginLibraryAndRegister());
    EXPECT_TRUE(std::filesystem::is_directory(movies + "/Tunewright Music.fcpbundle"));
    EXPECT_FALSE(SUserPrefs::Get()->GetFCPXCreateLibrary());
    // With the folder gone, only the stored preference can keep the next call from making it
    // again, so a library the user deletes stays deleted. remove also throws on a folder with
    // contents, so the new library has to be empty.
    std::filesystem::remove(movies + "/Tunewright Music.fcpbundle");
    EXPECT_FALSE(MFCPXPluginController::CreatePluginLibraryAndRegister());
    EXPECT_FALSE(std::filesystem::exists(movies + "/Tunewright Music.fcpbundle"));
}

TEST_F(FCPXLinkTest, TheImportDocumentHoldsEveryValueAsTextOnly)
{
    struct Case
    {
        const char* what;
        const char16_t* clipName;
        const char16_t* keywords;
        double seconds;
        const char* duration;
        const char* keywordValue;
    };
    // Durations are whole sixtieths of a second, rounded down: 12.345 s is 740.7 sixtieths and
    // becomes 740/60s. Unescaped, the third clip name would close its attribute and begin a second
    // clip. The last case fails if a value already inserted is searched for placeholders again.
    const Case cases[] = {
        {"a plain clip", u"Theme", u"Drums, Tunewright", 12.345, "740/60s", "Drums, Tunewright"},
        {"no keywords: no keyword line", u"Theme", u"", 30.0, "1800/60s", ""},
        {"markup in the values", u"A\" duration=\"1s\"/><clip name=\"x", u"<keyword value=\"%name%\"/>", 1.0, "60/60s",
         "<keyword value=\"%name%\"/>"},
        {"placeholders in the values stay text", u"%duration% %event%", u"%keywordline%", 0.5, "30/60s",
         "%keywordline%"},
    };
    for (const Case& c : cases)
    {
        const std::string document = MFCPXPluginController::MakeImportDocument(
            Template(), SString(u"file:///Lib/Show"), SString(u"Spot & <A>"), SString(u"file:///tmp/Theme.aiff"),
            SString(c.clipName), SString(c.keywords), c.seconds);
        ASSERT_FALSE(document.empty()) << c.what;
        EXPECT_EQ(Utf8(SString(c.clipName)), Values(document, "/fcpxml/library/event/clip/@name")) << c.what;
        EXPECT_EQ(Utf8(SString(c.clipName)), Values(document, "/fcpxml/resources/asset/@name")) << c.what;
        EXPECT_EQ("Spot & <A>", Values(document, "/fcpxml/library/event/@name")) << c.what;
        EXPECT_EQ("file:///Lib/Show", Values(document, "/fcpxml/import-options/option[@key='library location']/@value"))
            << c.what;
        EXPECT_EQ("file:///tmp/Theme.aiff", Values(document, "/fcpxml/resources/asset/@src")) << c.what;
        // Asset, clip and audio must state the same duration, so the three matches read alike
        // whatever order they come in.
        EXPECT_EQ(std::string(c.duration) + "|" + c.duration + "|" + c.duration,
                  Values(document, "//asset/@duration | //clip/@duration | //clip/audio/@duration"))
            << c.what;
        EXPECT_EQ(c.keywordValue, Values(document, "/fcpxml/library/event/clip/keyword/@value")) << c.what;
        if (*c.keywordValue != 0)
        {
            EXPECT_EQ(std::string("0s|") + c.duration, Values(document, "//clip/keyword/@start | //clip/keyword/@duration"))
                << c.what;
        }
    }
}

TEST_F(FCPXLinkTest, TheCuratorCueIsRenderedAndHandedToFinalCutWithItsImportDocument)
{
    // The finished document is checked with this tool further down, so the test is skipped early
    // where it is not installed.
    if (!HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    Folder("home/Documents/Show.fcpbundle");
    MFCPXPluginController& link = Link();
    // The request has no addTimestamp, so the date is added; the fixed clock turns "Spot A" into
    // "Spot A 7-3-15 9.05".
    link.SetClock(&July3rd);
    ASSERT_TRUE(link.InitWithData({{u"length", u"12.345"},
                                   {u"libraryName", u"Show"},
                                   {u"importName", u"Spot A"},
                                   {u"soundName", u"Default"},
                                   {u"keyword", u"Drums"}}));
    SUserPrefs::Get()->SetFCPXSampleRate(2);
    // The request goes straight to the link and not through OnFCPXRequest, so the test sets the
    // store length itself.
    app.window.length = STime(12.345);
    // Quotes, spaces and angle brackets have to survive three forms: the file name as it is, the
    // percent-encoded URL and the escaped XML attribute. File and clip take this name, not the
    // request's "Default".
    app.curator.preview.suggestedName = SString(u"Big \"Finale\" <1>");

    ASSERT_TRUE(link.ExportTrack(true));
    EXPECT_TRUE(link.IsDelivered());
    const std::string tmp = TemporaryFolder();
    const std::string audio = link.GetExportTarget().GetNativePath();
    EXPECT_EQ(tmp, std::filesystem::path(audio).parent_path().string());
    EXPECT_EQ("Big \"Finale\" <1>.aiff", std::filesystem::path(audio).filename().string());
    EXPECT_TRUE(std::filesystem::exists(audio));

    ASSERT_EQ(1u, app.curator.preview.exports.size());
    const SExportSettings& settings = app.curator.preview.exports[0];
    EXPECT_EQ(eExportToTarget, settings.m_eOperation);
    EXPECT_TRUE(settings.m_bEmbedProject);
    EXPECT_EQ(SExportSettings::eQuality44k, settings.m_eQuality);
    EXPECT_EQ(SExportSettings::eFileAIFF, settings.m_eFileType);
    EXPECT_EQ(1, SUserPrefs::Get()->GetFCPXFileType()); // a missing file type was stored as AIFF
    EXPECT_EQ(1, app.curator.resets);
    EXPECT_EQ(1, app.hides);

    const std::string documentPath = tmp + "/importXML.fcpxml";
    ASSERT_EQ(1u, launched->opened.size());
    EXPECT_EQ("com.apple.FinalCut", launched->opened[0].first);
    EXPECT_EQ(documentPath, launched->opened[0].second);
    // The path is quoted for the shell, --nonet keeps xmllint from fetching a DTD, and exit status
    // 0 means that the document is well formed.
    EXPECT_EQ(0, std::system(("xmllint --noout --nonet '" + documentPath + "'").c_str()));

    const std::string document = TempTree::Read(documentPath);
    EXPECT_EQ("1.4", Values(document, "/fcpxml/@version"));
    EXPECT_EQ("file://" + Folder("home") + "/Documents/Show", Values(document, "//option[@key='library location']/@value"));
    EXPECT_EQ("Spot A 7-3-15 9.05", Values(document, "/fcpxml/library/event/@name"));
    EXPECT_EQ("Big \"Finale\" <1>", Values(document, "/fcpxml/library/event/clip/@name"));
    EXPECT_EQ("file://" + tmp + "/Big%20%22Finale%22%20%3C1%3E.aiff", Values(document, "//asset/@src"));
    EXPECT_EQ("r1", Values(document, "//clip/audio/@ref"));
    EXPECT_EQ("740/60s", Values(document, "//clip/@duration"));
    EXPECT_EQ("Drums, Tunewright", Values(document, "//clip/keyword/@value"));
}

TEST_F(FCPXLinkTest, NothingGoesToFinalCutWhenTheExportFails)
{
    // This reference is used across all three failures, so a failed export must leave the link
    // alive.
    MFCPXPluginController& link = Link();
    ASSERT_TRUE(link.InitWithData({{u"length", u"5"}}));
    struct Case
    {
        const char* what;
        long curatorError;
        bool writes;
    };
    // In the first case the fake curator reports -128 without asking its project. In the second
    // the project's export returns false and the fake turns that into -128, so the link learns of
    // both through the result code.
    const Case cases[] = {
        {"Curator reports an error", -128, false},
        {"the export says it failed", 0, false},
    };
    for (const Case& c : cases)
    {
        app.curator.exportError = c.curatorError;
        app.curator.preview.onExport = [](SExportSettings&) { return false; };
        EXPECT_FALSE(link.ExportTrack(true)) << c.what;
    }
    // Without an active project, the timeline route has nothing to export and has to fail as well.
    app.hasActive = false;
    EXPECT_FALSE(link.ExportTrack(false));
    EXPECT_TRUE(launched->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(TemporaryFolder() + "/importXML.fcpxml"));
    EXPECT_FALSE(link.IsDelivered());
}
