#pragma once

#include <libxml/parser.h>

#include "foundation/text/SString.h"

/**
    Receives the parser's errors, fatal errors and warnings. Each one is logged (when the log
    flag is set) as "Error: …", "Severe Error: …" or "Warning: … on line L at character C"
    and then ends the parse: a warning fails a parse just as an error does.

    A document that declares entities of its own (in its internal subset, or a parameter
    entity) is refused at the first declaration, also in recovery mode: nothing the program
    reads declares any, and every read of an attribute that repeats a declared text entity
    would expand it again, so a small file could hold the reader for minutes.
*/
class ParseErrorHandler
{
public:
    explicit ParseErrorHandler(bool log = true) : m_bLog(log) {}
    ParseErrorHandler(const ParseErrorHandler&) = delete;
    ParseErrorHandler& operator=(const ParseErrorHandler&) = delete;

    void error(const SString& message, long line, long column);
    void fatalError(const SString& message, long line, long column);
    void warning(const SString& message, long line, long column);
    /** Does nothing: a stopped parse is not resumed. */
    void resetErrors() {}

    void SetLog(bool log) { m_bLog = log; }
    /** In recovery mode the first diagnostic is logged but none ends the parse. */
    void SetRecover(bool recover) { m_bRecover = recover; }
    bool GetLog() const { return m_bLog; }

    /** Routes the parser's diagnostics to this handler. */
    void Attach(xmlParserCtxtPtr parser);
    /** Called before each parse: clears the record of a stopped parse. */
    void BeginParse()
    {
        m_bStopped = false;
        m_bReported = false;
        m_bRefusedEntities = false;
    }
    /** True when a diagnostic ended the current parse. */
    bool HasStopped() const { return m_bStopped; }
    /** True when the current parse was refused because the document declares an entity. */
    bool HasRefusedEntities() const { return m_bRefusedEntities; }

private:
    void Report(const char16_t* format, const SString& message, long line, long column);
    void Stop();
    void RefuseEntity(const SString& name);
    static void OnEntityDeclaration(void* parser, const xmlChar* name, int type, const xmlChar* publicId,
                                    const xmlChar* systemId, xmlChar* content);
    static void OnUnparsedEntityDeclaration(void* parser, const xmlChar* name, const xmlChar* publicId,
                                            const xmlChar* systemId, const xmlChar* notation);
#if LIBXML_VERSION >= 21200
    static void OnDiagnostic(void* parser, const xmlError* diagnostic);
#else
    static void OnDiagnostic(void* parser, xmlErrorPtr diagnostic);
#endif

    bool m_bLog;
    bool m_bStopped = false;
    bool m_bRecover = false;
    bool m_bReported = false;
    bool m_bRefusedEntities = false;
    xmlParserCtxtPtr m_pParser = nullptr;
};
