// Queries, typed reads and changes through views on a document held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
// The tests count on details of this text: five id attributes (two libraries, three cues), an
// empty Note, a comment that splits the text of Mixed, and a CDATA section as the only content of
// Data. The XML declaration follows the opening parenthesis directly, since nothing may stand
// before it.
const char* const kLibraries = R"(<?xml version="1.0" encoding="UTF-8"?>
<Libraries>
  <Library id="7" name="Core" gain="-3.5" open="TRUE">
    <Cue id="1"><Title>Alpha</Title><Length>12.5</Length><Loop>TRUE</Loop><Count>-4</Count></Cue>
    <Cue id="2"><Title>Beta</Title><Length>3</Length><Loop>1</Loop><Count>-1</Count></Cue>
  </Library>
  <Library id="9"><Cue id="3"><Title>Gamma</Title><Note></Note></Cue></Library>
  <Mixed>one<!--between-->two</Mixed>
  <Data><![CDATA[raw]]></Data>
</Libraries>
)";

// Passes on the import's own answer so that callers can assert it; a document that failed to load
// would otherwise show up only later, as empty query results.
bool Load(SXMLDatabase& db, const std::string& text)
{
    SDataBlock block(text.data(), text.size(), 0);
    return db.ImportXMLString(block);
}

// For the case tables that hold narrow strings, which cannot be written as u"" literals at the
// point of use.
SString U(const char* utf8)
{
    SString text;
    text.AssignMultiByteString(utf8);
    return text;
}

/** Counts the calls a subclass receives when its default node changes. */
class CountingView : public SXMLBase
{
public:
    using SXMLBase::SXMLBase;
    // A call made while SXMLBase is still being constructed cannot reach this override, so the
    // count starts at 0 whatever the constructor does.
    void ResetObjectCache() override { ++resets; }
    int resets = 0;
};

// Each test gets a freshly loaded document, so changes made by one are not seen by another. A
// failed load in SetUp is fatal and keeps the test body from running.
class XMLViewTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Load(db, kLibraries)); }
    SXMLDatabase db;
};
} // namespace

TEST_F(XMLViewTest, QueriesCountNodesInDocumentOrder)
{
    // An expression that does not compile, or that yields a number instead of nodes, counts as
    // zero matches rather than as an error.
    const struct
    {
        const char16_t* xpath;
        unsigned long count;
    } cases[] = {
        {u"Libraries/Library", 2},
        {u"//Cue", 3},
        {u"Libraries/Library[@id='9']/Cue", 1},
        {u"//Cue[Title='Beta']", 1},
        {u"//@id", 5},
        {u"/Libraries/Library[2]/Cue/Title", 1},
        {u"Library", 0},         // relative paths start at the document node
        {u"count(//Cue)", 0},    // not a node set
        {u"//Cue[[", 0},         // does not compile
        {u"", 0},
    };
    // Three ways to ask the same question have to agree, for the failing expressions too.
    for (const auto& c : cases)
    {
        EXPECT_EQ(db.Query(c.xpath), c.count) << SString(c.xpath);
        EXPECT_EQ(db.GetCountOf(c.xpath), c.count) << SString(c.xpath);
        EXPECT_EQ(db.Exists(c.xpath), c.count > 0) << SString(c.xpath);
    }

    // A union written out of order still comes back in document order.
    ASSERT_EQ(db.Query(u"//Cue[@id='3'] | //Cue[@id='1']"), 2u);
    // Cue 1 comes first although the expression names cue 3 first. An index past the end gives
    // null.
    EXPECT_EQ(db.GetAttributeString(u"id", db.GetAt(0)), u"1");
    EXPECT_EQ(db.GetAttributeString(u"id", db.GetAt(1)), u"3");
    EXPECT_EQ(db.GetAt(2), nullptr);
    // The null entry put in beforehand has to be gone afterwards: the results replace the content
    // of the vector.
    std::vector<DOMNode*> nodes{nullptr};
    EXPECT_EQ(db.GetQueryResults(nodes), 2u);
    EXPECT_EQ(nodes[0], db.GetAt(0));
    EXPECT_EQ(db.FindOneOf(u"//Cue[@id='3'] | //Cue[@id='1']"), db.GetAt(0));

    // An empty query forgets the previous result.
    EXPECT_EQ(db.Query(u""), 0u);
    EXPECT_EQ(db.GetAt(0), nullptr);
}

