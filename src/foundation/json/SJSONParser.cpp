#include "foundation/json/SJSONParser.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace
{
// Replies larger than this are refused before parsing.
constexpr size_t kMaxTextBytes = 32u * 1024u * 1024u;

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
// that holds the node.
bool FindName(const JSONNode& parent, const JSONNode* node, std::string& name)
{
    if (parent.IsObject())
    {
        for (auto member = parent.MemberBegin(); member != parent.MemberEnd(); ++member)
        {
            if (&member->value == node)
            {
                name.assign(member->name.GetString(), member->name.GetStringLength());
                return true;
            }
            if (FindName(member->value, node, name))
                return true;
        }
    }
    else if (parent.IsArray())
    {
        for (const auto& element : parent.GetArray())
        {
            if (&element == node)
                return true;
            if (FindName(element, node, name))
                return true;
        }
    }
    return false;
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
    auto document = std::make_unique<JSONDocument>();
    // Parsed with its length: the encoding check reads every byte a lead byte promises, and on
    // a text that ends inside such a sequence it would read past the terminator of a bare C string.
    document->Parse<kParseFlags>(text, length);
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
    if (compact)
    {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        node->Accept(writer);
    }
    else
    {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        node->Accept(writer);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}
