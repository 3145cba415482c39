/*
 * Turns a parsed FCPXML document into markers, tracks and placeholder elements of a project.
 * IsFormatRecognized has to succeed before Import, because it stores the file and the document
 * that the later steps query. The version classes override just the XPath set and the version
 * test, so the rest of the path is shared: Select finds the nodes, DoubleFromNode reads their
 * rational times, and OffsetThroughParents lifts those to storyline time. Import then writes the
 * origin record, the editor's markers and the music placeholders, in that order.
 */
#include "project/import/MImporterFCPXXML.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libxml/tree.h>

#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SExternalSourceInfo.h"
#include "project/import/SDocumentImportController.h"
#include "project/import/SHostLinkControl.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"

// The effect queries spell this name out inside their paths, so a change here has to be repeated
// in both query sets.
const SString MImporterFCPXXML::kPlaceholderEffectName(u"Tunewright Music Placeholder");
const SString MImporterFCPXXML::kSourceApplication(u"Final Cut Pro X");

namespace
{
const SString kMImporterFCPXXMLVersion(u"version");
const SString kName(u"name");
const SString kStart(u"start");
const SString kOffset(u"offset");
const SString kDuration(u"duration");
const SString kValue(u"value");
const SString kLane(u"lane");
const SString kId(u"id");
const SString kRef(u"ref");
const SString kSpine(u"spine");
const SString kChapterMarker(u"chapter-marker");
// Appended to the clip's name for its Music Out marker: a clip "Theme" gives "Theme" and "Theme
// end".
const SString kMusicOutSuffix(u" end");

/** The attribute's value; empty when the node is not an element or has no such attribute. */
SString Attribute(const DOMNode* element, const SString& name)
{
    if (element == nullptr || element->type != XML_ELEMENT_NODE)
        return SString();
    // xmlGetProp returns an allocated copy, so the text is converted before xmlFree releases it.
    // The temporary from Utf8 lives until the end of this statement, long enough for the call.
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(Utf8(name).c_str()));
    if (value == nullptr)
        return SString();
    SString text = FromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Tells a missing attribute from an empty one, which Attribute cannot, as it returns empty text
// for both.
bool HasAttribute(const DOMNode* element, const SString& name)
{
    return element != nullptr && element->type == XML_ELEMENT_NODE &&
           xmlHasProp(element, reinterpret_cast<const xmlChar*>(Utf8(name).c_str())) != nullptr;
}

SString ElementName(const DOMNode* element)
{
    return element != nullptr && element->name != nullptr ? FromUtf8(reinterpret_cast<const char*>(element->name))
                                                          : SString();
}

/** The number at the start of the text (sign, digits, one decimal point); 0 when there is none. */
double LeadingNumber(const std::string& text)
{
    // Finds the end of the plain number first, so strtod sees nothing beyond it: "30000s" is cut
    // to "30000", "1.2.3" to "1.2" and "1e5" to "1". A lone sign passes the empty test, but strtod
    // then returns 0 for it.
    size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    bool point = false;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point)))
    {
        point = point || text[end] == '.';
        ++end;
    }
    const std::string number = text.substr(0, end);
    return number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
}

/** A marker element at t on the track with its name, type and subtype. */
void AddMarker(SSeqTrackEdit* track, const STime& t, const SString& name, SElementMarker::eMarkerType type,
               SElementMarker::eMarkerSubType subType)
{
    const SElementPtr element = track->CreateElement(SElementBase::eElementMarker, t);
    // The cast gives null both for a missing element and for one of another type, so one test
    // covers the two.
    auto* marker = dynamic_cast<SElementMarker*>(element.get());
    if (marker == nullptr)
        return;
    marker->SetName(name);
    marker->SetMarkerType(type);
    marker->SetMarkerSubType(subType);
}

