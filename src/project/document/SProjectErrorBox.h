#pragma once
// The error boxes of the project file's open and save, in words that name the cause and what
// the user can do, each with the failing operation's code and tag.

#include "foundation/files/SFileSpec.h"

/**
    Shows the error box of a project open or save that failed with code, the tag naming the
    operation ("OpSq", "SvSq", "SvEm", "pdOF", "pdSF", "pdE1"): a file that is missing, one
    that is not a project or is damaged, a folder that does not exist or cannot be written, a file in use elsewhere, a
    project that could not be put into its file format; any other code shows the text of its
    own key (SMessageDialogBase::ShowError). The box ends "(Error <code> <tag>)". Main thread.
*/
class SProjectErrorBox
{
public:
    static void Show(long code, const char* tag, const SFileSpec& file);
};
