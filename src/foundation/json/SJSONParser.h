#pragma once

#include <memory>
#include <string>

#include <rapidjson/document.h>

/** A node of a JSON tree: an object, array, string, number, boolean or null value. */
using JSONNode = rapidjson::Value;

/** A JSON tree with its own allocator; the root of every tree a parser owns. */
using JSONDocument = rapidjson::Document;

/**
    Reads JSON replies and builds small JSON texts.

    The parser holds one tree, a current node from which lookups start, and a validity flag.
    Lookups never fail loudly: a missing member gives a null node, an empty text or 0. A text
    that does not parse leaves an invalid parser whose tree is the error object
    {"Error":{"Error":"Failure parsing"}}, so it can still be written for logging.

    Member names compare byte for byte; of two members with one name the first is found.
    Members added by the builder keep their insertion order. Nodes handed out stay valid
    while the parser lives and its tree is not changed. One thread at a time.
*/
class SJSONParser
{
public:
    /** Parses a text; on failure the parser is invalid and holds the error tree. */
    explicit SJSONParser(const char* text);

    /** An empty object to build a text in; valid. */
    SJSONParser();

    virtual ~SJSONParser();

    SJSONParser(const SJSONParser&) = delete;
    SJSONParser& operator=(const SJSONParser&) = delete;

    /** The tree of a text whose root is an object or array, or null for a null text, a text
        over 32 MiB, a bare value or a text that does not parse. Comments are allowed. */
    static std::unique_ptr<JSONDocument> ParseJSON(const char* text);

    /** A new tree holding an empty object. */
    static std::unique_ptr<JSONDocument> NewNode();

    /** Makes a non-null node the start of later lookups; null is ignored (false). */
    bool SetCurrentNode(JSONNode* node);

    /** The first child of `from` (else the current node) named `name`; null when there is
        none, `from` is not an object or array, or the parser is invalid. */
    JSONNode* GetChildNamed(const char* name, JSONNode* from = nullptr);

    /** The value of the child named `name` as text; empty when missing or invalid. */
    std::string GetChildNamedAsString(const char* name, const JSONNode* from = nullptr) const;

    /** The value of the child named `name` as an integer; 0 when missing or invalid. */
    long GetChildNamedAsLong(const char* name, const JSONNode* from = nullptr) const;

    /** The child at `index` of an object or array; null when out of range or invalid. */
    JSONNode* GetChildAt(unsigned index, JSONNode* from = nullptr);

    /** The value of the child at `index` as text; empty otherwise. */
    std::string GetChildAtAsString(unsigned index, const JSONNode* from = nullptr) const;

    /** The child count of the current node; 0 for other kinds or an invalid parser. */
    size_t GetNumChildren() const;

    /** True when the node is an object or array with at least one child. */
    bool IsValid(const JSONNode* node) const;

    /** The node's member name (default: the current node); empty for array elements and
        the root. */
    std::string GetNodeName(const JSONNode* node = nullptr) const;

    /** The node's value as text (default: the current node). */
    std::string GetNodeValue(const JSONNode* node = nullptr) const;

    /** The node's value as an integer (default: the current node). */
    long GetNodeValueAsLong(const JSONNode* node = nullptr) const;

    /** Adds the string member `key` = `value` to the object member `name` of the current
        node, creating that object at the end when missing. False when `name` exists but is
        not an object, or the current node is not an object. Marks the parser valid. */
    bool AddToNamedNode(const char* name, const char* key, const char* value);

    /** Gives one element text per index; null skips the index. */
    using Producer = const char* (*)(void* context, unsigned index);

    /** Appends one string element per index 0 ... count - 1 to the array member `name` of
        the current node, creating the array at the end when missing; null texts are
        skipped. False for a count of 0, a null producer, a member `name` that is not an
        array, or a current node that is not an object. Marks the parser valid. */
    bool AddToNamedNode(const char* name, Producer produce, void* context, unsigned count);

    /** The node (default: the current node) written as JSON, compact or formatted; empty
        unless it is an object or array with at least one child. Ignores the validity flag.
        A tree nested more than 1,000 levels deep is written compact: its indentation would
        grow with the square of its depth. No depth of tree exhausts the stack. */
    std::string GetAsText(bool compact, const JSONNode* node = nullptr) const;

private:
    const JSONNode* StartNode(const JSONNode* from) const;
    JSONNode* StartNode(JSONNode* from);
    static std::unique_ptr<JSONDocument> ErrorTree();

    bool m_Valid = false;
    std::unique_ptr<JSONDocument> m_Root;
    JSONNode* m_Current = nullptr;
};
