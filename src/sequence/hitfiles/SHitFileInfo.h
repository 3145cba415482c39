#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/**
    One hit file: a short effect in a set folder of the hit-files folder, with the moment inside
    it that should land on the time the user chooses. Both come from the file's name: "Boom
    [250].wav" in the folder "Booms" is the hit file Boom of the set Booms, whose hit lies 0.25 s
    into the sound. The closing bracket may be missing; a name without "[" has its hit at 0.

    Entries are ordered by name only, so a set holds one entry per name.
*/
class SHitFileInfo
{
public:
    SHitFileInfo() = default;
    /** An entry read from the file (see SetFile). */
    explicit SHitFileInfo(const SFileSpec& file);

    /** Stores the file and reads set, name and hit offset from it; nothing for an invalid reference. */
    void SetFile(const SFileSpec& file);

    const STime& GetHitOffset() const { return m_HitOffset; }
    const SFileSpec& GetFile() const { return m_File; }
    const SString& GetSetName() const { return m_SetName; }
    const SString& GetName() const { return m_Name; }

    bool operator<(const SHitFileInfo& other) const { return m_Name < other.m_Name; }

private:
    STime m_HitOffset{0.0};
    SFileSpec m_File;
    SString m_SetName;
    SString m_Name;
};