// A relative path starts from the node passed in, or else from the view's default node. For the
// database itself that is the document node.
TEST_F(XMLViewTest, QueriesStartFromTheGivenOrDefaultNode)
{
    DOMNode* second = db.FindOneOf(u"//Cue[@id='2']");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(db.GetChildNodeText(db.FindOneOf(u"Title", second)), u"Beta");
    // Both cues of the first library match, the starting cue included.
    EXPECT_EQ(db.GetCountOf(u"../Cue", second), 2u);

    SXMLBase view(&db, second);
    EXPECT_EQ(view.GetValueString(u"Title"), u"Beta");
    // The argument takes the place of %s before the path is evaluated, so this asks for
    // ../Cue[@id='1']/Title and reaches the sibling.
    EXPECT_EQ(view.GetValueString(u"../Cue[@id='%s']/Title", u"1"), u"Alpha");
    EXPECT_EQ(view.GetValueString(u"Title", u"ignored without a placeholder"), u"Beta");
    // The second cue has the four children Title, Length, Loop and Count.
    EXPECT_EQ(view.Query(u"*"), 4u);

    SXMLBase titleView(&db, db.FindOneOf(u"//Title"));
    EXPECT_EQ(titleView.GetValueString(u""), u"Alpha"); // the default node's own text
}

TEST_F(XMLViewTest, TypedGettersConvertTextAndGiveZeroWhenMissing)
{
    const SString cue(u"//Cue[@id='%s']/%s");
    SXMLBase view(&db, db.FindOneOf(u"//Library"));
    EXPECT_EQ(view.GetValueDouble(u"Cue[@id='1']/Length"), 12.5);
    EXPECT_EQ(view.GetValueLong(u"Cue[@id='2']/Length"), 3);
    EXPECT_EQ(view.GetValueLong(u"Cue[@id='1']/Count"), -4);
    // The text is "-1". It wraps to 2^32 - 1, the 32-bit result, even where unsigned long is 64
    // bits wide.
    EXPECT_EQ(view.GetValueUnsignedLong(u"Cue[@id='2']/Count"), 4294967295ul);
    EXPECT_EQ(view.GetValueLong(u"Cue[@id='1']/Missing"), 0);
    EXPECT_EQ(view.GetValueDouble(u"Missing"), 0.0);
    EXPECT_EQ(view.GetValueString(u"Missing"), u"");
    EXPECT_EQ(db.GetValueLong(db.FindOneOf(u"//Cue/Count")), -4);
    EXPECT_EQ(db.GetValueDouble(db.FindOneOf(u"//Length")), 12.5);

    // An empty path means the view's own node, here the library with id 7.
    EXPECT_EQ(view.GetAttributeString(u"name", u""), u"Core");
    EXPECT_EQ(view.GetAttributeLong(u"id", u""), 7);
    EXPECT_EQ(view.GetAttributeDouble(u"gain", u""), -3.5);
    EXPECT_TRUE(view.GetAttributeBool(u"open", u""));
    // A path starting with // searches the whole document, so the view bound to library 7 still
    // reaches library 9.
    EXPECT_EQ(view.GetAttributeUnsignedLong(u"id", u"//Library[@id='%s']", u"9"), 9ul);
    EXPECT_EQ(view.GetAttributeString(u"missing", u""), u"");
    EXPECT_EQ(view.GetAttributeString(u"id", u"Nowhere"), u"");
    // //Cue[3] asks for a cue that is the third within its own parent. The libraries hold two and
    // one, so nothing is found and the null node reads as 0. With the parentheses, the index
    // counts over all cues and finds the one with id 3.
    EXPECT_EQ(view.GetAttributeUnsignedLong(u"id", db.FindOneOf(u"//Cue[3]")), 0ul);
    EXPECT_EQ(view.GetAttributeUnsignedLong(u"id", db.FindOneOf(u"(//Cue)[3]")), 3ul);

    // Only the word "true", in any of these spellings, reads as true; "1" does not, which is why
    // cue 2 with its Loop of 1 gives false below.
    const struct
    {
        const char* text;
        bool expected;
    } booleans[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"1", false}, {"yes", false}, {"", false}};
    for (const auto& b : booleans)
    {
        // The Note starts out empty and takes each text in turn, the last being empty again, so
        // setting also has to work on an element without text.
        ASSERT_TRUE(db.SetValueString(U(b.text), u"//Cue[@id='3']/Note"));
        EXPECT_EQ(db.GetValueBool(u"//Cue[@id='3']/Note"), b.expected) << b.text;
    }
    EXPECT_FALSE(db.GetValueBool(u"//Cue[@id='3']/Missing"));
    EXPECT_TRUE(db.GetValueBool(u"//Cue[@id='%s']/Loop", u"1"));
    EXPECT_FALSE(db.GetValueBool(u"//Cue[@id='%s']/Loop", u"2"));
}

