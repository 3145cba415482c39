#pragma once
// The engine's audio output devices: listing, choosing, saving the choice.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "JuceHeader.h"
#include "engine/device/CDevice.h"

class CMixerBase;
class SBlacklistDriverBase;

/**
    Lists the output devices through the toolkit's device manager, restores and saves the
    device state in the engine settings ("audioDeviceState"), switches devices and output pairs
    and shows the toolkit's device settings dialog. Message thread.

    The toolkit's device manager is one process-wide object, made on first use and deleted by
    Destroy. It offers the device types that TW_AUDIO_DEVICE or else the engine setting
    "audioDeviceType" names, first choice first, as a comma-separated list of "ALSA", "JACK"
    and "Virtual" (TW_AUDIO_DEVICE=Virtual offers the virtual devices only). Without either,
    the sound card's types come first and "Virtual" last, so a machine without a sound card
    still has a device. The JACK type is made only while a JACK server answers
    (CJackServerProbe), so a machine without one never waits on libjack's retries; a server
    that starts later is offered at the next init.

    A driver blacklist, when set, keeps drivers that crashed the program while they were
    probed out of the list: each driver is recorded before its probe and removed after it, at its
    first probe since the toolkit's device manager was made (a driver that came back then is not
    recorded again by the next manager's probe). A recorded driver is not opened as the default
    device nor from the saved state either.
*/
class CDeviceManager
{
public:
    /** The environment variable that chooses the device types, before the setting. */
    static constexpr const char* kDeviceTypeVariable = "TW_AUDIO_DEVICE";
    /** The engine setting that chooses the device types. */
    static constexpr const char* kDeviceTypeKey = "audioDeviceType";

    /** A manager for the mixer (may be null), whose multiplier, clear and reinit it uses. */
    explicit CDeviceManager(CMixerBase* mixer);
    virtual ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    /** The toolkit's device manager, made on first use. */
    static juce::AudioDeviceManager& audioDeviceManager();
    /** Whether the toolkit's device manager exists. */
    static bool hasAudioDeviceManager();
    /** Deletes the toolkit's device manager, closing its device. */
    static void Destroy();
    /** The device types offered, in order of choice. */
    static juce::StringArray deviceTypeNames();

    /** The blacklist the probes are recorded in; not owned, may be null. */
    void setBlacklist(SBlacklistDriverBase* blacklist) { m_blacklist = blacklist; }

    /**
        Probes every output device of the offered types, then opens the saved device, or the
        default device with 2 outputs and 512-sample buffers. err is 5 when no device is listed
        or none could be opened, else 0. Returns true.
    */
    bool init(int& err);
    /**
        Makes the device current: clears the engine, opens the device with its buffer size and
        output pair, saves the device state and the device's multiplier, and rebuilds the
        engine (its result). A null device only clears the engine. A toolkit error gives its
        text in message, err 5, no open device and false.
    */
    bool setCurrentDevice(CDevice* device, int& err, juce::String& message);
    /** Makes exactly the stereo pair `pair` (outputs 2 × pair and 2 × pair + 1) the setup's outputs. */
    static void setChannels(int pair, juce::AudioDeviceManager::AudioDeviceSetup& setup);
    /**
        Toggles bit index: an on bit is turned off only when more than minimum bits are on; an
        off bit is turned on, first turning off the lowest on bit (the highest when the lowest is
        at or above index) when maximum bits are already on.
    */
    static void flipBit(juce::BigInteger& bits, int index, int minimum, int maximum);

    /** The listed device that is open now, or null. */
    CDevice* currentDevice() const;
    const std::vector<std::unique_ptr<CDevice>>& devices() const { return m_devices; }
    /** Forgets every listed device. */
    void destroyDevices();

    /** The toolkit's device settings dialog "Audio Settings"; the state is saved afterwards. */
    void ShowConfigureDialog();
    /** Tests: called with the dialog's content while it is open, in place of the user; the
        dialog closes afterwards. An empty function restores the user. */
    static void SetConfigureAnswerer(std::function<void(juce::Component&)> answerer);

private:
    void probe(juce::AudioIODeviceType& type, const juce::String& name);
    bool isBlacklisted(const juce::String& name) const;
    /** The name to prefer when no state is saved (empty: the toolkit's default); nothing when
        every device there is is set aside. */
    std::optional<juce::String> defaultDeviceName() const;
    static void saveDeviceState();

    CMixerBase* m_mixer;
    std::vector<std::unique_ptr<CDevice>> m_devices;
    SBlacklistDriverBase* m_blacklist = nullptr;
};
