#include "foundation/xml/SXMLDatabase.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/xmlsave.h>
#include <libxml/xpathInternals.h>

#include "foundation/files/SFileDescriptors.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/log/SLog.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLAttributeScan.h"
#include "foundation/xml/XMLText.h"

using xmltext::FromUtf8;
using xmltext::ToUtf8;

long SXMLDatabase::m_lXMLSubsystemInitialized = 0;

namespace
{
// No network, no external DTDs or entities (neither is asked for: no DTDLOAD, no NOENT; a
// document that declares entities is refused outright, see ParseErrorHandler);
// blank text between elements is dropped so that saving can indent the document again.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_BIG_LINES;
// A tidy parse keeps going past errors and builds the tree it could read.
constexpr int kTidyParseOptions = kParseOptions | XML_PARSE_RECOVER;

// XPath errors become empty results; they are not printed.
#if LIBXML_VERSION >= 21200
void IgnoreXPathError(void*, const xmlError*) {}
#else
void IgnoreXPathError(void*, xmlErrorPtr) {}
#endif

/** The path with symbolic links resolved when it exists, so that writing the document
    replaces the file the link points to, not the link. */
std::string XMLDatabaseResolvedPath(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

/**
    Queries use no namespaces: an element of a default namespace answers to its plain name, as
    the document reads. Only the element's link to the namespace goes; the declaration stays,
    so the document is written back as it was read.
*/
void DropDefaultNamespaces(xmlNodePtr first)
{
    std::vector<xmlNodePtr> pending{first};
    while (!pending.empty())
    {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        for (; node != nullptr; node = node->next)
        {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (node->ns != nullptr && node->ns->prefix == nullptr)
                node->ns = nullptr;
            if (node->children != nullptr)
                pending.push_back(node->children);
        }
    }
}
} // namespace

void SXMLDatabase::ContextDeleter::operator()(xmlXPathContext* c) const
{
    xmlXPathFreeContext(c);
}

void SXMLDatabase::ParserDeleter::operator()(xmlParserCtxt* p) const
{
    xmlFreeParserCtxt(p);
}

void SXMLDatabase::ExpressionDeleter::operator()(xmlXPathCompExpr* e) const
{
    xmlXPathFreeCompExpr(e);
}

SXMLDatabase::SXMLDatabase(const SFileSpec* file) : SXMLBase(nullptr, nullptr, nullptr)
{
    if (file != nullptr)
        m_File = *file;
    m_pDatabase = this;
    // libxml2 may be initialised any number of times, so a plain document works even when no
    // other object has counted itself as a user of the library.
    xmlInitParser();
}

SXMLDatabase::~SXMLDatabase()
{
    Close();
}

bool SXMLDatabase::InitializeXMLFramework()
{
    if (m_lXMLSubsystemInitialized == 0)
        xmlInitParser();
    ++m_lXMLSubsystemInitialized;
    return true;
}

bool SXMLDatabase::TerminateXMLFramework()
{
    if (m_lXMLSubsystemInitialized > 0)
        --m_lXMLSubsystemInitialized;
    return true;
}

void SXMLDatabase::PreOpen()
{
    m_bOpen = false;
    m_eRefusal = eRefusal::eNone;
    if (!m_pParser)
        m_pParser.reset(xmlNewParserCtxt());
    InitErrorHandler();
}

void SXMLDatabase::InitErrorHandler()
{
    if (!m_pErrorHandler)
        m_pErrorHandler = std::make_unique<ParseErrorHandler>();
    m_pErrorHandler->SetLog(m_bLogParseErrors);
    m_pErrorHandler->SetRecover(m_bTidyXML);
    m_pErrorHandler->Attach(m_pParser.get());
}

bool SXMLDatabase::Open(const SFileSpec* file)
{
    PreOpen();
    if (file != nullptr)
        m_File = *file;
    const std::string path = m_File.IsLocal() ? XMLDatabaseResolvedPath(m_File.GetNativePath()) : std::string();
    if (!path.empty() && path != m_File.GetNativePath())
        m_File = SFileSpec::FromNativePath(path);

    const int fd = m_pParser ? SFileDescriptors::OpenRegularFile(path, O_RDONLY) : -1;
    if (fd < 0)
    {
        Close();
        return false;
    }
    // The file is looked at in place before it is parsed: a regular file, mapped read-only.
    // The parser is told the encoding the look found, so that it reads the characters the
    // look read.
    std::string encoding = "UTF-8";
    struct stat info{};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
    {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        bool refused = false;
        if (bytes != MAP_FAILED)
        {
            encoding = SXMLAttributeScan::EncodingOf(bytes, size);
            refused = RefuseManyAttributes(bytes, size, encoding);
            ::munmap(bytes, size);
        }
        if (refused)
        {
            ::close(fd);
            return false;
        }
    }
    m_pErrorHandler->BeginParse();
    xmlDocPtr document = xmlCtxtReadFd(m_pParser.get(), fd, path.c_str(), encoding.c_str(),
                                       m_bTidyXML ? kTidyParseOptions : kParseOptions);
    ::close(fd);
    return AdoptParsedDocument(document);
}

bool SXMLDatabase::ImportXMLString(const SDataBlock& block)
{
    PreOpen();
    const auto* bytes = static_cast<const char*>(block.GetPtr());
    const unsigned long size = block.GetSize();
    if (!m_pParser || (bytes == nullptr && size > 0) || size > static_cast<unsigned long>(INT_MAX))
    {
        Close();
        return false;
    }
    if (RefuseManyAttributes(bytes, size, "UTF-8"))
        return false;
    m_pErrorHandler->BeginParse();
    xmlDocPtr document = xmlCtxtReadMemory(m_pParser.get(), bytes != nullptr ? bytes : "", static_cast<int>(size),
                                           "ImportBuffer", "UTF-8", m_bTidyXML ? kTidyParseOptions : kParseOptions);
    return AdoptParsedDocument(document);
}

bool SXMLDatabase::RefuseManyAttributes(const void* bytes, std::size_t size, const std::string& encoding)
{
    if (!SXMLAttributeScan::HasElementPastLimit(bytes, size, encoding))
        return false;
    if (m_bLogParseErrors)
    {
        SString text(u"Error: an element of the document carries more than ");
        text += SString(static_cast<long>(SXMLAttributeScan::kMaxAttributesPerElement));
        text += SString(u" attributes; such documents are not read\n\n");
        SLog::Get()->Log(text, eLogType(6));
    }
    Close();
    m_eRefusal = eRefusal::eAttributes;
    return true;
}

bool SXMLDatabase::AdoptParsedDocument(xmlDocPtr document)
{
    if (m_pErrorHandler->HasRefusedEntities())
        m_eRefusal = eRefusal::eEntities;
    if (document == nullptr || m_pErrorHandler->HasStopped() || xmlDocGetRootElement(document) == nullptr)
    {
        if (document != nullptr)
            xmlFreeDoc(document);
        Close();
        return false;
    }
    ReleaseDocument();
    DropDefaultNamespaces(document->children);
    // Numbering the elements once lets XPath put results in document order quickly.
    xmlXPathOrderDocElems(document);
    InstallDocument(document);
    m_bOpen = true;
    return true;
}

void SXMLDatabase::InstallDocument(xmlDocPtr document)
{
    m_pDocument = document;
    m_pDefaultNode = reinterpret_cast<DOMNode*>(document);
    m_pEvaluator.reset(xmlXPathNewContext(document));
    if (m_pEvaluator)
    {
        m_pEvaluator->error = &IgnoreXPathError;
        m_pEvaluator->userData = nullptr;
    }
}

void SXMLDatabase::KeepDetached(DOMNode* node)
{
    m_DetachedNodes.push_back(node);
}

void SXMLDatabase::ReleaseDocument()
{
    m_CompiledExpressions.clear();
    m_pEvaluator.reset();
    // Detached nodes still refer to the document's name dictionary: free them first.
    for (DOMNode* node : m_DetachedNodes)
        xmlFreeNode(node);
    m_DetachedNodes.clear();
    if (m_pDocument != nullptr)
        xmlFreeDoc(m_pDocument);
    m_pDocument = nullptr;
    m_pDefaultNode = nullptr;
    Query(SString()); // forgets the last result, which points into the old document
}

void SXMLDatabase::Close()
{
    ResetCache();
    ReleaseDocument();
    m_pErrorHandler.reset();
    m_pParser.reset();
    m_bOpen = false;
}

void SXMLDatabase::ResetCache() {}

bool SXMLDatabase::CreateDocument(const SString& rootName)
{
    if (m_pDocument != nullptr)
        Close();
    xmlDocPtr document = xmlNewDoc(xmltext::Xml("1.0"));
    if (document == nullptr)
        return false;
    if (!rootName.IsEmpty())
    {
        const std::string name = ToUtf8(rootName);
        xmlNsPtr ns = nullptr;
        std::string local;
        xmlNodePtr root = nullptr;
        if (xmltext::ResolveName(document, nullptr, name, ns, local))
            root = xmlNewDocNode(document, nullptr, xmltext::Xml(local), nullptr);
        if (root == nullptr)
        {
            xmlFreeDoc(document);
            return false;
        }
        xmlDocSetRootElement(document, root);
    }
    InstallDocument(document);
    ++m_ulChangeCount;
    m_bOpen = true;
    return true;
}

bool SXMLDatabase::Save(const SFileSpec* file, bool onlyIfChanged, bool wholeDocument)
{
    if (!m_bOpen || m_pDocument == nullptr)
        return false;
    if (onlyIfChanged && m_ulChangeCount == m_ulSavedCount)
        return true;
    if (file != nullptr)
        m_File = *file;
    if (!m_File.IsLocal() || m_File.GetNativePath().empty())
        return false;
    xmlNodePtr root = xmlDocGetRootElement(m_pDocument);
    if (!wholeDocument && root == nullptr)
        return false;

    // The document is written to a new file beside the old one and renamed over it, so that a
    // failure part way leaves the old file as it was. The new file's name is the one saves
    // have always used ("name.tmp" and digits): what a save that was killed left of it goes
    // with the next save of the same file.
    const std::string target = XMLDatabaseResolvedPath(m_File.GetNativePath());
    SReplacementFile replacement(SFileSpec::FromNativePath(target), SReplacementFile::eNaming::eBeside);
    const int fd = replacement.GetDescriptor();
    if (fd < 0)
        return false;
    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777); // a private file stays private

