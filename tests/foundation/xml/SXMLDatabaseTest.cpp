// Opening, saving, importing and exporting whole documents, and how parse failures are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "foundation/types/SDataBlock.h"
#include "foundation/log/SLog.h"
#include "foundation/xml/SXMLAttributeScan.h"
#include "foundation/xml/SXMLDatabase.h"
#include "support/TempTree.h"
#include "support/ConvertedText.h"

namespace fs = std::filesystem;

namespace
{
/** Collects what reaches the log's listeners. */
class LogCollector : public SLogListener
{
public:
    // Only the text is kept, so the tests can judge a message by its wording and by how many
    // arrive, not by its severity field.
    void OnLogMessage(const SLogMessage& message) override { messages.push_back(message.GetMessage()); }
    // Delivers what the log still holds back, then returns everything collected so far. Two calls
    // in a row never return the same message, so a test can count what one step logged by draining
    // straight after it.
    std::vector<SString> Drain()
    {
        // Messages wait in the log until DoPeriodicAction hands them on. Without this loop, the
        // messages of a parse just made would be missing here and could turn up in a later drain.
        while (SLog::Get()->GetPendingCount() > 0)
            SLog::Get()->DoPeriodicAction();
        // The exchange moves the messages out and leaves an empty vector for the next round.
        return std::exchange(messages, {});
    }
    std::vector<SString> messages;
};

// Gives each test a temporary folder and a log collector of its own, with helpers that take file
// names relative to that folder.
class XMLFileTest : public testing::Test
{
protected:
    // Messages still pending from an earlier test are thrown away here. The tests check exact
    // message counts, which leftovers would spoil.
    void SetUp() override
    {
        log.Drain();
    }

    // Only builds a path and creates nothing, so the name may also be that of a missing file, a
    // path in a missing folder, or "." for the folder itself.
    SFileSpec FileOf(const std::string& name) const { return SFileSpec::FromNativePath((dir / name).string()); }
    bool OpenIn(SXMLDatabase& db, const std::string& name) const
    {
        const SFileSpec file = FileOf(name);
        return db.Open(&file);
    }
    // With onlyIfChanged a save without changes succeeds and writes nothing. With wholeDocument
    // false only the root element is written, without the XML declaration.
    bool SaveIn(SXMLDatabase& db, const std::string& name, bool onlyIfChanged, bool wholeDocument) const
    {
        const SFileSpec file = FileOf(name);
        return db.Save(&file, onlyIfChanged, wholeDocument);
    }

    TempTree tree;
    // Initialised from tree, so it must stay declared after it: members are set up in the order of
    // their declaration.
    const fs::path dir = tree.Root();
    LogCollector log;
};
} // namespace

// Follows one document through open, unchanged save, change, save, reopen, save under another name
// and close. The steps build on each other, so their order matters.
TEST_F(XMLFileTest, OpenChangeSaveAndReopen)
{
    tree.Write("lib.xml", "<?xml version=\"1.0\"?>\n<Library id=\"4\">\n  <Cue><Title>Été</Title></Cue>\n</Library>\n");
    const SFileSpec lib = FileOf("lib.xml");
    SXMLDatabase db(&lib);
    // Open without an argument uses the file given to the constructor.
    ASSERT_TRUE(db.Open());
    EXPECT_TRUE(db.IsOpen());
    // The default node is the document and not its root element, which is why the paths below
    // begin with the root's own name, as in Library/Cue/Title.
    EXPECT_EQ(db.GetDefaultNode(), reinterpret_cast<DOMNode*>(db.GetDocument()));
    EXPECT_EQ(db.GetValueString(u"Library/Cue/Title"), U8("Été"));

    // Unchanged: nothing is written.
    fs::remove(dir / "lib.xml");
    // A skipped save still returns true. The file was removed beforehand so that a write would
    // show up as a new file.
    ASSERT_TRUE(db.Save(nullptr, true, true));
    EXPECT_FALSE(fs::exists(dir / "lib.xml"));

    // Works on the node inside db's own document, so the change made through cue counts as a
    // change of db and the next save has something to write.
    SXMLBase cue(&db, db.FindOneOf(u"Library/Cue"));
    // The value comes first and the path second. The cue has no Length yet, so the call creates
    // the element.
    ASSERT_TRUE(cue.SetValueString(u"12", u"Length"));
    ASSERT_TRUE(db.Save(nullptr, true, true));
    EXPECT_EQ(db.GetSavedCount(), db.GetChangeCount());
    const std::string saved = TempTree::Read(dir / "lib.xml");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with". The expected start also shows that the encoding is added to the declaration
    // and the indentation is kept.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Library id=\"4\">\n  <Cue>\n", 0), 0u) << saved;
    // Only lib.xml may be in the folder after the save, hence a count of one.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir), {}).size(), 1u); // no temporary file left

    SXMLDatabase again;
    ASSERT_TRUE(OpenIn(again, "lib.xml"));
    EXPECT_EQ(again.GetValueLong(u"Library/Cue/Length"), 12);
    EXPECT_EQ(again.GetValueString(u"Library/Cue/Title"), U8("Été"));

    // The root element alone, without the declaration.
    ASSERT_TRUE(SaveIn(again, "root.xml", false, false));
    EXPECT_EQ(TempTree::Read(dir / "root.xml").rfind("<Library id=\"4\">", 0), 0u);
    // Saving to another file makes that file the object's current one.
    EXPECT_EQ(again.GetFile(), FileOf("root.xml"));

    // Opening another file into the same object replaces the document.
    ASSERT_TRUE(OpenIn(again, "root.xml"));
    EXPECT_EQ(again.GetValueLong(u"Library/@id"), 4); // an attribute's text is its value
    EXPECT_EQ(again.GetAttributeLong(u"id", u"Library"), 4);
    again.Close();
    EXPECT_FALSE(again.IsOpen());
    // A query on a closed database finds nothing, and a save returns false without creating a
    // file.
    EXPECT_EQ(again.Query(u"Library"), 0u);
    EXPECT_FALSE(SaveIn(again, "closed.xml", false, true));
    EXPECT_FALSE(fs::exists(dir / "closed.xml"));
}

