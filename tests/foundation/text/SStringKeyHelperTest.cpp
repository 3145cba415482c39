// Texts looked up through a file's own one-key helper (a tooltip or label function over the
// file's string pack, such as Tooltip("SOLO")): every literal key given to such a helper must
// have an English text in the file's package or in the common one, or the user sees the key.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/text/SText.h"

namespace fs = std::filesystem;

namespace
{
SString StringKeyHelperText(const std::string& utf8)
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
    const std::string signature = "(const char* key)";
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (size_t at = code.find(signature); at != std::string::npos; at = code.find(signature, at + 1))
    {
        size_t nameStart = at;
        while (nameStart > 0 && isName(code[nameStart - 1]))
            --nameStart;
        if (nameStart == at || std::isdigit(static_cast<unsigned char>(code[nameStart])) != 0)
            continue;
        size_t next = at + signature.size();
        if (code.compare(next, 6, " const") == 0)
            next += 6;
        next = code.find_first_not_of(" \t\r\n", next);
        if (next == std::string::npos || code[next] != '{')
            continue;
        const size_t bodyStart = next + 1;
        const size_t bodyEnd = code.find("\n}", bodyStart);
        const std::string body = code.substr(bodyStart, bodyEnd == std::string::npos ? std::string::npos
                                                                                      : bodyEnd - bodyStart);
        if (body.find("GetString(key") != std::string::npos || body.find("GetJuceString(key") != std::string::npos)
            helpers.insert(code.substr(nameStart, at - nameStart));
    }
    return helpers;
}

/** The literal keys the file gives its helpers: Name("Key" …) or Name(u"Key" …). */
std::vector<std::string> HelperKeys(const std::string& code, const std::set<std::string>& helpers)
{
    std::vector<std::string> keys;
    for (const std::string& helper : helpers)
    {
        const std::string call = helper + "(";
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1))
        {
            if (at > 0)
            {
                const char before = code[at - 1];
                if (std::isalnum(static_cast<unsigned char>(before)) != 0 || before == '_' || before == ':' ||
                    before == '.' || before == '>')
                    continue;
            }
            size_t quote = code.find_first_not_of(" \t\r\n", at + call.size());
            if (quote != std::string::npos && code[quote] == 'u')
                ++quote;
            if (quote == std::string::npos || code[quote] != '"')
                continue;
            const size_t end = code.find('"', quote + 1);
            if (end != std::string::npos)
                keys.push_back(code.substr(quote + 1, end - quote - 1));
        }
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
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, StringKeyHelperText("CuesmithPro.sxl")));
    const auto common = SText::Get()->GetPackageByFile(StringKeyHelperText("Common Strings"));
    size_t checked = 0;
    std::ostringstream missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TW_TEST_SOURCE_DIR).parent_path() / "src"))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
            continue;
        std::ifstream file(entry.path());
        const std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto own = SText::Get()->GetPackageByFile(StringKeyHelperText(entry.path().filename().string()));
        for (const std::string& key : HelperKeys(code, KeyHelpers(code)))
        {
            const SString query = StringKeyHelperText("Language[@type=\"en\"]/String[@ID=\"" + key + "\"]");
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
