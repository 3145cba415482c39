// The demo project as a new user makes it: a new timeline document with three cues of the full
// demo library placed end to end through the command controller (Harbour Waltz in its four
// layers, Quiet Study, Morning Run: 3:17), exported as WAV and as AIFF through the document's
// own export controller, the one File > Export runs, with its progress box on the screen and
// the settings a new user has (48 kHz, 16 bits, the project embedded). Beside it, the engine's
// own offline render of the same session and range (CMixer::renderAudio until done, the
// session made beforehand), and `sox` reading the same sound files, mixing each layered cue's
// layers (`sox -m`) and writing the cues end to end in the same format: the outside floor.
// Each round runs all of them in turn, TW_BENCH_RUNS rounds (default 5) after one not counted;
// the figures are the medians, with the longest time the message loop stood still during an
// export, and whether each export holds the engine render's samples. Pin the program
// (taskset -c), which the sox processes inherit. TW_BENCH_KEEP=FOLDER keeps the last files.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DemoEnvironment.h"
#include "LoopStallWatch.h"
#include "DemoProjectExport.h"
#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "demo_library/SDemoCatalogue.h"
#include "engine/mixer/CMixer.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/messaging/SBroadcast.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using bench::Env;

// The three cues, in the order they are placed.
constexpr long kCueIds[] = {900403, 900502, 900501};
constexpr int kRate = 48000;

const SDemoCue* DemoCue(long id)
{
    for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
        for (const SDemoCue& cue : library.cues)
            if (cue.id == id)
                return &cue;
    return nullptr;
}

/** The new document with the three cues placed end to end; empty when a cue would not go in. */
struct DemoDocument
{
    DemoDocument() : controller(&project)
    {
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        double start = 0.0;
        for (const long id : kCueIds)
        {
            const SDemoCue* demo = DemoCue(id);
            SCueInfo cue;
            if (command == nullptr || demo == nullptr || !SLibraryMgr::Get()->GetCueFromID(id, cue) ||
                !command->InsertCue(cue, SStretchSettings(), false, nullptr, STime(start), STime(demo->Length()), false,
                                    nullptr, SSoundFileFlags()))
                return;
            SBroadcast::Get()->BroadcastAllWaiting();
            start += demo->Length();
        }
        ready = true;
    }
    SDocumentData project;
    SQVRProjectController controller;
    bool ready = false;
};

/**
    The document, kept until the benchmarks end: its closing posts messages that let go of the
    sound files no document's controller claims, and the other cases' bare project has none.
*/
std::unique_ptr<DemoDocument>& KeptDocument()
{
    static std::unique_ptr<DemoDocument> document;
    return document;
}

/** The sound files the document's audio tracks play. */
std::set<std::string> FilesPlayed(SProjectData& project)
{
    std::set<std::string> files;
    SSeqTrack::TrackList tracks;
    project.GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    for (const auto& track : tracks)
    {
        SElementList elements;
        track->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchAny);
        for (const SElementPtr& element : elements)
            if (const SSoundFile* file = element->GetSourceFile())
                files.insert(file->GetFile().GetNativePath());
    }
    return files;
}

/** A library sound file as a plain WAV: its first four bytes "RIFF" again, for sox. */
bool PlainCopy(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, error))
        return false;
    std::fstream file(to, std::ios::in | std::ios::out | std::ios::binary);
    file.write("RIFF", 4);
    return static_cast<bool>(file);
}

/** The sox command of the floor, on plain copies of the cues' files in folder (their originals
    into sources); empty on failure. */
