#include "engine/reading/CSoundEngineUtil.h"

#include <mutex>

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
} // namespace

juce::AudioFormatManager& CSoundEngineUtil::getFormatManager()
{
    const std::lock_guard<std::mutex> lock(s_formatsMutex);
    BasicFormats& formats = Formats();
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    return formats;
}

void CSoundEngineUtil::closeApp()
{
    const std::lock_guard<std::mutex> lock(s_formatsMutex);
    Formats().clearFormats();
}
