// The Final Cut Pro events and the exchanges built on them.

#include "project/fcp/MAppleEventFCP.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <filesystem>

#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SPropertyList.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
constexpr long kMAppleEventFCPParamErr = -50;
} // namespace

bool MAppleEventFCP::SetFcpProjectFile(const SFileSpec& project, std::uint32_t eventType)
{
    // Create comes first because the parameters need an event. The chain stops at the first
    // failure, and the same code serves as event class and as destination.
    return Create(eventType, kSignature, kSignature) && SetVersion(kXMLVersion) && SetFile(project, kKeyProject);
}

bool MAppleEventFCP::InitWithProjectForImportToFCP(const SFileSpec& project)
{
    return SetFcpProjectFile(project, kImportXML);
}

bool MAppleEventFCP::InitWithProjectToGetProjectTOC(const SFileSpec& project)
{
    return SetFcpProjectFile(project, kExportTOC);
}

bool MAppleEventFCP::InitWithProjectToGetXMLFromFCP(const SFileSpec& project)
{
    return SetFcpProjectFile(project, kExportXML);
}

bool MAppleEventFCP::InitWithProjectXMLForItem(const SFileSpec& project, const SString& uuid)
{
    return SetFcpProjectFile(project, kExportItem) && SetUuid(uuid);
}

bool MAppleEventFCP::AddXMLDoc(const SXMLDatabase& document)
{
    if (!MayRun(true))
        return false;
    SDataBlock text;
    // Recording the error, rather than just returning false, also blocks a later Send on this
    // event.
    if (!document.ExportXMLString(text))
        return Fail(kMAppleEventFCPParamErr);
    // The block is handed over as pointer and length, so the text needs no terminating zero.
    return PutText(kKeyXML, std::string(static_cast<const char*>(text.GetPtr()), text.GetSize()));
}

bool MAppleEventFCP::SetVersion(double version)
{
    return PutReal(kKeyVersion, version);
}

bool MAppleEventFCP::SetUuid(const SString& uuid)
{
    return PutText(kKeyItem, uuid.GetMultiByteString());
}

std::vector<SString> MAppleEventFCP::CreateProjectArray() const
{
    std::vector<SString> paths;
    // A missing list gives an empty result, and a record without a file reference is skipped, so
    // there may be fewer paths than records.
    if (const MAppleEventValue* list = GetReply().Find(kKeyOpenProjects, MAppleEventValue::Type::list))
        for (const MAppleEventRecord& record : list->list)
            if (const MAppleEventValue* file = record.Find(kKeyProjectFile, MAppleEventValue::Type::file))
                paths.push_back(FromUtf8(file->text));
    return paths;
}

std::string MAppleEventFCP::XmlResults() const
{
    const MAppleEventValue* xml = GetReply().Find(kKeyXML, MAppleEventValue::Type::text);
    return xml != nullptr ? xml->text : std::string();
}

std::optional<std::vector<SString>> MAppleEventFCP::FinalCutProjects()
{
    MAppleEventFCP event;
    // Set before Send, which passes it to the bridge: 300 ticks at 60 a second are 5 seconds.
    event.SetTimeout(kListTimeoutTicks);
    // Only a failed exchange gives no value; a reply that lists no project gives an empty vector,
    // so callers can tell the two apart.
    if (!event.Create(kListProjects, kSignature, kSignature) || !event.Send())
        return std::nullopt;
    return event.CreateProjectArray();
}

// Common tail of the three export functions. The event arrives initialised but not yet sent, and
// null stands alike for a failed send, an empty text and a text that does not parse.
std::unique_ptr<SXMLDatabase> MAppleEventFCP::ParseReply(MAppleEventFCP& event)
{
    if (!event.Send())
        return nullptr;
    const std::string text = event.XmlResults();
    if (text.empty())
        return nullptr;
    // The reply is outside text: the XML layer parses it without loading a DTD, without
    // substituting entities and without the network.
    auto document = std::make_unique<SXMLDatabase>();
    SDataBlock block;
    block.LoadFromPtr(text.data(), text.size());
    if (!document->ImportXMLString(block))
        return nullptr;
    return document;
}

std::unique_ptr<SXMLDatabase> MAppleEventFCP::CreateXMLDocumentFromFCPProject(const SFileSpec& project)
{
    MAppleEventFCP event;
    return event.InitWithProjectToGetXMLFromFCP(project) ? ParseReply(event) : nullptr;
}

std::unique_ptr<SXMLDatabase> MAppleEventFCP::CreateXMLDocumentFromFCPProjectTOC(const SFileSpec& project)
{
    MAppleEventFCP event;
    return event.InitWithProjectToGetProjectTOC(project) ? ParseReply(event) : nullptr;
}

