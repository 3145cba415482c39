/*
 * Opens, edits and saves an XML document of cues, and wraps single `Cue` elements in blocking
 * objects. The caller owns each wrapper, but it is built on this document and on a node inside it,
 * not on a copy. Lookups find existing cues, while creating and adding first make sure that the
 * enclosing elements exist.
 */
#include "assembly/blocking/SLibraryBlocking.h"

#include <string>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/XName.h"
#include "foundation/types/SGuid.h"

SLibraryBlocking::SLibraryBlocking(const SFileSpec* file) : SXMLDatabase(file)
{
    InitializeXMLFramework();
}

SLibraryBlocking::~SLibraryBlocking()
{
    // The document is closed while the XML framework is still up, before this object gives the
    // framework back.
    Close();
    TerminateXMLFramework();
}

bool SLibraryBlocking::Open(const SFileSpec* file)
{
    if (SXMLDatabase::Open(file))
        return true;
    // Only an open without a file falls back to an empty document; a named file that fails to open
    // is reported as false.
    if (file == nullptr)
        return CreateDocument(XNAME("Libraries"));
    return false;
}

bool SLibraryBlocking::Save(const SFileSpec* file, bool onlyIfChanged, bool /*wholeDocument*/)
{
    // This edits the open document itself before the base class writes it. Saving to the present
    // path skips the step, as the layer file paths already fit that place.
    if (file != nullptr && !(file->GetPath() == GetFile().GetPath()))
    {
        std::vector<std::unique_ptr<SCueBlockingInfo>> cues;
        GetBlocking(cues);
        for (const auto& cue : cues)
        {
            std::vector<SCueAudioFileInfo> files;
            cue->GetSoundFiles(files);
            cue->SetSoundFiles(files, file);
        }
    }
    return SXMLDatabase::Save(file, onlyIfChanged, false);
}

long SLibraryBlocking::GetBlocking(std::vector<std::unique_ptr<SCueBlockingInfo>>& list) const
{
    list.clear();
    auto* self = const_cast<SLibraryBlocking*>(this);
    // GetAt reads the result of the latest query. All nodes are therefore collected before any
    // blocking object is built on the same document, since a query made meanwhile could replace
    // that result.
    std::vector<DOMNode*> nodes;
    const unsigned long count = Query(XNAME("/Libraries/Library/Cue"));
    for (unsigned long i = 0; i < count; ++i)
        nodes.push_back(GetAt(i));
    for (DOMNode* node : nodes)
        list.push_back(std::make_unique<SCueBlockingInfo>(self, node, nullptr));
    return static_cast<long>(list.size());
}

std::unique_ptr<SCueBlockingInfo> SLibraryBlocking::GetBlocking(long cueId) const
{
    // The id is a number, so the query text cannot be changed by what the catalogue holds.
    const std::string xpath = "/Libraries/Library/Cue[@UID=\"" + std::to_string(cueId) + "\"]";
    // Id 42 gives /Libraries/Library/Cue[@UID="42"]. XNAME would not do here: it keeps one text
    // per place of use, and this text changes with the id.
    DOMNode* node = FindOneOf(XNameText(xpath.c_str()), nullptr);
    if (node == nullptr)
        return nullptr;
    return std::make_unique<SCueBlockingInfo>(const_cast<SLibraryBlocking*>(this), node, nullptr);
}

std::unique_ptr<SCueBlockingInfo> SLibraryBlocking::CreateBlocking(bool withCue)
{
    if (!IsOpen() && !CreateDocument(SString()))
        return nullptr;
    DOMNode* root = FindOneOf(XNAME("/Libraries"), nullptr);
    if (root == nullptr)
        root = CreateNode(XNAME("Libraries"), nullptr);
    if (root == nullptr)
        return nullptr;
    // Each level is looked up before it is created, so repeated calls reuse the same elements.
    DOMNode* library = FindOneOf(XNAME("Library"), root);
    if (library == nullptr)
        library = CreateNode(XNAME("Library"), root);
    // With withCue false the result is null even on success, so null does not mean failure for
    // such a caller.
    if (library == nullptr || !withCue)
        return nullptr;

    DOMNode* cue = CreateNodeWithAttribute(XNAME("Cue"), XNAME("GUID"), SGuid::GetNewGuid(), library);
    if (cue == nullptr || CreateNode(XNAME("Blocking"), cue) == nullptr)
        return nullptr;
    auto blocking = std::make_unique<SCueBlockingInfo>(this, cue, nullptr);
    blocking->SetID(XNAME("0"));
    return blocking;
}

std::unique_ptr<SCueBlockingInfo> SLibraryBlocking::AddBlocking(const SCueBlockingInfo& other)
{
    // The import below attaches its copy under `Library`, so that element has to exist first. The
    // null result is expected here.
    CreateBlocking(false);
    DOMNode* copy = ImportNode(other.GetDefaultNode(), XNAME("/Libraries/Library"));
    if (copy == nullptr)
        return nullptr;
    return std::make_unique<SCueBlockingInfo>(this, copy, nullptr);
}
