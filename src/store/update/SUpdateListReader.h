#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    Reads the entries of the manager's open document, filters them for this installation and
    says where each entry's files go.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateListReader
{
public:
    explicit SUpdateListReader(SUpdateMgr& mgr);

    /** Fills the list with the entries to install, from the queue file when `local`. */
    bool GetUpdates(std::vector<SUpdateInfo>& list, bool local);
    /** One descriptor per Update element of the open document, in document order; their number. */
    long ReadXMLUpdates(std::vector<SUpdateInfo>& list) const;
    /** Removes from the list, and marks "Discarded" in the document, the entries that do not apply. */
    void DetermineRequiredUpdates(std::vector<SUpdateInfo>& list) const;
    /** The entry's target files; an invalid reference for every target that is refused. */
    void DetermineFileLocations(const SUpdateInfo& entry, std::vector<SFileSpec>& targets) const;
    /** Raises the update version to a successful entry's version. */
    void UpdateVersionNumber(const SUpdateInfo& entry);
    /** Whether one valid target needs the entry (the content rules of the filter). */
    bool TargetNeedsUpdate(const SUpdateInfo& entry, const SFileSpec& target) const;
    bool IsRequired(const SUpdateInfo& entry) const;

private:
    SUpdateMgr& m_Mgr;
};