/**
    Sets an element's length as the track's length edit and the element's change handling do
    together: the layer tracks drop its old content, it grows or shrinks at its right edge, its
    range follows its duration and the elements after it move out of its way. The import runs
    with change records suspended, so nothing is left for a change handler to finish.
*/
void SetElementLength(SSeqTrackEdit& track, const SElementPtr& element, const STime& length)
{
    // The signed change at the right edge: an element of 4 s that should last 10 s gives 6, one
    // that should last 3 s gives -1. A difference within the tolerance leaves the element and its
    // neighbours untouched.
    const STime d = length - element->GetLength();
    if (std::fabs(d.GetSeconds()) <= STime::kTolerance)
        return;
    track.PropagateLayeredTracks(element.get());
    if (!element->ExtendRight(d))
        return;
    // Takes the duration the element has after the extension, not the requested length, so that
    // range and duration agree. The overlap step comes last because it needs the final right edge.
    element->SetLength(element->GetDuration());
    track.FixElementOverlap(track.GetElementIndex(element));
}
} // namespace

MImporterFCPXXML::MImporterFCPXXML() = default;

MImporterFCPXXML::~MImporterFCPXXML()
{
    Release();
}

void MImporterFCPXXML::Release()
{
    // Gives up this importer's share of the document; a caller that passed the same one to several
    // version classes still holds its own.
    m_pDocument.reset();
    m_File.Reset();
}

const MImporterFCPXXML::Queries& MImporterFCPXXML::GetQueries() const
{
    // Version 1.3 keeps the resources inside the project element. Chapter markers need their own
    // path, since the name test "marker" matches whole element names and so skips
    // "chapter-marker". The static set is built on the first call, which keeps the returned
    // reference valid afterwards.
    static const Queries queries{SString(u"/fcpxml"),
                                 SString(u"/fcpxml/project/sequence"),
                                 SString(u"/fcpxml/project"),
                                 SString(u"/fcpxml/project/sequence/spine//marker"),
                                 SString(u"/fcpxml/project/sequence/spine//chapter-marker"),
                                 SString(u"/fcpxml/project/resources/effect[@name='Tunewright Music Placeholder']"),
                                 SString(u"/fcpxml/project/sequence/spine//video")};
    return queries;
}

bool MImporterFCPXXML::IsAcceptedVersion(const SString& version) const
{
    return version == SString(u"1.3");
}

const MImporterFCPXXML::Queries& MImporterFCPXXML::LibraryQueries()
{
    // Here the resources sit directly below the root, beside the library, so the effect path gets
    // shorter while the others get longer.
    static const Queries queries{
        SString(u"/fcpxml"),
        SString(u"/fcpxml/library/event/project/sequence"),
        SString(u"/fcpxml/library/event/project"),
        SString(u"/fcpxml/library/event/project/sequence/spine//marker"),
        SString(u"/fcpxml/library/event/project/sequence/spine//chapter-marker"),
        SString(u"/fcpxml/resources/effect[@name='Tunewright Music Placeholder']"),
        SString(u"/fcpxml/library/event/project/sequence/spine//video")};
    return queries;
}

const MImporterFCPXXML::Queries& MImporterFCPXXML14::GetQueries() const
{
    return LibraryQueries();
}

bool MImporterFCPXXML14::IsAcceptedVersion(const SString& version) const
{
    return version == SString(u"1.4");
}

const MImporterFCPXXML::Queries& MImporterFCPXXML16::GetQueries() const
{
    return LibraryQueries();
}

bool MImporterFCPXXML16::IsAcceptedVersion(const SString& version) const
{
    // No version is accepted by two of the classes, so the order in which a caller tries them does
    // not change which one imports.
    for (const char16_t* accepted : {u"1.5", u"1.6", u"1.7", u"1.8"})
        if (version == SString(accepted))
            return true;
    return false;
}

bool MImporterFCPXXML::Select(const SString& xpath, std::vector<DOMNode*>& nodes) const
{
    // Cleared before the test, so a failed call leaves an empty list; AddMarkers relies on this
    // when it ignores the result.
    nodes.clear();
    if (!m_pDocument || !m_pDocument->IsOpen())
        return false;
    // True means that an open document was queried, not that something matched, so callers that
    // need a node also test for an empty list. The nodes belong to the document and must not be
    // used after Release.
    m_pDocument->Query(xpath);
    m_pDocument->GetQueryResults(nodes);
    return true;
}

bool MImporterFCPXXML::GetImportOptions(const SBitFlags&)
{
    // Runs before Import, which opens a new link for the imported project; closing afterwards
    // would drop that one. Without an existing link control there is nothing to close.
    if (SHostLinkControl* links = SHostLinkControl::GetExistingInstance())
        links->CloseConnection(SHostLinkControl::kControllerAny);
    return true;
}