TEST_F(XMLViewTest, ChildTextIsTheFirstTextNodeOnly)
{
    // The comment splits the content into two text nodes, and only the first is read.
    EXPECT_EQ(db.GetValueString(u"Libraries/Mixed"), u"one");
    // A CDATA section is a node kind of its own and does not count as text here.
    EXPECT_EQ(db.GetValueString(u"Libraries/Data"), u"");
    // The sample has line breaks and indentation between the cues, so this holds only as long as
    // such white space does not count as the library's text.
    EXPECT_EQ(db.GetValueString(u"Libraries/Library"), u""); // only element children
    EXPECT_EQ(db.GetChildNodeText(nullptr), u"");

    // Four nodes match, three titles and the Note. The "stale" entry has to be replaced, not added
    // to.
    std::vector<SString> values{u"stale"};
    EXPECT_EQ(db.GetValueStrings(u"//Cue/Title | //Note", values), 3u); // the empty Note is left out
    EXPECT_EQ(values, (std::vector<SString>{u"Alpha", u"Beta", u"Gamma"}));
    EXPECT_EQ(SXMLBase::VectorToString(values, u", "), u"Alpha, Beta, Gamma");
    EXPECT_EQ(SXMLBase::VectorToString({}, u", "), u"");
}

// Conversion is a setting of the document, off unless asked for. The same stored text is loaded
// into one document of each sort, so any difference in the answers comes from the setting.
TEST(XMLEscapes, ConvertOnlyInADocumentThatAsksForIt)
{
    // A holds backslashes followed by letters, B a real line feed; the two go through different
    // conversions.
    const std::string stored = "<T><A>a\\r\\nb\\tc</A><B>x\ny</B></T>";
    SXMLDatabase plain;
    ASSERT_TRUE(Load(plain, stored));
    EXPECT_EQ(plain.GetValueString(u"T/A"), U("a\\r\\nb\\tc"));
    EXPECT_EQ(plain.GetValueString(u"T/B"), u"x\ny");

    SXMLDatabase strings;
    strings.SetConvertEscapes(true);
    ASSERT_TRUE(Load(strings, stored));
    // The written-out pair \r\n becomes a single carriage return, not two line ends, and \t
    // becomes a tab.
    EXPECT_EQ(strings.GetValueString(u"T/A"), u"a\rb\tc");
    // A real line feed is also given out as a carriage return.
    EXPECT_EQ(strings.GetValueString(u"T/B"), u"x\ry");

    // A carriage return is stored as a line feed and reads back as a carriage return.
    SXMLBase root(&strings, strings.FindOneOf(u"T"));
    // T has no C yet, so this covers the conversion while a node is created; the later call on A
    // covers it for a text that is replaced.
    ASSERT_TRUE(root.SetValueString(u"p\rq", u"C"));
    DOMNode* c = strings.FindOneOf(u"T/C");
    ASSERT_NE(c, nullptr);
    // Looks at the stored text node directly. The getter turns line feeds back into carriage
    // returns and would give the same answer for either stored form.
    EXPECT_STREQ(reinterpret_cast<const char*>(c->children->content), "p\nq");
    EXPECT_EQ(strings.GetValueString(u"T/C"), u"p\rq");
    ASSERT_TRUE(root.SetValueString(u"r\rs", u"A"));
    EXPECT_STREQ(reinterpret_cast<const char*>(strings.FindOneOf(u"T/A")->children->content), "r\ns");

    ASSERT_TRUE(plain.SetValueString(u"p\rq", u"T/B"));
    EXPECT_EQ(plain.GetValueString(u"T/B"), u"p\rq"); // stored unchanged
}