// Saves through a symbolic link and checks that the link stays a link, the file behind it gets the
// new content, and its mode is unchanged.
TEST_F(XMLFileTest, SavingKeepsLinksAndPermissionsOfTheFile)
{
    tree.Write("real.xml", "<R/>");
    ::chmod((dir / "real.xml").c_str(), 0600);
    fs::create_symlink(dir / "real.xml", dir / "link.xml");
    SXMLDatabase db;
    // Opened by the link's name, so a save that put a new file at that path would replace the link
    // and leave real.xml as it was.
    ASSERT_TRUE(OpenIn(db, "link.xml"));
    ASSERT_TRUE(db.CreateNode(u"Child", db.FindOneOf(u"R")) != nullptr);
    ASSERT_TRUE(db.Save(nullptr, false, true));
    EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));
    EXPECT_NE(TempTree::Read(dir / "real.xml").find("<Child/>"), std::string::npos);
    // The mode set above is 0600, read and write for the owner alone. A new file with default
    // permissions would normally differ from it.
    EXPECT_EQ(fs::status(dir / "real.xml").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A folder that cannot be written: false, and nothing changes.
    EXPECT_FALSE(SaveIn(db, "missing/x.xml", false, true));
}

// Covers documents made in memory: when they may be saved, how creation counts as a change, and
// which root names are accepted.
TEST_F(XMLFileTest, CreatedDocumentsCountChanges)
{
    SXMLDatabase db;
    EXPECT_FALSE(SaveIn(db, "new.xml", false, true)); // not open
    ASSERT_TRUE(db.CreateDocument(u"Project"));
    // Creating the document is itself a change. With the count at 1, the save below writes the
    // file although onlyIfChanged is set.
    EXPECT_EQ(db.GetChangeCount(), 1u);
    EXPECT_TRUE(db.Exists(u"Project"));
    ASSERT_TRUE(SaveIn(db, "new.xml", true, true));
    EXPECT_NE(TempTree::Read(dir / "new.xml").find("<Project/>"), std::string::npos);

    ASSERT_TRUE(db.CreateDocument(SString()));
    // The call above succeeds but leaves a document without a root element. Saving the root
    // element alone then has nothing to write and fails.
    EXPECT_EQ(db.GetCountOf(u"*"), 0u);
    EXPECT_FALSE(SaveIn(db, "rootless.xml", false, false));
    // An XML name cannot contain a space.
    EXPECT_FALSE(db.CreateDocument(u"not valid"));
}

