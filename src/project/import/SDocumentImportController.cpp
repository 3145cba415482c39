#include "project/import/SDocumentImportController.h"

#include <sys/stat.h>

#include <memory>

#include "foundation/messaging/SStSuspendChanges.h"
#include "foundation/xml/SXMLDatabase.h"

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

namespace
{
/** Whether something that is no regular file is there (links followed): a FIFO would block the reader's open. */
bool IsThereButNoRegularFile(const SFileSpec& file)
{
    struct stat info {};
    return file.IsValid() && ::stat(file.GetNativePath().c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

/** Runs an importer's Import with the change records suspended, then lets the project catch up. */
bool RunImport(SImporterBase& importer, SProjectData& project, const SBitFlags& flags,
               SProjectData::eProjectSaveType& saveType)
{
    bool imported = false;
    {
        // One change per element would queue a message per element; the project rebuilds what
        // depends on its content once, as after a project open.
        const SStSuspendChanges quiet;
        imported = importer.Import(project, flags, saveType);
    }
    project.ContentRebuilt();
    return imported;
}
} // namespace

short SDocumentImportController::Import(const SFileSpec& file, const SBitFlags& flags, SProjectData& project,
                                        SProjectData::eProjectSaveType& saveType, SString* reason)
{
    if (reason != nullptr)
        reason->Clear();
    // Outside input: a size no edit reaches, or what is no regular file, is refused before any
    // importer reads a byte.
    if (IsThereButNoRegularFile(file) || file.Size() > kMaxImportFileSize)
        return kErrNotRecognized;

    short result = kErrNotRecognized;

    // The FCPX family: the name first (unless the caller vouches for the kind), then each
    // version class's content test on the one parsed document; the first that knows it imports it.
    if ((flags.m_Flags & SImporterBase::kFlagFCPX) != 0 || MImporterFCPXXML().IsFileTypeRecognized(file))
    {
        SXMLDatabase::eRefusal refusal = SXMLDatabase::eRefusal::eNone;
        const std::shared_ptr<SXMLDatabase> document = MImporterFCPXXML::LoadDocument(file, &refusal);
        if (refusal == SXMLDatabase::eRefusal::eEntities && reason != nullptr)
            *reason = SString(u"It declares XML entities of its own, which no editor's document needs, so it is not read.");
        if (refusal == SXMLDatabase::eRefusal::eAttributes && reason != nullptr)
            *reason = SString(u"One of its elements carries more than 256 attributes, far more than any editor's "
                              u"document holds, so it is not read.");
        MImporterFCPXXML importer13;
        MImporterFCPXXML14 importer14;
        MImporterFCPXXML16 importer16;
        MImporterFCPXXML* chosen = nullptr;
        for (MImporterFCPXXML* importer : {static_cast<MImporterFCPXXML*>(&importer13),
                                           static_cast<MImporterFCPXXML*>(&importer14),
                                           static_cast<MImporterFCPXXML*>(&importer16)})
        {
            if (importer->IsFormatRecognized(file, document))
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
                result = RunImport(*chosen, project, flags, saveType) ? 0 : kErrImportFailed;
        }
    }

    // An Avid marker list: its outcome replaces whatever the FCPX family gave.
    if ((flags.m_Flags & SImporterBase::kFlagAvid) != 0)
    {
        SImporterAvid avid;
        if (!avid.IsFileTypeRecognized(file) || !avid.IsFormatRecognized(file))
        {
            result = kErrNotRecognized;
        }
        else
        {
            result = RunImport(avid, project, flags, saveType) ? 0 : kErrImportFailed;
            if (result != 0 && reason != nullptr)
                *reason = avid.GetError();
        }
    }
    return result;
}
