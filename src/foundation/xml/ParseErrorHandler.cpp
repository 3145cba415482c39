#include "foundation/xml/ParseErrorHandler.h"

#include <libxml/SAX2.h>

#include "foundation/log/SLog.h"
#include "foundation/xml/XMLText.h"

void ParseErrorHandler::error(const SString& message, long line, long column)
{
    Report(u"Error: %s on line %s at character %s\n\n", message, line, column);
}

void ParseErrorHandler::fatalError(const SString& message, long line, long column)
{
    Report(u"Severe Error: %s on line %s at character %s\n\n", message, line, column);
}

void ParseErrorHandler::warning(const SString& message, long line, long column)
{
    Report(u"Warning: %s on line %s at character %s\n\n", message, line, column);
}

void ParseErrorHandler::Report(const char16_t* format, const SString& message, long line, long column)
{
    // Only the first diagnostic of a parse is reported: it ends the parse, and whatever the
    // parser says while winding down follows from it.
    if (m_bStopped || m_bReported)
        return;
    m_bReported = true;
    if (m_bLog)
    {
        SString text;
        text.Format(SString(format), message, SString(line), SString(column));
        SLog::Get()->Log(text, eLogType(6));
    }
    if (m_bRecover)
        return; // the parser mends what it can and goes on
    Stop();
}

void ParseErrorHandler::RefuseEntity(const SString& name)
{
    if (m_bRefusedEntities)
        return;
    m_bRefusedEntities = true;
    if (m_bLog && !m_bStopped)
    {
        const long line = m_pParser != nullptr ? xmlSAX2GetLineNumber(m_pParser) : 0;
        const long column = m_pParser != nullptr ? xmlSAX2GetColumnNumber(m_pParser) : 0;
        SString text;
        text.Format(SString(u"Error: %s on line %s at character %s\n\n"),
                    SString(u"the document declares the entity \u201c") + name +
                        SString(u"\u201d; documents that declare entities are not read"),
                    SString(line), SString(column));
        SLog::Get()->Log(text, eLogType(6));
    }
    m_bReported = true;
    Stop(); // also in recovery mode
}

void ParseErrorHandler::OnEntityDeclaration(void* parser, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                                            xmlChar*)
{
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    if (context != nullptr && context->_private != nullptr)
        static_cast<ParseErrorHandler*>(context->_private)->RefuseEntity(xmltext::FromUtf8(name));
    else if (context != nullptr)
        xmlStopParser(context); // refused all the same when the handler has let go of the parser
}

void ParseErrorHandler::OnUnparsedEntityDeclaration(void* parser, const xmlChar* name, const xmlChar*,
                                                    const xmlChar*, const xmlChar*)
{
    OnEntityDeclaration(parser, name, 0, nullptr, nullptr, nullptr);
}

void ParseErrorHandler::Stop()
{
    m_bStopped = true;
    if (m_pParser != nullptr)
        xmlStopParser(m_pParser);
}

void ParseErrorHandler::Attach(xmlParserCtxtPtr parser)
{
    m_pParser = parser;
    if (parser == nullptr || parser->sax == nullptr)
        return;
    parser->_private = this;
    parser->sax->initialized = XML_SAX2_MAGIC;
    parser->sax->serror = &ParseErrorHandler::OnDiagnostic;
    // The declarations are not handed on to the tree builder: the entity is never stored,
    // so nothing can refer to it, and the parse ends at once.
    parser->sax->entityDecl = &ParseErrorHandler::OnEntityDeclaration;
    parser->sax->unparsedEntityDecl = &ParseErrorHandler::OnUnparsedEntityDeclaration;
}

#if LIBXML_VERSION >= 21200
void ParseErrorHandler::OnDiagnostic(void* parser, const xmlError* diagnostic)
#else
void ParseErrorHandler::OnDiagnostic(void* parser, xmlErrorPtr diagnostic)
#endif
{
    auto* context = static_cast<xmlParserCtxtPtr>(parser);
    if (context == nullptr || diagnostic == nullptr || context->_private == nullptr)
        return;
    auto* handler = static_cast<ParseErrorHandler*>(context->_private);

    // libxml2 ends its messages with a line break; the report adds its own.
    SString message = xmltext::FromUtf8(reinterpret_cast<const xmlChar*>(diagnostic->message));
    message.Trim(SString(u"\r\n "));
    const long line = diagnostic->line;
    const long column = diagnostic->int2;
    switch (diagnostic->level)
    {
    case XML_ERR_WARNING: handler->warning(message, line, column); break;
    case XML_ERR_ERROR: handler->error(message, line, column); break;
    case XML_ERR_FATAL: handler->fatalError(message, line, column); break;
    default: break;
    }
}
