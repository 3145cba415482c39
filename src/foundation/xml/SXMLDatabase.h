#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "foundation/xml/ParseErrorHandler.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/xml/SXMLBase.h"

class SDataBlock;

/**
    One XML document: it parses, creates, saves, imports and exports the document and keeps a
    cache of compiled XPath expressions shared by every view on it. The object is itself a view
    whose database is itself; after Open or ImportXMLString its default node is the document
    node, so relative paths begin with the root element's name.

    Parsing never loads external entities or DTDs and never touches the network, and a document
    that declares entities of its own is refused, as is one with an element of more attributes
    than any document holds (before the parser's work on it, which grows with their square).
    Any error or warning of the parser fails the
    parse (and is logged unless the caller turned that off).
*/
class SXMLDatabase : public SXMLBase
{
public:
    /** A closed document, bound to the file when one is given. */
    explicit SXMLDatabase(const SFileSpec* file = nullptr);
    SXMLDatabase(const SXMLDatabase&) = delete;
    SXMLDatabase& operator=(const SXMLDatabase&) = delete;
    ~SXMLDatabase() override;

    /** Counts one more user of the XML library, initialising it for the first; true on success. */
    static bool InitializeXMLFramework();
    /** Counts one user less. The library itself stays initialised: other parts of the process
        (the XSLT transform) may still be using it. */
    static bool TerminateXMLFramework();

    /** Creates an empty document with a root element of that name (no root when empty). */
    virtual bool CreateDocument(const SString& rootName);
    /** Parses the file (the given one, which becomes the document's file, else the document's
        own), following symbolic links; false when it is missing or does not parse, and the
        object is then closed. */
    virtual bool Open(const SFileSpec* file = nullptr);
    /** Writes the document to the given file (else its own). With onlyIfChanged, an unchanged
        document is not written; without wholeDocument only the root element is written, with
        no XML declaration. The file is replaced in one step, so a failure leaves it intact. */
    virtual bool Save(const SFileSpec* file, bool onlyIfChanged, bool wholeDocument);
    /** Releases the document, its compiled expressions and the parser; the file name stays. */
    virtual void Close();
    /** Hook for subclasses that cache values read from the document; Close calls it first. */
    virtual void ResetCache();

    /** Parses the block's bytes as UTF-8 XML. */
    bool ImportXMLString(const SDataBlock& block);
    /** Writes the whole document, with its declaration, as UTF-8 into the block. */
    bool ExportXMLString(SDataBlock& block) const;
    /** Replaces this document by a deep copy of the other's root element. */
    bool Copy(SXMLDatabase& other);

    /** Readies the parser for a new parse. */
    void PreOpen();
    /** Creates the parse-error handler once and gives it the current log flag. */
    void InitErrorHandler();

    bool IsOpen() const { return m_bOpen; }
    /** Why the last Open or ImportXMLString refused a document that may be good XML. */
    enum class eRefusal
    {
        eNone,
        eEntities,    ///< it declares entities of its own
        eAttributes   ///< an element carries more attributes than SXMLAttributeScan allows
    };
    /** The last Open's or ImportXMLString's refusal (callers that explain a refusal say which). */
    eRefusal GetRefusal() const { return m_eRefusal; }
    bool WasRefusedForEntities() const { return m_eRefusal == eRefusal::eEntities; }
    bool WasRefusedForAttributes() const { return m_eRefusal == eRefusal::eAttributes; }
    xmlDocPtr GetDocument() const { return m_pDocument; }
    const SFileSpec& GetFile() const { return m_File; }
    void SetFile(const SFileSpec& file) { m_File = file; }

    /** Set before opening a file whose parse failure the caller expects and handles itself. */
    void SetLogParseErrors(bool log) { m_bLogParseErrors = log; }
    bool GetLogParseErrors() const { return m_bLogParseErrors; }
    /** Element text is converted between its stored form and the platform form when set. */
    void SetConvertEscapes(bool convert) { m_bConvertEscapes = convert; }
    /**
        Set before opening outside documents that may be damaged: the parser then recovers
        what it can instead of failing at the first error (errors are still logged when
        logging is on). Entities and DTDs stay unloaded and the network untouched.
    */
    void SetTidyXML(bool tidy) { m_bTidyXML = tidy; }
    bool GetTidyXML() const { return m_bTidyXML; }
    bool GetConvertEscapes() const { return m_bConvertEscapes; }

    unsigned long GetChangeCount() const { return m_ulChangeCount; }
    unsigned long GetSavedCount() const { return m_ulSavedCount; }

    /** The result type of Query, GetCountOf and GetValueStrings: an ordered snapshot. */
    static constexpr int kOrderedSnapshotType = 7;
    /** The result type of FindOneOf and Exists: the first node in document order. */
    static constexpr int kFirstOrderedNodeType = 9;

    /** The number of users counted by InitializeXMLFramework. */
    static long m_lXMLSubsystemInitialized;

private:
    friend class SXMLBase;

    struct ContextDeleter { void operator()(xmlXPathContext* c) const; };
    struct ParserDeleter { void operator()(xmlParserCtxt* p) const; };
    struct ExpressionDeleter { void operator()(xmlXPathCompExpr* e) const; };
    using Expression = std::unique_ptr<xmlXPathCompExpr, ExpressionDeleter>;

    /** Evaluates the XPath from `context` and appends the selected nodes in document order;
        with firstOnly, at most the first. False when it cannot be compiled or evaluated or
        does not select nodes. */
    bool Evaluate(const SString& xpath, DOMNode* context, bool firstOnly, std::vector<DOMNode*>& nodes) const;
    /** Refuses the bytes (closing the object) when an element carries too many attributes. */
    bool RefuseManyAttributes(const void* bytes, std::size_t size, const std::string& encoding);
    /** Takes a parsed document (null when the parse failed) and makes it the current one. */
    bool AdoptParsedDocument(xmlDocPtr document);
    /** Makes `document` the current document with its default node and evaluator. */
    void InstallDocument(xmlDocPtr document);
    /** Releases the current document and everything derived from it. */
    void ReleaseDocument();
    /** Keeps a node taken out of the tree alive until the document goes, so that pointers
        callers still hold stay readable. */
    void KeepDetached(DOMNode* node);

    std::unique_ptr<xmlParserCtxt, ParserDeleter> m_pParser;
    xmlDocPtr m_pDocument = nullptr;
    std::unique_ptr<xmlXPathContext, ContextDeleter> m_pEvaluator;
    int m_iResultType = kOrderedSnapshotType;
    std::unique_ptr<ParseErrorHandler> m_pErrorHandler;
    mutable std::map<SString, Expression> m_CompiledExpressions;
    std::vector<DOMNode*> m_DetachedNodes;
    unsigned long m_ulSavedCount = 0;
    mutable unsigned long m_ulChangeCount = 0;
    bool m_bLogParseErrors = true;
    bool m_bOpen = false;
    bool m_bConvertEscapes = false;
    bool m_bTidyXML = false;
    eRefusal m_eRefusal = eRefusal::eNone;
    SFileSpec m_File;
};
