#include "foundation/json/SJSONParser.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
// Replies larger than this are refused before parsing.
constexpr size_t kMaxTextBytes = 32u * 1024u * 1024u;

// A formatted text indents each level further, so its size grows with the square of the
// depth: a tree nested deeper than this is written compact instead.
constexpr size_t kMaxFormattedDepth = 1000;

// Iterative parsing keeps deeply nested outside input from exhausting the stack.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag | rapidjson::kParseValidateEncodingFlag;

bool HasChildren(const JSONNode& node)
{
    return (node.IsObject() && node.MemberCount() > 0) || (node.IsArray() && !node.Empty());
}

std::string NumberText(const JSONNode& node)
{
    if (node.IsInt64())
        return std::to_string(node.GetInt64());
    if (node.IsUint64())
        return std::to_string(node.GetUint64());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    node.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ValueText(const JSONNode* node)
{
    if (node == nullptr)
        return {};
    if (node->IsString())
        return std::string(node->GetString(), node->GetStringLength());
    if (node->IsNumber())
        return NumberText(*node);
    if (node->IsBool())
        return node->GetBool() ? "true" : "false";
    return {};
}

long ClampToLong(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(LONG_MAX))
        return LONG_MAX;
    if (value <= static_cast<double>(LONG_MIN))
        return LONG_MIN;
    return static_cast<long>(value);
}

long ValueLong(const JSONNode* node)
{
    if (node == nullptr)
        return 0;
    if (node->IsInt64())
        return static_cast<long>(node->GetInt64());
    if (node->IsUint64())
        return LONG_MAX;
    if (node->IsNumber())
        return ClampToLong(node->GetDouble());
    if (node->IsBool())
        return node->GetBool() ? 1 : 0;
    if (node->IsString())
    {
        // Replies often carry numbers as texts; take the leading integer of the text.
        return std::strtol(node->GetString(), nullptr, 10);
    }
    return 0;
}

const JSONNode* FindNamed(const JSONNode& parent, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    if (parent.IsObject())
    {
        for (auto member = parent.MemberBegin(); member != parent.MemberEnd(); ++member)
        {
            if (member->name.GetStringLength() == length && std::memcmp(member->name.GetString(), name, length) == 0)
                return &member->value;
        }
    }
    else if (parent.IsArray() && length == 0 && !parent.Empty())
    {
        // Array elements have empty names, so only the empty name finds one: the first.
        return &parent[0];
    }
    return nullptr;
}

const JSONNode* ChildAt(const JSONNode& parent, unsigned index)
{
    if (parent.IsObject())
        return index < parent.MemberCount() ? &(parent.MemberBegin() + index)->value : nullptr;
    if (parent.IsArray())
        return index < parent.Size() ? &parent[index] : nullptr;
    return nullptr;
}

// Member names are kept by the parent, not by the value: search the tree for the member
// that holds the node. The walk keeps its own stack, so no depth of tree can exhaust the
// program's.
bool FindName(const JSONNode& root, const JSONNode* node, std::string& name)
{
    std::vector<const JSONNode*> pending{&root};
    while (!pending.empty())
    {
        const JSONNode* parent = pending.back();
        pending.pop_back();
        if (parent->IsObject())
        {
            for (auto member = parent->MemberBegin(); member != parent->MemberEnd(); ++member)
                if (&member->value == node)
                {
                    name.assign(member->name.GetString(), member->name.GetStringLength());
                    return true;
                }
            // Children are visited in document order: the first holder found is the first in the text.
            for (auto member = parent->MemberEnd(); member != parent->MemberBegin();)
                pending.push_back(&(--member)->value);
        }
        else if (parent->IsArray())
        {
            for (const auto& element : parent->GetArray())
                if (&element == node)
                    return true;
            for (auto element = parent->End(); element != parent->Begin();)
                pending.push_back(&*--element);
        }
    }
    return false;
}

// Whether the tree nests objects and arrays deeper than the limit, measured without recursion.
bool DeeperThan(const JSONNode& root, size_t limit)
{
    std::vector<std::pair<const JSONNode*, size_t>> pending{{&root, 1}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > limit)
            return true;
        if (node->IsObject())
            for (auto member = node->MemberBegin(); member != node->MemberEnd(); ++member)
            {
                if (member->value.IsObject() || member->value.IsArray())
                    pending.emplace_back(&member->value, depth + 1);
            }
        else if (node->IsArray())
            for (const auto& element : node->GetArray())
                if (element.IsObject() || element.IsArray())
                    pending.emplace_back(&element, depth + 1);
    }
    return false;
}

