#include "project/export/SExportVideo.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/session/CEngineTemporaryFiles.h"
#include "engine/video/AAC_Encoder.h"
#include "engine/video/AudioToVideoMuxer.h"
#include "engine/video/CVideoExport.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/types/SResult.h"
#include "project/export/SExportSettings.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
constexpr short kFileNotFound = -43;
constexpr short kCannotReplace = -47;

juce::String PathOf(const SFileSpec& file)
{
    return juce::String::fromUTF8(file.GetNativePath().c_str());
}

/** The settings' progress box, or a box of its own for the scope; shown from construction. */
class SMovieProgress
{
public:
    explicit SMovieProgress(SProgressBoxBase* given)
    {
        if (given == nullptr)
        {
            m_pOwn = std::make_unique<SProgressBox>(nullptr, false);
            given = m_pOwn.get();
        }
        m_pBox = given;
        m_pBox->Begin();
        m_pBox->SetTitle(SAppInfo::Get()->GetProductName());
        m_pBox->SetTaskMessage(FromUtf8(SExportVideo::kPrepareTask));
        m_pBox->SetMaximumValue(100);
        m_pBox->SetCurrentValue(100);
    }
    ~SMovieProgress() { m_pBox->Finish(); }
    SMovieProgress(const SMovieProgress&) = delete;
    SMovieProgress& operator=(const SMovieProgress&) = delete;

private:
    std::unique_ptr<SProgressBox> m_pOwn;
    SProgressBoxBase* m_pBox = nullptr;
};

/** The muxer's three steps, each checked: init, the copy, close (which runs in every case). */
short Mux(const juce::String& audio, const SFileSpec& video, const SFileSpec& movie, SString* reason)
{
    AudioToVideoMuxer muxer;
    int result = muxer.init(audio, PathOf(video), PathOf(movie));
    if (result == AudioToVideoMuxer::kDone)
        result = muxer.muxSynchronous();
    const int closed = muxer.close();
    if (result == AudioToVideoMuxer::kDone)
        result = closed;
    if (result != AudioToVideoMuxer::kDone && reason != nullptr)
        *reason = SString(muxer.lastError());
    return static_cast<short>(result);
}
} // namespace

SFileSpec SExportVideo::TemporarySoundtrack()
{
    const juce::File folder = CEngineTemporaryFiles::folder();
    if (folder == juce::File())
        return {};
    return SFileSpec::FromNativePath(folder.getChildFile(kTemporarySoundtrackName).getFullPathName().toStdString());
}

void SExportVideo::PrepareSoundtrackRender(SExportSettings& settings)
{
    settings.m_bEmbedProject = false;
    settings.m_lExportType = 1;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_bRenderStep = true;
}

SFileSpec SExportVideo::MovieFileFor(const SFileSpec& target, const SFileSpec& video)
{
    SFileSpec movie = target.GetSpecNoFileName();
    if (!movie.IsValid() || !video.IsValid())
        return {};
    SString name = target.GetFileNameNoExtension();
    const SString extension = video.GetFileNameExtension();
    if (!extension.IsEmpty())
        name = name + FromUtf8(".") + extension;
    if (movie.SetFileName(name) != 0)
        return {};
    return movie;
}

double SExportVideo::AacRateFor(long quality)
{
    return static_cast<double>(SExportSettings::SampleRateForQuality(quality));
}

short SExportVideo::MuxSoundtrackIntoVideo(const SFileSpec& soundtrack, const SFileSpec& video, const SFileSpec& movie,
                                           const SExportSettings& settings, SString* reason)
{
    if (!soundtrack.IsValid() || !soundtrack.Exists() || !video.IsValid() || !video.Exists())
    {
        if (reason != nullptr)
            *reason = FromUtf8("the soundtrack or the video is missing");
        return kFileNotFound;
    }
    const SMovieProgress progress(settings.m_pProgressBox);
    if (AudioToVideoMuxer::takesPcmAudio(PathOf(video)))
        return Mux(PathOf(soundtrack), video, movie, reason);

    // Every other container gets AAC, encoded into a file of its own that goes afterwards.
    const juce::File aac = CEngineTemporaryFiles::newFile(".mp4");
    if (aac == juce::File())
    {
        if (reason != nullptr)
            *reason = FromUtf8("no temporary folder for the AAC file");
        return 2;
    }
    int error = 0;
    short result = 0;
    if (!AAC_Encoder::encodePCMtoAAC(juce::File(PathOf(soundtrack)), aac, AacRateFor(settings.m_eQuality), error))
    {
        if (reason != nullptr)
            *reason = FromUtf8("the soundtrack could not be encoded to AAC");
        result = static_cast<short>(error != 0 ? error : 1);
    }
    else
    {
        result = Mux(aac.getFullPathName(), video, movie, reason);
    }
    aac.deleteFile();
    return result;
}

short SExportVideo::ExportMovie(const SFileSpec& target, const SFileSpec& video, SExportSettings& settings,
                                const SoundtrackRender& render, SFileSpec& movie, SString* reason)
{
    const SFileSpec soundtrack = TemporarySoundtrack();
    const SFileSpec output = MovieFileFor(target, video);
    if (!soundtrack.IsValid() || !output.IsValid())
        return kFileNotFound;
    std::error_code ignored;
    std::filesystem::remove(soundtrack.GetNativePath(), ignored);
    if (soundtrack.Exists())
        return kCannotReplace;

    PrepareSoundtrackRender(settings);
    const short rendered = render ? render(soundtrack, settings) : kFileNotFound;
    settings.m_lExportType = 2;
    short result = rendered;
    if (rendered == 0)
        result = MuxSoundtrackIntoVideo(soundtrack, video, output, settings, reason);
    else if (reason != nullptr)
        *reason = FromUtf8("the soundtrack could not be rendered");
    std::filesystem::remove(soundtrack.GetNativePath(), ignored);
    if (result == 0)
        movie = output;
    return result;
}

short SExportVideo::ExtractAudioFromVideo(const SFileSpec& video, const SFileSpec& audio, const SRunModeInfo* runMode)
{
    if (!video.IsValid() || !video.Exists())
        return kFileNotFound;
    if (!audio.IsValid())
        return 2;
    CVideoExport::startup();
    CVideoExport tools([](void*, float, float, juce::String) {}, nullptr);
    int error = 0;
    bool extracted = false;
    if (SRunModeInfo::AllowsMessages(runMode))
    {
        // The box opens only where a window can; the extractor titles it.
        SProgressBox progress(nullptr, true);
        extracted = tools.extractAudio(PathOf(video), PathOf(audio), kExtractRate, error, &progress);
    }
    else
    {
        extracted = tools.extractAudio(PathOf(video), PathOf(audio), kExtractRate, error, nullptr);
    }
    if (extracted)
        return 0;
    return static_cast<short>(error != 0 ? error : 1);
}
