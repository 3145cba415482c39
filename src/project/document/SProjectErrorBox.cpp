#include "project/document/SProjectErrorBox.h"

#include <cstring>

#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileSpecLocks.h"
#include "project/document/SProjectData.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
bool IsSaveTag(const char* tag)
{
    return std::strcmp(tag, "SvSq") == 0 || std::strcmp(tag, "SvEm") == 0;
}

/** The codes of a read that found something other than a project, or a damaged one. */
bool IsUnreadableProject(long code)
{
    switch (code)
    {
    case -2048: // no movie data: neither a project nor a legacy one
    case -2008: // damaged movie data
    case -2004: // no reader takes it
    case -208:
    case -39:   // ended early
    case -36:   // the read failed
    case SProjectData::kErrNoProjectRoot:
    case SProjectData::kErrReadTracks:
        return true;
    default:
        return false;
    }
}
} // namespace

void SProjectErrorBox::Show(long code, const char* tag, const SFileSpec& file)
{
    SMessageDialogBase* box = SMessageDialog::Get();
    const SString name = file.GetFileName();
    if (code == SFileError::kNotFound && !IsSaveTag(tag))
    {
        box->ShowErrorAbout("PR_FILE_NOT_FOUND", code, SString(tag), name);
        return;
    }
    if (code == SFileError::kLocked)
    {
        // An open refused because another process holds the file: another copy of the program,
        // which keeps each project it has open to itself.
        const bool open = std::strcmp(tag, "pdOF") == 0 || std::strcmp(tag, "pdO2") == 0;
        const bool elsewhere = open && !SFileSpecLocks::HeldHere(file.GetNativePath());
        box->ShowErrorAbout(elsewhere ? "PR_FILE_OPEN_IN_ANOTHER_COPY" : "PR_FILE_IN_USE", code, SString(tag), name);
        return;
    }
    if (IsSaveTag(tag))
    {
        if (code == SProjectData::kErrWriteFile)
            box->ShowErrorAbout("PR_SAVE_NOT_WRITTEN", code, SString(tag),
                                SString(file.GetJuceFile().getParentDirectory().getFullPathName()));
        else if (code == SProjectData::kErrCreateDocument || code == SProjectData::kErrWriteSetting ||
                 code == SProjectData::kErrWriteTracks || code == SProjectData::kErrNoProjectRoot)
            box->ShowErrorAbout("PR_SAVE_NOT_PREPARED", code, SString(tag), name);
        else
            box->ShowError(code, SString(tag));
        return;
    }
    if (IsUnreadableProject(code))
        box->ShowErrorAbout("PR_NOT_A_PROJECT", code, SString(tag), name);
    else
        box->ShowError(code, SString(tag));
}