// The first set on a missing plain name creates the child, and the second changes that same child
// instead of adding another. Each successful call adds one to the change count, whether or not it
// had to create an element.
TEST_F(XMLViewTest, SetValueStringChangesOrCreatesAPlainChild)
{
    SXMLBase cue(&db, db.FindOneOf(u"//Cue[@id='3']"));
    const unsigned long before = db.GetChangeCount();
    ASSERT_TRUE(cue.SetValueString(u"Lively", u"Mood"));
    ASSERT_TRUE(cue.SetValueString(u"Calm", u"Mood"));
    EXPECT_EQ(cue.GetCountOf(u"Mood"), 1u);
    EXPECT_EQ(cue.GetValueString(u"Mood"), u"Calm");
    EXPECT_EQ(db.GetChangeCount(), before + 2);

    ASSERT_TRUE(cue.SetValueLong(-12, u"Number"));
    // Each typed setter creates its child too, and the reads below fix the stored form: plain
    // digits, ten decimals for a double, and the lower-case word for a boolean.
    ASSERT_TRUE(cue.SetValueUnsignedLong(4000000000ul, u"Big"));
    ASSERT_TRUE(cue.SetValueDouble(0.25, u"Ratio"));
    ASSERT_TRUE(cue.SetValueBool(true, u"Flag"));
    EXPECT_EQ(cue.GetValueString(u"Number"), u"-12");
    EXPECT_EQ(cue.GetValueUnsignedLong(u"Big"), 4000000000ul);
    EXPECT_EQ(cue.GetValueString(u"Ratio"), u"0.2500000000");
    EXPECT_EQ(cue.GetValueString(u"Flag"), u"true");
    // A path with steps and a placeholder works as long as it finds a node; creation does not come
    // into it.
    ASSERT_TRUE(cue.SetValueString(u"Delta", u"../Cue[@id='%s']/Title", u"3"));
    EXPECT_EQ(cue.GetValueString(u"Title"), u"Delta");

    // A missing node is created only when the XPath text is an element name.
    const unsigned long afterSets = db.GetChangeCount();
    EXPECT_FALSE(cue.SetValueString(u"x", u"Mood[@kind='%s']", u"dark")); // "[" refused
    EXPECT_FALSE(cue.SetValueString(u"x", u"Extra/Deeper"));              // not an XML name
    EXPECT_FALSE(cue.SetValueString(u"x", u"Title/Missing"));
    EXPECT_FALSE(db.SetValueString(u"x", u"Libraries/Library")); // element children only, no text
    EXPECT_EQ(db.GetChangeCount(), afterSets);
    // Title and Note from the sample plus Mood, Number, Big, Ratio and Flag make seven; a refused
    // call that left an element behind would make more.
    EXPECT_EQ(cue.GetCountOf(u"*"), 7u);

    // Attributes are set on found nodes only.
    EXPECT_FALSE(cue.SetAttributeString(u"id", u"5", u"Nowhere"));
    EXPECT_FALSE(cue.Exists(u"Nowhere"));
    // The empty path changes the view's own cue from id 3 to 30. The view holds the node and not a
    // query, so it still works although //Cue[@id='3'] would no longer find it.
    ASSERT_TRUE(cue.SetAttributeString(u"id", u"30", u""));
    // Markup characters go in and come out as they are; the caller does no escaping.
    ASSERT_TRUE(cue.SetAttributeString(u"lang", u"a & <b>", u"Title"));
    ASSERT_TRUE(cue.SetAttributeLong(u"n", -2, u"Title"));
    ASSERT_TRUE(cue.SetAttributeUnsignedLong(u"u", 7ul, u"Title"));
    ASSERT_TRUE(cue.SetAttributeDouble(u"d", 1.5, u"Title"));
    ASSERT_TRUE(cue.SetAttributeBool(u"b", false, u"Title"));
    EXPECT_EQ(cue.GetAttributeString(u"id", u""), u"30");
    EXPECT_EQ(cue.GetAttributeString(u"lang", u"Title"), u"a & <b>");
    EXPECT_EQ(cue.GetAttributeLong(u"n", u"Title"), -2);
    EXPECT_EQ(cue.GetAttributeString(u"d", u"Title"), u"1.5000000000");
    EXPECT_EQ(cue.GetAttributeString(u"b", u"Title"), u"false");
    // The node exists this time, so it is the blank in the attribute name that is refused.
    EXPECT_FALSE(cue.SetAttributeString(u"bad name", u"1", u""));
}

