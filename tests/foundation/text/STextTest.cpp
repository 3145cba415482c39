#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "JuceHeader.h"
#include "support/TempTree.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"

namespace fs = std::filesystem;

namespace
{
const char* const kDatabase = R"(<?xml version="1.0" encoding="UTF-8"?>
<Strings language="de">
  <Package name="Common" platform="Cross">
    <File>Common Strings</File>
    <Language type="en">
      <String ID="Shared">Common text</String>
      <String ID="OnlyCommon">From the common package</String>
      <String ID="Overridden">Common version</String>
    </Language>
  </Package>
  <Package name="Dialog" group="UI">
    <File>SomeDialog.cpp</File>
    <File>OtherDialog.cpp</File>
    <Language type="en">
      <String ID="Title">Choose a library</String>
      <String ID="Overridden">Dialog version</String>
      <String ID="Args">Copy %s to %s?</String>
      <String ID="Tags">#PRODUCT# #VERSION# on #PLATFORM#, #OTHER# stays</String>
      <String ID="Escapes">One\r\nTwo\tTabbed</String>
      <String ID="Empty"></String>
    </Language>
    <Language type="de">
      <String ID="Title">Eine Bibliothek w&#228;hlen</String>
    </Language>
  </Package>
</Strings>
)";

SString TextOf(const char* utf8)
{
    SString text;
    text.AssignMultiByteString(utf8);
    return text;
}

/** The ids of the lookups with a literal id in the code: pak->GetString("Id" …), .GetJuceString(u"Id" …). */
std::vector<std::string> LiteralLookups(const std::string& code)
{
    std::vector<std::string> ids;
    for (const std::string call : {"GetString(", "GetJuceString("})
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1))
        {
            const bool onObject = (at >= 1 && code[at - 1] == '.') || (at >= 2 && code.compare(at - 2, 2, "->") == 0);
            size_t quote = code.find_first_not_of(" \t\r\n", at + call.size());
            if (!onObject || quote == std::string::npos)
                continue;
            if (code[quote] == 'u')
                ++quote;
            if (code[quote] != '"')
                continue;
            const size_t end = code.find('"', quote + 1);
            if (end != std::string::npos)
                ids.push_back(code.substr(quote + 1, end - quote - 1));
        }
    return ids;
}

/**
    The literal keys given to the message box, which looks them up in its own package (then the
    common one) whatever file asks: ShowMessage("Key" …), ShowMessageOnce("Key" …),
    ShowMessageWithFormatSuffix("Key" …), and ShowSimpleAlert(…, SString(u"Key") …).
*/
std::vector<std::string> MessageBoxKeys(const std::string& code)
{
    std::vector<std::string> keys;
    auto literalAt = [&](size_t quote) {
        if (quote != std::string::npos && code[quote] == 'u')
            ++quote;
        if (quote == std::string::npos || code[quote] != '"')
            return;
        const size_t end = code.find('"', quote + 1);
        if (end != std::string::npos)
            keys.push_back(code.substr(quote + 1, end - quote - 1));
    };
    for (const std::string call : {"ShowMessage(", "ShowMessageOnce(", "ShowMessageWithFormatSuffix("})
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1))
            literalAt(code.find_first_not_of(" \t\r\n", at + call.size()));
    const std::string alert = "ShowSimpleAlert(";
    for (size_t at = code.find(alert); at != std::string::npos; at = code.find(alert, at + 1))
    {
        const size_t end = code.find(';', at);
        const size_t text = code.find("SString(", at);
        if (text != std::string::npos && text < end)
            literalAt(text + 8);
    }
    return keys;
}

/** Opens the singleton on a fixture file for each test and closes it after. */
class STextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(m_File) << kDatabase;
    }
    void TearDown() override
    {
        SText::Get()->Close();
    }
    bool OpenFixture() { return Open(m_File); }
    static bool Open(const fs::path& file)
    {
        const SFileSpec reference = SFileSpec::FromNativePath(file.string());
        return SText::Get()->Open(&reference);
    }

    TempTree m_Tree;
    const fs::path m_File = m_Tree.Root() / "Strings.sxl";
};
} // namespace

TEST(Languages, CodesMapBothWaysExactly)
{
    const char* codes[] = {"", "en", "de", "fr", "jp", "zh", "it", "es", "pt-br", "nl", "up", "pig"};
    for (int value = 0; value < 12; ++value)
    {
        EXPECT_EQ(codes[value], Utf8(LanguageToString(static_cast<eLanguageType>(value))));
        EXPECT_EQ(value, StringToLanguage(TextOf(codes[value])));
    }
    EXPECT_EQ(eLanguageNone, StringToLanguage(TextOf("EN")));
    EXPECT_EQ(eLanguageNone, StringToLanguage(TextOf("english")));
    EXPECT_TRUE(LanguageToString(static_cast<eLanguageType>(12)).IsEmpty());
}