bool MImporterFCPXXML::IsFileTypeRecognized(const SFileSpec& file) const
{
    return file.GetLongExtension() == SString(u"fcpxml");
}

std::shared_ptr<SXMLDatabase> MImporterFCPXXML::LoadDocument(const SFileSpec& file, SXMLDatabase::eRefusal* refusal)
{
    // Reset first, so a missing or oversized file returns null with eNone and the caller can tell
    // it from a document that was refused while opening.
    if (refusal != nullptr)
        *refusal = SXMLDatabase::eRefusal::eNone;
    if (!file.IsValid() || !file.Exists() || file.Size() > SDocumentImportController::kMaxImportFileSize)
        return nullptr;
    auto document = std::make_shared<SXMLDatabase>(&file);
    // Both settings have to be in place before Open, which does the reading.
    document->SetTidyXML(true);
    document->SetLogParseErrors(false);
    if (!document->Open())
    {
        // The reason is copied out here because the document object ends with this function.
        if (refusal != nullptr)
            *refusal = document->GetRefusal();
        return nullptr;
    }
    return document;
}

bool MImporterFCPXXML::IsFormatRecognized(const SFileSpec& file)
{
    // Drops the earlier document before the new one is parsed, so the two are not held at once.
    Release();
    return IsFormatRecognized(file, LoadDocument(file));
}

bool MImporterFCPXXML::IsFormatRecognized(const SFileSpec& file, const std::shared_ptr<SXMLDatabase>& document)
{
    Release();
    if (document == nullptr)
        return false;
    // Stored before the test, because Select reads the member; a failed test releases both again.
    m_File = file;
    m_pDocument = document;

    const Queries& queries = GetQueries();
    std::vector<DOMNode*> roots;
    std::vector<DOMNode*> sequences;
    // The order matters: roots[0] is read after the size test has passed. For a version 1.6
    // document the 1.3 and 1.4 classes find the root but stop at its version, and
    // MImporterFCPXXML16 goes on to look for a sequence.
    const bool recognized = Select(queries.root, roots) && roots.size() == 1 &&
                            IsAcceptedVersion(Attribute(roots[0], kMImporterFCPXXMLVersion)) &&
                            Select(queries.sequenceTest, sequences) && !sequences.empty();
    if (!recognized)
        Release();
    return recognized;
}

bool MImporterFCPXXML::Import(SProjectData& project, const SBitFlags& flags, SProjectData::eProjectSaveType& saveType)
{
    SSeqTrack* master = project.GetRootTrack();
    SHostLinkControl* links = SHostLinkControl::GetExistingInstance();
    // Everything that can make the import fail is tested here, before the old tracks are cleared,
    // so a false result leaves the project's tracks as they were.
    if (master == nullptr || links == nullptr || !m_pDocument)
        return false;
    m_bCreatePlaceholders = (flags.m_Flags & kFlagCuratorScratch) == 0;

    master->ClearChildTracks();
    const auto markerTrack = std::dynamic_pointer_cast<SSeqTrackEdit>(
        master->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers, SSeqTrack::kAppend));
    // Without placeholders no lane tracks are created, so the project gets this one audio track
    // instead.
    if (!m_bCreatePlaceholders)
        master->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);

    // The imported project can be sent back to the editor through the extension's link.
    links->CreateCommunication(SHostLinkControl::kControllerFCPX);
    links->SetPluginType(SHostLinkControl::kPluginFCPX);
    links->SetUsingTimeline(m_bCreatePlaceholders);

    SaveProjectInfo(project.GetExternalSourceInfo());
    if (markerTrack != nullptr)
    {
        AddMarkers(markerTrack.get());
        AddAudioPlaceholders(master, markerTrack.get());
    }
    saveType = SProjectData::eSaveTypeFCPX;
    return true;
}

