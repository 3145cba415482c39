#include "project/exporter/SSequenceExportList.h"

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "project/export/SExportNaming.h"
#include "project/exporter/SExportControllerBase.h"

SSequenceExportRange& SSequenceExportList::AddAnExportRange(const SRangeTime& range, SSeqTrack* track,
                                                            const SString& fileName)
{
    SSequenceExportRange& added = m_Ranges.emplace_back();
    added.m_Range = range;
    added.m_pTrack = track;
    added.m_sFileName = fileName;
    return added;
}

short SSequenceExportList::ExportTheList(SExportSettings& settings)
{
    if (m_Ranges.empty() || m_pController == nullptr)
        return 0;

    // Two ranges of one name (two tracks called alike) must not write into one file.
    std::vector<SString> names;
    for (const SSequenceExportRange& range : m_Ranges)
        names.push_back(range.m_sFileName);
    SExportNaming::MakeNamesUnique(names);
    auto name = names.begin();
    for (SSequenceExportRange& range : m_Ranges)
        range.m_sFileName = *name++;

    for (SSequenceExportRange& range : m_Ranges)
    {
        SFileSpec target;
        if (target.SetPathAndFileName(m_sFolder, range.m_sFileName) != 0)
            return SExportControllerBase::kErrBadRequest;
        if (m_bMakeUnique)
        {
            target.MakeUnique();
            if (target.GetFileName() != range.m_sFileName)
                range.m_sFileName = target.GetFileName();
        }

        // A cancelled render never gave its file the target's name, so whatever file had
        // that name before is still there and stays.
        const short code = m_pController->ExportRange(SBitFlags(0), range.m_Range, target, range.m_pTrack, settings);
        if (code != 0)
            return code;
        range.m_bDone = true;
        m_pController->AddBesideFile(target, range.m_pTrack, range.m_Range, settings);
    }
    return 0;
}
