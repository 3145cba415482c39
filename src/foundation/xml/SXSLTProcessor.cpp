#include "foundation/xml/SXSLTProcessor.h"

#include <memory>
#include <mutex>
#include <string>

#include <libxml/parser.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/files/SReplacementFile.h"

namespace
{
// No network, no external entities, no messages on the console. RECOVER tidies malformed
// input instead of refusing it.
constexpr int kReadOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

xsltDocLoaderFunc g_LibraryLoader = nullptr;

void Silent(void*, const char*, ...) {}

// Documents that a style sheet imports or reads with document() go through the library's
// loader, which substitutes entities and may load DTDs; keep them local and entity-free.
xmlDocPtr GuardedLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* context, xsltLoadType type)
{
    options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID);
    options |= kReadOptions;
    return g_LibraryLoader(uri, dict, options, context, type);
}

struct Prefs
{
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// Forbids writing files, creating folders and any network access; reading local files stays
// allowed (document() and imports).
std::unique_ptr<xsltSecurityPrefs, Prefs> RestrictedPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, Prefs> prefs(xsltNewSecurityPrefs());
    if (!prefs)
        return nullptr;
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                      XSLT_SECPREF_WRITE_NETWORK})
    {
        if (xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid) != 0)
            return nullptr;
    }
    return prefs;
}

void SetUpLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        xsltSetGenericErrorFunc(nullptr, Silent);
        g_LibraryLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(GuardedLoader);
        // Imports are checked against the default preferences while a sheet compiles.
        if (auto prefs = RestrictedPrefs())
            xsltSetDefaultSecurityPrefs(prefs.release());
    });
}

struct XSLTProcessorDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct SheetFree
{
    void operator()(xsltStylesheet* sheet) const { xsltFreeStylesheet(sheet); }
};
struct ContextFree
{
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
} // namespace

bool SXSLTProcessor::Process(const SFileSpec& xml, const SFileSpec& styleSheet, const SFileSpec& result) const
{
    return Process(xml.GetNativePath(), styleSheet.GetNativePath(), result.GetNativePath());
}

bool SXSLTProcessor::Process(const std::string& xmlPath, const std::string& styleSheetPath,
                             const std::string& resultPath) const
{
    if (xmlPath.empty() || styleSheetPath.empty() || resultPath.empty())
        return false;
    SetUpLibrary();

    std::unique_ptr<xmlDoc, XSLTProcessorDocFree> document(xmlReadFile(xmlPath.c_str(), nullptr, kReadOptions | XML_PARSE_RECOVER));
    if (!document || xmlDocGetRootElement(document.get()) == nullptr)
        return false;

    std::unique_ptr<xmlDoc, XSLTProcessorDocFree> sheetDocument(xmlReadFile(styleSheetPath.c_str(), nullptr, kReadOptions));
    if (!sheetDocument)
        return false;
    // The compiled sheet owns its document once compiling succeeds.
    std::unique_ptr<xsltStylesheet, SheetFree> sheet(xsltParseStylesheetDoc(sheetDocument.get()));
    if (!sheet)
        return false;
    sheetDocument.release();
    if (sheet->errors != 0)
        return false;

    auto prefs = RestrictedPrefs();
    std::unique_ptr<xsltTransformContext, ContextFree> context(xsltNewTransformContext(sheet.get(), document.get()));
    if (!prefs || !context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
        return false;
    xsltSetTransformErrorFunc(context.get(), nullptr, Silent);

    std::unique_ptr<xmlDoc, XSLTProcessorDocFree> output(
        xsltApplyStylesheetUser(sheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
    if (!output || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED)
        return false;

    // Serialised by the sheet's output method, so text and HTML come out as written.
    xmlChar* bytes = nullptr;
    int length = 0;
    if (xsltSaveResultToString(&bytes, &length, output.get(), sheet.get()) != 0 || bytes == nullptr || length <= 0)
    {
        xmlFree(bytes);
        return false;
    }
    const std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    xmlFree(bytes);

    // Written to a temporary file beside the result and renamed into place only when every
    // byte was written (the toolkit's replaceWithData does not check its writes).
    const juce::File target(juce::String::fromUTF8(resultPath.c_str()));
    if (!target.getParentDirectory().isDirectory() || target.isDirectory())
        return false;
    return SReplacementFile::WriteWholeFile(SFileSpec::FromNativePath(resultPath), data) == 0;
}