std::vector<std::string> SoxCommand(const fs::path& folder, const fs::path& out, std::set<std::string>& sources)
{
    const SFileSpec root = SFileSpec::FromNativePath((Env().root / "common").string(), true);
    int copies = 0; // named by number: the pipes sox opens go through the shell
    const auto plain = [&](const std::string& name) -> std::string {
        const fs::path from(SDemoLibrary::SoundFile(root, name).GetNativePath());
        const fs::path to = folder / ("source" + std::to_string(++copies) + ".wav");
        sources.insert(from.string());
        return PlainCopy(from, to) ? to.string() : std::string();
    };
    std::vector<std::string> command{"sox"};
    for (const long id : kCueIds)
    {
        const SDemoCue* cue = DemoCue(id);
        if (cue == nullptr)
            return {};
        if (!cue->IsMultiLayer())
        {
            command.push_back(plain(SDemoCatalogue::MainFileName(*cue)));
            continue;
        }
        std::string mix = "|sox -m";
        for (size_t k = 0; k < cue->layers.size(); ++k)
            mix += " " + plain(SDemoCatalogue::LayerFileName(*cue, k));
        command.push_back(mix + " -p");
    }
    for (const std::string& word : command)
        if (word.empty())
            return {};
    command.insert(command.end(), {"-b", "16", "-c", "2", "-r", std::to_string(kRate), out.string()});
    return command;
}

/** Processor seconds of this process (both threads of a render), or of its ended children. */
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/** Wall and processor seconds of one measured step; wall -1 when it failed. */
struct Timing
{
    double wall = -1.0;
    double cpu = -1.0;
    double messageThreadCpu = 0.0; ///< of an export: what it asked of the message thread
};

/** Runs the command and waits for it: its wall and processor seconds. */
Timing RunCommand(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(),
            CpuSeconds(RUSAGE_CHILDREN) - cpu};
}

/** The clip lists of the tree brought up to date, as the export's engine does before it copies them. */
void BuildClips(SSeqTrack& root)
{
    SSeqTrack::TrackList tracks;
    root.GetChildTracks(tracks,
                        static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                        SSeqTrackBase::eTrackSearchAny, true);
    for (const auto& child : tracks)
        if (auto* elements = dynamic_cast<SSeqTrackEdit*>(child.get()))
            elements->BuildSoundClipVector();
}

/** The engine's offline render of the document's export range: the render's seconds alone. */
Timing EngineRender(SProjectData& project, const fs::path& out, int fileType)
{
    SSeqTrack* root = project.GetRootTrack();
    BuildClips(*root);
    SJuceSoundEngine engine(root);
    engine.OnDocumentOpened(false);
    engine.SetTime(project.GetLeftEdgeOffset(), true);
    const STime length(project.GetLatestElementEnd().GetSeconds() - project.GetLeftEdgeOffset().GetSeconds());
    engine.SetProjectLength(length);
    engine.SetMasterLevel(project.GetSoundTrackVolume());
    engine.SetLeftEdgeOffset(project.GetLeftEdgeOffset());

    CAudioRenderInfo request;
    request.setDestination(juce::String::fromUTF8(out.c_str()));
    const long first = std::max(0L, project.GetLeftEdgeOffset().GetNearestSample(kRate));
    const long frames = std::max(0L, length.GetNearestSample(kRate));
    if (!request.setRenderType(CExportRequest::kRenderMix) || !request.setRenderFileType(fileType) ||
        !request.setBitDepth(16, false) || !request.setStopPosition(static_cast<std::uint64_t>(first + frames)))
        return {};
    request.setStartPosition(static_cast<std::uint64_t>(first));
    request.setSampleRate(kRate);
    CMixer& mixer = engine.GetMixer();
    int error = 0;
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const auto begin = std::chrono::steady_clock::now();
    if (!mixer.renderAudio(request, error))
        return {};
    while (mixer.isRendering())
        mixer.waitForRender(1000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!mixer.renderResult(error))
        return {};
    return {seconds, CpuSeconds(RUSAGE_SELF) - cpu};
}