TEST_F(XMLViewTest, NodeNamesAreChecked)
{
    // The two columns differ because IsValidNodeName turns down only certain characters, such as
    // brackets and backslashes. It lets through "", "1a" and "a/b", which are no XML names, so a
    // true answer does not promise that the node can be created.
    const struct
    {
        const char* name;
        bool valid; // IsValidNodeName
        bool made;  // CreateNode
    } cases[] = {
        {"Cue", true, true},    {"Mix-2.b_c", true, true}, {"a//b", false, false}, {"a\\b", false, false},
        {"a[1]", false, false}, {"a]", false, false},      {"<a", false, false},   {"a>", false, false},
        {"a/b", true, false},   {"a%b", true, false},      {"", true, false},      {"1a", true, false},
        {"x:y", true, false},   // a prefix that no declaration in scope defines
    };
    DOMNode* library = db.FindOneOf(u"//Library");
    for (const auto& c : cases)
    {
        const SString name = U(c.name);
        EXPECT_EQ(SXMLBase::IsValidNodeName(name), c.valid) << c.name;
        // All four creating calls apply the same name check, attributes included, and report a
        // refusal as null or false.
        EXPECT_EQ(db.CreateNode(name, library) != nullptr, c.made) << c.name;
        EXPECT_EQ(db.CreateNodeWithValue(name, u"v", library) != nullptr, c.made) << c.name;
        EXPECT_EQ(db.CreateNodeWithAttribute(name, u"a", u"v", library) != nullptr, c.made) << c.name;
        EXPECT_EQ(db.CreateAttribute(name, u"v", library), c.made) << c.name;
    }
    EXPECT_EQ(db.CreateNodeWithAttribute(u"Ok", u"bad name", u"v", library), nullptr);
    EXPECT_EQ(db.GetCountOf(u"Ok", library), 0u); // a refused attribute leaves no element behind
}

TEST_F(XMLViewTest, CreatedNodesLandUnderTheParentOrDefaultNode)
{
    SXMLBase view(&db, db.FindOneOf(u"//Library[@id='9']"));
    const unsigned long before = db.GetChangeCount();
    // Without a parent argument the node goes under the view's default node, the second library.
    DOMNode* mix = view.CreateNode(u"Mix");
    ASSERT_NE(mix, nullptr);
    ASSERT_NE(view.CreateNodeWithValue(u"Layer", u"Drums", mix), nullptr);
    ASSERT_NE(view.CreateNodeWithAttribute(u"Layer", u"level", u"-6", mix), nullptr);
    ASSERT_TRUE(view.CreateAttribute(u"name", u"Full"));
    // Four calls, four changes: an element made together with its text or attribute counts once.
    EXPECT_EQ(db.GetChangeCount(), before + 4);
    EXPECT_EQ(view.GetValueString(u"Mix/Layer"), u"Drums");
    EXPECT_EQ(view.GetAttributeString(u"level", u"Mix/Layer[2]"), u"-6");
    EXPECT_EQ(view.GetAttributeString(u"name", u""), u"Full");

    // The document takes one root element only; other nodes take no element children.
    EXPECT_EQ(db.CreateNode(u"Second"), nullptr);
    EXPECT_EQ(db.CreateNode(u"X", db.FindOneOf(u"//Title/text()")), nullptr);
    EXPECT_FALSE(db.CreateAttribute(u"a", u"b")); // the document node carries no attributes
    // The refused calls above leave the count where it was.
    EXPECT_EQ(db.GetChangeCount(), before + 4);

    // A node of another document is not changed through this one.
    SXMLDatabase other;
    ASSERT_TRUE(other.CreateDocument(u"Other"));
    DOMNode* foreign = other.FindOneOf(u"Other");
    // Both documents are open and the node is valid, but it belongs to the other one, so creating,
    // deleting and setting text are all refused.
    EXPECT_EQ(db.CreateNode(u"X", foreign), nullptr);
    EXPECT_FALSE(db.Delete(foreign));
    EXPECT_FALSE(db.SetChildNodeText(u"x", foreign));
}

