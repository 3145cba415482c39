/*
 * Reads and edits a libxml2 tree through a view made of a database, which holds the document, and
 * a default node, from which XPath expressions are evaluated. The typed getters and setters that
 * take a path convert to or from text around GetValueString, SetValueString and their attribute
 * counterparts, which find their node through FindTemplateNode. Edits are limited by OwnsNode to
 * nodes of the database's own document and are reported to the database through CountChange. Query
 * keeps its result in the view for GetAt and GetQueryResults, while the other searches use local
 * lists. SStDefaultNode swaps the default node for the length of a scope.
 */
#include "foundation/xml/SXMLBase.h"

#include "foundation/xml/SXMLDatabase.h"
#include "foundation/xml/XMLText.h"

using xmltext::FromUtf8;
using xmltext::ToUtf8;
using xmltext::Xml;

namespace
{
const SString& TemplatePlaceholder()
{
    // Built on the first call and then shared, so it does not depend on the order in which static
    // objects of other source files are set up.
    static const SString placeholder(u"%s");
    return placeholder;
}

const SString& TrueText()
{
    static const SString text(u"true");
    return text;
}

const SString& FalseText()
{
    static const SString text(u"false");
    return text;
}

// Letter case is ignored, so "TRUE" counts as true; an empty text, "1" and "yes" all count as
// false.
bool IsTrue(const SString& text)
{
    return !text.IsEmpty() && text.CompareIgnoreCase(TrueText()) == 0;
}

/** The first child of type text, or null. */
xmlNodePtr FirstTextChild(const DOMNode* node)
{
    // Looks at direct children only and passes over CDATA sections, which have a node type of
    // their own: for <a><b>x</b>y</a> the node a yields "y", not "x".
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (child->type == XML_TEXT_NODE)
            return child;
    return nullptr;
}

/** Whether a node can carry children and attributes as a libxml2 node record; namespace
    declarations share the node pointer type but not its layout. */
bool IsTreeNode(const DOMNode* node)
{
    // Reading the type is valid for both records, as libxml2 keeps it at the same place in each;
    // fields such as children, parent and doc may be read only after this test.
    return node != nullptr && node->type != XML_NAMESPACE_DECL;
}
} // namespace

SXMLBase::SXMLBase(SXMLDatabase* database, DOMNode* defaultNode, SXMLDatabase* second)
    : m_pDatabase(database), m_pSecondDatabase(second), m_pDefaultNode(defaultNode)
{
}

// The last query result is not copied, so a copy has to run its own Query before GetAt returns
// nodes.
SXMLBase::SXMLBase(const SXMLBase& other)
    : m_pDatabase(other.m_pDatabase), m_pSecondDatabase(other.m_pSecondDatabase), m_pDefaultNode(other.m_pDefaultNode)
{
}

SXMLBase& SXMLBase::operator=(const SXMLBase& other)
{
    if (this != &other)
    {
        m_pDatabase = other.m_pDatabase;
        m_pSecondDatabase = other.m_pSecondDatabase;
        m_pDefaultNode = other.m_pDefaultNode;
        // The old result may hold nodes of the database this view has just left, so it is dropped
        // with the old pointers.
        m_LastResult.clear();
    }
    return *this;
}

SXMLBase::~SXMLBase() = default;

bool SXMLBase::IsValid() const
{
    return m_pDatabase != nullptr && m_pDefaultNode != nullptr;
}

// Nothing is cached at this level. Initialize and SetDefaultNode call this after storing their new
// pointers.
void SXMLBase::ResetObjectCache() {}

bool SXMLBase::Serialize(bool, SXMLDatabase*, DOMNode*, SXMLDatabase*)
{
    return false;
}

void SXMLBase::Initialize(SXMLDatabase* database, DOMNode* defaultNode, SXMLDatabase* second)
{
    m_pDatabase = database;
    m_pDefaultNode = defaultNode;
    m_pSecondDatabase = second;
    // Comes last so that the reset runs with the new database and nodes already in place.
    ResetObjectCache();
}

void SXMLBase::SetDefaultNode(DOMNode* node)
{
    m_pDefaultNode = node;
    // Setting null leaves the cache as it is; the reset runs when a real node is set, even if it
    // is the same one as before.
    if (node != nullptr)
        ResetObjectCache();
}

// Const because SetChildNodeText is const and changes the tree too; the counter belongs to the
// database, not to the view.
void SXMLBase::CountChange() const
{
    if (m_pDatabase != nullptr)
        ++m_pDatabase->m_ulChangeCount;
}