// Writes a scalar value to the writer, or opens an object or array (true).
template <typename Writer>
bool WriteValue(const JSONNode& value, Writer& writer)
{
    switch (value.GetType())
    {
    case rapidjson::kNullType: writer.Null(); return false;
    case rapidjson::kFalseType: writer.Bool(false); return false;
    case rapidjson::kTrueType: writer.Bool(true); return false;
    case rapidjson::kObjectType: writer.StartObject(); return true;
    case rapidjson::kArrayType: writer.StartArray(); return true;
    case rapidjson::kStringType: writer.String(value.GetString(), value.GetStringLength()); return false;
    case rapidjson::kNumberType:
        // The order of the toolkit's own writer, so numbers read back as they were.
        if (value.IsDouble())
            writer.Double(value.GetDouble());
        else if (value.IsInt())
            writer.Int(value.GetInt());
        else if (value.IsUint())
            writer.Uint(value.GetUint());
        else if (value.IsInt64())
            writer.Int64(value.GetInt64());
        else
            writer.Uint64(value.GetUint64());
        return false;
    }
    return false;
}

// Writes the tree as the toolkit's Accept does, with a stack of its own instead of recursion,
// so no depth of outside input can exhaust the program's stack.
template <typename Writer>
void WriteTree(const JSONNode& root, Writer& writer)
{
    struct Open
    {
        const JSONNode* node;
        rapidjson::SizeType next;
    };
    std::vector<Open> open;
    if (WriteValue(root, writer))
        open.push_back({&root, 0});
    while (!open.empty())
    {
        Open& top = open.back();
        const JSONNode* child = nullptr;
        if (top.node->IsObject())
        {
            if (top.next == top.node->MemberCount())
            {
                writer.EndObject(top.next);
                open.pop_back();
                continue;
            }
            const auto member = top.node->MemberBegin() + top.next++;
            writer.Key(member->name.GetString(), member->name.GetStringLength());
            child = &member->value;
        }
        else
        {
            if (top.next == top.node->Size())
            {
                writer.EndArray(top.next);
                open.pop_back();
                continue;
            }
            child = &(*top.node)[top.next++];
        }
        if (WriteValue(*child, writer)) // may move the stack: top is not used after this
            open.push_back({child, 0});
    }
}

JSONNode* FindNamedMutable(JSONNode& parent, const char* name)
{
    return const_cast<JSONNode*>(FindNamed(parent, name));
}
} // namespace

SJSONParser::SJSONParser(const char* text)
    : m_Root(ParseJSON(text))
{
    m_Valid = m_Root != nullptr;
    if (!m_Valid)
        m_Root = ErrorTree();
    m_Current = m_Root.get();
}

SJSONParser::SJSONParser()
    : m_Valid(true), m_Root(NewNode())
{
    m_Current = m_Root.get();
}

SJSONParser::~SJSONParser()
{
    m_Valid = false;
    m_Current = nullptr;
    m_Root.reset();
}

std::unique_ptr<JSONDocument> SJSONParser::ParseJSON(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const std::size_t length = strnlen(text, kMaxTextBytes + 1);
    if (length > kMaxTextBytes)
        return nullptr;
    // A whole UTF-8 byte-order mark is allowed before the text; part of one is not JSON. (The
    // toolkit's own length-based parse skips each of the mark's three bytes on its own.)
    std::size_t start = 0;
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        start = 3;
    auto document = std::make_unique<JSONDocument>();
    // Parsed with its length: the encoding check reads every byte a lead byte promises, and on
    // a text that ends inside such a sequence it would read past the terminator of a bare C string.
    rapidjson::MemoryStream bytes(text + start, length - start);
    document->ParseStream<kParseFlags, rapidjson::UTF8<>>(bytes);
    if (document->HasParseError())
        return nullptr;
    // Only an object or an array is a root; a bare string, number or literal is refused.
    if (!document->IsObject() && !document->IsArray())
        return nullptr;
    return document;
}

std::unique_ptr<JSONDocument> SJSONParser::NewNode()
{
    auto document = std::make_unique<JSONDocument>();
    document->SetObject();
    return document;
}

std::unique_ptr<JSONDocument> SJSONParser::ErrorTree()
{
    auto document = NewNode();
    auto& allocator = document->GetAllocator();
    JSONNode inner(rapidjson::kObjectType);
    inner.AddMember("Error", "Failure parsing", allocator);
    document->AddMember("Error", inner, allocator);
    return document;
}

