// The registry's index of hit files: built from the hit-files folder on first use, grown by
// later scans, and the menus and look-ups that answer from it.
#include "sequence/sound/SSoundFileMgr.h"

#include "foundation/files/SFolder.h"
#include "foundation/system/SLocation.h"

void SSoundFileMgr::LoadHitFileInfo()
{
    // Set before the folder is checked, so a missing folder also counts as loaded:
    // EnsureHitFilesLoaded does not try again, and the index stays as it is until LoadHitFileInfo
    // is called directly.
    m_bHitFilesLoaded = true;
    const SFileSpec folder = SLocation::Get()->GetFolder(eHitSoundFilesFolder);
    if (!folder.IsValid() || !folder.IsFolder())
        return;
    std::vector<SFileSpec> files;
    SFolder(folder).GetFiles(files, true);
    // Each scan passes on all matching files, including those indexed by an earlier scan; telling
    // known files from new ones is left to AddHitFile.
    SFileSpecExtensionFilter({SString(u"sds"), SString(u"wav"), SString(u"wave"), SString(u"aif"), SString(u"aiff")})
        .Filter(files);
    // Entries of files that disappeared stay: the index only grows.
    for (const SFileSpec& file : files)
        m_HitFiles.AddHitFile(file);
}

void SSoundFileMgr::EnsureHitFilesLoaded()
{
    if (!m_bHitFilesLoaded)
        LoadHitFileInfo();
}

bool SSoundFileMgr::IsHitFilesAvailable()
{
    // Even this plain question can scan the folder when it is the first use of the index.
    EnsureHitFilesLoaded();
    return !m_HitFiles.IsEmpty();
}

void SSoundFileMgr::GetHitFileFolderMenuItems(std::vector<SMenuItemInfo>& items)
{
    EnsureHitFilesLoaded();
    items.clear();
    std::vector<SString> names;
    m_HitFiles.GetSubDirectoryNames(names);
    for (const SString& name : names)
    {
        SMenuItemInfo item;
        item.m_Text = name;
        // The entry carries only the set's name; the files inside come from GetHitFilesMenuItems,
        // called with that name.
        item.m_bSubMenu = true;
        items.push_back(item);
    }
}

void SSoundFileMgr::GetHitFilesMenuItems(const SString& setName, std::vector<SMenuItemInfo>& items)
{
    EnsureHitFilesLoaded();
    // Cleared before the look-up, so an unknown set leaves an empty list, not the caller's old
    // entries.
    items.clear();
    const SHitFileCollection::HitFileSet* set = m_HitFiles.GetHitFileSet(setName);
    if (set == nullptr)
        return;
    for (const SHitFileInfo& entry : *set)
    {
        SMenuItemInfo item;
        item.m_Text = entry.GetName();
        items.push_back(item);
    }
}

bool SSoundFileMgr::GetHitFileInfo(const SString& setName, const SString& name, SHitFileInfo& info)
{
    EnsureHitFilesLoaded();
    return m_HitFiles.GetHitFileInfo(setName, name, info);
}

bool SSoundFileMgr::GetHitFileInfo(const SFileSpec& file, SHitFileInfo& info)
{
    EnsureHitFilesLoaded();
    return m_HitFiles.GetHitFileInfo(file, info);
}

bool SSoundFileMgr::GetNextHitFileInfo(const SFileSpec& file, SHitFileInfo& info)
{
    EnsureHitFilesLoaded();
    SHitFileInfo entry;
    // The result is ignored on purpose of the next step: the successor is sought from the file
    // stored in the entry, which stays default-constructed if nothing fills it, and that second
    // look-up alone decides the return value.
    m_HitFiles.GetHitFileInfo(file, entry);
    return m_HitFiles.GetNextHitFileInfo(entry.GetFile(), info);
}
