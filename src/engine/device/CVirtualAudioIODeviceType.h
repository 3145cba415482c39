#pragma once
// The "Virtual" audio device type: output devices without hardware, for machines without a
// sound card and for tests.

#include <vector>

#include "JuceHeader.h"
#include "engine/device/CVirtualAudioIODevice.h"

/**
    Offers the virtual devices configured process-wide (by default one stereo device,
    "Virtual Output", paced at real time). A scan takes the configuration as it is then; each
    device made is counted by name, so a caller can tell whether a device was probed.
*/
class CVirtualAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* kTypeName = "Virtual";

    /** The devices every scan from now on finds, in order. */
    static void setDevices(std::vector<CVirtualDeviceConfig> devices);
    static std::vector<CVirtualDeviceConfig> devices();
    /** Back to the one default device; the counts of made devices start again at 0. */
    static void resetDevices();
    /** How many devices of that name were made since the last reset. */
    static int timesCreated(const juce::String& name);

    CVirtualAudioIODeviceType();

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    std::vector<CVirtualDeviceConfig> m_devices;

    JUCE_DECLARE_NON_COPYABLE(CVirtualAudioIODeviceType)
};
