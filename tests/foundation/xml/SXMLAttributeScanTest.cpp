#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/SXMLAttributeScan.h"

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
} // namespace
