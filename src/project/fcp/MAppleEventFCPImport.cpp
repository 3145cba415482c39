// The xmeml document that imports audio files into a Final Cut Pro project as clips.
//
// The project is asked for its own XML first, and every media path it already holds is
// collected: a clip's first "pathurl", or, for a clip that only names an item by "uuid", the
// first "pathurl" of that item's XML. A file to import whose path is among them is left out;
// every other file becomes a clip, in the order given.

#include <algorithm>

#include "foundation/files/FileURL.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/fcp/MAppleEventFCP.h"

namespace
{
// The name without its extension (the text after the last ".", unless the dot leads or ends it).
std::string WithoutExtension(const std::string& name)
{
    const std::string extension = FileURL::ExtensionOf(name);
    return extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
}

// The local path a collected media reference names: a file URL on this machine ("file:///…",
// "file://localhost/…") or an absolute escaped path; "" for anything else.
std::string LocalPathOfReference(const SString& reference)
{
    const std::string text = reference.GetMultiByteString();
    if (!text.empty() && text[0] == '/')
        return FileURL::FromURLText("file://" + text).empty() ? std::string() : FileURL::Decode(text);
    const std::string url = FileURL::FromURLText(text);
    if (url.empty() || !FileURL::IsFileURL(url))
        return {};
    const std::string prefix = FileURL::UpperASCII(FileURL::Split(url).prefix);
    if (prefix != "FILE://" && prefix != "FILE://LOCALHOST" && prefix != "FILE:")
        return {};
    return FileURL::PathOf(url);
}

// The text of the first node the XPath selects below `from`; "" when there is none.
SString FirstText(const SXMLBase& xml, const char16_t* xpath, DOMNode* from)
{
    const DOMNode* node = xml.FindOneOf(SString(xpath), from);
    return node != nullptr ? xml.GetChildNodeText(node) : SString();
}

// The local paths of the media the project already holds.
std::vector<std::string> ProjectMediaPaths(SXMLDatabase& projectXML, const SFileSpec& project)
{
    std::vector<std::string> paths;
    std::vector<DOMNode*> clips;
    projectXML.Query(SString(u".//clip"));
    projectXML.GetQueryResults(clips);
    for (DOMNode* clip : clips)
    {
        SString reference = FirstText(projectXML, u".//pathurl", clip);
        if (reference.IsEmpty())
        {
            const SString uuid = FirstText(projectXML, u".//uuid", clip);
            if (uuid.IsEmpty())
                continue;
            const std::unique_ptr<SXMLDatabase> item = MAppleEventFCP::CreateXMLDocumentFromFCP(project, uuid);
            if (item == nullptr)
                continue;
            reference = FirstText(*item, u".//pathurl", nullptr);
        }
        const std::string path = LocalPathOfReference(reference);
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

// Appends an element holding a text; null when the parent is null or the element is refused.
DOMNode* AddValue(SXMLBase& xml, DOMNode* parent, const char16_t* name, const SString& value)
{
    return parent != nullptr ? xml.CreateNodeWithValue(SString(name), value, parent) : nullptr;
}

DOMNode* AddNode(SXMLBase& xml, DOMNode* parent, const char16_t* name)
{
    return parent != nullptr ? xml.CreateNode(SString(name), parent) : nullptr;
}

bool AddAttribute(SXMLBase& xml, DOMNode* node, const char16_t* name, const SString& value)
{
    return node != nullptr && xml.CreateAttribute(SString(name), value, node);
}
} // namespace

DOMNode* MAppleEventFCP::TrackElement(SXMLBase& xml, DOMNode* parent, const SString& name, const SString& escapedPath,
                                      bool includeFileInfo)
{
    DOMNode* track = AddNode(xml, parent, u"track");
    DOMNode* clipItem = AddNode(xml, track, u"clipitem");
    DOMNode* file = AddNode(xml, clipItem, u"file");
    bool ok = AddAttribute(xml, clipItem, u"id", name + SString(u"1")) &&
              AddAttribute(xml, file, u"id", FromUtf8(WithoutExtension(name.GetMultiByteString())));
    if (includeFileInfo)
        ok = ok && AddValue(xml, file, u"name", name) != nullptr && AddValue(xml, file, u"pathurl", escapedPath) != nullptr;
    ok = ok && AddValue(xml, clipItem, u"enabled", SString(u"TRUE")) != nullptr &&
         AddValue(xml, clipItem, u"locked", SString(u"false")) != nullptr;
    return ok ? track : nullptr;
}

DOMNode* MAppleEventFCP::ClipXMLElement(SXMLBase& xml, DOMNode* parent, const SFileSpec& file)
{
    if (!file.IsLocal())
        return nullptr;
    const std::string path = file.GetNativePath();
    const SString name = FromUtf8(FileURL::LastComponent(FileURL::FromPath(path, false)));
    const SString escapedPath = FromUtf8(FileURL::EncodePath(path));

    DOMNode* clip = AddNode(xml, parent, u"clip");
    bool ok = AddAttribute(xml, clip, u"id", name) &&
              AddValue(xml, clip, u"updatebehavior", SString(u"addifnotfound")) != nullptr &&
              AddValue(xml, clip, u"name", name) != nullptr && AddValue(xml, clip, u"duration", SString(u"1000")) != nullptr;
    DOMNode* rate = AddNode(xml, clip, u"rate");
    ok = ok && AddValue(xml, rate, u"ntsc", SString(u"TRUE")) != nullptr &&
         AddValue(xml, rate, u"timebase", SString(u"30")) != nullptr;
    ok = ok && AddValue(xml, AddNode(xml, clip, u"comments"), u"clipcommenta", SString(u"Tunewright")) != nullptr;
    DOMNode* audio = AddNode(xml, AddNode(xml, clip, u"media"), u"audio");
    ok = ok && TrackElement(xml, audio, name, escapedPath, true) != nullptr &&
         TrackElement(xml, audio, name, escapedPath, false) != nullptr;
    if (!ok)
    {
        if (clip != nullptr)
            xml.Delete(clip);
        return nullptr;
    }
    return clip;
}

std::unique_ptr<SXMLDatabase> MAppleEventFCP::CreateFCPImportXMLDocument(const std::vector<SFileSpec>& filesToImport,
                                                                         const SFileSpec& project)
{
    auto document = std::make_unique<SXMLDatabase>();
    if (!document->CreateDocument(SString(u"xmeml")))
        return nullptr;
    DOMNode* root = xmlDocGetRootElement(document->GetDocument());
    SXMLBase xml(document.get(), root);
    if (!AddAttribute(xml, root, u"version", SString(u"4")) ||
        AddValue(xml, AddNode(xml, root, u"importoptions"), u"createnewproject", SString(u"false")) == nullptr)
        return nullptr;

    const std::unique_ptr<SXMLDatabase> projectXML = CreateXMLDocumentFromFCPProject(project);
    if (projectXML == nullptr)
        return nullptr;
    const std::vector<std::string> known = ProjectMediaPaths(*projectXML, project);

    for (const SFileSpec& file : filesToImport)
    {
        if (!file.IsLocal())
            continue;
        if (std::find(known.begin(), known.end(), file.GetNativePath()) != known.end())
            continue;
        if (ClipXMLElement(xml, root, file) == nullptr)
            return nullptr;
    }
    return document;
}
