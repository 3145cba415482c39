#include "project/import/SDocumentImportController.h"

#include <memory>

#include "project/import/MImporterFCPXXML.h"
#include "project/import/SImporterAvid.h"

namespace
{
std::unique_ptr<SDocumentImportController>& Instance()
{
    static std::unique_ptr<SDocumentImportController> instance;
    return instance;
}
} // namespace

SDocumentImportController* SDocumentImportController::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SDocumentImportController>();
    return Instance().get();
}

void SDocumentImportController::Destroy()
{
    Instance().reset();
}

short SDocumentImportController::Import(const SFileSpec& file, const SBitFlags& flags, SProjectData& project,
                                        SProjectData::eProjectSaveType& saveType)
{
    short result = kErrNotRecognized;

    // The FCPX family: the name first (unless the caller vouches for the kind), then each
    // version class's content test; the first that knows the document imports it.
    MImporterFCPXXML importer13;
    MImporterFCPXXML14 importer14;
    MImporterFCPXXML16 importer16;
    if ((flags.m_Flags & SImporterBase::kFlagFCPX) != 0 || importer13.IsFileTypeRecognized(file))
    {
        MImporterFCPXXML* chosen = nullptr;
        for (MImporterFCPXXML* importer : {static_cast<MImporterFCPXXML*>(&importer13),
                                           static_cast<MImporterFCPXXML*>(&importer14),
                                           static_cast<MImporterFCPXXML*>(&importer16)})
        {
            if (importer->IsFormatRecognized(file))
            {
                chosen = importer;
                break;
            }
        }
        if (chosen != nullptr)
        {
            if (!chosen->GetImportOptions(flags))
                result = kErrRefused;
            else
                result = chosen->Import(project, flags, saveType) ? 0 : kErrImportFailed;
        }
    }

    // An Avid marker list: its outcome replaces whatever the FCPX family gave.
    if ((flags.m_Flags & SImporterBase::kFlagAvid) != 0)
    {
        SImporterAvid avid;
        if (!avid.IsFileTypeRecognized(file) || !avid.IsFormatRecognized(file))
            result = kErrNotRecognized;
        else
            result = avid.Import(project, flags, saveType) ? 0 : kErrImportFailed;
    }
    return result;
}