bool SXMLBase::OwnsNode(const DOMNode* node) const
{
    // The order of the tests matters: the type has to be checked before doc is read, since a
    // namespace declaration has no such field at that place. A node that Delete has unlinked still
    // passes, because unlinking keeps its doc pointer, so this shows which document a node belongs
    // to, not that it is still in the tree.
    return node != nullptr && m_pDatabase != nullptr && m_pDatabase->m_pDocument != nullptr
           && IsTreeNode(node) && node->doc == m_pDatabase->m_pDocument;
}

// ----- queries -----

unsigned long SXMLBase::Query(const SString& xpath) const
{
    // Cleared before the checks, so a call without a database or path leaves an empty result
    // instead of the previous one.
    m_LastResult.clear();
    if (m_pDatabase == nullptr || xpath.IsEmpty())
        return 0;
    // A failed evaluation may have filled part of the list; clearing it makes failure look like no
    // match, with a count of 0.
    if (!m_pDatabase->Evaluate(xpath, m_pDefaultNode, false, m_LastResult))
        m_LastResult.clear();
    return static_cast<unsigned long>(m_LastResult.size());
}

DOMNode* SXMLBase::GetAt(unsigned long i) const
{
    return i < m_LastResult.size() ? m_LastResult[i] : nullptr;
}

unsigned long SXMLBase::GetQueryResults(std::vector<DOMNode*>& nodes) const
{
    // Replaces what the caller's vector held. The copied list stays as it is when a later Query
    // overwrites the view's own.
    nodes = m_LastResult;
    return static_cast<unsigned long>(nodes.size());
}

DOMNode* SXMLBase::FindOneOf(const SString& xpath, DOMNode* from) const
{
    if (m_pDatabase == nullptr || xpath.IsEmpty())
        return nullptr;
    // A local list keeps m_LastResult untouched, so this can be called while looping over Query
    // results with GetAt. GetCountOf does the same.
    std::vector<DOMNode*> nodes;
    if (!m_pDatabase->Evaluate(xpath, from != nullptr ? from : m_pDefaultNode, true, nodes) || nodes.empty())
        return nullptr;
    return nodes.front();
}

unsigned long SXMLBase::GetCountOf(const SString& xpath, DOMNode* from) const
{
    if (m_pDatabase == nullptr || xpath.IsEmpty())
        return 0;
    std::vector<DOMNode*> nodes;
    if (!m_pDatabase->Evaluate(xpath, from != nullptr ? from : m_pDefaultNode, false, nodes))
        return 0;
    return static_cast<unsigned long>(nodes.size());
}

bool SXMLBase::Exists(const SString& xpath, DOMNode* from) const
{
    return FindOneOf(xpath, from) != nullptr;
}

// Works for attribute nodes as well as elements, since libxml2 keeps an attribute's value in text
// children. A missing text and an empty one both give an empty string.
SString SXMLBase::GetChildNodeText(const DOMNode* node) const
{
    if (!IsTreeNode(node))
        return {};
    const xmlNodePtr text = FirstTextChild(node);
    if (text == nullptr)
        return {};
    SString value = FromUtf8(text->content);
    // The stored form is converted back only when the database asks for it, matching the test in
    // PlatformStringToXMLString on the way in.
    if (m_pDatabase != nullptr && m_pDatabase->m_bConvertEscapes)
        return XMLStringToPlatformString(value);
    return value;
}

// Picks the node for the getters and setters that take a path: the default node for an empty path,
// else the first match. With the path "item[@id='%s']" and the argument "7", the search is for
// "item[@id='7']". Without an argument or a placeholder the path is used as it stands.
DOMNode* SXMLBase::FindTemplateNode(const SString& xpath, const SString& arg) const
{
    if (m_pDatabase == nullptr)
        return nullptr;
    if (xpath.IsEmpty())
        return m_pDefaultNode;
    if (!arg.IsEmpty() && xpath.IsFound(TemplatePlaceholder()))
    {
        SString formatted;
        formatted.Format(xpath, arg);
        return FindOneOf(formatted);
    }
    return FindOneOf(xpath);
}

SString SXMLBase::GetValueString(const SString& xpath, const SString& arg) const
{
    const DOMNode* node = FindTemplateNode(xpath, arg);
    return node != nullptr ? GetChildNodeText(node) : SString();
}

