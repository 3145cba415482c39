#pragma once

#include <vector>

#include <libxml/tree.h>

#include "foundation/text/SString.h"

/** A node of an XML document: libxml2's node record. Documents, elements, attributes and
    text nodes all pass as this type; the document node is the document record itself. */
using DOMNode = xmlNode;

class SXMLDatabase;

/**
    A view on an XML document: the document plus a default node from which relative XPath
    queries start and under which new nodes are created.

    Every query returns its empty result (0, null, empty text, false) when the view has no
    database, the XPath text is empty or the XML library fails; every change returns false or
    null in those cases and bumps the document's change count when it succeeds. A view never
    owns its database or its nodes.
*/
class SXMLBase
{
public:
    SXMLBase(SXMLDatabase* database = nullptr, DOMNode* defaultNode = nullptr, SXMLDatabase* second = nullptr);
    SXMLBase(const SXMLBase& other);
    SXMLBase& operator=(const SXMLBase& other);
    virtual ~SXMLBase();

    /** True when both a database and a default node are set. */
    virtual bool IsValid() const;
    /** Called whenever the default node changes to a non-null node; subclasses drop cached values. */
    virtual void ResetObjectCache();
    /** A hook for subclasses that write themselves into a document; returns false here. */
    virtual bool Serialize(bool store, SXMLDatabase* database, DOMNode* node, SXMLDatabase* second);

    /** Re-binds the view and always calls ResetObjectCache. */
    void Initialize(SXMLDatabase* database, DOMNode* defaultNode, SXMLDatabase* second = nullptr);
    void SetDefaultNode(DOMNode* node);
    DOMNode* GetDefaultNode() const { return m_pDefaultNode; }
    SXMLDatabase* GetDatabase() const { return m_pDatabase; }
    SXMLDatabase* GetSecondDatabase() const { return m_pSecondDatabase; }

    // ----- queries -----

    /** Evaluates the XPath from the default node and keeps the nodes, in document order, as the
        view's last result; returns their number. */
    unsigned long Query(const SString& xpath) const;
    /** The i-th node of the last result, or null. */
    DOMNode* GetAt(unsigned long i) const;
    /** Replaces the vector's contents with the nodes of the last result; returns their number. */
    unsigned long GetQueryResults(std::vector<DOMNode*>& nodes) const;
    /** The first node in document order that the XPath selects from `from` (default node when null). */
    DOMNode* FindOneOf(const SString& xpath, DOMNode* from = nullptr) const;
    /** The number of nodes the XPath selects from `from` (default node when null). */
    unsigned long GetCountOf(const SString& xpath, DOMNode* from = nullptr) const;
    bool Exists(const SString& xpath, DOMNode* from = nullptr) const;

    /** The value of the node's first text child (CDATA sections and later text are not read). */
    SString GetChildNodeText(const DOMNode* node) const;
    /** The text of the node addressed by a query template ("%s" filled with arg); an empty XPath
        addresses the default node. */
    SString GetValueString(const SString& xpath, const SString& arg = SString()) const;
    long GetValueLong(const SString& xpath, const SString& arg = SString()) const;
    unsigned long GetValueUnsignedLong(const SString& xpath, const SString& arg = SString()) const;
    double GetValueDouble(const SString& xpath, const SString& arg = SString()) const;
    /** True when the text is "true" in any letter case. */
    bool GetValueBool(const SString& xpath, const SString& arg = SString()) const;
    long GetValueLong(const DOMNode* node) const;
    double GetValueDouble(const DOMNode* node) const;
    /** The non-empty texts of every node the XPath selects, in document order; returns their number. */
    unsigned long GetValueStrings(const SString& xpath, std::vector<SString>& values) const;

    SString GetAttributeString(const SString& name, const SString& xpath, const SString& arg = SString()) const;
    SString GetAttributeString(const SString& name, const DOMNode* node) const;
    long GetAttributeLong(const SString& name, const SString& xpath, const SString& arg = SString()) const;
    unsigned long GetAttributeUnsignedLong(const SString& name, const SString& xpath, const SString& arg = SString()) const;
    unsigned long GetAttributeUnsignedLong(const SString& name, const DOMNode* node) const;
    double GetAttributeDouble(const SString& name, const SString& xpath, const SString& arg = SString()) const;
    bool GetAttributeBool(const SString& name, const SString& xpath, const SString& arg = SString()) const;

