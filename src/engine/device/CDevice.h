#pragma once
// One audio output device as the device manager lists it.

#include <vector>

#include "JuceHeader.h"

class CDeviceManager;

/**
    What the preferences and the mixer need to know of one output device, read from the
    toolkit's device when the device manager probed it: its name and type, the names of its
    stereo output pairs, its rates and buffer sizes. It keeps the buffer size to open the
    device with and the buffer size multiplier that goes into the settings when it is chosen.
*/
class CDevice
{
public:
    static constexpr int kDefaultBufferSize = 512;
    static constexpr int kDefaultBufferSizeMultiplier = 4;

    CDevice(juce::AudioIODevice* device, CDeviceManager& manager);
    virtual ~CDevice();

    const juce::String& name() const { return m_name; }
    /** The device type's name ("ALSA", "JACK" or "Virtual"). */
    const juce::String& type() const { return m_type; }
    /** One name per pair of output channels: "<channel 2k> & <channel 2k + 1>". */
    const std::vector<juce::String>& outputPairNames() const { return m_outputPairNames; }
    /** The device's rates, truncated to whole numbers. */
    const std::vector<int>& sampleRates() const { return m_sampleRates; }
    const std::vector<int>& bufferSizes() const { return m_bufferSizes; }
    int defaultBufferSize() const { return m_defaultBufferSize; }
    /** The stereo pair of outputs to play on (0: the first two outputs). */
    int outputPair() const { return m_outputPair; }

    /** The buffer size of the open device when this is it; else the stored one. */
    int currentBufferSize() const;
    /** The buffer size the device is opened with next. */
    int bufferSize() const { return m_bufferSize; }
    void setBufferSize(int size) { m_bufferSize = size; }
    int bufferSizeMultiplier() const { return m_bufferSizeMultiplier; }
    void setBufferSizeMultiplier(int multiplier) { m_bufferSizeMultiplier = multiplier; }

private:
    CDeviceManager& m_manager;
    int m_bufferSize = kDefaultBufferSize;
    int m_bufferSizeMultiplier = kDefaultBufferSizeMultiplier;
    int m_outputPair = 0;
    juce::String m_name;
    juce::String m_type;
    std::vector<juce::String> m_outputPairNames;
    std::vector<int> m_sampleRates;
    std::vector<int> m_bufferSizes;
    int m_defaultBufferSize = 0;

    JUCE_DECLARE_NON_COPYABLE(CDevice)
};
