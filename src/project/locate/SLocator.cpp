/*
 * Turns an alias record into the file it names, or returns a code saying why it could not.
 * ResolveAndLocateSoundFile parses the record, gives it the places to search, and falls back to a
 * file chooser when the run allows messages. The remembered file s_UserSpec is the static one of
 * SLocatorBase, so a folder chosen through that class is searched here too.
 */
#include "project/locate/SLocator.h"

#include <memory>

#include "assembly/sound/SStretchSettings.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/text/SText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "media/movie/SAliasRecord.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
constexpr long kDecisionNeeded = 13;

/** The name without its last extension, as the catalogue knows its files. */
SString LocatorWithoutExtension(const SString& name)
{
    // Only a dot after the first character counts: "Theme.v2.wav" gives "Theme.v2", while "Theme"
    // and ".wav" stay whole.
    const long dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(static_cast<unsigned long>(dot)) : name;
}

SString ChoosePrompt(const SString& name)
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak != nullptr ? pak->GetString("PROMPT_CHOOSE_FILE", name) : name;
}
} // namespace

int SLocator::ResolveAndLocateSoundFile(const SDataBlock* alias, bool libraryLookup, bool* aliasChanged,
                                        SFileSpec& out, const SFileSpec& reference, const SRunModeInfo* runMode,
                                        SResult* result)
{
    if (aliasChanged != nullptr)
        *aliasChanged = false;
    SAliasRecord record;
    if (const int code = SAliasRecord::Parse(alias, record); code != SAliasRecord::kNoErr)
        return code;

    SAliasSearchPlaces places;
    places.referenceFile = reference;
    places.lastChosenFile = s_UserSpec;
    // The callback is left unset unless a library lookup was asked for. It succeeds only when the
    // library has the cue and also yields a path for it.
    if (libraryLookup)
        places.libraryLookup = [runMode, result](const SString& targetName, SFileSpec& found) {
            SCueInfo cue;
            return SLibraryMgr::Get()->GetCueFromFileName(LocatorWithoutExtension(targetName), cue) &&
                   cue.GetCueFilePath(found, true, SStretchSettings(), runMode, result);
        };
    // The search fills a local, so `out` keeps the caller's value on every failing return.
    SFileSpec found;
    if (record.Locate(places, found) == SAliasRecord::kNoErr)
    {
        out = found;
        return SFileError::kNoErr;
    }

    if (!SRunModeInfo::AllowsMessages(runMode))
    {
        if (result != nullptr)
            result->m_lErrorCode = kDecisionNeeded;
        return SFileError::kNotFound;
    }
    SFileChooser chooser;
    const SFileSpec chosen = chooser.ChooseFile(nullptr, ChoosePrompt(record.GetTargetName()));
    if (!chosen.IsValid() || !chosen.Exists() || !chosen.IsFile())
        return SFileError::kNotFound;
    out = chosen;
    return SFileError::kNoErr;
}
