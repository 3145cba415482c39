#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/json/SJSONParser.h"

namespace
{
const char* const kErrorTree = R"({"Error":{"Error":"Failure parsing"}})";

struct ParseCase
{
    const char* text;
    bool valid;
    size_t children;
};

TEST(SJSONParser, AcceptsOnlyObjectAndArrayRoots)
{
    const ParseCase cases[] = {
        {"", false, 0},
        {"null", false, 0},
        {"42", false, 0},
        {"\"text\"", false, 0},
        {"true", false, 0},
        {"{", false, 0},
        {"{\"a\":1} trailing", false, 0},
        {"{}", true, 0},
        {"[]", true, 0},
        {" /* note */ {\"a\":1, // line\n \"b\":[1,2]}", true, 2},
        {"[1, \"x\", null, {}]", true, 4},
    };
    for (const auto& c : cases)
    {
        SJSONParser parser(c.text);
        EXPECT_EQ(parser.GetNumChildren(), c.children) << c.text;
        // An invalid parser keeps the error tree, which is written although lookups fail;
        // a valid tree without children writes as the empty text.
        const std::string written = parser.GetAsText(true);
        if (c.valid)
            EXPECT_EQ(written.empty(), c.children == 0) << c.text;
        else
            EXPECT_EQ(written, kErrorTree) << c.text;
        EXPECT_EQ(SJSONParser::ParseJSON(c.text) != nullptr, c.valid) << c.text;
    }
    EXPECT_EQ(SJSONParser::ParseJSON(nullptr), nullptr);
}

TEST(SJSONParser, InvalidParserAnswersNothing)
{
    SJSONParser parser("not json");
    EXPECT_EQ(parser.GetChildNamed("Error"), nullptr);
    EXPECT_EQ(parser.GetChildNamedAsString("Error"), "");
    EXPECT_EQ(parser.GetChildAt(0), nullptr);
    EXPECT_EQ(parser.GetChildAtAsString(0), "");
    EXPECT_EQ(parser.GetNumChildren(), 0u);
    EXPECT_EQ(parser.GetAsText(true), kErrorTree);
}

TEST(SJSONParser, RefusesTextsOver32MiB)
{
    std::string big = "[\"" + std::string(32u * 1024u * 1024u, 'a') + "\"]";
    EXPECT_EQ(SJSONParser::ParseJSON(big.c_str()), nullptr);
    big.resize(32u * 1024u * 1024u - 2);
    big += "\"]";
    EXPECT_NE(SJSONParser::ParseJSON(big.c_str()), nullptr);
}

TEST(SJSONParser, TextsEndingInsideAMultiByteCharacterAreRefusedWithinTheirBytes)
{
    // Each text sits in a buffer of exactly its size, so a read past its terminator is caught.
    for (const std::string text : {"[\"\xF0", "[\"\xF4\x8F", "{\"\xE2\x82", "[\"\xC3", "[\"a\xF0\x9F\x98"})
    {
        const auto exact = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        SJSONParser parser(exact.get());
        EXPECT_EQ(parser.GetNumChildren(), 0u) << text;
        EXPECT_EQ(SJSONParser::ParseJSON(exact.get()), nullptr) << text;
    }
    SJSONParser whole("[\"\xF0\x9F\x98\x80\"]");
    EXPECT_EQ(whole.GetNumChildren(), 1u) << "a complete four-byte character still reads";
}

// Byte-order marks, judged as JSONTestSuite judges its files (n_: must be refused, y_: must
// be read, i_: either, here read): a whole UTF-8 mark may come first, part of one never.
TEST(SJSONParser, OnlyAWholeByteOrderMarkMayLeadTheText)
{
    const struct
    {
        const char* suiteFile;
        std::string bytes;
        bool read;
    } cases[] = {
        {"n_structure_incomplete_UTF8_BOM.json", "\xEF\xBB{}", false},
        {"n_structure_UTF8_BOM_no_data.json", "\xEF\xBB\xBF", false},
        {"i_structure_UTF-8_BOM_empty_object.json", "\xEF\xBB\xBF{}", true},
        {"a mark's first byte alone", "\xEF[1]", false},
        {"its last two bytes alone", "\xBB\xBF[1]", false},
        {"its last byte alone", "\xBF[1]", false},
        {"two whole marks", "\xEF\xBB\xBF\xEF\xBB\xBF[1]", false},
        {"a whole mark before an array", "\xEF\xBB\xBF[1, 2]", true},
        {"the mark inside a string is text", "[\"\xEF\xBB\xBF\"]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SJSONParser::ParseJSON(c.bytes.c_str()) != nullptr, c.read) << c.suiteFile;
}

TEST(SJSONParser, DeepNestingDoesNotExhaustTheStack)
{
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    SJSONParser parser(deep.c_str());
    EXPECT_EQ(parser.GetNumChildren(), 1u);
}

TEST(SJSONParser, ADeepReplyIsWrittenAndNamedWithoutExhaustingTheStack)
{
    // 200,000 objects inside each other, the innermost holding a marker.
    constexpr int kDepth = 200000;
    std::string deep;
    deep.reserve(kDepth * 6 + 16);
    for (int i = 0; i < kDepth; ++i)
        deep += "{\"a\":";
    deep += "[7]";
    deep += std::string(kDepth, '}');
    SJSONParser parser(deep.c_str());
    ASSERT_EQ(parser.GetNumChildren(), 1u);

    EXPECT_EQ(parser.GetAsText(true), deep);
    EXPECT_EQ(parser.GetAsText(false), deep) << "formatted, a tree this deep is written compact";

    JSONNode* node = parser.GetChildNamed("a");
    for (int i = 1; i < kDepth && node != nullptr; ++i)
        node = parser.GetChildNamed("a", node);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->IsArray());
    EXPECT_EQ(parser.GetNodeName(node), "a");
    EXPECT_EQ(parser.GetNodeName(parser.GetChildAt(0, node)), "") << "an array element has no name";
    EXPECT_EQ(parser.GetAsText(true, node), "[7]");

    // A shallow tree is still formatted.
    SJSONParser shallow(R"({"a":{"b":[1,2]}})");
    EXPECT_EQ(shallow.GetAsText(false), "{\n    \"a\": {\n        \"b\": [\n            1,\n            2\n        ]\n    }\n}");
}

TEST(SJSONParser, LookupsByNameAndIndex)
{
    SJSONParser parser(R"({"id":7,"id":8,"Name":"caf\u00e9","price":12.5,"big":-3e2,"flag":true,
        "none":null,"count":"42","list":["a",{"k":"v"}],"obj":{"x":1}})");
    // The first of two equal names is the one found; names are case-sensitive.
    EXPECT_EQ(parser.GetChildNamedAsLong("id"), 7);
    EXPECT_EQ(parser.GetChildNamed("name"), nullptr);
    EXPECT_EQ(parser.GetChildNamedAsString("Name"), "caf\xc3\xa9");
    EXPECT_EQ(parser.GetChildNamedAsString("price"), "12.5");
    EXPECT_EQ(parser.GetChildNamedAsLong("price"), 12);
    EXPECT_EQ(parser.GetChildNamedAsLong("big"), -300);
    EXPECT_EQ(parser.GetChildNamedAsString("flag"), "true");
    EXPECT_EQ(parser.GetChildNamedAsLong("flag"), 1);
    EXPECT_EQ(parser.GetChildNamedAsString("none"), "");
    EXPECT_EQ(parser.GetChildNamedAsLong("count"), 42);
    EXPECT_EQ(parser.GetChildNamedAsString("missing"), "");
    EXPECT_EQ(parser.GetChildNamedAsLong("missing"), 0);
    EXPECT_EQ(parser.GetNumChildren(), 10u);

    // Index lookups count every member, duplicates included; the count itself is past the end.
    EXPECT_EQ(parser.GetChildAtAsString(1), "8");
    EXPECT_EQ(parser.GetChildAt(10), nullptr);

    JSONNode* list = parser.GetChildNamed("list");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(parser.IsValid(list));
    EXPECT_EQ(parser.GetChildAtAsString(0, list), "a");
    EXPECT_EQ(parser.GetChildAt(2, list), nullptr);
    EXPECT_EQ(parser.GetChildNamed("a", list), nullptr);
    JSONNode* element = parser.GetChildAt(1, list);
    EXPECT_EQ(parser.GetChildNamedAsString("k", element), "v");
    EXPECT_EQ(parser.GetNodeName(element), "");
    EXPECT_EQ(parser.GetNodeName(list), "list");
    EXPECT_EQ(parser.GetNodeName(parser.GetChildNamed("k", element)), "k");
    EXPECT_EQ(parser.GetNodeName(), "");
    EXPECT_FALSE(parser.IsValid(parser.GetChildNamed("id")));
    EXPECT_FALSE(parser.IsValid(nullptr));

    // A scalar has no children to look up.
    EXPECT_EQ(parser.GetChildNamed("x", parser.GetChildNamed("id")), nullptr);

    // The current node moves where later lookups start; null leaves it.
    EXPECT_FALSE(parser.SetCurrentNode(nullptr));
    ASSERT_TRUE(parser.SetCurrentNode(parser.GetChildNamed("obj")));
    EXPECT_EQ(parser.GetChildNamedAsLong("x"), 1);
    EXPECT_EQ(parser.GetNumChildren(), 1u);
    EXPECT_EQ(parser.GetNodeName(), "obj");
    EXPECT_EQ(parser.GetAsText(true), R"({"x":1})");
    ASSERT_TRUE(parser.SetCurrentNode(parser.GetChildNamed("x")));
    EXPECT_EQ(parser.GetNodeValue(), "1");
    EXPECT_EQ(parser.GetNodeValueAsLong(), 1);
    EXPECT_EQ(parser.GetNumChildren(), 0u);
}

const char* ProduceEvery(void* context, unsigned index)
{
    return static_cast<std::vector<const char*>*>(context)->at(index);
}

TEST(SJSONParser, BuildsInInsertionOrder)
{
    SJSONParser builder;
    EXPECT_EQ(builder.GetAsText(true), "");
    ASSERT_TRUE(builder.AddToNamedNode("user", "name", "Zoe \"Z\""));
    EXPECT_EQ(builder.GetAsText(true), R"({"user":{"name":"Zoe \"Z\""}})");
    ASSERT_TRUE(builder.AddToNamedNode("user", "id", "12"));
    ASSERT_TRUE(builder.AddToNamedNode("cart", "a", "1"));

    std::vector<const char*> items = {"x", nullptr, "z"};
    ASSERT_TRUE(builder.AddToNamedNode("items", ProduceEvery, &items, 3));
    ASSERT_TRUE(builder.AddToNamedNode("items", ProduceEvery, &items, 1));
    EXPECT_EQ(builder.GetAsText(true),
              R"({"user":{"name":"Zoe \"Z\"","id":"12"},"cart":{"a":"1"},"items":["x","z","x"]})");

    // A member of the other kind is left alone.
    EXPECT_FALSE(builder.AddToNamedNode("items", "k", "v"));
    EXPECT_FALSE(builder.AddToNamedNode("user", ProduceEvery, &items, 3));
    EXPECT_FALSE(builder.AddToNamedNode("new", ProduceEvery, &items, 0));
    EXPECT_FALSE(builder.AddToNamedNode("new", nullptr, &items, 3));

    // The formatted layout holds the same tree.
    const std::string formatted = builder.GetAsText(false);
    EXPECT_NE(formatted.find('\n'), std::string::npos);
    SJSONParser reread(formatted.c_str());
    EXPECT_EQ(reread.GetAsText(true), builder.GetAsText(true));
}

TEST(SJSONParser, ProducerOfNothingAddsAnEmptyArray)
{
    SJSONParser builder;
    std::vector<const char*> none = {nullptr, nullptr};
    ASSERT_TRUE(builder.AddToNamedNode("ids", ProduceEvery, &none, 2));
    EXPECT_EQ(builder.GetAsText(true), R"({"ids":[]})");
}

TEST(SJSONParser, BuildingOnAFailedParseMakesItValid)
{
    SJSONParser parser("[");
    ASSERT_TRUE(parser.AddToNamedNode("Error", "Code", "5"));
    EXPECT_EQ(parser.GetChildNamedAsString("Error"), "");
    EXPECT_EQ(parser.GetAsText(true), R"({"Error":{"Error":"Failure parsing","Code":"5"}})");
    EXPECT_NE(parser.GetChildNamed("Error"), nullptr);
}
} // namespace
