#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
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

/** Whether a literal has the form of a string id: words of capitals and digits joined by "_". */
bool LooksLikeId(const std::string& text)
{
    if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0])) || text.find('_') == std::string::npos)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '_' ? (text[i - 1] == '_' || i + 1 == text.size()) : !(std::isupper(c) || std::isdigit(c)))
            return false;
    }
    return true;
}

/** The identifier that ends just before `end` (spaces between skipped); empty when there is none. */
std::string IdentifierBefore(const std::string& code, size_t end)
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) || code[begin - 1] == '_'))
        --begin;
    return code.substr(begin, end - begin);
}

/** Constructors a literal id passes through on its way to the call that looks it up: SString(u"Id"), juce::String("Id"). */
bool IsTextConstructor(const std::string& name)
{
    return name == "SString" || name == "String";
}

/**
    The string literals of the first argument of the call whose "(" is at `open`: those standing
    in the argument itself (also both sides of a "?:", in brackets too) or inside a text constructor there, not
    those given to another call inside it (that call is a lookup of its own).
*/
std::vector<std::string> FirstArgumentLiterals(const std::string& code, size_t open)
{
    std::vector<std::string> literals;
    std::vector<bool> transparent; // one per "(" open inside the argument
    for (size_t at = open + 1; at < code.size(); ++at)
    {
        const char c = code[at];
        if (c == '"' || c == '\'')
        {
            size_t end = at + 1;
            while (end < code.size() && code[end] != c)
                end += code[end] == '\\' ? 2 : 1;
            if (c == '"' && std::find(transparent.begin(), transparent.end(), false) == transparent.end())
                literals.push_back(code.substr(at + 1, end - at - 1));
            at = end;
        }
        else if (c == '(')
        {
            // A bracket that groups (no call before it) stands in the argument too.
            const std::string before = IdentifierBefore(code, at);
            transparent.push_back(before.empty() || IsTextConstructor(before));
        }
        else if (c == ')' || ((c == ',' || c == ';') && transparent.empty()))
        {
            if (transparent.empty())
                break;
            transparent.pop_back();
        }
    }
    return literals;
}

/** The position of the "," that ends the argument before argument n (1 = the first: the "(" itself); npos when the call has fewer. */
size_t TextArgumentStart(const std::string& code, size_t open, size_t n)
{
    size_t depth = 0;
    for (size_t at = open + 1; at < code.size() && n > 1; ++at)
    {
        const char c = code[at];
        if (c == '"' || c == '\'')
        {
            size_t end = at + 1;
            while (end < code.size() && code[end] != c)
                end += code[end] == '\\' ? 2 : 1;
            at = end;
        }
        else if (c == '(' || c == '{' || c == '[')
            ++depth;
        else if (c == ')' || c == '}' || c == ']')
        {
            if (depth == 0)
                return std::string::npos;
            --depth;
        }
        else if (c == ',' && depth == 0 && --n == 1)
            return at;
        else if (c == ';')
            return std::string::npos;
    }
    return n == 1 ? open : std::string::npos;
}

/**
    The literals a step's key argument holds: those standing in it, or, for a key named by a
    variable, those of that variable's initialiser in the same code (const char* key = a ? "X" : "Y";).
*/
std::vector<std::string> TextKeyArgumentLiterals(const std::string& code, size_t start)
{
    std::vector<std::string> literals = FirstArgumentLiterals(code, start);
    if (!literals.empty())
        return literals;
    const size_t first = code.find_first_not_of(" \t\r\n", start + 1);
    if (first == std::string::npos)
        return literals;
    size_t last = first;
    while (last < code.size() && (std::isalnum(static_cast<unsigned char>(code[last])) || code[last] == '_'))
        ++last;
    const std::string name = code.substr(first, last - first);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return literals;
    const std::string declaration = "char* " + name + " =";
    const size_t at = code.rfind(declaration, first);
    if (at == std::string::npos)
        return literals;
    // The initialiser read as the argument of a call that opens at its "=".
    return FirstArgumentLiterals(code, at + declaration.size() - 1);
}

