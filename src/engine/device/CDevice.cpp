/*
 * Copies a toolkit device's description at construction and keeps no pointer to it, since the
 * probe deletes that device right afterwards.
 */
#include "engine/device/CDevice.h"

#include "engine/device/CDeviceManager.h"

CDevice::CDevice(juce::AudioIODevice* device, CDeviceManager& manager)
    : m_manager(manager), m_name(device->getName()), m_type(device->getTypeName()),
      m_defaultBufferSize(device->getDefaultBufferSize())
{
    const juce::StringArray channels = device->getOutputChannelNames();
    // An odd count still gives its last channel an entry: three channels make two names, the
    // second ending in " & ".
    for (int k = 0; 2 * k < channels.size(); ++k)
        m_outputPairNames.push_back(channels[2 * k] + " & " + channels[2 * k + 1]);
    for (const double rate : device->getAvailableSampleRates())
        m_sampleRates.push_back(static_cast<int>(rate));
    for (const int size : device->getAvailableBufferSizes())
        m_bufferSizes.push_back(size);
}

CDevice::~CDevice() = default;

int CDevice::currentBufferSize() const
{
    // Asking audioDeviceManager() first would create the manager just for this query.
    if (CDeviceManager::hasAudioDeviceManager())
        if (juce::AudioIODevice* open = CDeviceManager::audioDeviceManager().getCurrentAudioDevice())
            if (open->getName() == m_name && open->getTypeName() == m_type)
                return open->getCurrentBufferSizeSamples();
    return m_bufferSize;
}