// A missing node, an empty text and a stored "0" all give 0; a caller that must tell them apart
// can ask Exists or read the string. The unsigned, double and attribute forms work the same way.
long SXMLBase::GetValueLong(const SString& xpath, const SString& arg) const
{
    const SString text = GetValueString(xpath, arg);
    return text.IsEmpty() ? 0 : text.GetLongValue();
}

unsigned long SXMLBase::GetValueUnsignedLong(const SString& xpath, const SString& arg) const
{
    const SString text = GetValueString(xpath, arg);
    return text.IsEmpty() ? 0 : text.GetUnsignedLongValue();
}

double SXMLBase::GetValueDouble(const SString& xpath, const SString& arg) const
{
    const SString text = GetValueString(xpath, arg);
    return text.IsEmpty() ? 0.0 : text.GetDoubleValue();
}

bool SXMLBase::GetValueBool(const SString& xpath, const SString& arg) const
{
    return IsTrue(GetValueString(xpath, arg));
}

// Hands the text to the conversion even when it is empty, where the form that takes a path answers
// 0 itself.
long SXMLBase::GetValueLong(const DOMNode* node) const
{
    return GetChildNodeText(node).GetLongValue();
}

double SXMLBase::GetValueDouble(const DOMNode* node) const
{
    return GetChildNodeText(node).GetDoubleValue();
}

unsigned long SXMLBase::GetValueStrings(const SString& xpath, std::vector<SString>& values) const
{
    values.clear();
    if (m_pDatabase == nullptr || xpath.IsEmpty())
        return 0;
    std::vector<DOMNode*> nodes;
    if (!m_pDatabase->Evaluate(xpath, m_pDefaultNode, false, nodes))
        return 0;
    for (const DOMNode* node : nodes)
    {
        SString text = GetChildNodeText(node);
        // Nodes with no text are left out, so the count can be smaller than that of GetCountOf and
        // positions need not match: nodes holding "a", "" and "b" give two values.
        if (!text.IsEmpty())
            values.push_back(text);
    }
    return static_cast<unsigned long>(values.size());
}

SString SXMLBase::GetAttributeString(const SString& name, const SString& xpath, const SString& arg) const
{
    const DOMNode* node = FindTemplateNode(xpath, arg);
    return node != nullptr ? GetAttributeString(name, node) : SString();
}

// Attribute values come back as stored: they do not pass through XMLStringToPlatformString as the
// text of a node does, and SetAttribute likewise writes them unconverted.
SString SXMLBase::GetAttributeString(const SString& name, const DOMNode* node) const
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE || name.IsEmpty())
        return {};
    auto* element = const_cast<xmlNodePtr>(node);
    xmlNsPtr ns = nullptr;
    std::string local;
    // Splits the name into a namespace and a local part as seen from this element; a name that
    // cannot be resolved reads as empty, like an absent attribute.
    if (!xmltext::ResolveName(element->doc, element, ToUtf8(name), ns, local))
        return {};
    if (ns != nullptr)
        return xmltext::TakeUtf8(xmlGetNsProp(element, Xml(local), ns->href));
    // Matches attributes without a namespace only, so asking for "id" does not return the value of
    // "x:id". libxml2 hands back a newly allocated string, or null when the attribute is absent,
    // and it goes straight to TakeUtf8.
    return xmltext::TakeUtf8(xmlGetNoNsProp(element, Xml(local)));
}

long SXMLBase::GetAttributeLong(const SString& name, const SString& xpath, const SString& arg) const
{
    const SString text = GetAttributeString(name, xpath, arg);
    return text.IsEmpty() ? 0 : text.GetLongValue();
}

unsigned long SXMLBase::GetAttributeUnsignedLong(const SString& name, const SString& xpath, const SString& arg) const
{
    const SString text = GetAttributeString(name, xpath, arg);
    return text.IsEmpty() ? 0 : text.GetUnsignedLongValue();
}

unsigned long SXMLBase::GetAttributeUnsignedLong(const SString& name, const DOMNode* node) const
{
    const SString text = GetAttributeString(name, node);
    return text.IsEmpty() ? 0 : text.GetUnsignedLongValue();
}

double SXMLBase::GetAttributeDouble(const SString& name, const SString& xpath, const SString& arg) const
{
    // Read like every other number of the program, with "." as the decimal point whatever the
    // locale, so that files read the same on every machine.
    const SString text = GetAttributeString(name, xpath, arg);
    return text.IsEmpty() ? 0.0 : text.GetDoubleValue();
}

