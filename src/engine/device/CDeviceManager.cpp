#include "engine/device/CDeviceManager.h"

#include <cstdlib>
#include <optional>

#include "engine/session/CEngineTypes.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/device/CJackServerProbe.h"
#include "engine/device/CMixerBase.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/device/SBlacklistDriverBase.h"
#include "foundation/system/SToolkitShutdown.h"

namespace
{
/** The device types the program plays on, in their default order: the sound card's first. */
const juce::StringArray& KnownTypes()
{
    static const juce::StringArray types{"ALSA", "JACK", CVirtualAudioIODeviceType::kTypeName};
    return types;
}

void Log(const char* text)
{
    juce::Logger::writeToLog(text);
}

const juce::String kJack("JACK");

/**
    The device type of that name; null for a name not known, and for JACK while no JACK server
    answers: its scan would open a client through libjack, which retries before it gives up.
*/
std::unique_ptr<juce::AudioIODeviceType> MakeType(const juce::String& name)
{
    if (name == "ALSA")
        return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    if (name == kJack && CJackServerProbe::serverAnswers())
        return std::unique_ptr<juce::AudioIODeviceType>(juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (name == CVirtualAudioIODeviceType::kTypeName)
        return std::make_unique<CVirtualAudioIODeviceType>();
    return nullptr;
}

/** The toolkit's device manager with the device types this program offers, in their order. */
class ToolkitDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        for (const juce::String& name : CDeviceManager::deviceTypeNames())
            if (std::unique_ptr<juce::AudioIODeviceType> type = MakeType(name))
                types.add(type.release());
    }
};

bool HasType(juce::AudioDeviceManager& manager, const juce::String& name)
{
    for (const juce::AudioIODeviceType* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return true;
    return false;
}

std::unique_ptr<juce::AudioDeviceManager> s_audioDeviceManager;
/** The drivers ("type/name") whose probe came back since the toolkit's device manager was made. */
juce::StringArray s_probedDrivers;
} // namespace

CDeviceManager::CDeviceManager(CMixerBase* mixer) : m_mixer(mixer)
{
}

CDeviceManager::~CDeviceManager() = default;

juce::AudioDeviceManager& CDeviceManager::audioDeviceManager()
{
    if (s_audioDeviceManager == nullptr)
    {
        s_audioDeviceManager = std::make_unique<ToolkitDeviceManager>();
        // The manager closes its device and goes with the toolkit, before its leak counters report.
        SToolkitShutdown::AtShutdown(&s_audioDeviceManager, &CDeviceManager::Destroy);
    }
    return *s_audioDeviceManager;
}

bool CDeviceManager::hasAudioDeviceManager()
{
    return s_audioDeviceManager != nullptr;
}

void CDeviceManager::Destroy()
{
    s_audioDeviceManager.reset();
    s_probedDrivers.clear();
}

juce::StringArray CDeviceManager::deviceTypeNames()
{
    juce::String choice;
    if (const char* variable = std::getenv(kDeviceTypeVariable))
        choice = juce::String::fromUTF8(variable);
    if (choice.trim().isEmpty())
        choice = CSoundEngineUtil::getSettings().getValue(kDeviceTypeKey);

    juce::StringArray names;
    for (const juce::String& word : juce::StringArray::fromTokens(choice, ",", ""))
    {
        const int known = KnownTypes().indexOf(word.trim(), true);
        if (known >= 0)
            names.addIfNotAlreadyThere(KnownTypes()[known]);
    }
    return names.isEmpty() ? KnownTypes() : names;
}

void CDeviceManager::destroyDevices()
{
    m_devices.clear();
}

CDevice* CDeviceManager::currentDevice() const
{
    if (!hasAudioDeviceManager())
        return nullptr;
    juce::AudioIODevice* open = audioDeviceManager().getCurrentAudioDevice();
    if (open == nullptr)
        return nullptr;
    for (const auto& device : m_devices)
        if (device->name() == open->getName())
            return device.get();
    return nullptr;
}