void MImporterFCPXXML::SaveProjectInfo(SExternalSourceInfo* info)
{
    if (info == nullptr)
        return;
    std::vector<DOMNode*> projects;
    // A project without a name attribute leaves the record's name as it was; an empty name
    // attribute does overwrite it.
    if (Select(GetQueries().project, projects) && !projects.empty() && HasAttribute(projects[0], kName))
    {
        m_ProjectName = Attribute(projects[0], kName);
        info->SetProjectName(m_ProjectName);
    }
    if (m_File.IsValid())
        info->SetSourceFile(m_File);
    info->SetSourceApplication(kSourceApplication);
}

void MImporterFCPXXML::AddMarkers(SSeqTrackEdit* markerTrack)
{
    if (markerTrack == nullptr)
        return;
    std::vector<DOMNode*> markers;
    std::vector<DOMNode*> chapters;
    Select(GetQueries().markers, markers);
    Select(GetQueries().chapterMarkers, chapters);
    // The list is not in time order: chapter markers follow the ordinary ones whatever their
    // times.
    markers.insert(markers.end(), chapters.begin(), chapters.end());
    // Added together: a document may hold many markers at one time.
    std::vector<SSeqTrackEdit::Placement> placed;
    // Placement i is built from markers[i], and the callback below uses the same index to find the
    // node again, so the two lists must stay parallel.
    placed.reserve(markers.size());
    for (const DOMNode* element : markers)
        placed.push_back({SElementFactory::Create_static(SElementBase::eElementMarker),
                          OffsetThroughParents(DoubleFromNode(element, kStart), element)});
    // The node list is captured by reference, so the callback must not be kept beyond this
    // function.
    markerTrack->AddElements(placed, [&markers](std::size_t i, SElementBase& element) {
        auto* marker = dynamic_cast<SElementMarker*>(&element);
        if (marker == nullptr)
            return;
        const bool chapter = ElementName(markers[i]).CompareIgnoreCase(kChapterMarker) == 0;
        marker->SetName(Attribute(markers[i], kValue));
        marker->SetMarkerType(SElementMarker::eMarkerPlain);
        marker->SetMarkerSubType(chapter ? SElementMarker::eMarkerChapter : SElementMarker::eMarkerOrdinary);
    });
}

void MImporterFCPXXML::AddAudioPlaceholders(SSeqTrack* masterTrack, SSeqTrackEdit* markerTrack)
{
    if (masterTrack == nullptr || markerTrack == nullptr)
        return;
    std::vector<DOMNode*> effects;
    if (!Select(GetQueries().placeholderEffect, effects) || effects.empty())
        return;
    // Just the first effect of that name counts. An empty id ends the search, as it would
    // otherwise equal the empty ref of an unrelated clip.
    const SString effectId = Attribute(effects[0], kId);
    if (effectId.IsEmpty())
        return;

    // The clips of the placeholder effect, picked by comparing their reference with the id.
    std::vector<DOMNode*> videos;
    Select(GetQueries().videoClips, videos);
    std::vector<DOMNode*> clips;
    for (DOMNode* video : videos)
        if (HasAttribute(video, kRef) && Attribute(video, kRef) == effectId)
            clips.push_back(video);
    if (clips.empty())
        return;

    // Filled before the loop, so that tracks exist in lane order whatever the order of the clips.
    std::map<int, SSeqTrackEdit*> laneMap;
    if (m_bCreatePlaceholders)
        CreateTracksForPlaceholders(masterTrack, clips, laneMap);

    for (const DOMNode* clip : clips)
    {
        // A clip's offset is already in its parent's time, so its own start plays no part. With
        // offset "5s" directly in the spine and duration "6006/2002s", Music In falls at 5 s and
        // Music Out at 8 s.
        const STime start = OffsetThroughParents(DoubleFromNode(clip, kOffset), clip);
        const STime duration = DoubleFromNode(clip, kDuration);
        const SString name = Attribute(clip, kName);
        AddMarker(markerTrack, start, name, SElementMarker::eMarkerMusicIn, SElementMarker::eMarkerPlaceholder);
        SString endName = name;
        endName += kMusicOutSuffix;
        AddMarker(markerTrack, start + duration, endName, SElementMarker::eMarkerMusicOut,
                  SElementMarker::eMarkerPlaceholder);

        int lane = 0;
        // A clip without a lane attribute keeps its marker pair but gets no placeholder element,
        // since there is no track for it.
        if (!m_bCreatePlaceholders || !LaneNumber(clip, lane))
            continue;
        const auto found = laneMap.find(lane);
        if (found == laneMap.end() || found->second == nullptr)
            continue;
        SSeqTrackEdit& track = *found->second;
        const SElementPtr placeholder = track.CreateElement(SElementBase::eElementSmart, start);
        if (placeholder == nullptr)
            continue;
        placeholder->SetName(name);
        // The element was created at the start time and is resized at its right edge, so its start
        // stays in place.
        SetElementLength(track, placeholder, duration);
    }
}

