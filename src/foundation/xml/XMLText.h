#pragma once

// Conversions between the program's text and libxml2's UTF-8 strings, and the name and
// parent checks shared by the XML document and its views.

#include <string>

#include <libxml/tree.h>

#include "foundation/text/SString.h"

namespace xmltext
{
/** The UTF-8 form of a text (empty when it cannot be converted). */
inline std::string ToUtf8(const SString& text)
{
    if (text.IsEmpty())
        return {};
    const char* bytes = text.GetMultiByteString();
    return bytes != nullptr ? std::string(bytes) : std::string();
}

/** A text from libxml2's UTF-8; null gives the empty text. */
inline SString FromUtf8(const xmlChar* bytes)
{
    SString text;
    if (bytes != nullptr)
        text.AssignMultiByteString(reinterpret_cast<const char*>(bytes));
    return text;
}

/** Takes a string that libxml2 allocated for the caller, and frees it. */
inline SString TakeUtf8(xmlChar* bytes)
{
    SString text = FromUtf8(bytes);
    if (bytes != nullptr)
        xmlFree(bytes);
    return text;
}

inline const xmlChar* Xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

/**
    Splits a qualified XML name into its local part and the namespace its prefix stands for
    among the declarations in scope at `scope`. False when the text is not an XML name, or
    names a prefix that is not declared there: such a node would make the saved file
    unreadable.
*/
inline bool ResolveName(xmlDocPtr document, xmlNodePtr scope, const std::string& name, xmlNsPtr& ns,
                        std::string& local)
{
    ns = nullptr;
    local = name;
    if (name.empty() || xmlValidateName(Xml(name), 0) != 0)
        return false;
    const auto colon = name.find(':');
    if (colon == std::string::npos)
        return true;
    const std::string prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    if (prefix.empty() || local.empty() || local.find(':') != std::string::npos)
        return false;
    ns = xmlSearchNs(document, scope, Xml(prefix));
    return ns != nullptr;
}

/** Whether a node of the given type may be appended to `parent`: elements and documents take
    children, and a document takes only one element. */
inline bool CanAppend(const xmlNode* parent, xmlElementType childType)
{
    if (parent == nullptr)
        return false;
    switch (childType)
    {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        break;
    default:
        return false;
    }
    if (parent->type == XML_ELEMENT_NODE || parent->type == XML_DOCUMENT_FRAG_NODE)
        return true;
    if (parent->type != XML_DOCUMENT_NODE)
        return false;
    if (childType == XML_COMMENT_NODE || childType == XML_PI_NODE)
        return true;
    return childType == XML_ELEMENT_NODE
           && xmlDocGetRootElement(reinterpret_cast<const xmlDoc*>(parent)) == nullptr;
}
} // namespace xmltext
