// The movie export's sound replacement against the ffmpeg command, and the video view's decoder.
//
// Generated at start with ffmpeg: a 60 s 1080p H.264 video with its own stereo sound (libx264,
// 8 Mbit/s) and a 60 s soundtrack WAV (48 kHz, 16-bit stereo); for the memory comparison also a
// 10-minute video made of ten copies of the first (stream copy) and a 10-minute soundtrack.
//
// Ours is the export's path for an MP4: the soundtrack encoded to AAC with the native encoder
// (AAC_Encoder), then copy-muxed with the video's picture (AudioToVideoMuxer). Theirs is
//     ffmpeg -i video -i audio.wav -map 0:v -map 1:a -c:v copy -c:a aac out.mp4
// Google Benchmark times both and the decoder (frames per second, every frame of the 60 s
// video in order, converted to images), beside the ffmpeg command decoding the same stream to
// the same pixels. Then a table runs ours (this program's one-mux child) and the ffmpeg command
// as whole processes pinned to one core (TW_BENCH_CORE), alternately, and gives the medians of
// TW_BENCH_RUNS runs (default 5) and the peak memory of each (/usr/bin/time -v), for the 60 s
// and the 10-minute video. Last, the docked video panel playing the first 500 pictures of the
// 60 s video, each decoded and painted on the screen (run it under xvfb-run), as a whole process
// beside ffmpeg decoding the same pictures to raw RGB. TW_BENCH_KEEP=1 keeps the generated files.
#include <benchmark/benchmark.h>
#include <unistd.h>

extern "C"
{
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "VideoPanelPlayback.h"
#include "engine/video/AAC_Encoder.h"
#include "engine/video/AudioToVideoMuxer.h"
#include "engine/video/CVideoDecoder.h"
#include "platform/process/Process.h"
#include "support/AudioFixture.h"

namespace
{
namespace fs = std::filesystem;

constexpr int kComparisonRuns = 5;
/** The pictures the panel's playback steps through. */
constexpr int kPanelFrames = 500;

struct Files
{
    std::string folder;
    std::string video60;
    std::string sound60;
    std::string video600;
    std::string sound600;
};

const Files& Generated()
{
    static const Files files = [] {
        Files made;
        made.folder = (fs::temp_directory_path() / ("tw-bench-video-" + std::to_string(getpid()))).string();
        fs::create_directories(made.folder);
        made.video60 = made.folder + "/video60.mp4";
        made.sound60 = made.folder + "/sound60.wav";
        made.video600 = made.folder + "/video600.mp4";
        made.sound600 = made.folder + "/sound600.wav";
        std::string out, err;
        std::fprintf(stderr, "making the 60 s 1080p video...\n");
        platform::RunProgram("/usr/bin/ffmpeg",
                             {"-hide_banner", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc2=size=1920x1080:rate=25:duration=60", "-f", "lavfi", "-i",
                              "sine=f=220:r=48000:d=60", "-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M",
                              "-pix_fmt", "yuv420p", "-g", "50", "-c:a", "aac", "-ac", "2", made.video60},
                             &out, &err);
        if (!err.empty())
            std::fprintf(stderr, "ffmpeg: %s\n", err.c_str());
        platform::RunProgram("/usr/bin/ffmpeg",
                             {"-hide_banner", "-nostdin", "-v", "error", "-y", "-stream_loop", "9", "-i", made.video60,
                              "-c", "copy", made.video600},
                             &out, &err);
        const auto music = [](long frame, int channel) {
            const double t = frame / 48000.0;
            return static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * (330.0 + 110.0 * channel) * t) *
                                      (0.6 + 0.4 * std::sin(t * 2.0)));
        };
        WriteAudioFile(made.sound60, AudioFileKind::Wav, 48000.0, 2, 60L * 48000, music);
        WriteAudioFile(made.sound600, AudioFileKind::Wav, 48000.0, 2, 600L * 48000, music);
        return made;
    }();
    return files;
}

/** The export's path: encode to AAC beside the output, mux, delete the AAC file. */
bool OursMux(const std::string& audio, const std::string& video, const std::string& output)
{
    const std::string aac = output + ".m4a";
    int error = 0;
    if (!AAC_Encoder::encodePCMtoAAC(juce::File(juce::String::fromUTF8(audio.c_str())),
                                     juce::File(juce::String::fromUTF8(aac.c_str())), 48000.0, error))
        return false;
    AudioToVideoMuxer muxer;
    int result = muxer.init(juce::String::fromUTF8(aac.c_str()), juce::String::fromUTF8(video.c_str()),
                            juce::String::fromUTF8(output.c_str()));
    if (result == 0)
        result = muxer.muxSynchronous();
    const int closed = muxer.close();
    fs::remove(aac);
    return result == 0 && closed == 0;
}