bool SXMLBase::GetAttributeBool(const SString& name, const SString& xpath, const SString& arg) const
{
    return IsTrue(GetAttributeString(name, xpath, arg));
}

// ----- changes -----

bool SXMLBase::SetValueString(const SString& value, const SString& xpath, const SString& arg)
{
    if (m_pDatabase == nullptr)
        return false;
    DOMNode* node = FindTemplateNode(xpath, arg);
    // An existing node settles the call: if its text cannot be set, the result is false and no
    // second node is created.
    if (node != nullptr)
        return SetChildNodeText(value, node);
    if (xpath.IsEmpty())
        return false;
    // The path itself becomes the name of a new child of the default node, so creation is meant
    // for a plain child name such as "title".
    return CreateNodeWithValue(xpath, value) != nullptr;
}

bool SXMLBase::SetValueLong(long value, const SString& xpath, const SString& arg)
{
    return SetValueString(SString(value), xpath, arg);
}

bool SXMLBase::SetValueUnsignedLong(unsigned long value, const SString& xpath, const SString& arg)
{
    return SetValueString(SString(value), xpath, arg);
}

bool SXMLBase::SetValueDouble(double value, const SString& xpath, const SString& arg)
{
    return SetValueString(SString(value), xpath, arg);
}

bool SXMLBase::SetValueBool(bool value, const SString& xpath, const SString& arg)
{
    return SetValueString(value ? TrueText() : FalseText(), xpath, arg);
}

// Replaces all matches of the path: the old nodes are deleted first, then one element per value is
// appended to the default node, so the new ones stand after its other children. An empty list just
// deletes. A failure part-way returns false and does not undo the steps already made.
bool SXMLBase::SetValueStrings(const SString& xpath, const std::vector<SString>& values)
{
    if (m_pDatabase == nullptr || xpath.IsEmpty())
        return false;
    // A node that cannot be deleted (the document itself) ends the call instead of being
    // found again for ever.
    while (DOMNode* old = FindOneOf(xpath))
        if (!Delete(old))
            return false;
    for (const SString& value : values)
        if (CreateNodeWithValue(xpath, value) == nullptr)
            return false;
    return true;
}

bool SXMLBase::SetAttribute(DOMNode* node, const SString& name, const SString& value)
{
    if (!OwnsNode(node) || node->type != XML_ELEMENT_NODE)
        return false;
    xmlNsPtr ns = nullptr;
    std::string local;
    if (!xmltext::ResolveName(node->doc, node, ToUtf8(name), ns, local))
        return false;
    // Overwrites an attribute of that name or adds it; a null namespace means an attribute without
    // one. Writing the value it already has still counts as a change.
    if (xmlSetNsProp(node, ns, Xml(local), Xml(ToUtf8(value))) == nullptr)
        return false;
    CountChange();
    return true;
}

bool SXMLBase::SetAttributeString(const SString& name, const SString& value, const SString& xpath, const SString& arg)
{
    if (m_pDatabase == nullptr)
        return false;
    // When the path finds nothing, the null node is refused in SetAttribute, so unlike
    // SetValueString this does not create an element.
    return SetAttribute(FindTemplateNode(xpath, arg), name, value);
}

bool SXMLBase::SetAttributeLong(const SString& name, long value, const SString& xpath, const SString& arg)
{
    return SetAttributeString(name, SString(value), xpath, arg);
}

bool SXMLBase::SetAttributeUnsignedLong(const SString& name, unsigned long value, const SString& xpath,
                                        const SString& arg)
{
    return SetAttributeString(name, SString(value), xpath, arg);
}

bool SXMLBase::SetAttributeDouble(const SString& name, double value, const SString& xpath, const SString& arg)
{
    return SetAttributeString(name, SString(value), xpath, arg);
}

bool SXMLBase::SetAttributeBool(const SString& name, bool value, const SString& xpath, const SString& arg)
{
    return SetAttributeString(name, value ? TrueText() : FalseText(), xpath, arg);
}