/** One export of the document through its export controller, and the longest stall in it. */
Timing Export(SQVRProjectController& controller, const fs::path& out, SExportSettings::ExportFileType type,
              double& longestStall)
{
    std::error_code ignored;
    fs::remove(out, ignored); // each export writes its file anew
    SExportSettings settings; // a new user's choices: 48 kHz, 16 bits, the project embedded
    settings.m_eOperation = eExportToTarget;
    settings.m_TargetFile = SFileSpec::FromNativePath(out.string());
    settings.m_eFileType = type;
    LoopStallWatch watch;
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const double ownCpu = CpuSeconds(RUSAGE_THREAD);
    const auto begin = std::chrono::steady_clock::now();
    const bool done = controller.GetExportController()->Export(settings, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    longestStall = std::max(longestStall, watch.longest);
    if (!done || settings.m_TargetFile.GetNativePath() != out.string())
        return {};
    return {seconds, CpuSeconds(RUSAGE_SELF) - cpu, CpuSeconds(RUSAGE_THREAD) - ownCpu};
}

/** Whether the two files hold the same format and the same samples. */
bool SameSound(const fs::path& a, const fs::path& b)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> first(formats.createReaderFor(juce::File(a.string())));
    std::unique_ptr<juce::AudioFormatReader> second(formats.createReaderFor(juce::File(b.string())));
    if (first == nullptr || second == nullptr || first->sampleRate != second->sampleRate ||
        first->numChannels != second->numChannels || first->bitsPerSample != second->bitsPerSample ||
        first->lengthInSamples != second->lengthInSamples)
        return false;
    constexpr int kChunk = 65536;
    const int channels = static_cast<int>(first->numChannels);
    juce::AudioBuffer<float> x(channels, kChunk), y(channels, kChunk);
    for (juce::int64 at = 0; at < first->lengthInSamples; at += kChunk)
    {
        const int count = static_cast<int>(std::min<juce::int64>(kChunk, first->lengthInSamples - at));
        first->read(&x, 0, count, at, true, true);
        second->read(&y, 0, count, at, true, true);
        for (int c = 0; c < channels; ++c)
            if (!std::equal(x.getReadPointer(c), x.getReadPointer(c) + count, y.getReadPointer(c)))
                return false;
    }
    return true;
}

double Wall(const std::vector<Timing>& series)
{
    std::vector<double> values;
    for (const Timing& t : series)
        values.push_back(t.wall);
    return bench::Median(values);
}

double Cpu(const std::vector<Timing>& series)
{
    std::vector<double> values;
    for (const Timing& t : series)
        values.push_back(t.cpu);
    return bench::Median(values);
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0' && std::string(display) != ":";
}
} // namespace

