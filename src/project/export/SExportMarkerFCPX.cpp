// The Final Cut Pro X document of the marker writers, built node by node through the XML layer.

#include <libxml/tree.h>

#include "foundation/files/FileURL.h"
#include "foundation/time/SDateTime.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLBase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/export/SExportMarkerWriters.h"
#include "project/export/SExportSettings.h"

namespace
{
SString Decimal(long value)
{
    SString text;
    text.Format(SString(u"%d"), value, 0L, 0L, 0L, 0L);
    return text;
}

SString CurrentEventName()
{
    SDateTime now;
    now.SetCurrentDateTime();
    SString name = now.GetDBDateTime();
    name.ReplaceAll(SString(u":"), SString(u"."));
    return name;
}

// Adds the attributes in order; false when one is refused.
bool SetAttributes(SXMLBase& xml, DOMNode* node, std::initializer_list<std::pair<const char16_t*, SString>> attributes)
{
    // A null node counts as a failure, so a caller can pass the result of CreateNode straight in
    // and test one value for both steps.
    if (node == nullptr)
        return false;
    for (const auto& [name, value] : attributes)
        if (!xml.CreateAttribute(SString(name), value, node))
            return false;
    return true;
}
} // namespace

namespace SExportMarkerWriters
{
// Works out all shared values first, then builds the tree from the root down and turns it into
// text at the end. The ok flag gathers failures: once it is false, the remaining "ok &&" steps are
// skipped, including the CreateNode calls nested in them. Failures end in an empty string, on
// which ExportMarkersToFCPXXML writes no file.
std::string MakeFCPXDocument(const SFileSpec& audioFile, const SExportMarkerSet& markers,
                             const SExportSettings& settings, const FCPXDocumentInfo& info)
{
    const long rate = SExportSettings::SampleRateForQuality(settings.m_eQuality);
    const SString rateText = Decimal(rate);
    // Takes the final entry as the latest, which relies on the set being ordered by time. Without
    // markers the duration is zero.
    const double last = markers.empty() ? 0.0 : markers.rbegin()->first.GetSeconds();
    // Rounding up keeps the clip from ending before its last marker: at 48000 samples a second,
    // 0.50001 s is 24000.48 samples and becomes 24001.
    const SString duration = MakeFractionRoundedUp(last, rate);
    SString name = audioFile.GetFileNameNoExtension();
    if (name.IsEmpty())
        name = SString(u"Untitled");
    SString source;
    source.AssignMultiByteString(FileURL::FromPath(audioFile.GetNativePath(), false).c_str());
    const SString eventName = info.eventName.IsEmpty() ? CurrentEventName() : info.eventName;

    SXMLDatabase document;
    if (!document.CreateDocument(SString(u"fcpxml")))
        return {};
    // Both pointers are borrowed from the document, which must outlive every use of them and of
    // the nodes added below.
    xmlDocPtr doc = document.GetDocument();
    DOMNode* root = xmlDocGetRootElement(doc);
    // Final Cut's own documents name their type; it reads the version from the root.
    xmlCreateIntSubset(doc, reinterpret_cast<const xmlChar*>("fcpxml"), nullptr, nullptr);
    SXMLBase xml(&document, root);

    // IsOurFCPXDocument compares the start of a file with a fixed prolog that ends in this root
    // tag. Another version or a further root attribute would make it reject our own files, and the
    // export would then go to "name(2).fcpxml" instead of replacing the older one.
    bool ok = SetAttributes(xml, root, {{u"version", SString(u"1.4")}});
    DOMNode* options = xml.CreateNode(SString(u"import-options"), root);
    // The key must stay the first attribute, since the same check searches for the option tag
    // followed directly by it. An empty library location is still written as an attribute.
    ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"option"), options),
                             {{u"key", SString(u"library location")}, {u"value", info.libraryLocation}});
    DOMNode* resources = xml.CreateNode(SString(u"resources"), root);
    // The ids tie the parts together: the clip's format refers to "r1" and the audio's ref to the
    // asset "r2", so each pair must change together.
    ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"format"), resources),
                             {{u"id", SString(u"r1")}, {u"name", SString(u"FFVideoFormatRateUndefined")}});
    ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"asset"), resources),
                             {{u"id", SString(u"r2")},
                              {u"name", name},
                              {u"src", source},
                              {u"start", SString(u"0s")},
                              {u"duration", duration},
                              {u"hasAudio", SString(u"1")},
                              {u"audioSources", SString(u"1")},
                              {u"audioChannels", SString(u"2")},
                              {u"audioRate", rateText}});
    DOMNode* library = xml.CreateNode(SString(u"library"), root);
    DOMNode* event = xml.CreateNode(SString(u"event"), library);
    ok = ok && SetAttributes(xml, event, {{u"name", eventName}});
    DOMNode* clip = xml.CreateNode(SString(u"clip"), event);
    ok = ok && SetAttributes(xml, clip, {{u"name", name}, {u"duration", duration}, {u"format", SString(u"r1")}});
    ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"audio"), clip),
                             {{u"offset", SString(u"0s")},
                              {u"ref", SString(u"r2")},
                              {u"duration", duration},
                              {u"role", SString(u"music")}});
    // Start must stay first and value last, with no child nodes, because IsOurFCPXDocument looks
    // for exactly that beginning and end. The keyword also has to come before the markers, as only
    // the first 65536 bytes are searched.
    ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"keyword"), clip),
                             {{u"start", SString(u"0s")}, {u"duration", duration}, {u"value", SString(u"Tunewright")}});
    // The shortest length at this rate, for example "1/48000s" at 48000.
    const SString oneSample = SString(u"1/") + rateText + SString(u"s");
    for (const auto& [time, kind] : markers)
        ok = ok && SetAttributes(xml, xml.CreateNode(SString(u"marker"), clip),
                                 {{u"start", MakeFraction(time.GetSeconds(), rate)},
                                  {u"duration", oneSample},
                                  {u"value", SExportMarkerNames::MarkerName(kind)}});
    // A partly built tree is dropped here, so no caller receives a document that lacks some
    // markers.
    if (!ok)
        return {};

    SDataBlock text;
    if (!document.ExportXMLString(text))
        return {};
    // The bytes are copied with their explicit size, because the data block ends with this
    // function and the text need not be zero-terminated.
    return std::string(static_cast<const char*>(text.GetPtr()), text.GetSize());
}
} // namespace SExportMarkerWriters