std::unique_ptr<SXMLDatabase> MAppleEventFCP::CreateXMLDocumentFromFCP(const SFileSpec& project, const SString& uuid)
{
    MAppleEventFCP event;
    return event.InitWithProjectXMLForItem(project, uuid) ? ParseReply(event) : nullptr;
}

bool MAppleEventFCP::SendAppleEventToFCP(const SFileSpec& project, const std::vector<SFileSpec>& filesToImport)
{
    // Building the document runs exchanges of its own: the project's XML is fetched, and then the
    // XML of each clip item known only by its uuid. The import event is therefore created only
    // once the document is ready.
    const std::unique_ptr<SXMLDatabase> document = CreateFCPImportXMLDocument(filesToImport, project);
    if (document == nullptr)
        return false;
    MAppleEventFCP event;
    // AddXMLDoc needs the event that the initialiser creates, so the order matters. If the project
    // already holds each of the files, the document is still sent, with just its import options.
    return event.InitWithProjectForImportToFCP(project) && event.AddXMLDoc(*document) && event.Send();
}

SString MAppleEventFCP::FinalCutProVersion()
{
    const std::string bundle = MAppleEventBridge::Installed()->FindApplication(kBundleIdentifier);
    if (bundle.empty())
        return {};
    // Bundles name the file "Info.plist"; a case-sensitive file system needs the exact name.
    const std::filesystem::path contents = std::filesystem::path(bundle) / "Contents";
    for (const char* name : {"info.plist", "Info.plist"})
    {
        // With an error code passed in, a missing or unreachable path reads as "not a regular
        // file" instead of throwing.
        std::error_code error;
        if (!std::filesystem::is_regular_file(contents / name, error))
            continue;
        const auto plist = SPropertyList::ReadFile(contents / name);
        // The first file found decides: if it cannot be read or lacks the version text, the result
        // is empty and the other spelling is not tried.
        if (!plist)
            return {};
        const auto it = plist->find("CFBundleShortVersionString");
        if (it == plist->end() || it->second.AsString() == nullptr)
            return {};
        return FromUtf8(*it->second.AsString());
    }
    return {};
}

bool MAppleEventFCP::IsFinalCutProVersionAtLeast(const std::optional<SString>& wanted)
{
    // If no application is found the version is empty, and the answer is false even when no
    // version is wanted.
    return IsVersionAtLeast(FinalCutProVersion(), wanted);
}

namespace
{
// The integer at the start of a version part, as the system's text-to-integer reading gives it:
// leading blanks, a sign, digits up to the first other character; 0 without digits; clamped.
long PartValue(const std::string& part)
{
    size_t i = 0;
    // The cast matters: bytes of UTF-8 text above 127 may be negative as char, which isspace and
    // isdigit do not accept.
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i])))
        ++i;
    bool negative = false;
    // One sign at most is consumed, so "+-5" finds no digit next and gives 0.
    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';
    long long value = 0;
    // Clamping at each digit to 2147483648 keeps the product far inside long long, however long
    // the number. That limit is one above INT_MAX so that "-2147483648" still reaches INT_MIN,
    // while the positive side is cut to 2147483647 below.
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i)
        value = std::min<long long>(value * 10 + (part[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        return static_cast<long>(std::max<long long>(-value, INT_MIN));
    return static_cast<long>(std::min<long long>(value, INT_MAX));
}

// Splits at each dot and keeps empty parts, which count as 0, so the result has at least one
// element: "7.0.3" gives 7, 0, 3; "7." gives 7, 0; an empty text gives a single 0.
std::vector<long> VersionParts(const SString& version)
{
    std::vector<long> parts;
    const std::string text = version.GetMultiByteString();
    size_t start = 0;
    for (;;)
    {
        const size_t dot = text.find('.', start);
        parts.push_back(PartValue(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos)
            return parts;
        // After a trailing dot this equals the text's length, which find and substr accept; the
        // last part is then empty.
        start = dot + 1;
    }
}
} // namespace

bool MAppleEventFCP::IsVersionAtLeast(const std::optional<SString>& installed, const std::optional<SString>& wanted)
{
    // Tested before the wanted version, so two empty versions give false.
    if (!installed || installed->IsEmpty())
        return false;
    if (!wanted || wanted->IsEmpty())
        return true;
    const std::vector<long> have = VersionParts(*installed);
    const std::vector<long> want = VersionParts(*wanted);
    // The first differing part decides and later ones are not looked at: 7.0.10 is above 7.0.9
    // because 10 > 9 as integers, and 7.0 is above 6.9.9 at its first part.
    for (size_t i = 0; i < have.size() && i < want.size(); ++i)
    {
        if (have[i] < want[i])
            return false;
        if (have[i] > want[i])
            return true;
    }
    // Reached when the common parts are equal. Missing parts do not count as zeros: installed
    // "7.0" fails against wanted "7.0.0", while "7.0.0" satisfies "7.0".
    return have.size() >= want.size();
}