void CDeviceManager::probe(juce::AudioIODeviceType& type, const juce::String& name)
{
    // A driver that takes the program down while it is made stays recorded. The record is made
    // around a driver's first probe since the toolkit's device manager was made: the start's
    // several engines each probe every driver, and a driver that came back once is not written
    // down (and synced to disk) again for each of them.
    const juce::String driver = type.getTypeName() + "/" + name;
    const bool record = m_blacklist != nullptr && !s_probedDrivers.contains(driver);
    if (m_blacklist != nullptr && m_blacklist->DriverExists(name))
        return;
    if (record)
        m_blacklist->AddDriver(name);

    std::unique_ptr<juce::AudioIODevice> device(type.createDevice(name, name));
    if (device == nullptr || device->getOutputChannelNames().isEmpty())
    {
        Log("Device Manager no output device");
    }
    else
    {
        Log("Device Manager init found device");
        Log("Device Manager init new device");
        auto listed = std::make_unique<CDevice>(device.get(), *this);
        Log("Device Manager init new device set");
        listed->setBufferSizeMultiplier(m_mixer != nullptr ? m_mixer->bufferSizeMultiplier()
                                                           : CDevice::kDefaultBufferSizeMultiplier);
        Log("Device Manager init new device add");
        m_devices.push_back(std::move(listed));
    }
    Log("Device Manager cleanup found device...");
    device.reset();
    Log("Device Manager cleanup found device done");

    if (record)
        m_blacklist->RemoveDriver(name);
    s_probedDrivers.addIfNotAlreadyThere(driver);
}

bool CDeviceManager::isBlacklisted(const juce::String& name) const
{
    return m_blacklist != nullptr && name.isNotEmpty() && m_blacklist->DriverExists(name);
}

std::optional<juce::String> CDeviceManager::defaultDeviceName() const
{
    // Empty: the toolkit's own default device, unless that driver is set aside; then the first
    // listed device, or nothing at all when no device is listed.
    juce::AudioIODeviceType* type = audioDeviceManager().getCurrentDeviceTypeObject();
    if (type == nullptr)
        return juce::String();
    const juce::String toolkitDefault = type->getDeviceNames(false)[type->getDefaultDeviceIndex(false)];
    if (!isBlacklisted(toolkitDefault))
        return juce::String();
    if (m_devices.empty())
        return std::nullopt;
    return m_devices.front()->name();
}