TEST_F(XMLFileTest, ParseFailuresAreLoggedInTheirThreeForms)
{
    // Each row is a file content and the severity its message must begin with.
    const struct
    {
        const char* name;
        const char* content;
        const char* logged; // the start of the logged message
    } cases[] = {
        {"broken.xml", "<A>\n  <B></A>", "Severe Error: "},
        {"empty.xml", "", "Severe Error: "},
        {"version.xml", "<?xml version=\"1.1\"?><A/>", "Warning: "},       // a warning alone fails the parse
        {"namespace.xml", "<A xmlns=\"relative\"/>", "Warning: "},
        {"prefix.xml", "<p:A/>", "Error: "},
    };
    // The same object opens the same file twice, first with logging on and then with it off, so
    // the switch is the only difference between the two halves.
    for (const auto& c : cases)
    {
        tree.Write(c.name, c.content);
        SXMLDatabase db;
        EXPECT_FALSE(OpenIn(db, c.name)) << c.name;
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(db.Query(u"*"), 0u);
        // Drained straight after the parse, so the message belongs to this case. Exactly one is
        // expected, however the parser words its complaint.
        const std::vector<SString> messages = log.Drain();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        const std::string text = messages[0].GetMultiByteString();
        EXPECT_EQ(text.rfind(c.logged, 0), 0u) << text;
        EXPECT_NE(text.find(" on line "), std::string::npos) << text;
        EXPECT_NE(text.find(" at character "), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

        // The parse fails as before; only the report of it is switched off.
        db.SetLogParseErrors(false);
        EXPECT_FALSE(OpenIn(db, c.name));
        EXPECT_TRUE(log.Drain().empty()) << c.name;
    }
    EXPECT_EQ(log.Drain().size(), 0u);

    tree.Write("broken2.xml", "<A>\n\n  <B></A>");
    SXMLDatabase db;
    EXPECT_FALSE(OpenIn(db, "broken2.xml"));
    // With no message, at(0) throws and the test fails, where an index would read past the end.
    const std::string text = log.Drain().at(0).GetMultiByteString();
    EXPECT_NE(text.find(" on line 3 at character "), std::string::npos) << text;

    EXPECT_FALSE(OpenIn(db, "nothing-here.xml"));
    // Here the name stands for the folder itself, which exists but cannot be read as a document.
    // It too fails without a log entry.
    EXPECT_FALSE(OpenIn(db, "."));
    EXPECT_TRUE(log.Drain().empty()); // a missing file is not a parse error
}

// A document that declares entities is refused whole, from a file or from memory, strictly or
// tidily, and the log says why; the secret a SYSTEM entity names is never read. The hostile case
// is the shape of a document that held the reader for minutes: one declared text entity repeated
// in an attribute, which every read of the attribute would expand again.
TEST_F(XMLFileTest, DocumentsThatDeclareEntitiesAreRefused)
{
    tree.Write("secret.txt", "SECRET");
    // The document takes under 3,000 characters, but its 200 references to an entity of 2,000
    // characters would expand to 400,000 in the one attribute.
    const std::string repeated = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY e \"" + std::string(2000, 'x') +
                           "\">]>\n<Project name=\"";
        for (int i = 0; i < 200; ++i)
            text += "&e;";
        return text + "\"/>";
    }();
    // The rows declare entities in different ways, some without using them, since the declaration
    // alone has to bring the refusal.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"a text entity repeated in an attribute", repeated},
        {"an external entity", "<!DOCTYPE A [<!ENTITY s SYSTEM \"file://" + (dir / "secret.txt").string() +
                                   "\">]>\n<A><B>&s;</B></A>"},
        {"an entity never used", "<!DOCTYPE A [<!ENTITY u \"unused\">]><A/>"},
        {"a parameter entity", "<!DOCTYPE A [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]><A>&q;</A>"},
        {"an unparsed entity", "<!DOCTYPE A [<!NOTATION n SYSTEM \"x\"><!ENTITY u SYSTEM \"y\" NDATA n>]><A/>"},
        {"a declaration after other declarations",
         "<!DOCTYPE A [<!ELEMENT A (#PCDATA)><!ATTLIST A v CDATA #IMPLIED><!ENTITY w \"w\">]><A v=\"&w;\"/>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        tree.Write("entity.xml", c.text);
        for (const bool tidy : {false, true})
        {
            // File and memory get an object each, so neither result can come from the state the
            // other left behind.
            SXMLDatabase file;
            file.SetTidyXML(tidy);
            EXPECT_FALSE(OpenIn(file, "entity.xml")) << "tidy " << tidy;
            // Tells this refusal from an ordinary parse failure, which also makes the open return
            // false.
            EXPECT_TRUE(file.WasRefusedForEntities());
            EXPECT_FALSE(file.IsOpen());
            const std::vector<SString> logged = log.Drain();
            // One message only: the refusal is not followed by complaints from the parser.
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].GetJuceString().indexOf("declares the entity"), -1) << logged[0].GetJuceString();

            SXMLDatabase memory;
            memory.SetTidyXML(tidy);
            // Silencing the log must not hide the reason, which the caller can still ask for.
            memory.SetLogParseErrors(false);
            SDataBlock block;
            block.LoadFromPtr(c.text.data(), c.text.size());
            EXPECT_FALSE(memory.ImportXMLString(block));
            EXPECT_TRUE(memory.WasRefusedForEntities());
            EXPECT_TRUE(log.Drain().empty()) << "silent when asked to be";
        }
    }

    // What the program does read stays readable: a document type without declarations of
    // entities, the predefined entities and character references; a refusal is not remembered
    // by the next parse.
    tree.Write("plain.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<A name=\"Day &amp; Night &#x263A;\"><B>&lt;&#65;&gt;</B></A>");
    SXMLDatabase db;
    tree.Write("entity.xml", "<!DOCTYPE A [<!ENTITY u \"unused\">]><A/>");
    EXPECT_FALSE(OpenIn(db, "entity.xml"));
    ASSERT_TRUE(OpenIn(db, "plain.xml"));
    EXPECT_FALSE(db.WasRefusedForEntities());
    // The predefined entity &amp; becomes an ampersand and the reference &#x263A; the smiling
    // face.
    EXPECT_EQ(db.GetAttributeString(u"name", u"A"), U8("Day & Night ☺"));
    // Character 65 is A, so the text reads as <A> and stays plain text, not markup.
    EXPECT_EQ(db.GetValueString(u"A/B"), u"<A>");
    // Discards the message that the refused open logged above.
    log.Drain();
}

