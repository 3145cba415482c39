/*
 * Splits a file's name at the first bracket into entry name and hit offset, with the folder giving
 * the set name.
 */
#include "sequence/hitfiles/SHitFileInfo.h"

#include <string>

SHitFileInfo::SHitFileInfo(const SFileSpec& file)
{
    SetFile(file);
}

void SHitFileInfo::SetFile(const SFileSpec& file)
{
    if (!file.IsValid())
        return;
    m_File = file;
    m_SetName = file.GetParentName();

    // "Name [ms]": the name before the first "[", the milliseconds after it up to an optional "]".
    const std::u16string base = file.GetFileNameNoExtension().GetStringRef();
    const size_t bracket = base.find(u'[');
    if (bracket == std::u16string::npos)
    {
        m_Name = SString(base);
        m_HitOffset = STime(0.0);
        return;
    }
    std::u16string offset = base.substr(bracket + 1);
    if (!offset.empty() && offset.back() == u']')
        offset.pop_back();
    // "Boom [1500" without its closing bracket gives 1500 / 1000.0 = 1.5 s.
    m_HitOffset = STime(static_cast<double>(SString(offset).GetLongValue()) / 1000.0);

    std::u16string name = base.substr(0, bracket);
    // Drops the spaces before the bracket, so "Boom [250]" is found under "Boom", not "Boom ".
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    m_Name = SString(name);
}
