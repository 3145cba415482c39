// The project carried inside exported sound files: written after an export, read when the
// user opens such a file as a project.
#include "project/document/SProjectData.h"

#include "foundation/files/SFileErrors.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SEmbedProjectData.h"
#include "project/document/SProjectErrorBox.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
constexpr long kFileInUseReason = 12;

/** The file is in use by another holder: shown unless boxes are off, reason 12 recorded. */
int InUse(const char* tag, const SFileSpec& file, const SRunModeInfo* runMode, SResult* result)
{
    if (SRunModeInfo::AllowsMessages(runMode))
        SProjectErrorBox::Show(SFileError::kLocked, tag, file);
    if (result != nullptr)
        result->m_lErrorCode = kFileInUseReason;
    return SFileError::kLocked;
}
} // namespace

int SProjectData::SaveEmbeddedProj(const SFileSpec& audioFile, const SRunModeInfo* runMode, SResult* result)
{
    if (SFileSpec(audioFile).IsExclusiveUse())
        return InUse("pdE1", audioFile, runMode, result);

    int code = 0;
    {
        SXMLDatabase document;
        code = PrepareProjectForSave(document);
        if (code == 0 && !SEmbedProjectData().WriteProject(document, audioFile))
            code = kErrWriteFile;
        document.Close();
    }
    if (code != 0 && SRunModeInfo::AllowsMessages(runMode))
        SProjectErrorBox::Show(code, "SvEm", audioFile);
    return code;
}

int SProjectData::OpenEmbeddedProj(const SFileSpec& file, eProjectSaveType& saveType, const SRunModeInfo* runMode,
                                   SResult* result)
{
    ClearSummary();
    m_ProjectFile.ReleaseExclusiveUse();
    saveType = eSaveTypeNone;

    if (SFileSpec(file).IsExclusiveUse())
    {
        m_ProjectFile.SetExclusiveUse();
        return InUse("pdO2", file, runMode, result);
    }

    SXMLDatabase document;
    SXMLDatabase::eRefusal refusal = SXMLDatabase::eRefusal::eNone;
    if (!SEmbedProjectData().ReadProject(document, file, &refusal))
    {
        if (refusal != SXMLDatabase::eRefusal::eNone)
        {
            // The sound file is left as it is; its project is not read (see OpenRegProj).
            const bool entities = refusal == SXMLDatabase::eRefusal::eEntities;
            m_ProjectFile.Reset();
            if (SRunModeInfo::AllowsMessages(runMode))
                SMessageDialog::Get()->ShowMessage(entities ? "PR_DECLARES_ENTITIES" : "PR_TOO_MANY_ATTRIBUTES",
                                                   SMessageDialogBase::kErrTypeOk, file.GetFileName());
            return entities ? kErrDeclaresEntities : kErrTooManyAttributes;
        }
        // Nothing was read: the document stays bound to its own file.
        m_ProjectFile.SetExclusiveUse();
        return kErrNoEmbeddedProject;
    }

    // The project is not bound to the sound file: saving it asks for a project file.
    m_ProjectFile.Reset();
    const int code = PostProjectOpen(document, saveType, runMode, result);
    if (code == 0)
        saveType = eSaveTypeEmbedded;
    return code;
}
