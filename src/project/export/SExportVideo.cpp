#include "project/export/SExportVideo.h"

#include <algorithm>
#include <filesystem>
#include <functional>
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
constexpr short kCancelled = -128;
// Where the soundtrack's render ends on the movie export's bar, in percent; the movie's
// writing takes the rest, its AAC encoding the first part of that.
constexpr double kRenderEnd = 60.0;
constexpr double kEncodeShare = 0.6;
// The box hears of the progress when its percent changes and at least this often, so its
// window paints and its Cancel answers all along.
constexpr juce::uint32 kShowEveryMilliseconds = 40;

juce::String PathOf(const SFileSpec& file)
{
    return juce::String::fromUTF8(file.GetNativePath().c_str());
}

/**
    The one box of the movie export, from the soundtrack's render until the movie is written:
    the settings' box, or a box of its own with Cancel. Its task names the movie the user
    chose; each step shows its progress on its part of the bar.
*/
class SExportVideoBox
{
public:
    SExportVideoBox(SProgressBoxBase* given, const SFileSpec& movie)
    {
        if (given == nullptr)
        {
            m_pOwn = std::make_unique<SProgressBox>(nullptr, true);
            given = m_pOwn.get();
        }
        m_pBox = given;
        m_pBox->SetTitle(SAppInfo::Get()->GetProductName());
        m_pBox->Begin();
        m_pBox->SetTaskMessage(FromUtf8("Exporting \"") + movie.GetFileName() + FromUtf8("\"..."));
        m_pBox->SetMaximumValue(100);
    }
    ~SExportVideoBox() { m_pBox->Finish(); }
    SExportVideoBox(const SExportVideoBox&) = delete;
    SExportVideoBox& operator=(const SExportVideoBox&) = delete;

    SProgressBoxBase& Box() { return *m_pBox; }
    bool IsCancelled() const { return m_pBox->IsCancelled(); }

    /** Shows a step's share (0 to 1) on its part of the bar, from `from` to `to` percent; false
        once the user cancelled. */
    bool Show(double from, double to, double share)
    {
        const auto percent = static_cast<long>(from + (to - from) * std::clamp(share, 0.0, 1.0));
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (percent != m_lShown || now - m_uShownAt >= kShowEveryMilliseconds)
        {
            m_lShown = percent;
            m_uShownAt = now;
            m_pBox->SetCurrentValue(percent);
        }
        return !m_pBox->IsCancelled();
    }

    /** The progress of an engine step that has the bar from `from` to `to` percent. */
    std::function<bool(double)> Step(double from, double to)
    {
        return [this, from, to](double share) { return Show(from, to, share); };
    }

private:
    std::unique_ptr<SProgressBox> m_pOwn;
    SProgressBoxBase* m_pBox = nullptr;
    long m_lShown = -1;
    juce::uint32 m_uShownAt = 0;
};

/**
    What the soundtrack's render reports to: the first part of the movie's bar. The render's
    writer opens and closes a box of its own steps, names and titles it; here the movie's box
    stays open and keeps its own task, and its Cancel is the render's.
*/
class SExportVideoRenderStep final : public SProgressBoxBase
{
public:
    explicit SExportVideoRenderStep(SExportVideoBox& box) : SProgressBoxBase(nullptr, true), m_Box(box) {}

    void SetTaskMessage(const SString&) override {}
    void SetProgressMessage(const SString& message) override { m_Box.Box().SetProgressMessage(message); }
    void SetMaximumValue(long) override {}
    void SetCurrentValue(long value) override
    {
        // After its finish the writer sets the value of its step's end: the bar stays.
        Follow(m_bFinished ? !m_Box.IsCancelled() : m_Box.Show(0.0, kRenderEnd, static_cast<double>(value) / 100.0));
    }
    void StepCurrentValue() override { Follow(!m_Box.IsCancelled()); }
    void SetBytesTransferred(double) override { Follow(!m_Box.IsCancelled()); }
    void Begin() override { Follow(!m_Box.IsCancelled()); }
    void Finish() override { m_bFinished = true; }

private:
    void Follow(bool goesOn)
    {
        if (!goesOn && !IsCancelled())
            Cancel();
    }