// A damaged outside document: the strict parse refuses it, the tidy one keeps what it could
// read and logs only the first complaint; entities stay unloaded and garbage stays refused.
// A document with an element of many attributes is refused before the parser's work on it,
// which grows with their square (100,000 on one element held the window for twenty seconds):
// from a file or from memory, strictly or tidily, and the log says why. The next parse reads a
// document at the limit.
TEST_F(XMLFileTest, DocumentsWithAnElementOfTooManyAttributesAreRefused)
{
    // Builds one Tracks element with attributes a0, a1 and so on, each valued with the last digit
    // of its number. The names differ because a repeated attribute would make the document
    // malformed, and it would then fail for another reason.
    const auto document = [](int attributes) {
        std::string text = "<?xml version=\"1.0\"?>\n<Project version=\"101\"><Tracks";
        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
        return text + "/></Project>";
    };
    // Well formed and far above the limit, so the number of attributes is the only ground for
    // refusing it.
    const std::string hostile = document(20000);
    tree.Write("many.xml", hostile);
    for (const bool tidy : {false, true})
    {
        SCOPED_TRACE(tidy ? "tidy" : "strict");
        SXMLDatabase file;
        file.SetTidyXML(tidy);
        EXPECT_FALSE(OpenIn(file, "many.xml"));
        EXPECT_TRUE(file.WasRefusedForAttributes());
        // The two grounds for refusal are reported separately.
        EXPECT_FALSE(file.WasRefusedForEntities());
        EXPECT_FALSE(file.IsOpen());
        const std::vector<SString> logged = log.Drain();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].GetJuceString().indexOf("more than 256 attributes"), -1) << logged[0].GetJuceString();

        SXMLDatabase memory;
        memory.SetTidyXML(tidy);
        memory.SetLogParseErrors(false);
        SDataBlock block;
        block.LoadFromPtr(hostile.data(), hostile.size());
        EXPECT_FALSE(memory.ImportXMLString(block));
        EXPECT_TRUE(memory.WasRefusedForAttributes());
        EXPECT_TRUE(log.Drain().empty()) << "silent when asked to be";
    }

    // Exactly as many attributes as allowed, so the limit itself still passes and only a larger
    // number is refused.
    tree.Write("limit.xml", document(static_cast<int>(SXMLAttributeScan::kMaxAttributesPerElement)));
    SXMLDatabase db;
    // Refused first on the same object, to show that the next open clears the recorded refusal.
    EXPECT_FALSE(OpenIn(db, "many.xml"));
    ASSERT_TRUE(OpenIn(db, "limit.xml"));
    EXPECT_EQ(db.GetRefusal(), SXMLDatabase::eRefusal::eNone);
    // The last of the 256 attributes, numbered from 0, is a255, and 255 % 10 gives 5. Nothing was
    // cut off at the limit.
    EXPECT_EQ(db.GetAttributeString(u"a255", u"Project/Tracks"), u"5");
}