TEST_F(STextTest, LooksUpWithFallbacksArgumentsAndTags)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf(m_File.c_str())));
    EXPECT_EQ(eLanguageEnglish, SText::Get()->GetLanguage());
    const auto pak = SText::Get()->GetStringPak("/some/where/src/ui/OtherDialog.cpp");
    ASSERT_NE(nullptr, pak);
    const SString version = SAppInfo::Get()->GetVersionString();
    const SString product = SAppInfo::Get()->GetProductName();

    const struct
    {
        const char* id;
        const char* first;
        const char* second;
        std::string expected;
    } cases[] = {
        {"Title", "", "", "Choose a library"},
        {"  Title\r\n", "", "", "Choose a library"},
        {"\tOverridden ", "", "", "Dialog version"},
        {"OnlyCommon", "", "", "From the common package"},
        {"Nowhere", "", "", "Nowhere"},
        {" Nowhere %s\n", "here", "", "Nowhere here"},
        {"Args", "", "", "Copy %s to %s?"},
        {"Args", "A", "B", "Copy A to B?"},
        {"Tags", "", "", Utf8(product) + " " + Utf8(version) + " on Linux, #OTHER# stays"},
        {"Escapes", "", "", "One\rTwo\tTabbed"},
        {"Empty", "", "", "Empty"},
        {" \t\r\n", "", "", ""},
        {"Say \"hi\"", "", "", "Say \"hi\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(pak->GetString(TextOf(c.id), TextOf(c.first), TextOf(c.second)))) << c.id;
    EXPECT_TRUE(pak->GetString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_EQ("Choose a library", pak->GetJuceString("Title").toStdString());
}

TEST_F(STextTest, TheFileLanguageRulesUnlessTheApplicationNamesOne)
{
    ASSERT_TRUE(OpenFixture());
    EXPECT_EQ(eLanguageGerman, SText::Get()->GetLanguage());
    auto pak = SText::Get()->GetStringPak("SomeDialog.cpp");
    EXPECT_EQ("Eine Bibliothek w\xc3\xa4hlen", Utf8(pak->GetString("Title")));
    EXPECT_EQ("OnlyCommon", Utf8(pak->GetString("OnlyCommon"))) << "no German common text";

    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageNone, TextOf(m_File.c_str())));
    EXPECT_EQ(eLanguageEnglish, SText::Get()->GetLanguage());
    EXPECT_EQ(eLanguageGerman, pak->GetLanguage()) << "a loaded pack keeps its language until it reloads";
    EXPECT_EQ("Choose a library", Utf8(pak->GetString("Title"))) << "after reopening the pack reloads";
}

TEST_F(STextTest, AClosedDatabaseAnswersWithTheIdAndPacksLoadOnceItOpens)
{
    SText::Get()->Close();
    const auto pak = SText::Get()->GetStringPak("SomeDialog.cpp");
    EXPECT_EQ(" Title ", Utf8(pak->GetString(TextOf(" Title "))));
    EXPECT_FALSE(pak->IsPakLoaded());
    ASSERT_TRUE(OpenFixture());
    EXPECT_EQ("Eine Bibliothek w\xc3\xa4hlen", Utf8(pak->GetString("Title")));
    EXPECT_TRUE(pak->IsPakLoaded());

    EXPECT_FALSE(Open(m_Tree.Root() / "missing.sxl"));
    EXPECT_EQ("Title", Utf8(pak->GetString("Title")));
}

TEST_F(STextTest, AModuleWithoutPackageAnswersFromTheCommonTexts)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf(m_File.c_str())));
    const auto pak = SText::Get()->GetStringPak("Unlisted.cpp");
    EXPECT_EQ("Common text", Utf8(pak->GetString(TextOf(" Shared")))) << "also the lookup that loads the pack";
    EXPECT_TRUE(pak->IsPakLoaded());
    EXPECT_FALSE(pak->IsValid());
    EXPECT_EQ("Common text", Utf8(pak->GetString(TextOf(" Shared"))));
    EXPECT_EQ("Absent", Utf8(pak->GetString("Absent")));
    const auto other = SText::Get()->GetStringPak("AlsoUnlisted.cpp");
    EXPECT_EQ("Absent", Utf8(other->GetString(TextOf(" Absent ")))) << "an id found nowhere comes back trimmed";
}

