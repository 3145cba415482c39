/*
 * Finds the text a page's HTML carries in a named meta tag. The HTML, taken from a view or given
 * directly, is parsed into a libxml2 tree, the tree is searched recursively, and the found text is
 * copied out before the tree is freed.
 */
#include "storeui/devtools/MTestHelperFuncs.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <strings.h>

#include "storeui/devtools/MWebViewController.h"

namespace
{
// Walks this node and its following siblings, each one's children before the next sibling, which
// gives document order. A null node ends the walk, so childless elements and an empty document
// need no check of their own.
bool FindMeta(xmlNode* node, const std::string& metaName, std::string& content)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (node->name != nullptr && ::strcasecmp(reinterpret_cast<const char*>(node->name), "meta") == 0)
        {
            xmlChar* name = xmlGetProp(node, reinterpret_cast<const xmlChar*>("name"));
            const bool match = name != nullptr && ::strcasecmp(reinterpret_cast<const char*>(name), metaName.c_str()) == 0;
            // xmlGetProp returns a copy that the caller must free, on a mismatch too; a null one
            // is accepted here.
            xmlFree(name);
            if (match)
            {
                // The first name match ends the search, even when it has no content attribute and
                // the result is empty.
                xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("content"));
                content = value != nullptr ? reinterpret_cast<const char*>(value) : "";
                xmlFree(value);
                return true;
            }
        }
        if (FindMeta(node->children, metaName, content))
            return true;
    }
    return false;
}
} // namespace

std::string MTestHelperFuncs::GetMetaContent(const MWebViewController& webView, const std::string& metaName)
{
    return GetMetaContent(webView.GetPageHTML(), metaName);
}

std::string MTestHelperFuncs::GetMetaContent(const std::string& html, const std::string& metaName)
{
    if (html.empty())
        return {};
    // The page is only read: no network, no entities beyond the built-in ones, no messages.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    htmlDocPtr document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options);
    if (document == nullptr)
        return {};
    std::string content;
    FindMeta(xmlDocGetRootElement(document), metaName, content);
    xmlFreeDoc(document);
    return content;
}