bool SXMLBase::SetChildNodeText(const SString& value, DOMNode* node) const
{
    if (!OwnsNode(node))
        return false;
    const std::string stored = ToUtf8(PlatformStringToXMLString(value));
    // With children present, only the first text child is rewritten; child elements and later
    // texts stay. A node that has children but no text among them is refused, so mixed content
    // does not gain a new text.
    if (node->children != nullptr)
    {
        xmlNodePtr text = FirstTextChild(node);
        if (text == nullptr)
            return false;
        // Called on the text node, not its parent: for an element libxml2 would parse entity
        // references in the content, while a text node takes the characters as they are, so "&"
        // needs no escaping here.
        xmlNodeSetContent(text, Xml(stored));
        CountChange();
        return true;
    }
    // A childless node of another type, such as a comment or a text node, cannot take a text
    // child.
    if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE)
        return false;
    xmlNodePtr text = xmlNewDocText(node->doc, Xml(stored));
    if (text == nullptr)
        return false;
    if (xmlAddChild(node, text) == nullptr)
    {
        // A node that was not added still belongs to this call, so it has to be freed here.
        xmlFreeNode(text);
        return false;
    }
    CountChange();
    return true;
}

// Appends an empty element without counting a change, which is left to the callers so that an
// element created with its text or attribute counts once. A null parent means the default node.
DOMNode* SXMLBase::NewElement(const SString& name, DOMNode* parent)
{
    if (m_pDatabase == nullptr || !IsValidNodeName(name))
        return nullptr;
    if (parent == nullptr)
        parent = m_pDefaultNode;
    if (!OwnsNode(parent) || !xmltext::CanAppend(parent, XML_ELEMENT_NODE))
        return nullptr;
    xmlNsPtr ns = nullptr;
    std::string local;
    // The prefix is looked up from the parent, because the new element does not exist yet and will
    // inherit the namespaces in scope there.
    if (!xmltext::ResolveName(parent->doc, parent, ToUtf8(name), ns, local))
        return nullptr;
    xmlNodePtr element = xmlNewDocNode(parent->doc, ns, Xml(local), nullptr);
    if (element == nullptr)
        return nullptr;
    if (xmlAddChild(parent, element) == nullptr)
    {
        xmlFreeNode(element);
        return nullptr;
    }
    return element;
}

DOMNode* SXMLBase::CreateNode(const SString& name, DOMNode* parent)
{
    DOMNode* element = NewElement(name, parent);
    if (element != nullptr)
        CountChange();
    return element;
}

DOMNode* SXMLBase::CreateNodeWithValue(const SString& name, const SString& value, DOMNode* parent)
{
    DOMNode* element = NewElement(name, parent);
    if (element == nullptr)
        return nullptr;
    // The value is added as a text node instead of as content of the new element, since libxml2
    // would read entity references in the latter; "a & b" is stored literally this way.
    xmlNodePtr text = xmlNewDocText(element->doc, Xml(ToUtf8(PlatformStringToXMLString(value))));
    if (text == nullptr || xmlAddChild(element, text) == nullptr)
    {
        if (text != nullptr)
            xmlFreeNode(text);
        // The element stays, as a failed text append leaves it in the document.
        return nullptr;
    }
    CountChange();
    return element;
}

bool SXMLBase::CreateAttribute(const SString& name, const SString& value, DOMNode* node)
{
    if (m_pDatabase == nullptr || !IsValidNodeName(name))
        return false;
    // SetAttribute replaces an attribute that is already there, so this succeeds for an existing
    // name too.
    return SetAttribute(node != nullptr ? node : m_pDefaultNode, name, value);
}

DOMNode* SXMLBase::CreateNodeWithAttribute(const SString& name, const SString& attrName, const SString& attrValue,
                                           DOMNode* parent)
{
    // The attribute name is checked before the element is added, so a refused attribute
    // leaves no half-made element behind.
    xmlNsPtr ns = nullptr;
    std::string local;
    // Has to choose the same parent as NewElement does for null. The namespace and local name
    // found here are not used further; SetAttribute resolves the name again on the new element.
    DOMNode* scope = parent != nullptr ? parent : m_pDefaultNode;
    if (!OwnsNode(scope) || !xmltext::ResolveName(scope->doc, scope, ToUtf8(attrName), ns, local))
        return nullptr;
    DOMNode* element = NewElement(name, parent);
    if (element == nullptr)
        return nullptr;
    if (!SetAttribute(element, attrName, attrValue)) // counts the change when it succeeds
    {
        CountChange(); // the element was added all the same
        return nullptr;
    }
    return element;
}