    bool written = false;
    if (xmlSaveCtxtPtr saver = xmlSaveToFd(fd, "UTF-8", XML_SAVE_FORMAT | (wholeDocument ? 0 : XML_SAVE_NO_DECL)))
    {
        const long result = wholeDocument ? xmlSaveDoc(saver, m_pDocument) : xmlSaveTree(saver, root);
        written = xmlSaveClose(saver) >= 0 && result >= 0;
    }
    if (!written || replacement.Commit() != 0)
        return false; // the temporary file goes with the replacement
    std::error_code error;
    if (!std::filesystem::exists(target, error))
        return false;
    m_ulSavedCount = m_ulChangeCount;
    return true;
}

bool SXMLDatabase::ExportXMLString(SDataBlock& block) const
{
    if (!m_bOpen || m_pDocument == nullptr)
        return false;
    xmlBufferPtr buffer = xmlBufferCreateSize(1023);
    if (buffer == nullptr)
        return false;
    bool written = false;
    if (xmlSaveCtxtPtr saver = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT))
    {
        const long result = xmlSaveDoc(saver, m_pDocument);
        written = xmlSaveClose(saver) >= 0 && result >= 0;
    }
    size_t length = 0;
    if (written)
    {
        const xmlChar* content = xmlBufferContent(buffer);
        length = content != nullptr ? ::strnlen(reinterpret_cast<const char*>(content), xmlBufferLength(buffer)) : 0;
        block.LoadFromPtr(content, length);
    }
    xmlBufferFree(buffer);
    return length != 0;
}

