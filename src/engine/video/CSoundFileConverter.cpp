#include "engine/video/CSoundFileConverter.h"

#include <filesystem>
#include <system_error>

#include "JuceHeader.h"
#include "engine/video/VideoSoundExtractor.h"
#include "foundation/files/SFolder.h"
#include "foundation/system/SLocation.h"

namespace fs = std::filesystem;

namespace
{
/** Characters of the source's name kept in the converted file's name. */
constexpr int kNameLength = 100;

/** Whether the converted file exists and was written after the source last changed. */
bool IsUpToDate(const std::string& converted, const std::string& source)
{
    std::error_code error;
    if (!fs::is_regular_file(converted, error))
        return false;
    const auto made = fs::last_write_time(converted, error);
    if (error)
        return false;
    const auto changed = fs::last_write_time(source, error);
    return !error && made >= changed;
}
} // namespace

SFileSpec CSoundFileConverter::convertedFolder()
{
    SFileSpec folder = SLocation::Get()->GetFolder(eCommonFolder);
    if (!folder.IsValid() || folder.AppendToPath(SString(juce::String(kFolderName)), true) != 0)
        return {};
    if (!folder.Exists() && !SFolder(folder).CreatePathToFolder())
        return {};
    return folder;
}

SFileSpec CSoundFileConverter::convertedFileFor(const SFileSpec& source)
{
    if (!source.IsValid() || !source.IsLocal())
        return {};
    SFileSpec file = convertedFolder();
    if (!file.IsValid())
        return {};
    // The source's name, made safe as a file name, and a tag of its whole path: the tag keeps
    // the name from ever being "." or ".." and apart from other sources of the same name.
    const juce::String path = juce::String::fromUTF8(source.GetNativePath().c_str());
    const juce::String base = SFileSpecBase::String2ValidFileName(source.GetFileNameNoExtension()).GetJuceString().substring(0, kNameLength);
    const juce::String tag = juce::String::toHexString(static_cast<juce::int64>(path.hashCode64())).paddedLeft('0', 16);
    if (file.SetFileName(SString(base + "-" + tag + ".wav")) != 0)
        return {};
    return file;
}

bool CSoundFileConverter::convertToWav(const SFileSpec& source, SFileSpec& converted, SProgressBoxBase* progress, int& error)
{
    const SFileSpec target = convertedFileFor(source);
    if (!convertInto(source, target, progress, error))
        return false;
    converted = target;
    return true;
}

bool CSoundFileConverter::convertInto(const SFileSpec& source, const SFileSpec& target, SProgressBoxBase* progress,
                                      int& error)
{
    std::error_code status;
    if (!source.IsValid() || !source.IsLocal() || !fs::is_regular_file(source.GetNativePath(), status))
    {
        error = 2;
        return false;
    }
    // A conversion never writes over its source.
    if (!target.IsValid() || !target.IsLocal() || fs::equivalent(source.GetNativePath(), target.GetNativePath(), status))
    {
        error = 2;
        return false;
    }
    if (!IsUpToDate(target.GetNativePath(), source.GetNativePath()))
    {
        VideoSoundExtractor extractor;
        extractor.setProgressBox(progress, {});
        if (!extractor.extractAudio(juce::String::fromUTF8(source.GetNativePath().c_str()),
                                    juce::String::fromUTF8(target.GetNativePath().c_str()), kSampleRate, error))
            return false;
    }
    error = 0;
    return true;
}
