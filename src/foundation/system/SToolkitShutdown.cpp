#include "foundation/system/SToolkitShutdown.h"

#include <memory>
#include <mutex>
#include <map>

#include "JuceHeader.h"

namespace
{
class ToolkitShutdownRelease;

std::mutex s_ToolkitShutdownLock;
/** The keys whose release waits for the shutdown, with the toolkit's entry that runs it. */
std::map<const void*, ToolkitShutdownRelease*> s_ToolkitShutdownKeys;

/** One release, deleted (and so run) by the toolkit's list of objects deleted at shutdown. */
class ToolkitShutdownRelease final : public juce::DeletedAtShutdown
{
public:
    ToolkitShutdownRelease(const void* key, std::function<void()> release) : m_Key(key), m_Release(std::move(release)) {}
    ~ToolkitShutdownRelease() override
    {
        {
            const std::lock_guard<std::mutex> lock(s_ToolkitShutdownLock);
            s_ToolkitShutdownKeys.erase(m_Key);
        }
        if (m_Release)
            m_Release();
    }
    ToolkitShutdownRelease(const ToolkitShutdownRelease&) = delete;
    ToolkitShutdownRelease& operator=(const ToolkitShutdownRelease&) = delete;

private:
    const void* m_Key;
    std::function<void()> m_Release;
};
} // namespace

void SToolkitShutdown::AtShutdown(const void* key, std::function<void()> release)
{
    const std::lock_guard<std::mutex> lock(s_ToolkitShutdownLock);
    if (s_ToolkitShutdownKeys.contains(key))
        return;
    // The toolkit's list owns the object from its construction and deletes it at shutdown.
    auto entry = std::make_unique<ToolkitShutdownRelease>(key, std::move(release));
    s_ToolkitShutdownKeys.emplace(key, entry.release());
}

void SToolkitShutdown::ReleaseNow(const void* key)
{
    std::unique_ptr<ToolkitShutdownRelease> entry;
    {
        const std::lock_guard<std::mutex> lock(s_ToolkitShutdownLock);
        const auto found = s_ToolkitShutdownKeys.find(key);
        if (found == s_ToolkitShutdownKeys.end())
            return;
        // Taken back from the toolkit's list: deleting it leaves the list and runs the release.
        entry.reset(found->second);
    }
    entry.reset();
}
