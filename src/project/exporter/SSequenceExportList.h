#pragma once

#include <list>

#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"

class SExportControllerBase;
class SExportSettings;
class SSeqTrack;

/** One file of an export: the range rendered, its track and its file name. */
struct SSequenceExportRange
{
    bool m_bDone = false;        ///< set once the file is written
    SString m_sFileName;         ///< name with extension, no folder
    SRangeTime m_Range;          ///< project time
    SSeqTrack* m_pTrack = nullptr; ///< not owned; none renders the project's root track
};

/**
    The files of one export, rendered in order into one folder by the controller that made the
    list. After each written file the project and the markers are added as the settings ask.
*/
class SSequenceExportList
{
public:
    explicit SSequenceExportList(SExportControllerBase* controller) : m_pController(controller) {}

    /** Appends a range not done yet; the list keeps it (its address stays valid). */
    SSequenceExportRange& AddAnExportRange(const SRangeTime& range, SSeqTrack* track, const SString& fileName);

    /**
        Renders every range. With m_bMakeUnique a name already taken on disk gets "(N)" and the
        range keeps the new name; without it, two ranges of one name in the list still get
        distinct files. The first failure ends the list and is returned (earlier files stay);
        0 when all were written or the list is empty.
    */
    short ExportTheList(SExportSettings& settings);

    /** Each range's file name and length as time code, one line each, for the export dialog. */
    SString GetDescriptionString() const;

    const std::list<SSequenceExportRange>& GetRanges() const { return m_Ranges; }

    SString m_sFolder;
    bool m_bMakeUnique = false;

private:
    std::list<SSequenceExportRange> m_Ranges;
    SExportControllerBase* m_pController;
};