bool SXMLBase::Delete(DOMNode* node)
{
    if (node == nullptr)
        node = m_pDefaultNode;
    // A node that was already deleted has no parent, so deleting it a second time returns false.
    // The same test refuses the document's own node.
    if (!OwnsNode(node) || node->parent == nullptr || node->type == XML_DOCUMENT_NODE)
        return false;
    // Unlinking takes the node and its subtree out of the document without freeing them. The node
    // then goes to the database instead of being freed here, because the default node or the last
    // query result may still point to it.
    xmlUnlinkNode(node);
    m_pDatabase->KeepDetached(node);
    CountChange();
    return true;
}

DOMNode* SXMLBase::ImportNode(DOMNode* node, const SString& xpath)
{
    if (m_pDatabase == nullptr || m_pDatabase->m_pDocument == nullptr || !IsTreeNode(node))
        return nullptr;
    // A path without a match gives null, which OwnsNode refuses below; nothing is created for it.
    DOMNode* target = xpath.IsEmpty() ? m_pDefaultNode : FindOneOf(xpath);
    if (!OwnsNode(target) || !xmltext::CanAppend(target, node->type))
        return nullptr;
    // The 1 asks for a deep copy, with attributes and descendants, made for this document. The
    // source node may belong to another document and stays where it is.
    xmlNodePtr copy = xmlDocCopyNode(node, m_pDatabase->m_pDocument, 1);
    if (copy == nullptr)
        return nullptr;
    // A text copy may be merged into a text node already at the end of the target; the node
    // that holds the text then is the result.
    xmlNodePtr added = xmlAddChild(target, copy);
    if (added == nullptr)
    {
        xmlFreeNode(copy);
        return nullptr;
    }
    CountChange();
    return added;
}

bool SXMLBase::Import(const SXMLBase& other, const SString& xpath)
{
    // A view without a default node passes null, which ImportNode turns down, so the result is
    // false.
    return ImportNode(other.m_pDefaultNode, xpath) != nullptr;
}

// Turns down names containing these pieces of path or markup. A colon is let through, so prefixed
// names reach ResolveName.
bool SXMLBase::IsValidNodeName(const SString& name)
{
    static const SString refused[] = {SString(u"//"), SString(u"\\"), SString(u"["),
                                      SString(u"]"),  SString(u"<"),  SString(u">")};
    for (const SString& text : refused)
        if (name.IsFound(text))
            return false;
    return true;
}

// Carriage returns are stored as line feeds and XMLStringToPlatformString turns them back: "a",
// CR, "b" is kept as "a", LF, "b" and read as "a", CR, "b". Without the database's escape setting
// the text passes unchanged.
SString SXMLBase::PlatformStringToXMLString(const SString& text) const
{
    if (m_pDatabase == nullptr || !m_pDatabase->m_bConvertEscapes)
        return text;
    SString stored = text;
    stored.ReplaceAll(SString(u"\r"), SString(u"\n"));
    return stored;
}

SString SXMLBase::XMLStringToPlatformString(const SString& text)
{
    SString platform = text;
    // The doubled backslashes search for the four written characters \r\n, not for control
    // characters; the next step handles real line feeds. Both become a single carriage return.
    platform.ReplaceAll(SString(u"\\r\\n"), SString(u"\r"));
    platform.ReplaceAll(SString(u"\n"), SString(u"\r"));
    // Goes one way only: a written \t is read as a tab, while PlatformStringToXMLString stores a
    // tab as it is.
    platform.ReplaceAll(SString(u"\\t"), SString(u"\t"));
    return platform;
}

SString SXMLBase::VectorToString(const std::vector<SString>& values, SString separator)
{
    SString joined;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The separator goes between values, not after the last, and empty values keep their
        // place: "a", "" and "c" joined with "," give "a,,c".
        if (i > 0)
            joined += separator;
        joined += values[i];
    }
    return joined;
}

// Saves the view's default node before replacing it. The view must outlive this object, and nested
// ones have to end in reverse order, or an inner node would be restored last.
SStDefaultNode::SStDefaultNode(SXMLBase* view, DOMNode* node)
    : m_pView(view), m_pSavedNode(view != nullptr ? view->GetDefaultNode() : nullptr)
{
    if (m_pView != nullptr)
        m_pView->SetDefaultNode(node);
}

SStDefaultNode::~SStDefaultNode()
{
    // Restoring goes through SetDefaultNode, so the view's cache is also reset on the way back
    // when the saved node is not null.
    if (m_pView != nullptr)
        m_pView->SetDefaultNode(m_pSavedNode);
}