TEST_F(STextTest, APackOfADeletedStringDatabaseLoadsAgainFromTheNewOne)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf(m_File.c_str())));
    const auto pak = SText::Get()->GetStringPak("SomeDialog.cpp");
    const auto unlisted = SText::Get()->GetStringPak("Unlisted.cpp");
    ASSERT_EQ("Choose a library", Utf8(pak->GetString("Title")));
    ASSERT_EQ("Common text", Utf8(unlisted->GetString("Shared")));

    // The singleton goes (its document and common pack with it) and a new one opens.
    SText::Delete();
    std::string changed = kDatabase;
    changed.replace(changed.find("Common text"), 11, "New common");
    std::ofstream(m_File) << changed;
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf(m_File.c_str())));
    EXPECT_FALSE(pak->IsPakLoaded()) << "a pack of the old database is not loaded in the new one";
    EXPECT_EQ("Choose a library", Utf8(pak->GetString("Title")));
    EXPECT_EQ("New common", Utf8(pak->GetString("Shared"))) << "the fallback is the new database's common pack";
    EXPECT_EQ("New common", Utf8(unlisted->GetString("Shared")));
}

TEST_F(STextTest, PacksAreCachedFromTheSixthRequest)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf(m_File.c_str())));
    for (int request = 1; request <= 5; ++request)
        EXPECT_FALSE(SText::Get()->GetStringPak("dir/SomeDialog.cpp")->IsPakLoaded()) << request;
    const auto sixth = SText::Get()->GetStringPak("other/dir/SomeDialog.cpp");
    EXPECT_TRUE(sixth->IsPakLoaded());
    EXPECT_TRUE(sixth->IsValid());
    const auto seventh = SText::Get()->GetStringPak("SomeDialog.cpp");
    EXPECT_TRUE(seventh->IsPakLoaded());
    EXPECT_EQ("Choose a library", Utf8(seventh->GetString("Title")));
    EXPECT_EQ("Common text", Utf8(seventh->GetString("Shared")));
    EXPECT_EQ(nullptr, SText::Get()->GetStringPak(SString()));
}

TEST_F(STextTest, PackagesAreFoundByFileNameIgnoringCase)
{
    ASSERT_TRUE(OpenFixture());
    const auto package = SText::Get()->GetPackageByFile(TextOf("otherdialog.CPP"));
    ASSERT_NE(nullptr, package);
    EXPECT_EQ(eLanguageGerman, package->GetLanguage());
    EXPECT_EQ("Dialog", Utf8(package->GetAttributeString(TextOf("name"), SString())));
    EXPECT_EQ(nullptr, SText::Get()->GetPackageByFile(TextOf("Missing.cpp")));
    EXPECT_EQ(nullptr, SText::Get()->GetPackageByFile(TextOf("x\")] | //*[(\"")));
}

TEST_F(STextTest, EveryIdTheCodeLooksUpIsInTheEnglishDatabase)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf("CuesmithPro.sxl")));
    size_t checked = 0;
    std::ostringstream missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TW_TEST_SOURCE_DIR).parent_path() / "src"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
            continue;
        std::ifstream file(entry.path());
        const std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto own = SText::Get()->GetPackageByFile(TextOf(entry.path().filename().c_str()));
        const auto common = SText::Get()->GetPackageByFile(TextOf("Common Strings"));
        for (const std::string& id : LiteralLookups(code))
        {
            const SString query = TextOf(("Language[@type=\"en\"]/String[@ID=\"" + id + "\"]").c_str());
            ++checked;
            if (!(own && own->Exists(query)) && !(common && common->Exists(query)))
                missing << entry.path().filename().string() << ": " << id << "\n";
        }
    }
    EXPECT_EQ("", missing.str()) << checked << " lookups checked";
}

TEST_F(STextTest, EveryKeyGivenToTheMessageBoxHasAnEnglishText)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf("CuesmithPro.sxl")));
    const auto box = SText::Get()->GetPackageByFile(TextOf("SMessageDialog.cpp"));
    const auto common = SText::Get()->GetPackageByFile(TextOf("Common Strings"));
    ASSERT_NE(nullptr, box);
    size_t checked = 0;
    std::ostringstream missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TW_TEST_SOURCE_DIR).parent_path() / "src"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
            continue;
        std::ifstream file(entry.path());
        const std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const std::string& key : MessageBoxKeys(code))
        {
            const SString query = TextOf(("Language[@type=\"en\"]/String[@ID=\"" + key + "\"]").c_str());
            ++checked;
            if (!box->Exists(query) && !(common && common->Exists(query)))
                missing << entry.path().filename().string() << ": " << key << "\n";
        }
    }
    EXPECT_GT(checked, 30u) << "the keys are found in the code";
    EXPECT_EQ("", missing.str()) << checked << " message-box keys checked";
}
