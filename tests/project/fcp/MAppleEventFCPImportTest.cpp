/*
 * The tests here build the XML that imports audio files into a Final Cut Pro project, with a fake
 * bridge in place of the application. The fixture installs the fake and writes a project file; a
 * test then sets the fake's replies before it calls Build, because building first exports the
 * project's XML to find the media it already holds. The finished document is mostly turned into
 * text and parsed again, so the checks see what a receiver would read. Later tests cover replies
 * that cannot be used, the import event itself and a missing project file.
 */
#include <gtest/gtest.h>

#include "FakeFinalCutPro.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/ProjectFixture.h"
#include "project/fcp/MAppleEventFCP.h"

namespace
{
const char* const kCue = "/media/Sound Library/Cue 01.aif";
const char* const kCafe = "/media/Musik/Café Thème.wav";
const char* const kAmpersand = "/media/Tom & Jerry.aif";
const char* const kNew = "/media/New.aif";

// The clips go in as raw markup, so callers must pass well-formed, escaped XML. An empty string
// gives a valid project that holds no media, which leaves every file to be imported.
std::string ProjectWithClips(const std::string& clips)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmeml version=\"4\"><project><name>P</name><children>" + clips +
           "</children></project></xmeml>";
}

// The path sits as deep as in a real clip, and there is no uuid, so the builder can judge this
// clip without asking for an item. The text is not escaped: a "&" would have to be passed as an
// entity.
std::string ClipWithPathURL(const std::string& pathurl)
{
    return "<clip id=\"c\"><media><audio><track><clipitem><file id=\"f\"><pathurl>" + pathurl +
           "</pathurl></file></clipitem></track></audio></media></clip>";
}

// With a uuid and no file, the clip forces a second request for that item's own XML before its
// media can be known.
std::string ClipWithUUID(const std::string& uuid)
{
    return "<clip id=\"u\"><uuid>" + uuid + "</uuid></clip>";
}

// The string is built from pointer and size, so the block needs no terminating zero.
std::string Text(const SXMLDatabase& document)
{
    SDataBlock block;
    EXPECT_TRUE(document.ExportXMLString(block));
    return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
}

// The document as another program reads it: its text parsed afresh.
std::unique_ptr<SXMLDatabase> Reparse(const std::string& text)
{
    auto document = std::make_unique<SXMLDatabase>();
    SDataBlock block;
    block.LoadFromPtr(text.data(), text.size());
    // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed parse the caller still gets a document, and its
    // own checks then fail too.
    EXPECT_TRUE(document->ImportXMLString(block)) << text;
    return document;
}

// Walks the sibling list and keeps elements only, so whitespace and text between them do not
// disturb the comparison. A null node gives an empty list: a failed lookup shows up as a mismatch
// and not as a crash.
std::vector<std::string> ChildNames(const DOMNode* node)
{
    std::vector<std::string> names;
    for (const xmlNode* child = node != nullptr ? node->children : nullptr; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            names.push_back(reinterpret_cast<const char*>(child->name));
    return names;
}

// The comparisons rely on the order of the values as well as on their text, so a reordered
// document fails.
std::vector<std::string> Values(const SXMLDatabase& document, const char16_t* xpath)
{
    std::vector<SString> values;
    document.GetValueStrings(SString(xpath), values);
    std::vector<std::string> texts;
    for (const SString& value : values)
        texts.push_back(Str(value));
    return texts;
}

// The tests do not create these media files; only the project file is written to disk.
std::vector<SFileSpec> Files(std::initializer_list<const char*> paths)
{
    std::vector<SFileSpec> files;
    for (const char* path : paths)
        files.push_back(SFileSpec::FromNativePath(path));
    return files;
}

class MAppleEventFCPImportTest : public ProjectFixture
{
protected:
    // The project file has to exist, because an event for a missing project is refused before it
    // is sent and the fake would never be asked.
    MAppleEventFCPImportTest() : m_Bridge(m_FCP) { m_Project = SFileSpec::FromNativePath(m_Tree.Write("Show.fcp")); }

    std::unique_ptr<SXMLDatabase> Build(const std::vector<SFileSpec>& files)
    {
        return MAppleEventFCP::CreateFCPImportXMLDocument(files, m_Project);
    }

    // Must stay declared before m_Bridge: members are initialised in this order, and the bridge is
    // constructed from this pointer. On destruction the bridge is taken out first, then the fake
    // is released.
    std::shared_ptr<FakeFinalCutPro> m_FCP = std::make_shared<FakeFinalCutPro>();
    ScopedAppleEventBridge m_Bridge;
    SFileSpec m_Project;
};
} // namespace

