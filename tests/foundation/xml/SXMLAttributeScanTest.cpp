#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/xml/SXMLAttributeScan.h"
#include "support/ConvertedText.h"

namespace
{
/** n attributes a0="v" a1="v" … on one element, with what stands between them. */
std::string Attributes(int n, const std::string& between = " ")
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += between + "a" + std::to_string(i) + "=\"v\"";
    return text;
}

/** The text as UTF-16 (its ASCII characters), little- or big-endian, with or without a mark. */
std::string Utf16(const std::string& text, bool bigEndian, bool mark)
{
    std::string out = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (char c : text)
    {
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

/** n attribute definitions with empty defaults for the element r: a0 CDATA "" … */
std::string AttributeScanTestDefinitions(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string(i) + " CDATA \"\"";
    return text;
}

// The count of one tag's attributes against a limit of 4: what lies outside tags, in values,
// comments, sections, instructions and declarations does not count; every tag is looked at.
TEST(XMLAttributeScan, CountsTheAttributesOfEachStartTag)
{
    const struct
    {
        const char* what;
        std::string text;
        bool past;
    } cases[] = {
        {"at the limit", "<A" + Attributes(4) + "/>", false},
        {"past it", "<A" + Attributes(5) + "/>", true},
        {"past it on an inner element", "<A b=\"1\"><B/><C" + Attributes(5) + "></C></A>", true},
        {"past it after a declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A" + Attributes(5) + "/>", true},
        {"spread over lines and tabs", "<A" + Attributes(5, "\n\t ") + ">", true},
        {"namespace declarations count", "<A xmlns=\"u\" xmlns:b=\"v\" xmlns:c=\"w\" b:x=\"1\" c:y=\"2\"/>", true},
        {"single quotes", "<A a='1' b='2' c='3' d='4' e='5'/>", true},
        {"values full of equals and spaces", "<A a=\"x = y = z w v\" b='= = = = =' c=\"1\"/>", false},
        {"tags in a value", "<A a=\"&lt;B b=1 c=2 d=3 e=4 f=5&gt;\"/>", false},
        {"many tags of few", "<A>" + std::string(50, ' ') + "<B x=\"1\" y=\"2\"/><B x=\"1\"/><B x=\"1\" y=\"2\" z=\"3\"/></A>", false},
        {"in a comment", "<A><!-- <B" + Attributes(9) + "/> --></A>", false},
        {"in a CDATA section", "<A><![CDATA[<B" + Attributes(9) + "/>]]></A>", false},
        {"in an instruction", "<?pi <B" + Attributes(9) + "/> ?><A/>", false},
        {"in a document type's subset",
         "<!DOCTYPE A [<!ATTLIST A a CDATA \"<B c=1 d=2 e=3 f=4 g=5>\"> <!-- ' --> <?p \" ?>]><A/>", false},
        {"after a document type", "<!DOCTYPE A [<!ELEMENT A ANY>]><A" + Attributes(5) + "/>", true},
        {"end tags carry none", "<A></A a b c d e f>", false},
        {"text with equals", "<A>a=1 b=2 c=3 d=4 e=5 f=6</A>", false},
        {"a value that a '<' breaks ends its tag", "<A a=\"1 <B" + Attributes(5) + "/>", true},
        {"an unclosed tag at the end", "<A" + Attributes(5), true},
        {"names without values still count", "<A a b c d e>", true},
        {"an empty document", "", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SXMLAttributeScan::HasElementPastLimit(c.text.data(), c.text.size(), 4), c.past) << c.what;
        for (const bool big : {false, true})
            for (const bool mark : {false, true})
            {
                if (!mark && c.text.rfind("<?", 0) != 0)
                    continue; // without a mark, UTF-16 is told by its declaration's first characters
                const std::string wide = Utf16(c.text, big, mark);
                EXPECT_EQ(SXMLAttributeScan::HasElementPastLimit(wide.data(), wide.size(), 4), c.past)
                    << c.what << (big ? ", UTF-16BE" : ", UTF-16LE") << (mark ? " with its mark" : "");
            }
    }
}

TEST(XMLAttributeScan, TheLimitIsFarAboveAnyDocument)
{
    const std::string rich = "<asset-clip" + Attributes(60) + "/>";
    EXPECT_FALSE(SXMLAttributeScan::HasElementPastLimit(rich.data(), rich.size()));
    const std::string hostile = "<Project" + Attributes(100000) + "/>";
    EXPECT_TRUE(SXMLAttributeScan::HasElementPastLimit(hostile.data(), hostile.size()));
    const std::string at = "<Project" + Attributes(static_cast<int>(SXMLAttributeScan::kMaxAttributesPerElement)) + "/>";
    EXPECT_FALSE(SXMLAttributeScan::HasElementPastLimit(at.data(), at.size()));
}

// The shapes that once passed the look and then held the parser for seconds: the same hundred
// thousand attributes written in an encoding that does not write '<', '=' or quotes as ASCII
// does, and as defaults that a document type declares for an element that carries none. Each
// is refused in the encoding the parser reads it in; a document of few attributes in the same
// encoding passes.
TEST(XMLAttributeScan, TheLimitHoldsInEveryEncodingAndForDeclaredDefaults)
{
    const std::string many = "<r" + Attributes(100000) + "/>";
    const std::string few = "<r" + Attributes(3) + "/>";
    const auto declared = [](const char* encoding, const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>" + body;
    };
    const struct
    {
        const char* what;
        std::string text;
        const char* encoding;
        bool past;
    } cases[] = {
        {"EBCDIC", test_support::ConvertedText(declared("IBM037", many), "IBM037"), "IBM037", true},
        {"EBCDIC, few", test_support::ConvertedText(declared("IBM037", few), "IBM037"), "IBM037", false},
        {"UTF-7", declared("UTF-7", test_support::ConvertedText(many, "UTF-7")), "UTF-7", true},
        {"UTF-7, few", declared("UTF-7", test_support::ConvertedText(few, "UTF-7")), "UTF-7", false},
        {"UCS-4", test_support::ConvertedText(declared("UCS-4", many), "UCS-4BE"), "UCS-4BE", true},
        {"Latin-1 declared in lower case", declared("iso-8859-1", many), "iso-8859-1", true},
        {"defaults declared", "<!DOCTYPE r [<!ATTLIST r" + AttributeScanTestDefinitions(100000) + ">]><r/>", "UTF-8", true},
        {"defaults over many lists", "<!DOCTYPE r [<!ATTLIST r" + AttributeScanTestDefinitions(200) + "><!ATTLIST r b #IMPLIED c ID #REQUIRED" +
             AttributeScanTestDefinitions(60) + ">]><r/>", "UTF-8", true},
        {"defaults with those written", "<!DOCTYPE r [<!ATTLIST r" + AttributeScanTestDefinitions(200) + ">]><r" + Attributes(100, " b") + "/>",
         "UTF-8", true},
        {"defaults of a fixed or enumerated kind", "<!DOCTYPE r [<!ATTLIST r x (a|b) \"a\" y NOTATION (n) #FIXED 'n'" +
             AttributeScanTestDefinitions(251) + ">]><r" + Attributes(4, " b") + "/>", "UTF-8", true},
        {"defaults of another element", "<!DOCTYPE r [<!ATTLIST s" + AttributeScanTestDefinitions(200) + ">]><r" + Attributes(100) + "/>",
         "UTF-8", false},
        {"defaults within the limit", "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r" + AttributeScanTestDefinitions(256) + ">]><r/>",
         "UTF-8", false},
    };
    for (const auto& c : cases)
    {
        ASSERT_FALSE(c.text.empty()) << c.what << ": the system converts to this encoding";
        EXPECT_EQ(SXMLAttributeScan::EncodingOf(c.text.data(), c.text.size()), c.encoding) << c.what;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SXMLAttributeScan::HasElementPastLimit(c.text.data(), c.text.size()), c.past) << c.what;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Linear: a few milliseconds here (the parser took 7 to 29 s over these); the bound only ends a hang.
        EXPECT_LT(seconds, 10.0) << c.what;
        RecordProperty(std::string("seconds ") + c.what, std::to_string(seconds));
    }
    // The UTF-7 shape writes no '<' and no quote as ASCII after its declaration: read as
    // bytes it has no tags at all.
    const std::string utf7 = test_support::ConvertedText(many, "UTF-7");
    EXPECT_EQ(utf7.find_first_of("<\"="), std::string::npos);
    EXPECT_FALSE(SXMLAttributeScan::HasElementPastLimit(utf7.data(), utf7.size(), "UTF-8"));
    EXPECT_TRUE(SXMLAttributeScan::HasElementPastLimit(utf7.data(), utf7.size(), "UTF-7"));
}

// Every XML file the repository holds (shipped resources, the fuzzers' sample documents of each
// reader) passes the look.
TEST(XMLAttributeScan, NoRealDocumentIsRefused)
{
    const std::filesystem::path root = std::filesystem::path(TW_TEST_SOURCE_DIR).parent_path();
    std::size_t looked = 0;
    for (const char* folder : {"resources", "fuzz/corpus", "fuzz/regressions"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
        {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".xml" && extension != ".fcpxml" && extension != ".seq" &&
                                              extension != ".sxl" && extension != ".def" && extension != ".plist" &&
                                              extension != ".blx" && extension != ".xsl" && extension != ".svg"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(SXMLAttributeScan::EncodingOf(text.data(), text.size()), "UTF-8") << entry.path();
            EXPECT_FALSE(SXMLAttributeScan::HasElementPastLimit(text.data(), text.size())) << entry.path();
            ++looked;
        }
    EXPECT_GT(looked, 20u);
}
} // namespace
