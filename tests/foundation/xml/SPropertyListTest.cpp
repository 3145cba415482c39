/*
 * Checks that property lists survive writing and reading, that malformed or hostile documents read
 * as nothing, and that a failed write leaves the old file alone. Values are built in memory,
 * passed through WriteFile and ReadFile or through Serialize and Parse, and compared as whole
 * dictionaries. Two levels of failure are kept apart: a broken structure refuses the entire
 * document, while a single unreadable value only drops its own key. The last test covers
 * conversions between the value kinds without any XML.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "support/TempTree.h"
#include "foundation/xml/SPropertyList.h"

namespace fs = std::filesystem;
using Value = SPropertyValue;

namespace
{
// Holds the edge cases of each kind: a number beyond 32 bits, the largest double, a fraction with
// no exact binary form, markup characters, a carriage return, and empty text and data. Each call
// builds an equal dictionary, so the round trip can compare against a second call.
Value::Dictionary EveryKind()
{
    Value::Dictionary inner{{"nested", Value::Integer(-7)}};
    return {
        {"int", Value::Integer(2147483647)},
        {"negative", Value::Integer(-9000000000LL)},
        {"real", Value::Real(1.7976931348623157e308)},
        {"fraction", Value::Real(0.1)},
        {"yes", Value::Boolean(true)},
        {"no", Value::Boolean(false)},
        {"text", Value::String("caf\xc3\xa9 <&> \"quoted\"\r\nline\ttab")},
        {"empty", Value::String("")},
        {"bytes", Value::Data({0, 1, 2, 0xff, 0x80})},
        {"noBytes", Value::Data({})},
        {"rect", Value::MakeArray({Value::Integer(10), Value::Integer(20), Value::Integer(110), Value::Integer(220)})},
        {"dict", Value::MakeDictionary(inner)},
    };
}
} // namespace

TEST(SPropertyList, EveryKindSurvivesAFileRoundTrip)
{
    TempTree tree;
    // Neither "new" nor "sub" exists yet, so the write has to create both folders on its way.
    const fs::path file = tree.Root() / "new" / "sub" / "prefs.plist";
    ASSERT_EQ(0, SPropertyList::WriteFile(file, EveryKind()));
    const auto read = SPropertyList::ReadFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(EveryKind(), *read);

    struct stat info = {};
    ASSERT_EQ(0, ::stat(file.c_str(), &info));
    // The mask drops the file type bits and keeps the permissions: the file is readable and
    // writable by its owner alone, and the new folder is likewise closed to others.
    EXPECT_EQ(0600u, info.st_mode & 07777u);
    ASSERT_EQ(0, ::stat(file.parent_path().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 07777u);
}

TEST(SPropertyList, RejectsDocumentsThatAreNotADictionaryList)
{
    // Besides text that is not XML, these are well-formed documents with the wrong shape: an array
    // at the top, a foreign root element, a key without its value, and a number where a key
    // belongs.
    const char* documents[] = {
        "",
        "not xml",
        "<plist version=\"1.0\"><array><integer>1</integer></array></plist>",
        "<other><dict/></other>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer><integer>2</integer></dict></plist>",
    };
    for (const char* document : documents)
        EXPECT_FALSE(SPropertyList::Parse(document).has_value()) << document;
}

TEST(SPropertyList, ValuesThatDoNotReadAreLeftOutAndTheRestKept)
{
    // Three of the five values fail: one has a trailing letter, one has twenty digits and exceeds
    // 64 bits, and one has an unknown element. Each takes only its own key along, so the pairs
    // after it stay matched, and blanks around 42 are accepted.
    const auto read = SPropertyList::Parse("<plist><dict>"
                                           "<key>bad</key><integer>12x</integer>"
                                           "<key>huge</key><integer>99999999999999999999</integer>"
                                           "<key>odd</key><unknown/>"
                                           "<key>good</key><integer> 42 </integer>"
                                           "<key>real</key><real>2.5e3</real>"
                                           "</dict></plist>");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(2u, read->size());
    // The fallback 0 differs from the expected number, so a missing value fails the comparison
    // instead of throwing.
    EXPECT_EQ(42, read->at("good").AsInteger().value_or(0));
    EXPECT_EQ(2500.0, read->at("real").AsReal().value_or(0));
}

TEST(SPropertyList, ExternalEntitiesAreNotExpanded)
{
    TempTree tree;
    const fs::path secret = tree.Root() / "secret.txt";
    std::ofstream(secret) << "TOPSECRET";
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + secret.string() +
                            "\">]><plist><dict><key>k</key><string>&x;</string></dict></plist>";
    const auto read = SPropertyList::Parse(xml);
    // Refusing the document and leaving the key out are both accepted; only the content of the
    // outside file must not appear.
    if (read && read->count("k") != 0)
    {
        EXPECT_EQ(std::string::npos, read->at("k").AsString()->find("TOPSECRET"));
    }
}

// A preference file that declares entities is no preference file: it reads as nothing (the store
// then keeps it aside before writing, as any unreadable file), whether or not it uses them. The
// document type the program writes itself still reads.
TEST(SPropertyList, FilesThatDeclareEntitiesAreRefused)
{
    // 200 references to a 2,000-character entity would grow to 400,000 characters from a document
    // of under 3,000.
    std::string repeated = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"" + std::string(2000, 'x') +
                           "\">]><plist version=\"1.0\"><dict><key>k</key><string>";
    for (int i = 0; i < 200; ++i)
        repeated += "&e;";
    repeated += "</string><key>n</key><integer>1</integer></dict></plist>";
    const std::string cases[] = {
        repeated,
        "<!DOCTYPE plist [<!ENTITY u \"unused\">]><plist><dict><key>n</key><integer>1</integer></dict></plist>",
        "<!DOCTYPE plist [<!ENTITY % p \"x\">]><plist><dict><key>n</key><integer>1</integer></dict></plist>",
    };
    for (const std::string& xml : cases)
        EXPECT_FALSE(SPropertyList::Parse(xml).has_value()) << xml.substr(0, 80);

    // Guards the other side: the refusal must not hit the document type that Serialize writes.
    const auto written = SPropertyList::Parse(SPropertyList::Serialize({{"n", Value::Integer(1)}}));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(1, written->at("n").AsInteger().value_or(0));
}

// So is one with an element of more attributes than any list holds: it reads as nothing before
// the parser's work on them, which grows with their square.
TEST(SPropertyList, FilesWithAnElementOfTooManyAttributesAreRefused)
{
    std::string many = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict";
    // The names are numbered because repeated attributes would make the document malformed, and it
    // would then be refused for a different reason.
    for (int i = 0; i < 20000; ++i)
        many += " a" + std::to_string(i) + "=\"1\"";
    many += "><key>n</key><integer>1</integer></dict></plist>";
    EXPECT_FALSE(SPropertyList::Parse(many).has_value());
}

TEST(SPropertyList, AFailedWriteKeepsTheOldFile)
{
    TempTree tree;
    const fs::path file = tree.Root() / "prefs.plist";
    // Puts a good file in place first, so the refused write has something to lose.
    ASSERT_EQ(0, SPropertyList::WriteFile(file, {{"kept", Value::Integer(1)}}));
    // A control character cannot be carried by XML; the write is refused, not half done.
    EXPECT_NE(0, SPropertyList::WriteFile(file, {{"bad", Value::String("a\x01z")}}));
    const auto read = SPropertyList::ReadFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(1, read->at("kept").AsInteger().value_or(0));

    // No temporary file is left behind.
    EXPECT_EQ(1u, TempTree::Entries(tree.Path()).size());
}

// A real is cut toward zero, so 3.9 gives 3, and one outside the integer range or not a number
// gives no value. Text is not parsed into a number, and an integer does not stand in for a
// boolean.
TEST(SPropertyValue, NumbersConvertOnlyWhereTheyFit)
{
    EXPECT_EQ(3, Value::Real(3.9).AsInteger().value_or(0));
    EXPECT_FALSE(Value::Real(std::numeric_limits<double>::max()).AsInteger().has_value());
    EXPECT_FALSE(Value::Real(std::numeric_limits<double>::quiet_NaN()).AsInteger().has_value());
    EXPECT_EQ(5.0, Value::Integer(5).AsReal().value_or(0));
    EXPECT_FALSE(Value::String("5").AsInteger().has_value());
    EXPECT_FALSE(Value::Integer(1).AsBoolean().has_value());
}