TEST_F(MAppleEventFCPImportTest, TheDocumentHoldsTheImportOptionsThenOneClipPerFileInOrder)
{
    m_FCP->projectXML = ProjectWithClips("");
    // The three names cover a space, letters outside ASCII and an ampersand, each of which is
    // treated differently in names and in paths.
    const auto built = Build(Files({kCue, kCafe, kAmpersand}));
    ASSERT_NE(built, nullptr);
    const std::string text = Text(*built);
    // Searching backwards from position 0 is a test for "starts with". It runs on the raw text
    // because the declaration is not an element that the parsed tree could show.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;

    const auto document = Reparse(text);
    const DOMNode* root = document->FindOneOf(SString(u"/xmeml"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Str(document->GetAttributeString(SString(u"version"), root)), "4");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"importoptions", "clip", "clip", "clip"}));
    EXPECT_EQ(Values(*document, u"/xmeml/importoptions/*"), std::vector<std::string>{"false"});
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"/xmeml/importoptions"))), std::vector<std::string>{"createnewproject"});
    // The names come back with their plain "&" and "é" after parsing, so they are XML-escaped in
    // the text but not percent-escaped as the paths are.
    EXPECT_EQ(Values(*document, u"/xmeml/clip/name"),
              (std::vector<std::string>{"Cue 01.aif", "Café Thème.wav", "Tom & Jerry.aif"}));
    // The path is percent-escaped as UTF-8; "&" and "/" stay, and the XML escapes "&" itself.
    EXPECT_EQ(Values(*document, u"//pathurl"),
              (std::vector<std::string>{"/media/Sound%20Library/Cue%2001.aif", "/media/Musik/Caf%C3%A9%20Th%C3%A8me.wav",
                                        "/media/Tom%20&%20Jerry.aif"}));

    const DOMNode* clip = document->FindOneOf(SString(u"/xmeml/clip"));
    EXPECT_EQ(Str(document->GetAttributeString(SString(u"id"), clip)), "Cue 01.aif");
    EXPECT_EQ(ChildNames(clip), (std::vector<std::string>{"updatebehavior", "name", "duration", "rate", "comments", "media"}));
    // The filter keeps only elements without child elements, so rate, comments and media drop out
    // and three values remain: updatebehavior, name and duration.
    EXPECT_EQ(Values(*document, u"/xmeml/clip[1]/*[not(*)]"),
              (std::vector<std::string>{"addifnotfound", "Cue 01.aif", "1000"}));
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"/xmeml/clip[1]/rate"))), (std::vector<std::string>{"ntsc", "timebase"}));
    EXPECT_EQ(Values(*document, u"/xmeml/clip[1]/rate/*"), (std::vector<std::string>{"TRUE", "30"}));
    EXPECT_EQ(Values(*document, u"/xmeml/clip[1]/comments/clipcommenta"), std::vector<std::string>{"Tunewright"});

    // Two tracks: the first describes the file, the second refers to it by its id.
    const DOMNode* audio = document->FindOneOf(SString(u"/xmeml/clip[1]/media/audio"));
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"/xmeml/clip[1]/media"))), std::vector<std::string>{"audio"});
    EXPECT_EQ(ChildNames(audio), (std::vector<std::string>{"track", "track"}));
    // The path is relative to the audio node, and XPath counts from 1, so track[1] is the first
    // track. The cast is there only because a const node is passed as the search context.
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"track[1]"), const_cast<DOMNode*>(audio))),
              std::vector<std::string>{"clipitem"});
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"track[1]/clipitem"), const_cast<DOMNode*>(audio))),
              (std::vector<std::string>{"file", "enabled", "locked"}));
    // In the first track the file element has children and is filtered out, which leaves enabled
    // and locked. Their values are compared exactly, including the different letter case.
    EXPECT_EQ(Values(*document, u"/xmeml/clip[1]/media/audio/track[1]/clipitem/*[not(*)]"),
              (std::vector<std::string>{"TRUE", "false"}));
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"track[1]/clipitem/file"), const_cast<DOMNode*>(audio))),
              (std::vector<std::string>{"name", "pathurl"}));
    EXPECT_EQ(Values(*document, u"/xmeml/clip[1]/media/audio/track[1]/clipitem/file/*"),
              (std::vector<std::string>{"Cue 01.aif", "/media/Sound%20Library/Cue%2001.aif"}));
    EXPECT_EQ(ChildNames(document->FindOneOf(SString(u"track[2]/clipitem"), const_cast<DOMNode*>(audio))),
              (std::vector<std::string>{"file", "enabled", "locked"}));
    // A missing node would give an empty list as well; the check just above establishes that the
    // file element is there, so empty here means a bare reference.
    EXPECT_TRUE(ChildNames(document->FindOneOf(SString(u"track[2]/clipitem/file"), const_cast<DOMNode*>(audio))).empty());
}

