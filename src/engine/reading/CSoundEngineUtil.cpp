#include "engine/reading/CSoundEngineUtil.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/device/CFileLimitInitializer.h"
#include "engine/reading/CBoundedChunkStream.h"
#include "engine/reading/CSdtwInputStream.h"
#include "foundation/prefs/SPrefs.h"
#include "foundation/system/SToolkitShutdown.h"

namespace
{
// The formats are registered while the manager is made, so that the toolkit's leak counters of
// the format classes come to life inside its construction and are checked only after it is gone.
class BasicFormats : public juce::AudioFormatManager
{
public:
    BasicFormats() { registerBasicFormats(); }
};

BasicFormats& Formats()
{
    static BasicFormats formats;
    return formats;
}

std::mutex s_formatsMutex;

// The engine settings, made by startApp and deleted by closeApp.
std::recursive_mutex s_settingsMutex;
std::unique_ptr<juce::ApplicationProperties> s_mixerProp;
bool s_started = false;

juce::PropertiesFile::Options MixerOptions()
{
    const std::filesystem::path folder = UserPreferencesFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    juce::PropertiesFile::Options options;
    options.applicationName = "TunewrightEngine";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    // An absolute folder name stands in for the toolkit's folders here (/var for all users).
    options.folderName = juce::String::fromUTF8(folder.string().c_str());
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}
} // namespace

void CSoundEngineUtil::startApp()
{
    {
        const std::lock_guard<std::recursive_mutex> lock(s_settingsMutex);
        if (s_started)
            return;
        s_mixerProp = std::make_unique<juce::ApplicationProperties>();
        s_mixerProp->setStorageParameters(MixerOptions());
        // The settings are written and closed with the toolkit at the latest, before its leak
        // counters report.
        SToolkitShutdown::AtShutdown(&s_mixerProp, &CSoundEngineUtil::closeApp);
        getFormatManager();
        s_started = true;
    }
    CFileLimitInitializer::run();
}

bool CSoundEngineUtil::isStarted()
{
    const std::lock_guard<std::recursive_mutex> lock(s_settingsMutex);
    return s_started;
}

juce::AudioFormatManager& CSoundEngineUtil::getFormatManager()
{
    const std::lock_guard<std::mutex> lock(s_formatsMutex);
    BasicFormats& formats = Formats();
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    return formats;
}

std::unique_ptr<juce::AudioFormatReader> CSoundEngineUtil::createReaderFor(std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;
    if (CSdtwInputStream::startsWithMagic(*stream))
        stream = std::make_unique<CSdtwInputStream>(std::move(stream));
    // A damaged chunk length never makes a reader set aside more memory than the file holds.
    stream = CBoundedChunkStream::wrap(std::move(stream), kMaxFileChannels);
    if (stream == nullptr)
        return nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader(getFormatManager().createReaderFor(std::move(stream)));
    if (reader != nullptr && reader->numChannels > kMaxFileChannels)
        return nullptr;
    return reader;
}

juce::PropertiesFile& CSoundEngineUtil::getSettings()
{
    const std::lock_guard<std::recursive_mutex> lock(s_settingsMutex);
    if (!s_started)
        startApp();
    return *s_mixerProp->getCommonSettings(true);
}

void CSoundEngineUtil::closeApp()
{
    {
        const std::lock_guard<std::mutex> lock(s_formatsMutex);
        Formats().clearFormats();
    }
    const std::lock_guard<std::recursive_mutex> lock(s_settingsMutex);
    if (s_mixerProp != nullptr)
        s_mixerProp->closeFiles();
    s_mixerProp.reset();
    s_started = false;
}
