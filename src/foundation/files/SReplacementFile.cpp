#include "foundation/files/SReplacementFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/files/SFileErrors.h"

SReplacementFile::SReplacementFile(const SFileSpec& destination) : m_destination(destination)
{
    const std::string path = destination.IsLocal() ? destination.GetNativePath() : std::string();
    if (path.empty() || path == "/")
        return;
    static std::atomic<unsigned> counter{0};
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string name = ".twpart-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    m_temporary = SFileSpec::FromNativePath(folder + name);
    unlink((folder + name).c_str()); // a leftover of a crashed process of the same number
}

SReplacementFile::~SReplacementFile()
{
    Discard();
}

int SReplacementFile::Commit()
{
    if (m_done || !m_temporary.IsValid())
        return SFileError::kBadParam;
    if (rename(m_temporary.GetNativePath().c_str(), m_destination.GetNativePath().c_str()) != 0)
        return SFileError::FromErrno(errno);
    m_done = true;
    return SFileError::kNoErr;
}

void SReplacementFile::Discard()
{
    if (!m_done && m_temporary.IsValid())
        unlink(m_temporary.GetNativePath().c_str());
    m_done = true;
}
