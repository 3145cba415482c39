/*
 * Builds a cue sheet from a project as XML, transforms it with a style sheet and opens the result.
 * ShowReport stores the project and title, asks the subclass for a type and calls GenerateReport,
 * which has AddXML write the document before the transformation starts. AddXML walks the audio
 * elements in time order and uses the contiguity helpers to decide which of them get a block and
 * how long it is. The project pointer, title and block counter are members shared by these steps,
 * so the project must be set before AddXML can succeed.
 */
#include "project/report/SReportControllerBase.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/SDateTime.h"
#include "foundation/time/STimeParser.h"
#include "foundation/xml/SXMLDatabase.h"
#include "foundation/xml/SXSLTProcessor.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "platform/process/UrlOpener.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/dialogs/SMessageDialog.h"

const char* const SReportControllerBase::kViewerAppId = "org.tunewright.ReportViewer";

namespace
{
SString TimeCode(const STime& t)
{
    return STimeParser::GetString(t, eTimeParserConvActualFrameRate, true, false);
}

SString Number(long value)
{
    SString text;
    text.Format(SString(u"%d"), value, 0L, 0L, 0L, 0L);
    return text;
}

/** Removes a file left by an earlier report; a folder or a missing file is left alone. */
void RemoveOldFile(const SFileSpec& file)
{
    // The error_code overloads report a failure without throwing, so a file that cannot be removed
    // does not end the report here. symlink_status looks at the link itself, so a symbolic link is
    // not a regular file and stays.
    std::error_code error;
    const std::filesystem::path path(file.GetNativePath());
    if (!path.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        std::filesystem::remove(path, error);
}

/** One Composer or Publisher node per contributor of the type. */
void AddContributors(SXMLDatabase& document, DOMNode* element, long cueId, SLibSQLDatabase::eContributorType type,
                     const SString& nodeName, const SString& shareName)
{
    std::vector<SString> names;
    std::vector<SString> affiliations;
    std::vector<SString> shares;
    if (!SLibraryMgr::Get()->GetContributors(type, cueId, names, affiliations, shares))
        return;
    // The lists run in parallel and the names set the count. With two names and one share, the
    // second node gets an empty share attribute, so each node carries the same three attributes.
    for (size_t i = 0; i < names.size(); ++i)
    {
        DOMNode* node = document.CreateNode(nodeName, element);
        if (node == nullptr)
            continue;
        document.CreateAttribute(SString(u"name"), names[i], node);
        document.CreateAttribute(SString(u"affiliation"), i < affiliations.size() ? affiliations[i] : SString(), node);
        document.CreateAttribute(shareName, i < shares.size() ? shares[i] : SString(), node);
    }
}
} // namespace

bool SReportControllerBase::ShowReport(SProjectData* project, const SString& title)
{
    if (project == nullptr)
        return false;
    // Both members are set before the dialog runs because AddXML reads them later, and it returns
    // false while m_pProject is null.
    m_pProject = project;
    m_Title = title.IsEmpty() ? SAppInfo::Get()->GetProductName() : title;
    const int type = ShowProjectPropsDlg(project);
    if (type == kReportNone)
        return false;
    return GenerateReport(static_cast<ReportType>(type));
}

SFileSpec SReportControllerBase::ReportFile(const char* name)
{
    SFileSpec file = SLocation::Get()->GetFolder(eDocumentsFolder);
    if (file.IsValid())
        file.AppendToPath(FromUtf8(name));
    return file;
}

SFileSpec SReportControllerBase::StyleSheetFor(ReportType type)
{
    const char* name = type == kReportHTML ? "report.xsl"
                       : type == kReportCueSheet ? "report_cue.xsl"
                       : type == kReportText ? "report_txt.xsl"
                                             : nullptr;
    // The invalid file returned here makes GenerateReport fail before any XML is written.
    if (name == nullptr)
        return SFileSpec();
    SFileSpec file = SLocation::Get()->GetFolder(eResourcesFolder);
    if (file.IsValid())
        file.AppendToPath(FromUtf8(name));
    return file;
}

SFileSpec SReportControllerBase::ResultFileFor(ReportType type)
{
    // Both HTML types share one result file, so making either replaces the report left by the
    // other.
    if (type == kReportHTML || type == kReportCueSheet)
        return ReportFile("report.htm");
    if (type == kReportText)
        return ReportFile("report.txt");
    return SFileSpec();
}

bool SReportControllerBase::GenerateReport(ReportType type)
{
    const SFileSpec xml = ReportFile("report.xml");
    const SFileSpec styleSheet = StyleSheetFor(type);
    const SFileSpec result = ResultFileFor(type);
    RemoveOldFile(xml);
    // The chain stops at the first invalid path, so AddXML runs only when all three files are
    // usable as paths. The earlier result is removed only once the new XML has been written; a
    // failure before that leaves the previous report on disk.
    bool made = xml.IsValid() && styleSheet.IsValid() && result.IsValid() && AddXML(xml);
    if (made)
    {
        RemoveOldFile(result);
        // Success of the transformation is not enough: the result must also exist, since it is
        // opened next.
        made = SXSLTProcessor().Process(xml, styleSheet, result) && result.Exists();
    }
    // A report that was not made is said so; opening would show a missing or an old file.
    if (!made)
    {
        SMessageDialog::Get()->ShowMessage("REPORT_NOT_MADE", SMessageDialogBase::kErrTypeOk,
                                           result.IsValid() ? result.GetFileName() : SString(u"report"));
        return false;
    }
    OpenResult(result);
    return true;
}

void SReportControllerBase::OpenResult(const SFileSpec& result)
{
    if (SProjectData::OpenFileWithApp(result, FromUtf8(kViewerAppId)))
        return;
    // The file is there either way: a report nothing showed says where it is, once the opener
    // has ended without showing it (this object may be gone by then).
    const SString where = FromUtf8(result.GetNativePath());
    platform::GetUrlOpener().OpenThen(Utf8(result.GetURL()), [where](bool opened) {
        if (!opened)
            SMessageDialog::Get()->ShowMessage("REPORT_NOT_SHOWN", SMessageDialogBase::kErrTypeOk, where);
    });
}

bool SReportControllerBase::AddXML(const SFileSpec& file)
{
    if (m_pProject == nullptr)
        return false;
    SXMLDatabase document;
    if (!document.CreateDocument(SString(u"cuesheet")))
        return false;
    DOMNode* root = xmlDocGetRootElement(document.GetDocument());
    document.SetDefaultNode(root);
    document.CreateAttribute(SString(u"Report"), SString(u"1.0"), root);
    document.CreateNodeWithValue(SString(u"title"), SString(u"Cue Sheet"), root);

    DOMNode* properties = document.CreateNode(SString(u"ProjectProperties"), root);
    SDateTime now;
    now.SetCurrentDateTime();
    const SFileSpec& projectFile = m_pProject->GetProjectFile();
    const SFileSpec& video = m_pProject->GetRefVideo();
    document.CreateNodeWithValue(SString(u"Project"), m_Title, properties);
    document.CreateNodeWithValue(SString(u"Date"), now.GetDateTimeString(), properties);
    document.CreateNodeWithValue(SString(u"URL"), projectFile.IsValid() ? projectFile.GetPath() : SString(),
                                 properties);
    document.CreateNodeWithValue(SString(u"ProjectLength"), TimeCode(m_pProject->GetProjectLength()), properties);
    document.CreateNodeWithValue(SString(u"TotalAudioLength"), TimeCode(m_pProject->GetLatestElementEnd()),
                                 properties);
    document.CreateNodeWithValue(SString(u"VideoFile"), video.IsValid() ? video.GetPath() : SString(), properties);
    document.CreateNodeWithValue(SString(u"AdditionalInfo1"), m_pProject->GetAdditionalInfo1(), properties);

    document.CreateNodeWithValue(SString(u"AudioBlocksDescriptionsTitle"), SString(u"Audio Block Descriptions"), root);
    DOMNode* elements = document.CreateNode(SString(u"Elements"), root);

    SElementList all;
    m_pProject->GetAllAudioElementsInProject(all);
    // A cue sheet reads down the project's time: earlier music first, whatever track holds it.
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    // The comparison dereferences both pointers, which is why null entries are erased first. The
    // sort is stable, so elements that start at the same time keep the order in which the project
    // listed them.
    std::stable_sort(all.begin(), all.end(),
                     [](const SElementPtr& a, const SElementPtr& b) { return a->GetStart() < b->GetStart(); });
    // Numbering restarts here, so a second report from the same object begins at 1 again.
    m_ulBlockNumber = 1;
    for (const SElementPtr& element : all)
    {
        if (element == nullptr || element->ElementIsOnLayerTrack())
            continue;
        // With touching elements A, A, B, the first A is listed with the length of both, the
        // second A is skipped and B is listed alone. This test has to come first, because
        // IsFirstElementOfContiguosElements is also true for an element that is merely followed by
        // one of a different file.
        if (!IsElementPartOfSameContiguosElements(element.get()))
            AddXMLElementDescription(element.get(), elements, document, element->GetLength());
        else if (IsFirstElementOfContiguosElements(element.get()))
            AddXMLElementDescription(element.get(), elements, document,
                                     GetContiguousSameElementsLength(element.get()));
    }
    return document.Save(&file, false, true);
}

bool SReportControllerBase::IsElementPartOfSameContiguosElements(SElementBase* element) const
{
    if (element == nullptr)
        return false;
    // One matching neighbour is enough, so the first, middle and last elements of a run all
    // qualify. Source files are compared by pointer, not by path or name.
    const SElementPtr next = element->NextContiguousElement();
    const SElementPtr previous = element->PrevContiguousElement();
    return (next != nullptr && next->GetSourceFile() == element->GetSourceFile()) ||
           (previous != nullptr && previous->GetSourceFile() == element->GetSourceFile());
}

bool SReportControllerBase::IsFirstElementOfContiguosElements(SElementBase* element) const
{
    if (element == nullptr || element->NextContiguousElement() == nullptr)
        return false;
    const SElementPtr previous = element->PrevContiguousElement();
    // The next element's file is not compared here. A true result says only that something follows
    // and that nothing directly before plays the same file, so the caller must already know that
    // the element belongs to a run.
    return previous == nullptr || previous->GetSourceFile() != element->GetSourceFile();
}

STime SReportControllerBase::GetContiguousSameElementsLength(SElementBase* element) const
{
    if (element == nullptr)
        return STime(0.0);
    STime length = element->GetLength();
    // The walk goes forward only and stops at the first gap or change of file. For touching
    // elements of 4, 6 and 5 seconds from one file, the first gives 15 seconds but the second only
    // 11, so the sum covers the run only when asked of its first element.
    for (SElementPtr next = element->NextContiguousElement();
         next != nullptr && next->GetSourceFile() == element->GetSourceFile(); next = next->NextContiguousElement())
        length += next->GetLength();
    return length;
}

void SReportControllerBase::AddXMLElementDescription(SElementBase* element, DOMNode* parent, SXMLDatabase& document,
                                                     STime length)
{
    if (element == nullptr || parent == nullptr)
        return;
    if (length.GetSeconds() == 0.0)
        length = element->GetLength();
    SSoundFile* file = element->GetSourceFile();

    DOMNode* node = document.CreateNode(SString(u"Element"), parent);
    if (node == nullptr)
        return;
    // An element without a source file is still listed, under its own name and with an empty
    // CueID.
    document.CreateAttribute(SString(u"name"), file != nullptr ? file->GetDisplayName() : element->GetName(false), node);
    document.CreateAttribute(SString(u"type"), SElementBase::ElementTypeToString(element->GetType()), node);
    document.CreateAttribute(SString(u"CueID"), file != nullptr ? Number(file->GetCueID()) : SString(), node);
    document.CreateNodeWithValue(SString(u"BlockNumber"), Number(static_cast<long>(m_ulBlockNumber)), node);
    document.CreateNodeWithValue(SString(u"start"), TimeCode(element->GetStart()), node);
    document.CreateNodeWithValue(SString(u"length"), TimeCode(length), node);
    if (file != nullptr)
    {
        if (const auto* cue = dynamic_cast<const SSeqElementSmart*>(element))
        {
            // A negative index is mapped to version 0, so -1 gives the name of the first version.
            // Cast directly, it would become a huge unsigned number.
            const long version = cue->GetVersionIndex();
            document.CreateNodeWithValue(SString(u"variation"),
                                         cue->GetNthVersionName(version < 0 ? 0UL : static_cast<unsigned long>(version)),
                                         node);
        }
        SCueInfo cueInfo;
        // Contributors are added only when the library knows the cue; otherwise the block stays in
        // the report without Composer or Publisher nodes.
        if (SLibraryMgr::Get()->GetCueFromID(file->GetCueID(), cueInfo))
        {
            AddContributors(document, node, file->GetCueID(), SLibSQLDatabase::eContributorComposer,
                            SString(u"Composer"), SString(u"ComposerShare"));
            AddContributors(document, node, file->GetCueID(), SLibSQLDatabase::eContributorPublisher,
                            SString(u"Publisher"), SString(u"PublisherShare"));
        }
    }
    // The early returns above skip this step, so a block that got no node leaves no gap in the
    // numbering.
    ++m_ulBlockNumber;
}
