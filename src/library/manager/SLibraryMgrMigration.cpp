// Bringing the user's data in from the user-data files of the two earlier product versions.
#include "library/manager/SLibraryMgr.h"

#include <sqlite3.h>

#include "foundation/xml/SXMLBase.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/records/SCueInfo.h"

namespace {

// Matches "true" and "yes" in any case and "1" exactly; every other text, an empty one included,
// counts as false.
bool IsTrueText(const SString& text)
{
    return text.CompareIgnoreCase(SString(u"true")) == 0 || text.CompareIgnoreCase(SString(u"yes")) == 0 ||
           text == SString(u"1");
}

} // namespace

bool SLibraryMgr::MigrateUserDataFromQVR3(const SRunModeInfo* runMode, SResult* result) const
{
    return MigrateUserData(eMigrationQVR3, runMode, result);
}

bool SLibraryMgr::MigrateUserDataFromQVR4(const SRunModeInfo* runMode, SResult* result) const
{
    return MigrateUserData(eMigrationQVR4, runMode, result);
}

// Nothing here is rolled back, and an entry that cannot be taken over is skipped without changing
// the result: once the document is open, the answer is true. A second run skips folders already
// known and keeps notes already there.
bool SLibraryMgr::MigrateUserData(eMigrationType type, const SRunModeInfo* runMode, SResult* result) const
{
    if (type != eMigrationQVR3 && type != eMigrationQVR4)
        return false;
    const bool version4 = type == eMigrationQVR4;
    SFileSpec file = SLocation::Get()->GetFolder(eLibrariesFolder);
    file.SetFileName(version4 ? SString(u"UserData4.sxl") : SString(u"UserData.SXL"));
    // No file means there is nothing to bring in, which counts as success; a file that is there
    // but does not open is a failure.
    if (!file.Exists())
        return true;
    SXMLDatabase document(&file);
    if (!document.Open())
        return false;
    SXMLBase view(&document, xmlDocGetRootElement(document.GetDocument()));

    // Folders: locations that are not known yet are added; version 4 also knew the default one.
    std::vector<DOMNode*> nodes;
    view.Query(version4 ? SString(u"/Libraries/SharedFolders/SharedFolder") : SString(u"/Libraries/SoundFolders/SoundFolder"));
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const SString path = view.GetChildNodeText(node);
        if (path.IsEmpty())
            continue;
        const SFileSpec folder(path, true);
        SLocationInfo known;
        // After a successful query, an id of 0 means the path is unknown. A failed query skips the
        // folder too, since it cannot tell whether the location is there already.
        if (m_Database.QueryLocationByPath(known, folder.GetPath()) != SQLITE_OK || known.GetLocationID() != 0)
            continue;
        // Version 3 folders are all taken as old-style; a version 4 folder is old-style only when
        // its soundFileFolder attribute says so.
        const bool oldStyle = !version4 || IsTrueText(view.GetAttributeString(u"soundFileFolder", node));
        if (!AddSupportFolder(folder, oldStyle, false, runMode, result) || !version4 ||
            !IsTrueText(view.GetAttributeString(u"default", node)))
            continue;
        // AddSupportFolder reports only success, so the new location is read back by its path to
        // learn its id. A read-only location does not become the default.
        SLocationInfo added;
        if (m_Database.QueryLocationByPath(added, folder.GetPath()) == SQLITE_OK && added.GetLocationID() != 0 &&
            !added.IsReadOnly())
            m_Database.SetDefaultLocation(added.GetLocationID());
    }

    // Libraries the user had, in any real format.
    view.Query(u"/Libraries/Library");
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const eFormatType format = StringToFormat(view.GetAttributeString(u"status", node));
        // The range test depends on the order of the eFormatType enumerators. Ownership is only
        // set here: a library outside the range keeps the state it has.
        if (format >= eFormat22k && format <= eFormatLocalAndLocked)
            SetLibOwned(view.GetAttributeString(u"LibID", node).GetLongValue(), true);
    }

    // Favourites and notes; notes the cue has already are kept.
    view.Query(u"/Libraries/Library/Cue");
    view.GetQueryResults(nodes);
    for (DOMNode* node : nodes)
    {
        const long cueId = view.GetAttributeString(u"UID", node).GetLongValue();
        // Only ever set: a cue that is a favourite already stays one, whatever the file says.
        if (view.GetAttributeString(u"favorite", node) == SString(u"Yes"))
            SetFavorite(cueId, true);
        SCueInfo cue;
        if (cueId == -1 || !GetCueFromID(cueId, cue) || cue.GetCueID() <= 0)
            continue;
        DOMNode* notesNode = view.FindOneOf(u"UserNotes", node);
        const SString notes = notesNode != nullptr ? view.GetChildNodeText(notesNode) : SString();
        if (cue.GetUserNotes().IsEmpty() && !notes.IsEmpty())
            SetUserNotes(cueId, notes);
    }
    return true;
}