std::vector<std::string> FfmpegArgs(const std::string& audio, const std::string& video, const std::string& output)
{
    return {"-hide_banner", "-nostdin", "-v", "error", "-y", "-i", video, "-i", audio, "-map", "0:v",
            "-map", "1:a", "-c:v", "copy", "-c:a", "aac", output};
}

bool FfmpegMux(const std::string& audio, const std::string& video, const std::string& output)
{
    std::string out, err;
    fs::remove(output);
    return platform::RunProgram("/usr/bin/ffmpeg", FfmpegArgs(audio, video, output), &out, &err) && fs::exists(output);
}

void BM_OursMux60(benchmark::State& state)
{
    const Files& files = Generated();
    for (auto _ : state)
        if (!OursMux(files.sound60, files.video60, files.folder + "/ours.mp4"))
            state.SkipWithError("our mux failed");
}

void BM_FfmpegCommand60(benchmark::State& state)
{
    const Files& files = Generated();
    for (auto _ : state)
        if (!FfmpegMux(files.sound60, files.video60, files.folder + "/theirs.mp4"))
            state.SkipWithError("the ffmpeg command failed");
}

/** For comparison: the ffmpeg command decoding the same picture stream to the same pixel format. */
void BM_FfmpegDecodeCommand60(benchmark::State& state)
{
    const Files& files = Generated();
    for (auto _ : state)
    {
        std::string out, err;
        if (!platform::RunProgram("/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", files.video60, "-an",
                                                      "-pix_fmt", "bgra", "-f", "null", "-"},
                                  &out, &err))
            state.SkipWithError("the ffmpeg command failed");
    }
    state.counters["frames/s"] = benchmark::Counter(1500.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecoderFrames60(benchmark::State& state)
{
    const Files& files = Generated();
    long frames = 0;
    for (auto _ : state)
    {
        CVideoDecoder decoder;
        int error = 0;
        if (!decoder.open(juce::String::fromUTF8(files.video60.c_str()), error))
        {
            state.SkipWithError("the decoder did not open");
            break;
        }
        const double rate = decoder.frameRate();
        const long count = static_cast<long>(decoder.durationInSeconds() * rate + 0.5);
        for (long n = 0; n < count; ++n)
            if (decoder.frameAt((n + 0.5) / rate).isValid())
                ++frames;
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void Compare(const std::string& self)
{
    const Files& files = Generated();
    const int runs = bench::BenchRuns(kComparisonRuns);
    bench::PrintComparisonHeader("mux of a soundtrack into a 1080p H.264 video (peer: the ffmpeg command)", runs);
    for (const auto& [name, video, sound] : {std::tuple{"60 s", files.video60, files.sound60},
                                             std::tuple{"10 min", files.video600, files.sound600}})
    {
        const std::string mine = files.folder + "/ours-measured.mp4";
        const std::string theirs = files.folder + "/theirs-measured.mp4";
        std::vector<std::string> command{"/usr/bin/ffmpeg"};
        const auto args = FfmpegArgs(sound, video, theirs);
        command.insert(command.end(), args.begin(), args.end());
        bench::CompareProcesses(name, {self, "--mux", sound, video, mine}, command, runs, [&] {
            std::error_code error;
            fs::remove(mine, error);
            fs::remove(theirs, error);
        });
    }
    bench::CompareVideoPanelWithFfmpeg(self, files.video60, kPanelFrames, runs);
    std::error_code error;
    std::printf("\nvideo files: 60 s %.1f MB, 10 min %.1f MB\n", fs::file_size(files.video60, error) / 1e6,
                fs::file_size(files.video600, error) / 1e6);
}
} // namespace

// Real time throughout: the ffmpeg runs are other processes, the decoder works on its own thread.
BENCHMARK(BM_OursMux60)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FfmpegCommand60)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DecoderFrames60)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FfmpegDecodeCommand60)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    // The measured child: one mux of the export's path, nothing else.
    if (argc == 5 && std::string(argv[1]) == "--mux")
    {
        av_log_set_level(AV_LOG_ERROR);
        return OursMux(argv[2], argv[3], argv[4]) ? 0 : 1;
    }
    // The measured child of the panel's playback.
    if (argc == 4 && std::string(argv[1]) == "--panel")
    {
        av_log_set_level(AV_LOG_ERROR);
        return bench::RunVideoPanelPlayback(argv[2], std::atoi(argv[3]));
    }

    // As the program runs FFmpeg: only errors reach the console.
    av_log_set_level(AV_LOG_ERROR);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Generated();
    benchmark::RunSpecifiedBenchmarks();
    Compare(fs::canonical("/proc/self/exe").string());
    benchmark::Shutdown();
    if (!std::getenv("TW_BENCH_KEEP"))
        fs::remove_all(Generated().folder);
    return 0;
}