bool SJSONParser::SetCurrentNode(JSONNode* node)
{
    if (node == nullptr)
        return false;
    m_Current = node;
    return true;
}

const JSONNode* SJSONParser::StartNode(const JSONNode* from) const
{
    if (from != nullptr)
        return from;
    return m_Current != nullptr ? m_Current : m_Root.get();
}

JSONNode* SJSONParser::StartNode(JSONNode* from)
{
    if (from != nullptr)
        return from;
    return m_Current != nullptr ? m_Current : m_Root.get();
}

JSONNode* SJSONParser::GetChildNamed(const char* name, JSONNode* from)
{
    if (!m_Valid)
        return nullptr;
    return FindNamedMutable(*StartNode(from), name);
}

std::string SJSONParser::GetChildNamedAsString(const char* name, const JSONNode* from) const
{
    if (!m_Valid)
        return {};
    return ValueText(FindNamed(*StartNode(from), name));
}

long SJSONParser::GetChildNamedAsLong(const char* name, const JSONNode* from) const
{
    if (!m_Valid)
        return 0;
    return ValueLong(FindNamed(*StartNode(from), name));
}

JSONNode* SJSONParser::GetChildAt(unsigned index, JSONNode* from)
{
    if (!m_Valid)
        return nullptr;
    return const_cast<JSONNode*>(ChildAt(*StartNode(from), index));
}

std::string SJSONParser::GetChildAtAsString(unsigned index, const JSONNode* from) const
{
    if (!m_Valid)
        return {};
    return ValueText(ChildAt(*StartNode(from), index));
}

size_t SJSONParser::GetNumChildren() const
{
    if (!m_Valid)
        return 0;
    const JSONNode* node = StartNode(static_cast<const JSONNode*>(nullptr));
    if (node->IsObject())
        return node->MemberCount();
    if (node->IsArray())
        return node->Size();
    return 0;
}

bool SJSONParser::IsValid(const JSONNode* node) const
{
    return node != nullptr && HasChildren(*node);
}

std::string SJSONParser::GetNodeName(const JSONNode* node) const
{
    node = StartNode(node);
    std::string name;
    if (node != m_Root.get())
        FindName(*m_Root, node, name);
    return name;
}

std::string SJSONParser::GetNodeValue(const JSONNode* node) const
{
    return ValueText(StartNode(node));
}

long SJSONParser::GetNodeValueAsLong(const JSONNode* node) const
{
    return ValueLong(StartNode(node));
}

bool SJSONParser::AddToNamedNode(const char* name, const char* key, const char* value)
{
    JSONNode* parent = StartNode(static_cast<JSONNode*>(nullptr));
    if (name == nullptr || key == nullptr || value == nullptr || !parent->IsObject())
        return false;
    auto& allocator = m_Root->GetAllocator();
    JSONNode* target = FindNamedMutable(*parent, name);
    if (target != nullptr && !target->IsObject())
        return false;
    if (target == nullptr)
    {
        parent->AddMember(JSONNode(name, allocator), JSONNode(rapidjson::kObjectType), allocator);
        target = &(parent->MemberEnd() - 1)->value;
    }
    target->AddMember(JSONNode(key, allocator), JSONNode(value, allocator), allocator);
    m_Valid = true;
    return true;
}

bool SJSONParser::AddToNamedNode(const char* name, Producer produce, void* context, unsigned count)
{
    JSONNode* parent = StartNode(static_cast<JSONNode*>(nullptr));
    if (name == nullptr || produce == nullptr || count == 0 || !parent->IsObject())
        return false;
    auto& allocator = m_Root->GetAllocator();
    JSONNode* target = FindNamedMutable(*parent, name);
    if (target != nullptr && !target->IsArray())
        return false;
    if (target == nullptr)
    {
        parent->AddMember(JSONNode(name, allocator), JSONNode(rapidjson::kArrayType), allocator);
        target = &(parent->MemberEnd() - 1)->value;
    }
    for (unsigned index = 0; index < count; ++index)
    {
        if (const char* text = produce(context, index))
            target->PushBack(JSONNode(text, allocator), allocator);
    }
    m_Valid = true;
    return true;
}

std::string SJSONParser::GetAsText(bool compact, const JSONNode* node) const
{
    node = StartNode(node);
    if (!HasChildren(*node))
        return {};
    rapidjson::StringBuffer buffer;
    if (compact || DeeperThan(*node, kMaxFormattedDepth))
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        WriteTree(*node, writer);
    }
    else
    {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        WriteTree(*node, writer);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}
