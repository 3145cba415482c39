/*
 * Repairs a file path that no longer leads anywhere by trying the same name in two known folders
 * before asking the user. ResolveAndLocateSpec replaces `file` only on success, and sets
 * `relocated` only when it did so. A choice is stored in the static s_UserSpec, so after one moved
 * file is chosen, others moved to the same folder can be found without another question.
 */
#include "project/locate/SLocatorBase.h"

#include <memory>

#include "foundation/files/SFileErrors.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SFileChooser.h"

SFileSpec SLocatorBase::s_UserSpec;

namespace
{
constexpr long kLocatorBaseDecisionNeeded = 13;

/** The file of that name in the folder of `place`, when such a file exists. */
bool FoundBeside(const SFileSpec& place, const SString& name, SFileSpec& found)
{
    if (!place.IsValid() || name.IsEmpty())
        return false;
    // The place's own file name is swapped for the wanted one: "/a/Film.prj" with "Hit.wav" gives
    // "/a/Hit.wav".
    SFileSpec candidate = place.GetSpecNoFileName();
    if (candidate.SetFileName(name) != SFileError::kNoErr || !candidate.Exists() || !candidate.IsFile())
        return false;
    found = candidate;
    return true;
}

SString LocatePrompt(const SString& name)
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak != nullptr ? pak->GetString("TEXT_LOCATE", name) : name;
}
} // namespace

int SLocatorBase::ResolveAndLocateSpec(SFileSpec& file, const SFileSpec& reference, bool* relocated,
                                       const SRunModeInfo* runMode, SResult* result)
{
    if (relocated != nullptr)
        *relocated = false;
    if (file.IsValid() && file.Exists())
        return SFileError::kNoErr;

    const SString name = file.GetFileName();
    SFileSpec found;
    // The reference folder wins when both folders hold a file of that name, because the second
    // call is then skipped.
    if (FoundBeside(reference, name, found) || FoundBeside(s_UserSpec, name, found))
    {
        file = found;
        if (relocated != nullptr)
            *relocated = true;
        return SFileError::kNoErr;
    }

    if (!SRunModeInfo::AllowsMessages(runMode))
    {
        if (result != nullptr)
            result->m_lErrorCode = kLocatorBaseDecisionNeeded;
        return SFileError::kNotFound;
    }
    SFileChooser chooser;
    const SFileSpec chosen = chooser.ChooseFile(nullptr, LocatePrompt(name));
    if (!chosen.IsValid() || !chosen.Exists() || !chosen.IsFile())
        return SFileError::kNotFound;
    file = chosen;
    s_UserSpec = chosen;
    if (relocated != nullptr)
        *relocated = true;
    return SFileError::kNoErr;
}