void BM_DemoProjectExport(benchmark::State& state)
{
    if (!HaveDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    if (!Env().ready)
    {
        state.SkipWithError("the demo library could not be made");
        return;
    }
    if (KeptDocument() == nullptr)
        KeptDocument() = std::make_unique<DemoDocument>();
    DemoDocument& document = *KeptDocument();
    if (!document.ready)
    {
        state.SkipWithError("the demo cues were not placed");
        return;
    }
    const fs::path folder = Env().root / "demo-export";
    fs::create_directories(folder);
    std::set<std::string> sources;
    const std::vector<std::string> sox = SoxCommand(folder, folder / "sox.wav", sources);
    if (sox.empty())
    {
        state.SkipWithError("the sound files could not be copied for sox");
        return;
    }
    const int runs = std::max(1, std::atoi(std::getenv("TW_BENCH_RUNS") != nullptr ? std::getenv("TW_BENCH_RUNS") : "5"));
    std::vector<Timing> wav, aiff, renderWav, renderAiff, floor;
    double stall = 0.0;
    for (auto _ : state)
    {
        // A round first that is not counted: the toolkit lays out its first texts (the box's),
        // which the program's window has done long before its first export, and the files
        // come into the cache.
        for (int run = -1; run < runs; ++run)
        {
            if (run == 0)
            {
                for (auto* series : {&wav, &aiff, &renderWav, &renderAiff, &floor})
                    series->clear();
                stall = 0.0;
            }
            // Every other round the other way round, so neither gains from going first.
            const auto renders = [&] {
                renderWav.push_back(EngineRender(document.project, folder / "render.wav", CExportFormat::kWav));
                renderAiff.push_back(EngineRender(document.project, folder / "render.aiff", CExportFormat::kAiff));
            };
            const auto exports = [&] {
                wav.push_back(Export(document.controller, folder / "export.wav", SExportSettings::eFileWAV, stall));
                aiff.push_back(Export(document.controller, folder / "export.aiff", SExportSettings::eFileAIFF, stall));
            };
            if (run % 2 == 0)
            {
                renders();
                exports();
            }
            else
            {
                exports();
                renders();
            }
            floor.push_back(RunCommand(sox));
        }
        for (const auto* series : {&wav, &aiff, &renderWav, &renderAiff, &floor})
            if (std::any_of(series->begin(), series->end(), [](const Timing& t) { return t.wall < 0.0; }))
            {
                state.SkipWithError("an export, a render or sox failed");
                return;
            }
        state.SetIterationTime(Wall(wav));
    }
    const double w = Wall(wav), a = Wall(aiff), rw = Wall(renderWav), ra = Wall(renderAiff), s = Wall(floor);
    const double wc = Cpu(wav), ac = Cpu(aiff), rwc = Cpu(renderWav), rac = Cpu(renderAiff), sc = Cpu(floor);
    const double length = document.project.GetLatestElementEnd().GetSeconds();
    std::printf("demo project: %zu cues end to end, %.2f s, %zu sound files (sox reads the same: %s); medians of %d "
                "rounds\n",
                std::size(kCueIds), length, sources.size(), FilesPlayed(document.project) == sources ? "yes" : "NO",
                runs);
    std::printf("  %-18s %8s %8s | %-18s %8s %8s | %13s %7s\n", "", "wall s", "cpu s", "", "wall s", "cpu s",
                "export/render", "(cpu)");
    std::printf("  %-18s %8.3f %8.3f | %-18s %8.3f %8.3f | %13.2f %7.2f\n", "export WAV", w, wc, "engine render WAV",
                rw, rwc, w / rw, wc / rwc);
    std::printf("  %-18s %8.3f %8.3f | %-18s %8.3f %8.3f | %13.2f %7.2f\n", "export AIFF", a, ac,
                "engine render AIFF", ra, rac, a / ra, ac / rac);
    std::printf("  %-18s %8.3f %8.3f | render WAV/sox %.2f (cpu %.2f), export WAV/sox %.2f (cpu %.2f)\n",
                "sox (floor)", s, sc, rw / s, rwc / sc, w / s, wc / sc);
    std::vector<double> asked;
    for (const auto* series : {&wav, &aiff})
        for (const Timing& t : *series)
            asked.push_back(t.messageThreadCpu * 1000.0);
    std::printf("  longest message-loop stall during the exports: %.1f ms; the message thread's processor time\n"
                "  in an export (its set-up, box, polling and embedding): median %.1f ms\n",
                stall, bench::Median(asked));
    std::printf("  the exports hold the engine render's samples: WAV %s, AIFF %s\n",
                SameSound(folder / "export.wav", folder / "render.wav") ? "yes" : "NO",
                SameSound(folder / "export.aiff", folder / "render.aiff") ? "yes" : "NO");
    if (const char* keep = std::getenv("TW_BENCH_KEEP"))
    {
        std::error_code ignored;
        fs::create_directories(keep, ignored);
        for (const char* name : {"export.wav", "render.wav", "export.aiff", "render.aiff", "sox.wav"})
            fs::copy_file(folder / name, fs::path(keep) / name, fs::copy_options::overwrite_existing, ignored);
    }
    std::fflush(stdout);
    state.counters["wav_s"] = w;
    state.counters["aiff_s"] = a;
    state.counters["render_wav_s"] = rw;
    state.counters["render_aiff_s"] = ra;
    state.counters["sox_s"] = s;
    state.counters["wav/render"] = w / rw;
    state.counters["wav/render_cpu"] = wc / rwc;
    state.counters["aiff/render_cpu"] = ac / rac;
    state.counters["aiff/render"] = a / ra;
    state.counters["longest_stall_ms"] = stall;
}

void EndDemoProjectExport()
{
    KeptDocument().reset();
    SBroadcast::Get()->BroadcastAllWaiting();
}