/**
    The calls that name an undo step by a key of the command controller's pack, with the
    position of the key among their arguments: the step itself (SUndoStep step(owner, "KEY")
    or a temporary SUndoStep(owner, "KEY")) and the helpers that pass their key on to one.
*/
const std::map<std::string, size_t>& TextStepKeyArguments()
{
    static const std::map<std::string, size_t> calls = {{"SUndoStep", 2}, {"Stepped", 2}};
    return calls;
}

/** The code with its comments blanked out (string literals, raw ones too, kept as they are). */
std::string WithoutComments(std::string code)
{
    for (size_t at = 0; at < code.size(); ++at)
    {
        if (code[at] == '"' && at > 0 && code[at - 1] == 'R')
        {
            const size_t open = code.find('(', at);
            if (open == std::string::npos)
                break;
            const std::string close = ")" + code.substr(at + 1, open - at - 1) + "\"";
            const size_t end = code.find(close, open);
            at = end == std::string::npos ? code.size() : end + close.size() - 1;
        }
        else if (code[at] == '"' || code[at] == '\'')
        {
            size_t end = at + 1;
            while (end < code.size() && code[end] != code[at] && code[end] != '\n')
                end += code[end] == '\\' ? 2 : 1;
            at = end;
        }
        else if (code.compare(at, 2, "//") == 0)
        {
            const size_t end = std::min(code.find('\n', at), code.size());
            std::fill(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            at = end;
        }
        else if (code.compare(at, 2, "/*") == 0)
        {
            const size_t close = code.find("*/", at + 2);
            const size_t end = close == std::string::npos ? code.size() : close + 2;
            std::fill(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            at = end - 1;
        }
    }
    return code;
}

/** One text the code asks for with a literal id: the call that asks and the id. */
struct Lookup
{
    std::string call;
    std::string id;
    bool operator==(const Lookup& other) const { return call == other.call && id == other.id; }
};

/**
    Every text the code asks for with a literal id, whatever the call: the string pack's own
    lookups (GetString, GetJuceString: any literal), and every other call given an id-shaped
    literal as its first argument, since a module's wrappers (Text, Message, ShowError, ...) are
    lookups too. Calls whose id-shaped names are not texts (environment variables) are left out.
*/
std::vector<Lookup> TextLookups(const std::string& source)
{
    const std::string code = WithoutComments(source);
    static const std::set<std::string> notTexts = {"getenv", "setenv", "unsetenv", "getEnvironmentVariable",
                                                   "EnvOr", "Variable", "ReadHostEnvironment", "ProgramFolder",
                                                   "EnvironmentPath", "XdgFolder"};
    std::vector<Lookup> lookups;
    for (size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1))
    {
        const std::string call = IdentifierBefore(code, open);
        if (call.empty() || IsTextConstructor(call) || notTexts.count(call) != 0)
            continue;
        const bool packLookup = call == "GetString" || call == "GetJuceString";
        for (const std::string& id : FirstArgumentLiterals(code, open))
            if (packLookup || LooksLikeId(id))
                lookups.push_back({call, id});
        // A step's key is not its first argument: SUndoStep step(owner, "KEY"), Stepped(owner, "KEY", edit).
        const size_t name = code.find_last_not_of(" \t\r\n", open - 1) + 1 - call.size();
        const std::string declared = IdentifierBefore(code, name);
        const std::string step = declared == "SUndoStep" ? declared : call;
        const auto key = TextStepKeyArguments().find(step);
        if (key == TextStepKeyArguments().end() || (name > 0 && (code[name - 1] == ':' || code[name - 1] == '~')))
            continue;
        const size_t start = TextArgumentStart(code, open, key->second);
        if (start == std::string::npos)
            continue;
        for (const std::string& id : TextKeyArgumentLiterals(code, start))
            if (LooksLikeId(id))
                lookups.push_back({step, id});
    }
    return lookups;
}

/** The calls that hand their key to the message box, which looks it up in its own package (then the common one). */
bool IsMessageBoxCall(const std::string& call)
{
    static const std::set<std::string> calls = {"ShowMessage", "ShowMessageOnce", "ShowMessageWithFormatSuffix", "ShowError",
                                                "ShowErrorAbout", "ShowLinkError", "Message"};
    return calls.count(call) != 0;
}

/**
    The literal keys given to the message box, which looks them up in its own package (then the
    common one) whatever file asks: the message-box calls among the lookups, and
    ShowSimpleAlert(…, SString(u"Key") …).
*/
std::vector<std::string> MessageBoxKeys(const std::string& code)
{
    std::vector<std::string> keys;
    for (const Lookup& lookup : TextLookups(code))
        if (IsMessageBoxCall(lookup.call))
            keys.push_back(lookup.id);
    const std::string alert = "ShowSimpleAlert(";
    for (size_t at = code.find(alert); at != std::string::npos; at = code.find(alert, at + 1))
    {
        const size_t end = code.find(';', at);
        size_t quote = code.find("SString(", at);
        if (quote == std::string::npos || quote >= end)
            continue;
        quote = code.find_first_not_of(" \t\r\n", quote + 8);
        if (quote != std::string::npos && code[quote] == 'u')
            ++quote;
        if (quote == std::string::npos || code[quote] != '"')
            continue;
        const size_t close = code.find('"', quote + 1);
        if (close != std::string::npos)
            keys.push_back(code.substr(quote + 1, close - quote - 1));
    }
    return keys;
}

/** The source files of the program, each with its code. */
std::vector<std::pair<fs::path, std::string>> ProgramSources()
{
    std::vector<std::pair<fs::path, std::string>> sources;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TW_TEST_SOURCE_DIR).parent_path() / "src"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
            continue;
        std::ifstream file(entry.path());
        sources.emplace_back(entry.path(), std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    }
    return sources;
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

TEST(TextLookupScanner, SeesEveryWayTheCodeAsksForATextWithALiteralId)
{
    const struct
    {
        const char* code;
        std::vector<Lookup> found;
    } cases[] = {
        {R"(pak->GetString("Title", name);)", {{"GetString", "Title"}}},
        {R"(m_Strings.GetJuceString(u"Plain words");)", {{"GetJuceString", "Plain words"}}},
        {R"(m_pStringPak->GetString(SString(u"EXPORT_INFO"));)", {{"GetString", "EXPORT_INFO"}}},
        {R"(InitUpdateStrings(Text("TITLE_A"), Text("TEXT_A"));)", {{"Text", "TITLE_A"}, {"Text", "TEXT_A"}}},
        {R"(m_Manager.Text("MSGBOX_X");)", {{"Text", "MSGBOX_X"}}},
        {R"(Text(build ? "MESSAGE_BUILD" : "MESSAGE_PLAIN", name))", {{"Text", "MESSAGE_BUILD"}, {"Text", "MESSAGE_PLAIN"}}},
        {R"(Message("UPDMGR_CANT_FIND_FILE", package.GetPath());)", {{"Message", "UPDMGR_CANT_FIND_FILE"}}},
        {"SUpdateHost::Get().ShowError(\"LIBMGR_ERROR\", code,\n    Text(\"TEXT_PATHS\", a));",
         {{"ShowError", "LIBMGR_ERROR"}, {"Text", "TEXT_PATHS"}}},
        {R"(text.addItem(text("MARKERS_BEAT"), 1);)", {{"text", "MARKERS_BEAT"}}},
        {R"(Progress(Text(copy ? "TXT_COPY_FILES" : "TXT_MOVE_FILES"));)", {{"Text", "TXT_COPY_FILES"}, {"Text", "TXT_MOVE_FILES"}}},
        {R"(Log("not an id"); Alert("Done_now"); Draw("A__B"); Draw("TRAILING_");)", {}},
        {R"(const char* home = getenv("XDG_CONFIG_HOME"); EnvOr("TW_COMMON_FOLDER", x); unsetenv("GIGACAGE_ENABLED");)", {}},
        {R"(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});)", {}},
        {R"(return SString(u"ERR_GENERIC");)", {}},
        {R"(Show(Describe(", ("), "NOT_FIRST_ARG");)", {}},
        {R"(Ask('"', "KEY_AFTER_CHAR");)", {}},
        {"// Reads it; false (after \"ERR_IN_A_COMMENT\") when it cannot.\n/* Show(\"ERR_BLOCK\") */ Text(\"TEXT_AFTER\");",
         {{"Text", "TEXT_AFTER"}}},
        {"Open(\"https://host/x\"); Text(\"TEXT_AFTER_ADDRESS\");", {{"Text", "TEXT_AFTER_ADDRESS"}}},
        {R"(SUndoStep step(m_Commands, "UNDO_RAZOR");)", {{"SUndoStep", "UNDO_RAZOR"}}},
        {R"(SUndoStep step(*this, cut ? "UNDO_BLOCK_MOVE" : "UNDO_BLOCK_COPY");)",
         {{"SUndoStep", "UNDO_BLOCK_MOVE"}, {"SUndoStep", "UNDO_BLOCK_COPY"}}},
        {R"(SUndoStep step(m_Commands, clear ? "UNDO_VIDEO_REMOVE" : "UNDO_VIDEO_SET", SUndoStep::eSnapshot::kVideo);)",
         {{"SUndoStep", "UNDO_VIDEO_REMOVE"}, {"SUndoStep", "UNDO_VIDEO_SET"}}},
        {R"(return SUndoStep(Commands(), "UNDO_NUDGE").Commit();)", {{"SUndoStep", "UNDO_NUDGE"}}},
        {R"(if (Stepped(m_Commands, "MOVE_SECTION", [&] { return e->Slide(p, t, "NOT_A_KEY"); })))",
         {{"Stepped", "MOVE_SECTION"}}},
        {"const char* key =\n    mix ? (on ? \"UNDO_MIX_REMOVE\" : \"UNDO_MIX_ADD\") : \"UNDO_VOLUME_CHANGE\";\nSUndoStep step(m_Commands, key);",
         {{"SUndoStep", "UNDO_MIX_REMOVE"}, {"SUndoStep", "UNDO_MIX_ADD"}, {"SUndoStep", "UNDO_VOLUME_CHANGE"}}},
        {R"(SUndoStep step(m_Commands, SString(kAddHitName)); SUndoStep::SUndoStep(Owner& o, const char* key))", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, TextLookups(c.code)) << c.code;
    EXPECT_TRUE(IsMessageBoxCall("Message") && IsMessageBoxCall("ShowError") && !IsMessageBoxCall("Text"));
}

TEST_F(STextTest, EveryIdTheCodeLooksUpIsInTheEnglishDatabase)
{
    // A module asks its own package (then the common one): the package whose File element names
    // the source file that asks. A file that asks through a pack made in another file is listed
    // in that file's package. The message box's keys are checked below.
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, TextOf("CuesmithPro.sxl")));
    const auto common = SText::Get()->GetPackageByFile(TextOf("Common Strings"));
    size_t checked = 0;
    std::ostringstream missing;
    for (const auto& [path, code] : ProgramSources())
    {
        const auto own = SText::Get()->GetPackageByFile(TextOf(path.filename().c_str()));
        for (const Lookup& lookup : TextLookups(code))
        {
            if (IsMessageBoxCall(lookup.call))
                continue;
            const SString query = TextOf(("Language[@type=\"en\"]/String[@ID=\"" + lookup.id + "\"]").c_str());
            ++checked;
            if (!(own && own->Exists(query)) && !(common && common->Exists(query)))
                missing << path.filename().string() << ": " << lookup.call << "(\"" << lookup.id << "\")\n";
        }
    }
    EXPECT_GT(checked, 250u) << "the lookups are found in the code";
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
    for (const auto& [path, code] : ProgramSources())
        for (const std::string& key : MessageBoxKeys(code))
        {
            const SString query = TextOf(("Language[@type=\"en\"]/String[@ID=\"" + key + "\"]").c_str());
            ++checked;
            if (!box->Exists(query) && !(common && common->Exists(query)))
                missing << path.filename().string() << ": " << key << "\n";
        }
    EXPECT_GT(checked, 30u) << "the keys are found in the code";
    EXPECT_EQ("", missing.str()) << checked << " message-box keys checked";
}