TEST_F(MAppleEventFCPImportTest, ClipClipItemAndFileIdsComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* clipID;
        const char* itemID;
        const char* fileID;
    };
    // The clip id is the full file name, the clipitem id adds "1", and the file id drops the last
    // extension only: "score.final.wav" gives "score.final.wav1" and "score.final". The leading
    // dot of ".hidden" does not start an extension, and "%" stays unescaped in ids.
    const Case cases[] = {
        {"/m/Cue 01.aif", "Cue 01.aif", "Cue 01.aif1", "Cue 01"},
        {"/m/score.final.wav", "score.final.wav", "score.final.wav1", "score.final"},
        {"/m/noextension", "noextension", "noextension1", "noextension"},
        {"/m/.hidden", ".hidden", ".hidden1", ".hidden"},
        {"/m/Thème 100%.aiff", "Thème 100%.aiff", "Thème 100%.aiff1", "Thème 100%"},
    };
    m_FCP->projectXML = ProjectWithClips("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const auto built = Build(Files({c.path}));
        ASSERT_NE(built, nullptr);
        const auto document = Reparse(Text(*built));
        EXPECT_EQ(Values(*document, u"/xmeml/clip/@id"), std::vector<std::string>{c.clipID});
        // Each id appears twice because a clip has two tracks; the shared file id is what lets the
        // second track refer to the file described in the first.
        EXPECT_EQ(Values(*document, u"//clipitem/@id"), (std::vector<std::string>{c.itemID, c.itemID}));
        EXPECT_EQ(Values(*document, u"//clipitem/file/@id"), (std::vector<std::string>{c.fileID, c.fileID}));
    }
}

TEST_F(MAppleEventFCPImportTest, MediaTheProjectHoldsByPathOrByItemIsLeftOut)
{
    // Four clips for four situations: a path that matches the first file, an item whose own XML
    // must be fetched, an item the fake does not know, and a path that matches none of the files.
    // The unknown item fails with -1708 and must not stop the build.
    m_FCP->projectXML = ProjectWithClips(ClipWithPathURL("file://localhost/media/Sound%20Library/Cue%2001.aif") +
                                         ClipWithUUID("ITEM-2") + ClipWithUUID("ITEM-UNKNOWN") +
                                         ClipWithPathURL("file:///media/Other.aif"));
    m_FCP->items["ITEM-2"] = ProjectWithClips(ClipWithPathURL("file:///media/Musik/Caf%C3%A9%20Th%C3%A8me.wav"));

    // The new file stands between the two that are already held, so leaving out has to go by match
    // and not by position.
    const auto built = Build(Files({kCue, kNew, kCafe}));
    ASSERT_NE(built, nullptr);
    const auto document = Reparse(Text(*built));
    EXPECT_EQ(Values(*document, u"/xmeml/clip/name"), std::vector<std::string>{"New.aif"});
    EXPECT_EQ(Values(*document, u"/xmeml/importoptions/createnewproject"), std::vector<std::string>{"false"});

    // The project was asked once, and each clip that names only an item, for that item.
    ASSERT_EQ(m_FCP->SentOf(MAppleEventFCP::kExportXML).size(), 1u);
    const auto items = m_FCP->SentOf(MAppleEventFCP::kExportItem);
    // ASSERT, because the entries are indexed below. The two clips with a path caused no item
    // request.
    ASSERT_EQ(items.size(), 2u);
    for (const MAppleEventMessage& event : items)
    {
        EXPECT_EQ(event.eventClass, MAppleEventFCP::kSignature);
        EXPECT_EQ(event.destSignature, MAppleEventFCP::kSignature);
        const MAppleEventValue* project = event.params.Find(MAppleEventFCP::kKeyProject, MAppleEventValue::Type::file);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->text, m_Project.GetNativePath());
        const MAppleEventValue* version = event.params.Find(MAppleEventFCP::kKeyVersion, MAppleEventValue::Type::real);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->real, 4.0);
    }
    // The requests follow the order of the clips in the project's XML.
    EXPECT_EQ(items[0].params.Find(MAppleEventFCP::kKeyItem, MAppleEventValue::Type::text)->text, "ITEM-2");
    EXPECT_EQ(items[1].params.Find(MAppleEventFCP::kKeyItem, MAppleEventValue::Type::text)->text, "ITEM-UNKNOWN");
}