// The look before the parse reads what the parser reads, whatever the encoding: a document
// written in EBCDIC or UTF-7 opens and reads as written, and the same document with a hundred
// thousand attributes is refused as one in UTF-8 is; so is one whose document type declares
// that many defaults for its element.
TEST_F(XMLFileTest, TheAttributeLimitHoldsInOtherEncodingsAndForDeclaredDefaults)
{
    // The accented letter in the name shows whether the text was decoded correctly. The attributes
    // of Tracks need only distinct names, so their values are empty.
    const auto body = [](int attributes) {
        std::string text = "<Project name=\"Caf\u00e9\"><Tracks";
        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string(i) + "=\"\"";
        return text + "/></Project>";
    };
    const auto declared = [](const char* encoding) {
        return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>";
    };
    // The small document proves that the encoding can be read at all; the large one must then fail
    // because of its attributes.
    for (const int attributes : {3, 100000})
    {
        tree.Write("ebcdic.xml", test_support::ConvertedText(declared("IBM037") + body(attributes), "IBM037"));
        // The EBCDIC file above is converted together with its declaration. Here the declaration
        // stays in plain ASCII, because the parser has to read the encoding's name before it can
        // decode the rest.
        tree.Write("utf7.xml", declared("UTF-7") + test_support::ConvertedText(body(attributes), "UTF-7"));
        for (const char* name : {"ebcdic.xml", "utf7.xml"})
        {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(attributes) + " attributes");
            SXMLDatabase db;
            db.SetLogParseErrors(false);
            if (attributes == 3)
            {
                ASSERT_TRUE(OpenIn(db, name));
                EXPECT_EQ(db.GetAttributeString(u"name", u"Project"), u"Caf\u00e9");
                // Counts the attributes of Tracks alone; the name belongs to Project.
                EXPECT_EQ(db.GetCountOf(u"Project/Tracks/@*"), 3ul);
            }
            else
            {
                EXPECT_FALSE(OpenIn(db, name));
                // An encoding that could not be read would also make the open fail, so the
                // recorded reason is what shows that the attributes were counted.
                EXPECT_TRUE(db.WasRefusedForAttributes());
            }
        }
    }
    // The element r is written without attributes. All 100,000 come from the defaults its document
    // type declares, which a count of the start tag alone would miss.
    std::string defaults = "<!DOCTYPE r [<!ATTLIST r";
    for (int i = 0; i < 100000; ++i)
        defaults += " a" + std::to_string(i) + " CDATA \"\"";
    tree.Write("defaults.xml", defaults + ">]><r/>");
    SXMLDatabase db;
    db.SetLogParseErrors(false);
    EXPECT_FALSE(OpenIn(db, "defaults.xml"));
    EXPECT_TRUE(db.WasRefusedForAttributes());
}

TEST_F(XMLFileTest, TidyParsesRecoverDamagedDocuments)
{
    tree.Write("secret.txt", "SECRET");
    // Damaged in several ways: a bare ampersand, a reference to an entity that is not declared,
    // and elements left open at the end. No entity is declared, so the refusal for entities does
    // not apply.
    tree.Write("damaged.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE A>\n<A name=\"Day & Night\"><B>one</B><C>&s;</C><B>two");
    tree.Write("garbage.xml", "not xml at all");

    SXMLDatabase strict;
    strict.SetLogParseErrors(false);
    EXPECT_FALSE(OpenIn(strict, "damaged.xml"));

    SXMLDatabase tidy;
    tidy.SetTidyXML(true);
    ASSERT_TRUE(OpenIn(tidy, "damaged.xml"));
    std::vector<SString> values;
    // The second B has no end tag, yet the text read before the file ended is kept.
    EXPECT_EQ(tidy.GetValueStrings(u"/A/B", values), 2u);
    EXPECT_EQ(values, (std::vector<SString>{u"one", u"two"}));
    SDataBlock block;
    ASSERT_TRUE(tidy.ExportXMLString(block));
    const std::string exported(static_cast<const char*>(block.GetPtr()), block.GetSize());
    EXPECT_EQ(exported.find("SECRET"), std::string::npos);
    // The strict object was silent, so this one message is from the tidy parse, which met more
    // than one fault.
    EXPECT_EQ(log.Drain().size(), 1u);

    SXMLDatabase nothing;
    nothing.SetTidyXML(true);
    nothing.SetLogParseErrors(false);
    EXPECT_FALSE(OpenIn(nothing, "garbage.xml")) << "a document without a root element is no document";
}

