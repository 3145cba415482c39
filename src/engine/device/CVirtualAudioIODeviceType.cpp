/*
 * Keeps one process-wide list of virtual device configurations and turns its entries into devices.
 * The static functions work on that shared registry under its mutex. A type object copies the list
 * when it scans; names, indexes and creation then go by that copy, so a scan must come first and
 * later changes stay unseen until the next one.
 */
#include "engine/device/CVirtualAudioIODeviceType.h"

#include <map>
#include <mutex>

namespace
{
// Counts are kept by name, apart from the list: replacing the devices leaves them, and
// resetDevices clears them.
struct Registry
{
    std::mutex mutex;
    std::vector<CVirtualDeviceConfig> devices{CVirtualDeviceConfig{}};
    std::map<juce::String, int> created;
};

// Built on first use, which the language makes happen once even if several threads arrive
// together.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

void CVirtualAudioIODeviceType::setDevices(std::vector<CVirtualDeviceConfig> devices)
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.devices = std::move(devices);
}

std::vector<CVirtualDeviceConfig> CVirtualAudioIODeviceType::devices()
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.devices;
}

void CVirtualAudioIODeviceType::resetDevices()
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.devices = {CVirtualDeviceConfig{}};
    registry.created.clear();
}

int CVirtualAudioIODeviceType::timesCreated(const juce::String& name)
{
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // Looked up with find, since indexing the map would add an entry for a name merely asked
    // about.
    const auto found = registry.created.find(name);
    return found != registry.created.end() ? found->second : 0;
}

CVirtualAudioIODeviceType::CVirtualAudioIODeviceType() : juce::AudioIODeviceType(kTypeName)
{
}

void CVirtualAudioIODeviceType::scanForDevices()
{
    m_devices = devices();
}

juce::StringArray CVirtualAudioIODeviceType::getDeviceNames(bool wantInputNames) const
{
    juce::StringArray names;
    if (!wantInputNames)
        for (const CVirtualDeviceConfig& device : m_devices)
            names.add(device.name);
    return names;
}

int CVirtualAudioIODeviceType::getDefaultDeviceIndex(bool forInput) const
{
    return forInput || m_devices.empty() ? -1 : 0;
}

int CVirtualAudioIODeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    if (device == nullptr || asInput)
        return -1;
    // Matched by name, so of two devices with the same name the first index is given; an unknown
    // name gives -1.
    return getDeviceNames(false).indexOf(device->getName());
}

bool CVirtualAudioIODeviceType::hasSeparateInputsAndOutputs() const
{
    // Outputs only: the toolkit must not take the output's name for an input.
    return true;
}

juce::AudioIODevice* CVirtualAudioIODeviceType::createDevice(const juce::String& outputDeviceName,
                                                              const juce::String& /*inputDeviceName*/)
{
    for (const CVirtualDeviceConfig& device : m_devices)
    {
        if (device.name != outputDeviceName)
            continue;
        {
            // Counted before whileMade runs, so a probe that does not return has still been
            // counted. The lock ends with this block, which lets whileMade use the static
            // functions without blocking on it.
            Registry& registry = TheRegistry();
            const std::lock_guard<std::mutex> lock(registry.mutex);
            ++registry.created[device.name];
        }
        if (device.whileMade)
            device.whileMade();
        // The toolkit's device types hand out devices it then owns.
        return std::make_unique<CVirtualAudioIODevice>(device).release();
    }
    // The name was not in the last scan.
    return nullptr;
}
