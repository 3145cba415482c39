#pragma once

#include <cstdint>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "foundation/xml/SXMLBase.h"

class SElementBase;
class SProjectData;
class SXMLDatabase;

/**
    The cue sheet: the music a project uses, block by block, with composers and publishers,
    for licensing paperwork. The report asks for additional information (the subclass's
    dialog), writes "report.xml" in the user's documents folder, turns it into "report.htm" or
    "report.txt" with one of the program's own style sheets and opens the result.

    Runs of contiguous elements of the same source file on one track are one piece of music
    and are listed once with their summed length; elements on layer tracks are not listed.
    When the report cannot be written or transformed the user is told, and nothing is opened.
    Main thread only.
*/
class SReportControllerBase
{
public:
    enum ReportType : int
    {
        kReportNone = 0,
        kReportHTML = 1,     ///< "report.xsl" → "report.htm"
        kReportCueSheet = 2, ///< "report_cue.xsl" → "report.htm"
        kReportText = 3      ///< "report_txt.xsl" → "report.txt"
    };

    SReportControllerBase() = default;
    SReportControllerBase(const SReportControllerBase&) = delete;
    SReportControllerBase& operator=(const SReportControllerBase&) = delete;
    virtual ~SReportControllerBase() = default;

    /** Asks for the report type (0 cancels). */
    virtual int ShowProjectPropsDlg(SProjectData* project) = 0;

    /**
        Asks, then writes and opens the report; the title defaults to the product name. False
        without a project, when the user cancelled, or when the report could not be made.
    */
    bool ShowReport(SProjectData* project, const SString& title);
    /** Writes the report of the type and opens it; false (the user told) when it could not be made. */
    bool GenerateReport(ReportType type);
    /** Writes the report document of the project to the file; false when it could not be written. */
    bool AddXML(const SFileSpec& file);

    /** Whether the next or the previous contiguous element plays the element's source file. */
    bool IsElementPartOfSameContiguosElements(SElementBase* element) const;
    /** Whether a run of the same source file starts with the element. */
    bool IsFirstElementOfContiguosElements(SElementBase* element) const;
    /** The element's length plus that of the following contiguous elements of its source file. */
    STime GetContiguousSameElementsLength(SElementBase* element) const;
    /** One `Element` under parent; a length of exactly 0 stands for the element's own. */
    void AddXMLElementDescription(SElementBase* element, DOMNode* parent, SXMLDatabase& document, STime length);

    /** The report's files in the documents folder. */
    static SFileSpec ReportFile(const char* name);
    /** The style sheet of a report type in the resources folder; invalid for type 0. */
    static SFileSpec StyleSheetFor(ReportType type);
    /** The result file of a report type in the documents folder; invalid for type 0. */
    static SFileSpec ResultFileFor(ReportType type);

    /** The application identifier the result is opened with when one is configured. */
    static const char* const kViewerAppId;

protected:
    /** Opens the result: a configured viewer first, else the desktop's opener; when the opener
        fails, a box says where the report was written. */
    virtual void OpenResult(const SFileSpec& result);

    SProjectData* m_pProject = nullptr;
    SString m_Title;
    std::uint32_t m_ulBlockNumber = 1;
};