STime MImporterFCPXXML::TimeFromFraction(const SString& text)
{
    if (text.IsEmpty())
        return STime(0.0);
    const std::string bytes = Utf8(text);
    const size_t slash = bytes.find('/');
    // Without a slash the position is npos and substr returns the whole text, so "3600s" gives
    // 3600. "90090/30000s" gives 90090 ÷ 30000 = 3.003 s.
    const double numerator = LeadingNumber(bytes.substr(0, slash));
    if (slash == std::string::npos)
        return STime(numerator);
    const double denominator = LeadingNumber(bytes.substr(slash + 1));
    return STime(denominator != 0.0 ? numerator / denominator : numerator);
}

STime MImporterFCPXXML::DoubleFromNode(const DOMNode* element, const SString& attributeName)
{
    // Zero for a missing attribute lets OffsetThroughParents pass through ancestors that have no
    // start or offset without shifting the time.
    if (!HasAttribute(element, attributeName))
        return STime(0.0);
    return TimeFromFraction(Attribute(element, attributeName));
}

STime MImporterFCPXXML::OffsetThroughParents(STime t, const DOMNode* element)
{
    if (element == nullptr)
        return t;
    // Begins at the parent, because the given time is already expressed in the time that parent
    // sets for its children. Above the root element comes the document node, whose type ends the
    // walk.
    for (const DOMNode* ancestor = element->parent; ancestor != nullptr && ancestor->type == XML_ELEMENT_NODE;
         ancestor = ancestor->parent)
    {
        if (ElementName(ancestor).CompareIgnoreCase(kSpine) == 0)
            break;
        // Start is the local time at the ancestor's left edge, offset the place of that edge one
        // level up. A marker at 12 s in a clip with start 10 s and offset 30 s lands at 12 - 10 +
        // 30 = 32 s.
        t = t - DoubleFromNode(ancestor, kStart) + DoubleFromNode(ancestor, kOffset);
    }
    return t;
}

bool MImporterFCPXXML::LaneNumber(const DOMNode* element, int& lane)
{
    // On false the caller's lane is left unchanged, so the result has to be tested before the
    // number is used.
    if (!HasAttribute(element, kLane))
        return false;
    lane = static_cast<int>(Attribute(element, kLane).GetLongValue());
    return true;
}

void MImporterFCPXXML::CreateTracksForPlaceholders(SSeqTrack* masterTrack, const std::vector<DOMNode*>& clips,
                                                   std::map<int, SSeqTrackEdit*>& laneMap)
{
    if (masterTrack == nullptr)
        return;
    for (const DOMNode* clip : clips)
    {
        int lane = 0;
        // emplace keeps an existing key, so several clips on one lane share one entry. The null
        // value stands until the track is created below.
        if (LaneNumber(clip, lane))
            laneMap.emplace(lane, nullptr);
    }
    // The editor's top lane becomes the first track, so the tracks keep the lanes' order.
    long number = static_cast<long>(laneMap.size());
    // The map sorts lanes upwards, so the reverse walk starts at the highest. Lanes 2, 1 and -1
    // become "Track 3", "Track 2" and "Track 1", in that order.
    for (auto entry = laneMap.rbegin(); entry != laneMap.rend(); ++entry, --number)
    {
        const auto track = masterTrack->CreateChildTrack(SSeqTrackBase::eTrackClassSequence,
                                                         SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
        // The entry stays null and the number still counts down; AddAudioPlaceholders then skips
        // the placeholders of this lane but keeps their markers.
        if (track == nullptr)
            continue;
        SString name;
        name.Format(SString(u"Track %d"), number, 0L, 0L, 0L, 0L);
        track->SetName(name);
        entry->second = dynamic_cast<SSeqTrackEdit*>(track.get());
    }
}
