/*
 * Runs SXSLTProcessor on reports and style sheets written to a temporary folder and judges it by
 * the exact content of the result file. Sheet wraps a template body into a style sheet, Transform
 * hands the paths to a new processor, and XSLTProcessorReadAll fetches what was written.
 * Successful runs are compared with the expected text. For failing ones an older result is put in
 * place first and must still be there afterwards. The last tests cover damaged input, external
 * entities and style sheets that try to write files of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FileSizeLimit.h"
#include "support/TempTree.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/xml/SXSLTProcessor.h"

namespace
{
// The second name holds an escaped ampersand, which shows how the output methods differ: text
// writes it as a plain &, html as &amp; again.
const char* const kReport = "<report><cue name=\"Intro\" length=\"12\"/><cue name=\"Out &amp; End\" length=\"3\"/></report>";

// The body goes in as it is, without escaping. The extra text lands inside the start tag, so it
// must begin with a space.
std::string Sheet(const std::string& output, const std::string& body, const std::string& extra = "")
{
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"" + extra + ">"
           "<xsl:output method=\"" + output + "\"/>" + body + "</xsl:stylesheet>";
}

// Read in binary, so line ends are compared as written. A file that cannot be opened gives an
// empty string.
std::string XSLTProcessorReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The report and the sheet are given as complete paths, the result as a name inside the tree.
bool Transform(const TempTree& tree, const std::string& xml, const std::string& sheet, const std::string& result)
{
    return SXSLTProcessor().Process(SFileSpec::FromNativePath(xml), SFileSpec::FromNativePath(sheet),
                                    SFileSpec::FromNativePath(tree.Path(result)));
}

TEST(SXSLTProcessor, WritesTheOutputOfEachMethodUnchanged)
{
    TempTree tree;
    const std::string xml = tree.Write("report.xml", kReport);
    // The expected texts include line ends, declaration and escaping, so output that was
    // reformatted on its way to the file would fail. In the xml row, count(//cue) finds two cues
    // and gives count="2".
    const struct { const char* method; std::string body; std::string expected; } cases[] = {
        {"text", "<xsl:template match=\"/\"><xsl:for-each select=\"//cue\"><xsl:value-of select=\"@name\"/>: "
                 "<xsl:value-of select=\"@length\"/><xsl:text>&#10;</xsl:text></xsl:for-each></xsl:template>",
         "Intro: 12\nOut & End: 3\n"},
        {"html", "<xsl:template match=\"/\"><html><body><xsl:for-each select=\"//cue\"><p><xsl:value-of select=\"@name\"/></p>"
                 "</xsl:for-each></body></html></xsl:template>",
         "<html><body>\n<p>Intro</p>\n<p>Out &amp; End</p>\n</body></html>\n"},
        {"xml", "<xsl:template match=\"/\"><cues count=\"{count(//cue)}\"/></xsl:template>",
         "<?xml version=\"1.0\"?>\n<cues count=\"2\"/>\n"},
    };
    for (const auto& c : cases)
    {
        const std::string sheet = tree.Write(std::string(c.method) + ".xsl", Sheet(c.method, c.body));
        const std::string result = std::string("out.") + c.method;
        ASSERT_TRUE(Transform(tree, xml, sheet, result)) << c.method;
        EXPECT_EQ(XSLTProcessorReadAll(tree.Path(result)), c.expected) << c.method;
    }
}

TEST(SXSLTProcessor, FailuresLeaveTheResultAsItWas)
{
    TempTree tree;
    const std::string xml = tree.Write("report.xml", kReport);
    const std::string text = tree.Write("text.xsl", Sheet("text", "<xsl:template match=\"/\">x</xsl:template>"));
    // A valid sheet that produces no output. This counts as a failure too, so the older result is
    // not replaced by an empty file.
    const std::string empty = tree.Write("empty.xsl", Sheet("text", "<xsl:template match=\"/\"/>"));
    const std::string broken = tree.Write("broken.xsl", Sheet("text", "<xsl:template match=\"/\"><xsl:nonsense/></xsl:template>"));
    const std::string notXml = tree.Write("garbage.xsl", "this is no style sheet");
    // The sheet is valid and starts to run, then stops itself through the terminating message.
    const std::string terminating = tree.Write("stop.xsl", Sheet("text", "<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>"));
    tree.Write("out.txt", "previous");
    const struct { std::string xml; std::string sheet; } cases[] = {
        {tree.Path("missing.xml"), text},
        {xml, tree.Path("missing.xsl")},
        {xml, empty},
        {xml, broken},
        {xml, notXml},
        {xml, terminating},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Transform(tree, c.xml, c.sheet, "out.txt")) << c.xml << " " << c.sheet;
        EXPECT_EQ(XSLTProcessorReadAll(tree.Path("out.txt")), "previous");
    }
    EXPECT_FALSE(Transform(tree, xml, text, "no/such/folder/out.txt"));

    // A result the disk has no room for, whole or for its last bytes: the older one stays.
    std::string cues = "<report>";
    // Each line is "Cue ", the number and a line end. With 88,890 digits in the numbers from 0 to
    // 19999, the result comes to 188,890 bytes.
    for (int i = 0; i < 20000; ++i)
        cues += "<cue name=\"Cue " + std::to_string(i) + "\"/>";
    const std::string big = tree.Write("big.xml", cues + "</report>");
    const std::string many = tree.Write("many.xsl", Sheet("text", "<xsl:template match=\"/\"><xsl:for-each select=\"//cue\">"
                                                                  "<xsl:value-of select=\"@name\"/><xsl:text>&#10;</xsl:text></xsl:for-each></xsl:template>"));
    // Run without a limit first, which proves that the two inputs work and gives the full size for
    // the limits below.
    ASSERT_TRUE(Transform(tree, big, many, "whole.txt"));
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(tree.Path("whole.txt")));
    // The first limit stops the output early. The second, 188,880 bytes, lacks room for the last
    // ten only, so an error that appears at the very end of writing must be noticed as well.
    for (const rlim_t limit : {rlim_t{4096}, size - 10})
    {
        bool transformed = true;
        {
            // Lives only in the inner block, so the checks after it run once the limit object is
            // gone.
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.IsSet());
            transformed = Transform(tree, big, many, "out.txt");
        }
        EXPECT_FALSE(transformed) << limit;
        EXPECT_EQ(XSLTProcessorReadAll(tree.Path("out.txt")), "previous") << limit;
    }
}

TEST(SXSLTProcessor, TidiesMalformedInput)
{
    TempTree tree;
    // The second cue and the report are never closed, yet both names must reach the output.
    const std::string xml = tree.Write("bad.xml", "<report><cue name=\"Intro\"/><cue name=\"Out\">");
    const std::string sheet = tree.Write("names.xsl",
        Sheet("text", "<xsl:template match=\"/\"><xsl:for-each select=\"//cue\"><xsl:value-of select=\"@name\"/>;</xsl:for-each></xsl:template>"));
    ASSERT_TRUE(Transform(tree, xml, sheet, "out.txt"));
    EXPECT_EQ(XSLTProcessorReadAll(tree.Path("out.txt")), "Intro;Out;");
}

TEST(SXSLTProcessor, NeitherWritesFilesNorReadsExternalEntities)
{
    TempTree tree;
    const std::string secret = tree.Write("secret.txt", "TOP SECRET");
    const std::string xml = tree.Write("entity.xml",
        "<!DOCTYPE report [<!ENTITY leak SYSTEM \"file://" + secret + "\">]><report><cue name=\"a\">&leak;</cue></report>");
    const std::string copy = tree.Write("copy.xsl",
        Sheet("text", "<xsl:template match=\"/\">[<xsl:value-of select=\"//cue\"/>]</xsl:template>"));
    // The run succeeds although the report declares an external entity: the entity's content is
    // left out, and the document is not refused.
    ASSERT_TRUE(Transform(tree, xml, copy, "out.txt"));
    EXPECT_EQ(XSLTProcessorReadAll(tree.Path("out.txt")).find("SECRET"), std::string::npos);

    const std::string dropped = tree.Path("dropped.txt");
    // An extension element is only recognised as an instruction if its prefix is declared and
    // listed in extension-element-prefixes; both are passed in the extra text.
    const std::string writer = tree.Write("writer.xsl",
        Sheet("text", "<xsl:template match=\"/\">x<exsl:document href=\"" + dropped + "\" method=\"text\">owned</exsl:document></xsl:template>",
              " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\""));
    // Written out in full because Sheet fixes the version at 1.0, while xsl:document belongs to
    // 1.1.
    const std::string writer11 = tree.Write("writer11.xsl",
        "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output method=\"text\"/>"
        "<xsl:template match=\"/\">x<xsl:document href=\"" + dropped + "\" method=\"text\">owned</xsl:document></xsl:template></xsl:stylesheet>");
    for (const std::string& sheet : {writer, writer11})
    {
        // The same report was transformed successfully above, so the failure is due to the sheet.
        // Ignoring the instruction and writing the remaining x would not be enough.
        EXPECT_FALSE(Transform(tree, xml, sheet, "out2.txt")) << sheet;
        EXPECT_FALSE(std::filesystem::exists(dropped)) << sheet;
    }
}
} // namespace