TEST_F(XMLViewTest, SetValueStringsReplacesEveryMatchingChild)
{
    SXMLBase cue(&db, db.FindOneOf(u"//Cue[@id='1']"));
    ASSERT_TRUE(cue.SetValueStrings(u"Tag", {u"a", u"b"}));
    // Two children are replaced by three, so neither the old texts nor the old number may survive.
    ASSERT_TRUE(cue.SetValueStrings(u"Tag", {u"c", u"d", u"e"}));
    std::vector<SString> tags;
    EXPECT_EQ(cue.GetValueStrings(u"Tag", tags), 3u);
    EXPECT_EQ(tags, (std::vector<SString>{u"c", u"d", u"e"}));
    // An empty list deletes the children and creates none.
    ASSERT_TRUE(cue.SetValueStrings(u"Tag", {}));
    EXPECT_FALSE(cue.Exists(u"Tag"));
    // The path has to be a plain element name, since new children are created under it; an index
    // is refused.
    EXPECT_FALSE(cue.SetValueStrings(u"Tag[1]", {u"x"}));
    EXPECT_FALSE(db.SetValueStrings(u"/", {u"x"})); // the document cannot be deleted: no endless loop
}

TEST_F(XMLViewTest, DeleteDetachesTheNodeAndKeepsItReadable)
{
    // This pointer is used after the deletion, which works only because the document keeps
    // detached nodes instead of freeing them at once.
    DOMNode* title = db.FindOneOf(u"//Cue[@id='2']/Title");
    ASSERT_NE(title, nullptr);
    const unsigned long before = db.GetChangeCount();
    ASSERT_TRUE(db.Delete(title));
    EXPECT_EQ(db.GetChangeCount(), before + 1);
    EXPECT_FALSE(db.Exists(u"//Cue[@id='2']/Title"));
    EXPECT_EQ(db.GetChildNodeText(title), u"Beta");
    EXPECT_FALSE(db.Delete(title)); // no longer in the tree

    // A view may be bound to an attribute. Delete without an argument then removes that attribute
    // and leaves its element in place.
    SXMLBase attributeView(&db, db.FindOneOf(u"//Library/@name"));
    ASSERT_TRUE(attributeView.Delete());
    EXPECT_EQ(db.GetAttributeString(u"name", u"//Library"), u"");
    EXPECT_FALSE(db.Delete()); // the document node itself
    // A view without a document refuses the call whatever node it is given.
    EXPECT_FALSE(SXMLBase().Delete(title));
}

