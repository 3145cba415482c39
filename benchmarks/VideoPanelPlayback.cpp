/*
 * Plays a video in an on-screen panel, times each picture, and sets the cost beside ffmpeg's. The
 * child run drives everything from one thread: it sets a position, waits for the decoded picture,
 * forces the repaint, and delivers messages until the view's paint count rises. The comparing run
 * starts that child and ffmpeg as separate pinned processes and reads the child's figures back
 * from its output. The child's "frame-ms" line is the only link between them, so its printf and
 * sscanf formats must change together.
 */
#include "VideoPanelPlayback.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "engine/video/VlcComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/video/SVideoHost.h"
#include "ui/commands/SCommandChain.h"

namespace bench
{
namespace
{
/**
    The drawing view as the player places it into the panel, counting its paints. Its own
    50 Hz timer stays off: the benchmark asks for each picture itself, as the timer would.
*/
class CountedVideoView final : public VlcComponent
{
public:
    void paint(juce::Graphics& g) override
    {
        VlcComponent::paint(g);
        // Counted after the base has drawn, so a higher count means a finished paint call.
        ++paints;
    }
    void visibilityChanged() override {}

    int paints = 0;
};

/** Delivers waiting messages (the display's paint completions among them) until the condition holds. */
template <typename Condition>
bool PumpVideoPanelUntil(Condition condition)
{
    // The 20 seconds apply to one wait, not to the whole run. The condition is tested before the
    // deadline, so one that already holds succeeds without delivering a message.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

/** A window with no documents: the panel only plays the video it is given. */
class VideoPanelBenchHost : public SVideoHost
{
public:
    SJuceTimelineView* GetVideoDocument() override { return nullptr; }
    bool HoldsProject(const SQVRProjectController*) const override { return false; }
    bool HasVideoDocuments() const override { return false; }
    void ShowVideoPanel() override {}
    juce::ApplicationCommandManager& GetVideoCommands() override { return commands; }
    SCommandChain& GetVideoCommandChain() override { return chain; }

private:
    juce::ApplicationCommandManager commands;
    // Built from the manager above, so the order of these two members matters: the manager is
    // constructed first and destroyed last.
    SCommandChain chain{commands};
};

// Takes a copy, so sorting leaves the caller's list in its order. An empty list gives -1, which no
// duration can be.
double VideoPanelPercentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    // The index is truncated: 99 values at 0.95 give 94.05, so index 94, the 95th smallest. The
    // clamp keeps a share of 1.0 from reading past the end.
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}
} // namespace

int RunVideoPanelPlayback(const std::string& video, int frames)
{
    // As the test programs start the toolkit: no application object, the display opened in full
    // (with the toolkit's own handler of X errors: a bare X server has no window manager's atoms).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    // Declared outside the block below, so the window and its children are destroyed while the
    // toolkit is still running.
    const juce::ScopedJuceInitialiser_GUI gui;
    // Stays 1 if there is no peer, the video does not load, or a wait times out.
    int result = 1;
    {
        juce::Component window("Video Panel Benchmark");
        window.setOpaque(true);
        window.setSize(kVideoPanelWidth, kVideoPanelHeight);
        VideoPanelBenchHost host;
        SVideoComponent panel(window, host);
        window.addAndMakeVisible(panel);
        panel.setBounds(window.getLocalBounds());
        // Creates the native peer, which getPeer() below needs in order to return anything but
        // null.
        window.addToDesktop(0);
        window.setVisible(true);

        // Where and how the player puts its drawing view.
        CountedVideoView view;
        view.setOpaque(true);
        panel.GetVideoArea().addAndMakeVisible(view);
        view.setBounds(panel.GetVideoArea().getLocalBounds());
        view.setAlwaysOnTop(true);
        juce::ComponentPeer* peer = window.getPeer();
        // The first picture is loaded and painted before timing starts, which keeps start-up out
        // of the per-picture figures.
        if (peer != nullptr && view.load(juce::File(juce::String::fromUTF8(video.c_str()))) &&
            PumpVideoPanelUntil([&] { return view.paints > 0 && view.currentFrame().isValid(); }))
        {
            const double rate = 25.0;
            std::vector<double> durations;
            bool painted = true;
            // Starts at 1 because the first picture is already painted: 100 frames give 99
            // durations.
            for (int n = 1; n < frames && painted; ++n)
            {
                const auto start = std::chrono::steady_clock::now();
                // Aims at the middle of a picture's 40 ms: n = 1 gives 0.06 s, between 0.04 and
                // 0.08, so rounding cannot select a neighbour.
                view.setPlayPosition((n + 0.5) / rate);
                // The decoder's thread has the core while the picture is not ready.
                while (!view.updateFrame())
                    std::this_thread::yield();
                // Read after the new picture has arrived, so an earlier paint cannot end the wait.
                const int before = view.paints;
                peer->performAnyPendingRepaintsNow();
                painted = PumpVideoPanelUntil([&] {
                    // One request may not paint at once, as when an earlier paint is still
                    // pending, so it is repeated between messages until the count rises.
                    if (view.paints == before)
                        peer->performAnyPendingRepaintsNow();
                    return view.paints > before;
                });
                durations.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            // TW_BENCH_SNAPSHOT=file.png keeps a picture of the panel after the last picture, to look at.
            if (const char* snapshot = std::getenv("TW_BENCH_SNAPSHOT"); painted && snapshot != nullptr)
            {
                juce::FileOutputStream out(juce::File(juce::String::fromUTF8(snapshot)));
                // The stream opens an existing file at its end; rewinding and truncating replaces
                // the old picture instead of appending to it.
                out.setPosition(0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream(window.createComponentSnapshot(window.getLocalBounds()), out);
            }
            if (painted)
            {
                std::printf("frame-ms %.3f %.3f\n", Median(durations), VideoPanelPercentile(durations, 0.95));
                result = 0;
            }
        }
        // Reached after failures too, and closes the video while the view and its window still
        // exist.
        view.closeVideo();
        window.removeFromDesktop();
    }
    return result;
}

void CompareVideoPanelWithFfmpeg(const std::string& self, const std::string& video, int frames, int runs)
{
    const std::vector<std::string> ours{self, "--panel", video, std::to_string(frames)};
    const std::vector<std::string> peer{"/usr/bin/ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-i", video,
                                        "-an", "-frames:v", std::to_string(frames), "-pix_fmt", "rgb24",
                                        "-f", "rawvideo", "-y", "/dev/null"};
    std::vector<Measure> mine, theirs;
    std::vector<double> inside, inside95;
    for (int run = 0; run < runs; ++run)
    {
        mine.push_back(RunPinned(ours));
        double median = -1.0, p95 = -1.0;
        // A run without a readable line adds no per-picture figures, though its process
        // measurements still count.
        if (std::sscanf(mine.back().output.c_str(), "frame-ms %lf %lf", &median, &p95) == 2)
        {
            inside.push_back(median);
            inside95.push_back(p95);
        }
        theirs.push_back(RunPinned(peer));
    }
    const Summary a = Summarise(mine);
    const Summary b = Summarise(theirs);
    // Turns seconds per process into milliseconds per picture: 1.5 s over 300 pictures is 5 ms.
    // Start-up is included here, unlike in the child's own figures.
    const double perFrame = 1000.0 / frames;
    std::printf("\nthe docked video panel (%d x %d) playing %d pictures of the 1080p video, decoded and painted;\n"
                "peer: ffmpeg decoding the same pictures to raw RGB. Whole processes on core %d, medians of %d "
                "alternate runs\n",
                kVideoPanelWidth, kVideoPanelHeight, frames, BenchCore(), runs);
    std::printf("%-34s %10s %10s %10s\n", "", "ours", "ffmpeg", "ours/peer");
    // A ratio of 0.00 means that the peer has no measured time to divide by.
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "process wall ms per picture", a.seconds * perFrame,
                b.seconds * perFrame, b.seconds > 0 ? a.seconds / b.seconds : 0.0);
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "process cpu ms per picture", a.cpuSeconds * perFrame,
                b.cpuSeconds * perFrame, b.cpuSeconds > 0 ? a.cpuSeconds / b.cpuSeconds : 0.0);
    // The median over the runs of each run's own median; ffmpeg reports no counterpart, so its
    // column stays blank.
    std::printf("%-34s %10.2f %10s\n", "one picture, set to painted, ms", Median(inside), "");
    std::printf("%-34s %10.2f %10s\n", "  95th percentile ms", Median(inside95), "");
    std::printf("%-34s %10.1f %10.1f\n", "peak memory MB", a.megabytes, b.megabytes);
    std::fflush(stdout);
}
} // namespace bench