// In XPath 1.0 a name without a prefix matches only elements in no namespace, so a default
// namespace would normally make these plain paths find nothing.
TEST_F(XMLFileTest, DefaultNamespacesDoNotHideElementsFromQueries)
{
    const std::string text = "<Project xmlns=\"http://example.test/project\"><Cue><Name>A</Name></Cue></Project>";
    SDataBlock in(text.data(), text.size(), 0);
    SXMLDatabase db;
    ASSERT_TRUE(db.ImportXMLString(in));
    EXPECT_EQ(db.GetValueString(u"Project/Cue/Name"), u"A");
    SXMLBase cue(&db, db.FindOneOf(u"//Cue"));
    ASSERT_TRUE(cue.SetValueString(u"B", u"Note"));
    ASSERT_TRUE(SaveIn(db, "ns.xml", false, true));
    const std::string saved = TempTree::Read(dir / "ns.xml");
    // The namespace must survive in the saved file even though queries ignore it.
    EXPECT_NE(saved.find("<Project xmlns=\"http://example.test/project\">"), std::string::npos) << saved;
    SXMLDatabase again;
    ASSERT_TRUE(OpenIn(again, "ns.xml"));
    // The element added through cue is found by the same kind of plain path after a reopening.
    EXPECT_EQ(again.GetValueString(u"Project/Cue/Note"), u"B");
}

TEST_F(XMLFileTest, ImportAndExportThroughMemory)
{
    SXMLDatabase db;
    // Filled with a known content, so that a failed export which cleared or resized the block
    // would be noticed.
    SDataBlock untouched(4, 'x');
    EXPECT_FALSE(db.ExportXMLString(untouched));
    EXPECT_EQ(untouched.GetSize(), 4u);
    EXPECT_EQ(static_cast<const char*>(untouched.GetPtr())[0], 'x');

    const std::string text = "<Set><Item n=\"1\">Ça</Item></Set>";
    SDataBlock in(text.data(), text.size(), 0);
    ASSERT_TRUE(db.ImportXMLString(in));
    EXPECT_EQ(db.GetValueString(u"Set/Item"), U8("Ça"));
    SDataBlock out;
    ASSERT_TRUE(db.ExportXMLString(out));
    const std::string exported(static_cast<const char*>(out.GetPtr()), out.GetSize());
    // The imported text had no declaration; the export adds one and puts the elements on lines of
    // their own.
    EXPECT_EQ(exported.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Set>\n", 0), 0u) << exported;
    EXPECT_NE(exported.find("<Item n=\"1\">Ça</Item>"), std::string::npos) << exported;

    // Three characters short, the closing </Set> is cut to </S and the document is incomplete.
    SDataBlock bad(text.data(), text.size() - 3, 0);
    EXPECT_FALSE(db.ImportXMLString(bad));
    // The failed import also drops the document imported before it, so the export that follows has
    // nothing to write.
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.ExportXMLString(out));
    // Comes from the failed import alone: exporting without a document logs nothing.
    EXPECT_EQ(log.Drain().size(), 1u);
}

TEST(XMLFramework, CountsItsUsers)
{
    // Other users may already be counted, so the test compares with this starting value and not
    // with zero.
    const long before = SXMLDatabase::m_lXMLSubsystemInitialized;
    EXPECT_TRUE(SXMLDatabase::InitializeXMLFramework());
    EXPECT_TRUE(SXMLDatabase::InitializeXMLFramework());
    EXPECT_EQ(SXMLDatabase::m_lXMLSubsystemInitialized, before + 2);
    EXPECT_TRUE(SXMLDatabase::TerminateXMLFramework());
    EXPECT_TRUE(SXMLDatabase::TerminateXMLFramework());
    EXPECT_EQ(SXMLDatabase::m_lXMLSubsystemInitialized, before);
    // With the count back where it began, a new object must still be able to create a document.
    SXMLDatabase db;
    EXPECT_TRUE(db.CreateDocument(u"StillWorks"));
}