    // ----- changes -----

    /** Sets the text of the addressed node; when none is found, appends a child element of the
        default node named by the unformatted XPath text, holding the value. */
    bool SetValueString(const SString& value, const SString& xpath, const SString& arg = SString());
    bool SetValueLong(long value, const SString& xpath, const SString& arg = SString());
    bool SetValueUnsignedLong(unsigned long value, const SString& xpath, const SString& arg = SString());
    bool SetValueDouble(double value, const SString& xpath, const SString& arg = SString());
    bool SetValueBool(bool value, const SString& xpath, const SString& arg = SString());
    /** Deletes every node the XPath finds, then appends one element named by the XPath per value. */
    bool SetValueStrings(const SString& xpath, const std::vector<SString>& values);

    /** Sets (or adds) an attribute of the addressed node; false when no node is found. */
    bool SetAttributeString(const SString& name, const SString& value, const SString& xpath, const SString& arg = SString());
    bool SetAttributeLong(const SString& name, long value, const SString& xpath, const SString& arg = SString());
    bool SetAttributeUnsignedLong(const SString& name, unsigned long value, const SString& xpath, const SString& arg = SString());
    bool SetAttributeDouble(const SString& name, double value, const SString& xpath, const SString& arg = SString());
    bool SetAttributeBool(const SString& name, bool value, const SString& xpath, const SString& arg = SString());

    /** Writes the value into the node's first text child, or adds one to a childless node. */
    bool SetChildNodeText(const SString& value, DOMNode* node) const;

    /** Appends an empty element to `parent` (default node when null); null for a bad name. */
    DOMNode* CreateNode(const SString& name, DOMNode* parent = nullptr);
    DOMNode* CreateNodeWithValue(const SString& name, const SString& value, DOMNode* parent = nullptr);
    /** Adds or replaces an attribute of `node` (default node when null). */
    bool CreateAttribute(const SString& name, const SString& value, DOMNode* node = nullptr);
    DOMNode* CreateNodeWithAttribute(const SString& name, const SString& attrName, const SString& attrValue,
                                     DOMNode* parent = nullptr);
    /** Removes the node (default node when null) from its parent. */
    bool Delete(DOMNode* node = nullptr);
    /** Appends a deep copy of a node of any document to the node the XPath finds (the default
        node when the XPath is empty). */
    DOMNode* ImportNode(DOMNode* node, const SString& xpath);
    bool Import(const SXMLBase& other, const SString& xpath);

    /** False for names holding "//", a backslash, "[", "]", "<" or ">". */
    static bool IsValidNodeName(const SString& name);
    /** The stored form of element text: carriage returns become line feeds when the document
        converts escapes; unchanged otherwise. */
    SString PlatformStringToXMLString(const SString& text) const;
    /** The platform form of stored text: literal "\r\n" and line feeds become carriage returns,
        literal "\t" becomes a tab. */
    static SString XMLStringToPlatformString(const SString& text);
    static SString VectorToString(const std::vector<SString>& values, SString separator);

protected:
    /** The node a query template addresses: the default node, or what the (formatted) XPath finds. */
    DOMNode* FindTemplateNode(const SString& xpath, const SString& arg) const;
    void CountChange() const;
    /** Whether the node is a tree node of this view's document: only those may be changed. */
    bool OwnsNode(const DOMNode* node) const;

    SXMLDatabase* m_pDatabase = nullptr;
    SXMLDatabase* m_pSecondDatabase = nullptr;
    DOMNode* m_pDefaultNode = nullptr;

private:
    /** Appends a new element, without counting the change. */
    DOMNode* NewElement(const SString& name, DOMNode* parent);
    /** Sets an attribute of an element of this document, counting the change. */
    bool SetAttribute(DOMNode* node, const SString& name, const SString& value);

    // The nodes of the last Query in document order; its size is the last count.
    mutable std::vector<DOMNode*> m_LastResult;
};

/** Sets a view's default node for a scope and puts the previous one back at its end. */
class SStDefaultNode
{
public:
    SStDefaultNode(SXMLBase* view, DOMNode* node);
    ~SStDefaultNode();
    SStDefaultNode(const SStDefaultNode&) = delete;
    SStDefaultNode& operator=(const SStDefaultNode&) = delete;

private:
    SXMLBase* m_pView;
    DOMNode* m_pSavedNode;
};
