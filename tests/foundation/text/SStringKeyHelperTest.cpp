// Texts looked up through a file's own one-key helper (a tooltip or label function over the
// file's string pack, such as Tooltip("SOLO")): every literal key given to such a helper must
// have an English text in the file's package or in the common one, or the user sees the key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "foundation/text/SText.h"

namespace fs = std::filesystem;

namespace
{
SString Text(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}

/**
    The names of the functions of one key, Name(const char* key), whose body hands that key to
    the string pack's GetString or GetJuceString, in a file that takes a string pack.
*/
std::set<std::string> KeyHelpers(const std::string& code)
{
    std::set<std::string> helpers;
    if (code.find("GetStringPak(") == std::string::npos)
        return helpers;
    static const std::regex definition(R"(([A-Za-z_][A-Za-z0-9_]*)\(const char\* key\)( const)?\s*\{)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), definition); it != std::sregex_iterator(); ++it)
    {
        const size_t bodyStart = static_cast<size_t>(it->position(0) + it->length(0));
        const size_t bodyEnd = code.find("\n}", bodyStart);
        const std::string body = code.substr(bodyStart, bodyEnd == std::string::npos ? std::string::npos
                                                                                      : bodyEnd - bodyStart);
        if (body.find("GetString(key") != std::string::npos || body.find("GetJuceString(key") != std::string::npos)
            helpers.insert((*it)[1].str());
    }
    return helpers;
}

/** The literal keys the file gives its helpers: Name("Key" …) or Name(u"Key" …). */
std::vector<std::string> HelperKeys(const std::string& code, const std::set<std::string>& helpers)
{
    std::vector<std::string> keys;
    for (const std::string& helper : helpers)
    {
        const std::regex call("(^|[^A-Za-z0-9_:.>])" + helper + R"(\(\s*u?"([^"]*)\")");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
            keys.push_back((*it)[2].str());
    }
    return keys;
}

TEST(StringKeyHelpers, TheScanFindsHelpersAndTheirLiteralKeys)
{
    struct Case
    {
        const char* code;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases{
        // A free helper over the file's pack, called with plain and wide literals.
        {"auto p = SText::Get()->GetStringPak(__FILE__);\n"
         "SString Tip(const char* key)\n{\n    return p->GetString(key);\n}\n"
         "void F() { a.SetTooltip(Tip(\"SOLO\")); b.SetTooltip(Tip( u\"MUTE\")); }\n",
         {"SOLO", "MUTE"}},
        // A member helper; a call with a variable key is not a literal.
        {"X::X() : m(SText::Get()->GetStringPak(__FILE__)) {}\n"
         "juce::String X::Text(const char* key) const\n{\n    return m->GetJuceString(key);\n}\n"
         "void X::F(const char* k) { Text(\"PROMPT\"); Text(k); }\n",
         {"PROMPT"}},
        // A function of one key that looks nothing up, and a file without a pack.
        {"auto p = SText::Get()->GetStringPak(__FILE__);\n"
         "bool NotShown(const char* key)\n{\n    return Flags(key);\n}\nvoid F() { NotShown(\"KEY\"); }\n",
         {}},
        {"SString Tip(const char* key)\n{\n    return p->GetString(key);\n}\nvoid F() { Tip(\"SOLO\"); }\n", {}},
        // Another function whose name ends like the helper's is not a call of it.
        {"auto p = SText::Get()->GetStringPak(__FILE__);\n"
         "SString Tip(const char* key)\n{\n    return p->GetString(key);\n}\nvoid F() { ShowTip(\"NO\"); o.Tip(\"NO\"); }\n",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(HelperKeys(c.code, KeyHelpers(c.code)), c.keys);
    }
}

TEST(StringKeyHelpers, EveryKeyGivenToAHelperHasAnEnglishText)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, Text("CuesmithPro.sxl")));
    const auto common = SText::Get()->GetPackageByFile(Text("Common Strings"));
    size_t checked = 0;
    std::ostringstream missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TW_TEST_SOURCE_DIR).parent_path() / "src"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
            continue;
        std::ifstream file(entry.path());
        const std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto own = SText::Get()->GetPackageByFile(Text(entry.path().filename().string()));
        for (const std::string& key : HelperKeys(code, KeyHelpers(code)))
        {
            const SString query = Text("Language[@type=\"en\"]/String[@ID=\"" + key + "\"]");
            ++checked;
            if (!(own && own->Exists(query)) && !(common && common->Exists(query)))
                missing << entry.path().filename().string() << ": " << key << "\n";
        }
    }
    SText::Get()->Close();
    // The track headers' tooltips and the file panels' prompts at least.
    EXPECT_GE(checked, 10u) << "the helpers are found in the code";
    EXPECT_EQ("", missing.str()) << checked << " helper keys checked";
}
} // namespace
