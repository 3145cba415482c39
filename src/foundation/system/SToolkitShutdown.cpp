#include "foundation/system/SToolkitShutdown.h"

#include <memory>
#include <mutex>
#include <set>

#include "JuceHeader.h"

namespace
{
std::mutex s_ToolkitShutdownLock;
/** The keys whose release waits for the shutdown. */
std::set<const void*> s_ToolkitShutdownKeys;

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
    {
        const std::lock_guard<std::mutex> lock(s_ToolkitShutdownLock);
        if (!s_ToolkitShutdownKeys.insert(key).second)
            return;
    }
    // The toolkit's list owns the object from its construction and deletes it at shutdown.
    auto entry = std::make_unique<ToolkitShutdownRelease>(key, std::move(release));
    static_cast<void>(entry.release());
}
