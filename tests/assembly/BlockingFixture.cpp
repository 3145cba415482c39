/*
 * Writes the given cues to a blocking file in a new temporary folder, opens it, and hands out each
 * cue's blocking from a cache filled on first request. If writing fails, m_File stays null and Cue
 * answers null.
 */
#include "assembly/BlockingFixture.h"

#include <atomic>
#include <unistd.h>

namespace
{
std::filesystem::path NewFolder()
{
    static std::atomic<int> counter{0};
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tw_blocking_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace

BlockingFixture::BlockingFixture(const std::vector<BlxCue>& cues)
    : m_Folder(NewFolder()), m_Path(m_Folder / "Library.BLX")
{
    if (!cues.empty())
        m_FirstId = cues.front().id;
    if (!WriteBlx(m_Path.string(), cues))
        return;
    const SFileSpec file = SFileSpec::FromNativePath(m_Path.string());
    m_File = std::make_unique<SLibraryBlocking>(&file);
    m_Opened = m_File->Open(&file);
}

BlockingFixture::~BlockingFixture()
{
    // Blockings go before the file they were read from, and the file before its folder is deleted.
    m_Cues.clear();
    m_File.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
}

SCueBlockingInfo* BlockingFixture::Cue(long id)
{
    // -1 stands for the first cue given.
    if (id == -1)
        id = m_FirstId;
    auto found = m_Cues.find(id);
    if (found != m_Cues.end())
        return found->second.get();
    if (!m_Opened)
        return nullptr;
    std::unique_ptr<SCueBlockingInfo> blocking = m_File->GetBlocking(id);
    SCueBlockingInfo* result = blocking.get();
    if (blocking)
        m_Cues.emplace(id, std::move(blocking));
    return result;
}