TEST_F(MAppleEventFCPImportTest, AProjectPathMatchesOnlyWhenItNamesTheSameLocalFile)
{
    struct Case
    {
        const char* pathurl;
        bool skipped;
    };
    // The scheme and "localhost" match in any letter case, and an empty host or a bare absolute
    // path also counts as local. The path itself must be percent-escaped, and once decoded it must
    // equal the file's path exactly: "cue" for "Cue" or ".aiff" for ".aif" is another file.
    // Another host, another scheme, a relative path or an empty one never matches.
    const Case cases[] = {
        {"file:///media/Sound%20Library/Cue%2001.aif", true},
        {"file://localhost/media/Sound%20Library/Cue%2001.aif", true},
        {"FILE://LOCALHOST/media/Sound%20Library/Cue%2001.aif", true},
        {"/media/Sound%20Library/Cue%2001.aif", true},
        {"file://otherhost/media/Sound%20Library/Cue%2001.aif", false},
        {"https://example.com/media/Sound%20Library/Cue%2001.aif", false},
        {"file:///media/Sound Library/Cue 01.aif", false},
        {"file:///media/Sound%20Library/cue%2001.aif", false},
        {"file:///media/Sound%20Library/Cue%2001.aiff", false},
        {"Cue%2001.aif", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pathurl);
        // Set anew in each round, since each Build exports the project again.
        m_FCP->projectXML = ProjectWithClips(ClipWithPathURL(c.pathurl));
        const auto built = Build(Files({kCue}));
        ASSERT_NE(built, nullptr);
        // When the only file is already held, the result is a document with no clip, not a null
        // pointer.
        EXPECT_EQ(built->GetCountOf(SString(u"/xmeml/clip")), c.skipped ? 0u : 1u);
    }
}