    SExportVideoBox& m_Box;
    bool m_bFinished = false;
};

/** The muxer's three steps, each checked: init, the copy, close (which runs in every case). */
short Mux(const juce::String& audio, const SFileSpec& video, const SFileSpec& movie,
          const AudioToVideoMuxer::Progress& progress, SString* reason)
{
    AudioToVideoMuxer muxer;
    int result = muxer.init(audio, PathOf(video), PathOf(movie));
    if (result == AudioToVideoMuxer::kDone)
        result = muxer.muxSynchronous(progress);
    const int closed = muxer.close();
    if (result == AudioToVideoMuxer::kDone)
        result = closed;
    if (result != AudioToVideoMuxer::kDone && reason != nullptr)
        *reason = SString(muxer.lastError());
    return static_cast<short>(result);
}

/**
    Writes the movie from the soundtrack, its progress on the box's bar from `from` percent to
    the end: the mux alone for a video that takes PCM, else the AAC encoding, then the mux.
*/
short WriteMovie(const SFileSpec& soundtrack, const SFileSpec& video, const SFileSpec& movie, long quality,
                 SExportVideoBox& box, double from, SString* reason)
{
    box.Box().SetProgressMessage(FromUtf8(SExportVideo::kPrepareTask));
    if (!box.Show(from, 100.0, 0.0))
        return kCancelled;
    if (AudioToVideoMuxer::takesPcmAudio(PathOf(video)))
        return Mux(PathOf(soundtrack), video, movie, box.Step(from, 100.0), reason);

    // Every other container gets AAC, encoded into a file of its own that goes afterwards.
    const juce::File aac = CEngineTemporaryFiles::newFile(".mp4");
    if (aac == juce::File())
    {
        if (reason != nullptr)
            *reason = FromUtf8("no temporary folder for the AAC file");
        return 2;
    }
    const double encoded = from + (100.0 - from) * kEncodeShare;
    int error = 0;
    short result = 0;
    if (!AAC_Encoder::encodePCMtoAAC(juce::File(PathOf(soundtrack)), aac, SExportVideo::AacRateFor(quality), error,
                                     box.Step(from, encoded)))
    {
        if (reason != nullptr)
            *reason = FromUtf8(error == AAC_Encoder::kCancelled ? "the export was cancelled"
                                                                : "the soundtrack could not be encoded to AAC");
        result = static_cast<short>(error != 0 ? error : 1);
    }
    else
    {
        result = Mux(aac.getFullPathName(), video, movie, box.Step(encoded, 100.0), reason);
    }
    aac.deleteFile();
    return result;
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
    SExportVideoBox box(settings.m_pProgressBox, movie);
    return WriteMovie(soundtrack, video, movie, settings.m_eQuality, box, 0.0, reason);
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

    // One box from the render's start until the movie is there, naming the movie; its
    // Cancel stops whichever step runs.
    SExportVideoBox box(settings.m_pProgressBox, output);
    SExportVideoRenderStep renderStep(box);
    SProgressBoxBase* const given = settings.m_pProgressBox;
    const SString shownName = settings.m_sShownFileName;
    PrepareSoundtrackRender(settings);
    settings.m_pProgressBox = &renderStep;
    settings.m_sShownFileName = output.GetFileName();
    const short rendered = render ? render(soundtrack, settings) : kFileNotFound;
    settings.m_pProgressBox = given;
    settings.m_sShownFileName = shownName;
    settings.m_lExportType = 2;
    short result = rendered;
    if (rendered == 0 && box.IsCancelled())
        result = kCancelled; // Cancel came as the render ended
    if (result == 0)
        result = WriteMovie(soundtrack, video, output, settings.m_eQuality, box, kRenderEnd, reason);
    else if (reason != nullptr)
        *reason = FromUtf8(result == kCancelled ? "the export was cancelled" : "the soundtrack could not be rendered");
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
