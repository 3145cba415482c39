// The string database: the file opened, the packs of its modules bound, and texts looked up
// with and without arguments, by the ids and module names the file itself holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SText.h"

namespace
{
/** Up to `most` values that follow `before` up to `after` in the text. */
std::vector<std::string> Between(const std::string& text, const std::string& before, char after, std::size_t most)
{
    std::vector<std::string> found;
    for (std::size_t at = text.find(before); at != std::string::npos && found.size() < most;
         at = text.find(before, at + 1))
    {
        const std::size_t start = at + before.size();
        const std::size_t end = text.find(after, start);
        if (end == std::string::npos)
            break;
        found.push_back(text.substr(start, end - start));
    }
    return found;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto path = fuzz::WriteScratchFile("Strings.sxl", data, size);
    const SFileSpec file(fuzz::Utf8(path.string()));

    std::vector<std::string> ids = Between(text, "ID=\"", '"', 8);
    ids.push_back("Missing");
    std::vector<std::string> modules = Between(text, "<File>", '<', 4);
    modules.push_back("Common Strings");

    SText database;
    database.SetLogParseErrors(false);
    if (database.Open(&file))
    {
        for (const std::string& module : modules)
        {
            auto pak = database.GetStringPak(fuzz::Utf8(module));
            if (!pak)
                continue;
            for (const std::string& id : ids)
            {
                pak->GetString(fuzz::Utf8(id));
                pak->GetString(fuzz::Utf8(id), SString(u"first"), SString(u"second"));
                pak->GetJuceString(id.c_str(), SString(u"%s %d %n"));
            }
            pak->BuildStringQuery(SString(u"/Strings/Package/Language[@type='|LangScope|']"));
        }
        for (const std::string& id : ids)
            database.GetCommonPak().GetString(fuzz::Utf8(id), SString(u"one"));
        database.Close();
    }
    return 0;
}