TEST_F(MAppleEventFCPImportTest, NoDocumentWithoutTheProjectsXML)
{
    struct Case
    {
        const char* name;
        std::string reply;
        long error;
    };
    // Only the first case fails in sending; the others come back with status 0, so the reply text
    // itself has to be judged. All must give no document, not one that lists every file as new.
    const Case cases[] = {
        {"send fails", "", -609},
        {"empty reply", "", 0},
        {"not XML", "Final Cut Pro could not export", 0},
        {"truncated XML", "<xmeml version=\"4\"><project><children><clip>", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fcp = std::make_shared<FakeFinalCutPro>();
        fcp->projectXML = c.reply;
        // An entry is added only for a real error: the fake returns early for any entry, even one
        // of 0, and would then leave the reply unfilled.
        if (c.error != 0)
            fcp->failWith[MAppleEventFCP::kExportXML] = c.error;
        // Replaces the fixture's bridge for this round. Its destructor installs the platform's
        // bridge and not the fixture's, so m_FCP is no longer reachable after the first round.
        ScopedAppleEventBridge bridge(fcp);
        EXPECT_EQ(MAppleEventFCP::CreateFCPImportXMLDocument(Files({kCue}), m_Project), nullptr);
        EXPECT_FALSE(MAppleEventFCP::SendAppleEventToFCP(m_Project, Files({kCue})));
        // The failed export must end the exchange: no import event may follow it.
        EXPECT_TRUE(fcp->SentOf(MAppleEventFCP::kImportXML).empty());
    }
}

TEST_F(MAppleEventFCPImportTest, EntitiesOfAReplyAreNeitherExpandedNorLoaded)
{
    // The content is exactly the URL that would match the file, so loading it would take the clip
    // count from 1 to 0.
    const std::string referenced = m_Tree.Write("ref.txt", "file:///media/Sound%20Library/Cue%2001.aif");
    // The entity is declared inside the reply, then as a reference to an external file, then in an
    // external DTD.
    const std::string replies[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE xmeml [<!ENTITY p \"file:///media/Sound%20Library/Cue%2001.aif\">]>"
        "<xmeml><clip><pathurl>&p;</pathurl></clip></xmeml>",
        "<?xml version=\"1.0\"?><!DOCTYPE xmeml [<!ENTITY p SYSTEM \"file://" + referenced + "\">]>"
        "<xmeml><clip><pathurl>&p;</pathurl></clip></xmeml>",
        "<?xml version=\"1.0\"?><!DOCTYPE xmeml SYSTEM \"file://" + m_Tree.Write("x.dtd", "<!ENTITY p \"x\">") + "\">"
        "<xmeml><clip><pathurl>&p;</pathurl></clip></xmeml>",
    };
    for (const std::string& reply : replies)
    {
        SCOPED_TRACE(reply);
        m_FCP->projectXML = reply;
        const auto built = Build(Files({kCue}));
        // Whether the parser refuses the reply or keeps the reference unexpanded, the file is
        // never taken for media the project holds.
        if (built != nullptr)
        {
            EXPECT_EQ(built->GetCountOf(SString(u"/xmeml/clip")), 1u);
        }
    }
}

TEST_F(MAppleEventFCPImportTest, TheImportSendsTheDocumentToTheProject)
{
    m_FCP->projectXML = ProjectWithClips(ClipWithPathURL("file:///media/Sound%20Library/Cue%2001.aif"));
    // One call makes two exchanges: the project is exported to find held media, then the import is
    // sent with what remains.
    ASSERT_TRUE(MAppleEventFCP::SendAppleEventToFCP(m_Project, Files({kCue, kNew})));

    const auto imports = m_FCP->SentOf(MAppleEventFCP::kImportXML);
    ASSERT_EQ(imports.size(), 1u);
    const MAppleEventMessage& event = imports[0];
    EXPECT_EQ(event.eventClass, MAppleEventFCP::kSignature);
    EXPECT_EQ(event.destSignature, MAppleEventFCP::kSignature);
    EXPECT_EQ(event.params.Find(MAppleEventFCP::kKeyProject, MAppleEventValue::Type::file)->text, m_Project.GetNativePath());
    EXPECT_EQ(event.params.Find(MAppleEventFCP::kKeyVersion, MAppleEventValue::Type::real)->real, 4.0);
    const MAppleEventValue* xml = event.params.Find(MAppleEventFCP::kKeyXML, MAppleEventValue::Type::text);
    ASSERT_NE(xml, nullptr);
    // The document travels as text in the event, so it is parsed again to see that only the new
    // file was sent.
    const auto document = Reparse(xml->text);
    EXPECT_EQ(Values(*document, u"/xmeml/clip/name"), std::vector<std::string>{"New.aif"});

    // A refused import is reported.
    m_FCP->failWith[MAppleEventFCP::kImportXML] = -1708;
    EXPECT_FALSE(MAppleEventFCP::SendAppleEventToFCP(m_Project, Files({kNew})));
}

TEST_F(MAppleEventFCPImportTest, AMissingProjectFileStopsTheEventBeforeItIsSent)
{
    const SFileSpec missing = m_Tree.Spec("Gone.fcp");
    MAppleEventFCP event;
    EXPECT_FALSE(event.InitWithProjectToGetXMLFromFCP(missing));
    EXPECT_EQ(event.GetErrStatus(), -43);
    // The event keeps the project it was given even though initialisation failed.
    EXPECT_EQ(event.GetFileUrl(), missing);
    // Sending after a failed initialisation does nothing and keeps the earlier status, so the
    // caller still sees the original cause.
    EXPECT_FALSE(event.Send());
    EXPECT_EQ(event.GetErrStatus(), -43);
    EXPECT_EQ(MAppleEventFCP::CreateFCPImportXMLDocument(Files({kNew}), missing), nullptr);
    // Covers both the event and the document builder, whose first step would otherwise have been
    // an export request.
    EXPECT_TRUE(m_FCP->sent.empty());
}
