// JSON replies of the web services: parsed, every node walked with the accessors the callers
// use, and the tree written back as text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/json/SJSONParser.h"

namespace
{
void Walk(SJSONParser& parser, JSONNode* node, int depth)
{
    if (node == nullptr || depth > 32)
        return;
    parser.GetNodeName(node);
    parser.GetNodeValue(node);
    parser.GetNodeValueAsLong(node);
    parser.GetChildNamedAsString("id", node);
    parser.GetChildNamedAsLong("count", node);
    parser.GetChildNamed("error", node);
    parser.GetChildAtAsString(0, node);
    for (unsigned i = 0; i < 64; ++i)
    {
        JSONNode* child = parser.GetChildAt(i, node);
        if (child == nullptr)
            break;
        Walk(parser, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text = fuzz::AsCString(data, size);
    SJSONParser parser(text.c_str());
    parser.GetNumChildren();
    Walk(parser, parser.GetChildAt(0), 0);
    Walk(parser, parser.GetChildNamed("result"), 0);
    parser.GetAsText(true);
    parser.GetAsText(false);
    SJSONParser::ParseJSON(text.c_str());
    return 0;
}