bool SXMLDatabase::Copy(SXMLDatabase& other)
{
    if (&other == this)
        return m_pDocument != nullptr;
    if (other.m_pDocument == nullptr)
        return false;
    Close();
    if (!CreateDocument(SString()))
        return false;
    return ImportNode(xmlDocGetRootElement(other.m_pDocument), SString()) != nullptr;
}

bool SXMLDatabase::Evaluate(const SString& xpath, DOMNode* context, bool firstOnly,
                            std::vector<DOMNode*>& nodes) const
{
    if (!m_pEvaluator || context == nullptr || context->type == XML_NAMESPACE_DECL || xpath.IsEmpty())
        return false;
    Expression& compiled = m_CompiledExpressions[xpath];
    if (!compiled)
    {
        compiled.reset(xmlXPathCtxtCompile(m_pEvaluator.get(), xmltext::Xml(ToUtf8(xpath))));
        if (!compiled)
            return false;
    }
    xmlXPathContext* evaluator = m_pEvaluator.get();
    evaluator->node = context;
    evaluator->doc = context->doc != nullptr ? context->doc : m_pDocument;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled.get(), evaluator);
    if (result == nullptr)
        return false;
    const bool isNodeSet = result->type == XPATH_NODESET;
    if (isNodeSet && result->nodesetval != nullptr && result->nodesetval->nodeNr > 0)
    {
        xmlNodeSetPtr set = result->nodesetval;
        xmlXPathNodeSetSort(set);
        for (int i = 0; i < set->nodeNr; ++i)
        {
            // Namespace nodes are copies owned by the result; they are not tree nodes.
            DOMNode* node = set->nodeTab[i];
            if (node == nullptr || node->type == XML_NAMESPACE_DECL)
                continue;
            nodes.push_back(node);
            if (firstOnly)
                break;
        }
    }
    xmlXPathFreeObject(result);
    return isNodeSet;
}