bool CDeviceManager::init(int& err)
{
    Log("Device Manager init...");
    destroyDevices();
    if (hasAudioDeviceManager())
        audioDeviceManager().closeAudioDevice();

    Log("Device Manager init create audio devices...");
    juce::AudioDeviceManager& manager = audioDeviceManager();
    // A JACK server that started after the device types were made is offered from now on.
    if (!HasType(manager, kJack) && deviceTypeNames().contains(kJack))
        if (std::unique_ptr<juce::AudioIODeviceType> jack = MakeType(kJack))
            manager.addAudioDeviceType(std::move(jack));
    for (juce::AudioIODeviceType* type : manager.getAvailableDeviceTypes())
    {
        if (!KnownTypes().contains(type->getTypeName()))
            continue;
        // The JACK type stays once made; a server that went since is not asked for devices.
        if (type->getTypeName() == kJack && !CJackServerProbe::serverAnswers())
            continue;
        Log("Device Manager init scan for devices");
        type->scanForDevices();
        for (const juce::String& name : type->getDeviceNames(false))
            probe(*type, name);
    }
    Log("Device Manager init create audio devices...done");

    std::unique_ptr<juce::XmlElement> state =
        juce::parseXML(CSoundEngineUtil::getSettings().getValue(CSoundEngineUtil::kAudioDeviceStateKey));
    Log("Device Manager saved audio state check");
    // A driver set aside since it was saved is not opened again.
    if (state != nullptr && isBlacklisted(state->getStringAttribute("audioOutputDeviceName")))
        state.reset();
    if (state != nullptr)
    {
        Log("Device Manager init save audio state");
        // No fallback here: the toolkit's default device could be a driver set aside.
        manager.initialise(0, 2, state.get(), false);
    }
    // A state that names no device the toolkit could open counts as none.
    if (manager.getCurrentAudioDevice() == nullptr)
    {
        Log("Device Manager init config audio state");
        const std::optional<juce::String> preferred = defaultDeviceName();
        if (preferred.has_value())
        {
            Log("Device Manager init audio dev init");
            manager.initialise(0, 2, nullptr, true, *preferred);
            Log("Device Manager init audio dev init 2");
            manager.initialise(0, 2, nullptr, true, *preferred);
            Log("Device Manager init audio dev setup");
            juce::AudioDeviceManager::AudioDeviceSetup setup = manager.getAudioDeviceSetup();
            setup.bufferSize = CDevice::kDefaultBufferSize;
            Log("Device Manager init audio dev setup 2");
            manager.setAudioDeviceSetup(setup, true);
        }
    }

    // The toolkit reports no error when it found nothing to open: look at the device itself.
    if (m_devices.empty() || manager.getCurrentAudioDevice() == nullptr)
    {
        Log("Device Manager init no output devices");
        err = CEngine::noDevice;
    }
    else
    {
        Log("Device Manager init found output devices");
        err = CEngine::noError;
    }
    Log("Device Manager init done");
    return true;
}

bool CDeviceManager::setCurrentDevice(CDevice* device, int& err, juce::String& message)
{
    err = CEngine::noError;
    if (m_mixer != nullptr)
        m_mixer->clearEngine(true);
    if (device == nullptr)
        return true;

    juce::AudioDeviceManager& manager = audioDeviceManager();
    manager.setCurrentAudioDeviceType(device->type(), true);
    juce::String error = manager.initialise(0, 2, nullptr, true, device->name());
    if (error.isEmpty())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup = manager.getAudioDeviceSetup();
        setup.bufferSize = device->bufferSize();
        setChannels(device->outputPair(), setup);
        error = manager.setAudioDeviceSetup(setup, true);
    }
    if (error.isNotEmpty())
    {
        message = error;
        err = CEngine::noDevice;
        return false;
    }

    saveDeviceState();
    if (m_mixer == nullptr)
        return true;
    m_mixer->setMixerBufferSizeMultiplier(device->bufferSizeMultiplier());
    return m_mixer->reinit(true);
}

void CDeviceManager::setChannels(int pair, juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    // Toggling the pair (flipBit) would turn it off when other pairs are on too, or leave two
    // pairs on: the chosen pair alone is what playback needs.
    juce::BigInteger pairs;
    pairs.setBit(juce::jlimit(0, 127, pair));
    setup.useDefaultOutputChannels = false;
    juce::BigInteger channels;
    for (int j = 0; j < 256; ++j)
        channels.setBit(j, pairs[j / 2]);
    setup.outputChannels = channels;
}

void CDeviceManager::flipBit(juce::BigInteger& bits, int index, int minimum, int maximum)
{
    if (bits[index])
    {
        if (bits.countNumberOfSetBits() > minimum)
            bits.clearBit(index);
        return;
    }
    if (bits.countNumberOfSetBits() >= maximum)
    {
        const int lowest = bits.findNextSetBit(0);
        if (lowest >= 0)
            bits.clearBit(lowest >= index ? bits.getHighestBit() : lowest);
    }
    bits.setBit(index);
}

void CDeviceManager::saveDeviceState()
{
    juce::PropertiesFile& settings = CSoundEngineUtil::getSettings();
    const std::unique_ptr<juce::XmlElement> state = audioDeviceManager().createStateXml();
    settings.setValue(CSoundEngineUtil::kAudioDeviceStateKey, state.get());
    settings.saveIfNeeded();
}