TEST_F(XMLViewTest, ImportCopiesNodesFromAnotherDocument)
{
    SXMLDatabase target;
    ASSERT_TRUE(target.CreateDocument(u"Project"));
    // A target path that matches nothing gives null; no parent is created for the copy.
    EXPECT_EQ(target.ImportNode(db.FindOneOf(u"//Cue[@id='2']"), u"Nowhere"), nullptr);
    DOMNode* copy = target.ImportNode(db.FindOneOf(u"//Cue[@id='2']"), u"Project");
    ASSERT_NE(copy, nullptr);
    // Deletes the original so that the next read can only come from the copy.
    ASSERT_TRUE(db.Delete(db.FindOneOf(u"//Cue[@id='2']")));
    EXPECT_EQ(target.GetValueString(u"Project/Cue[@id='2']/Title"), u"Beta"); // a deep, independent copy

    SXMLBase source(&db, db.FindOneOf(u"//Library[@id='9']"));
    SXMLBase project(&target, target.FindOneOf(u"Project"));
    const unsigned long before = target.GetChangeCount();
    ASSERT_TRUE(project.Import(source, u""));
    // The whole subtree, a library with its cue, title and note, counts as one change.
    EXPECT_EQ(target.GetChangeCount(), before + 1);
    EXPECT_EQ(project.GetValueString(u"Library/Cue/Title"), u"Gamma");
    // Only an element can be the source: the document node is refused here, and an attribute on
    // the next line.
    EXPECT_FALSE(project.Import(SXMLBase(&db, reinterpret_cast<DOMNode*>(db.GetDocument())), u""));
    EXPECT_FALSE(project.Import(SXMLBase(&db, db.FindOneOf(u"//@id")), u""));

    SXMLDatabase copyOfAll;
    ASSERT_TRUE(copyOfAll.Copy(db));
    // The source lost cue 2 earlier in this test, so cues 1 and 3 are left to copy.
    EXPECT_EQ(copyOfAll.GetCountOf(u"//Cue"), 2u);
    EXPECT_EQ(copyOfAll.GetValueString(u"Libraries/Library/Cue/Title"), u"Alpha");
    SXMLDatabase empty;
    // The empty source is refused before anything in the target is replaced.
    EXPECT_FALSE(copyOfAll.Copy(empty));
    EXPECT_EQ(copyOfAll.GetCountOf(u"//Cue"), 2u); // a failed copy loses nothing
}

TEST_F(XMLViewTest, ViewsBindCopyAndRestoreTheirDefaultNode)
{
    DOMNode* first = db.FindOneOf(u"//Cue");
    DOMNode* second = db.FindOneOf(u"//Cue[2]");
    // The counter follows when a view drops what it has cached. SetDefaultNode with null does not
    // trigger it, Initialize does so even with a null node, and binding a real node through the
    // scope object does so as well.
    CountingView view(&db, first);
    EXPECT_EQ(view.resets, 0);
    EXPECT_TRUE(view.IsValid());
    view.SetDefaultNode(nullptr);
    EXPECT_EQ(view.resets, 0);
    EXPECT_FALSE(view.IsValid());
    view.Initialize(&db, nullptr);
    EXPECT_EQ(view.resets, 1);
    {
        // Sets the second cue for this block only. Its destructor puts the earlier default node
        // back, here null.
        SStDefaultNode scoped(&view, second);
        EXPECT_EQ(view.resets, 2);
        EXPECT_EQ(view.GetValueString(u"Title"), u"Beta");
    }
    EXPECT_EQ(view.GetDefaultNode(), nullptr);
    EXPECT_EQ(view.resets, 2); // the restored node is null
    // A scope object without a view has to do nothing, both here and when it is destroyed at the
    // end of the test.
    SStDefaultNode nothing(nullptr, second);

    SXMLBase original(&db, first);
    // Gives the original a query result first, so that the copy's missing result means something.
    ASSERT_EQ(original.Query(u"Title"), 1u);
    SXMLBase copy(original);
    EXPECT_EQ(copy.GetDefaultNode(), first);
    EXPECT_EQ(copy.GetAt(0), nullptr); // a copy starts without a result

    SXMLBase unbound;
    EXPECT_EQ(unbound.Query(u"//Cue"), 0u);
    EXPECT_EQ(unbound.GetValueString(u"//Title"), u"");
    EXPECT_FALSE(unbound.SetValueString(u"x", u"A"));
    // The parent is a real node of db, but a view bound to no document cannot create anything
    // under it.
    EXPECT_EQ(unbound.CreateNode(u"A", first), nullptr);
}
