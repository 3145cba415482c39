#include <unistd.h>

#include <string>

#include "foundation/text/FileText.h"
#include "foundation/files/SFileOps.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/files/SRawFile.h"

using FileText::FromUTF8;
using FileText::ToUTF8;

namespace
{
// The name of the file made and removed to learn whether a folder takes new files.
const char* const kProbeFileName = "VUDuveduRore";
} // namespace


SString SFileSpecBase::String2ValidFileName(const SString& text)
{
    std::string name = ToUTF8(text);
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':')
            c = '-';
    return FromUTF8(name);
}

bool SFileSpecBase::IsInFolder(const SFileSpec& folder) const
{
    if (!folder.IsFolder())
        return false;
    const std::string mine = ToUTF8(GetPath());
    const std::string theirs = ToUTF8(folder.GetPath());
    if (theirs.empty() || mine.compare(0, theirs.size(), theirs) != 0)
        return false;
    // The folder's path must end at a component boundary: /Music/Lib does not hold /Music/Library.
    return mine.size() == theirs.size() || theirs.back() == '/' || mine[theirs.size()] == '/';
}

SString SFileSpecBase::GetLongExtension() const
{
    const std::string name = ToUTF8(GetFileName());
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return SString();
    return FromUTF8(name.substr(dot + 1));
}

bool SFileSpecBase::IsWritable() const
{
    if (!Exists())
        return false;
    const std::string path = ToUTF8(GetPath());
    if (IsFile())
        return access(path.c_str(), W_OK) == 0;
    if (access(path.c_str(), W_OK) != 0)
        return false;
    if (path.find(';') == std::string::npos)
        return true;
    // Some network volumes answer the access test wrongly for such paths: try to make a file.
    SFileSpec probe(GetPath(), true);
    if (probe.SetFileName(FromUTF8(kProbeFileName)) != 0)
        return false;
    probe.MakeUnique();
    SRawFile file(probe, kFilePermReadWrite);
    const bool opened = file.Open(false, probe);
    file.Close();
    if (opened)
        SFileOps(std::vector<SFileSpec>{probe}).Delete();
    return opened;
}

void SFileSpecBase::MakeUnique()
{
    if (!Exists() || !IsFile())
        return;
    const SString base = GetFileNameNoExtension().TrimUniqueSuffix();
    const SString ext = GetFileNameExtension();
    // The whole name is set at once: setting the extension after a name that holds a dot of
    // its own ("Take 1.2(2)") would take the text after that dot for the old extension.
    const std::string suffix = ext.IsEmpty() ? std::string() : "." + ToUTF8(ext);
    for (long n = 2; Exists(); ++n)
    {
        if (SetFileName(FromUTF8(ToUTF8(base) + "(" + std::to_string(n) + ")" + suffix)) != 0)
            return;
    }
}
