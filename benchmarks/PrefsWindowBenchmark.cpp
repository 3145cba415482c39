// The preferences window opening on each of its eight pages, over the full demo library on the
// Virtual device: from the call the Preferences command makes (SPrefsDialog::Show, the window
// closed, reopening on the page shown last) to the end of the window's first paint of the page,
// the paints asked for made at once rather than at the next frame of the window system's clock
// (which adds up to 1/60 s in the program). Beside it two yardsticks: the window's controls
// copied into a bare JUCE component, laid out and painted once; and that bare copy opened in a
// plain dialog window of the same options and painted, the window system's share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "prefs/SPrefsDialog.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"
#include "ui/look/SLookAndFeel.h"

#include "ControlMirror.h"
#include "DemoEnvironment.h"

namespace
{
const char* const kPrefsBenchPages[SPrefsDialog::kNumPages] = {"General", "Albums",        "Folders", "Internet",
                                                               "Export",  "Plug-in Hosts", "Store",   "Network"};
constexpr int kPrefsBenchWidth = 575;
constexpr int kPrefsBenchHeight = 540;

struct PrefsLook
{
    PrefsLook() { juce::LookAndFeel::setDefaultLookAndFeel(&look); }
    ~PrefsLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    SLookAndFeel look;
};

/** Runs the message loop until the condition holds, at most ten seconds. */
bool PumpPrefsBenchUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

/** Waits for the probe's next paint in the window, making the pending paints as soon as they may be made. */
bool WaitForPaint(juce::Component& window, const bench::PaintProbe& probe, int paintsBefore)
{
    return PumpPrefsBenchUntil([&] {
        if (juce::ComponentPeer* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
        return probe.GetPaints() > paintsBefore;
    });
}

/** Closes the window with its close button and waits until it is gone. */
bool CloseDialog(const std::function<juce::DialogWindow*()>& window)
{
    if (juce::DialogWindow* open = window())
        open->closeButtonPressed();
    return PumpPrefsBenchUntil([&] { return window() == nullptr; });
}

/** The window of the program, made once for the benchmark's run as the main window makes it. */
struct PrefsWindow
{
    PrefsWindow()
    {
        ready = bench::Env().ready;
        // The program's texts, as it opens them at start.
        static const bool texts =
            SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl"));
        ready = ready && texts;
        dialog = std::make_unique<SPrefsDialog>();
    }
    ~PrefsWindow()
    {
        CloseDialog([this] { return dialog->GetDialogWindow(); });
        dialog.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    bool ready = false;
    PrefsLook look;
    std::unique_ptr<SPrefsDialog> dialog;
};

/** From the Preferences command to the page painted in its window; the window closes between runs. */
void PrefsWindowOpen(benchmark::State& state, int page)
{
    PrefsWindow prefs;
    SPrefsDialog& dialog = *prefs.dialog;
    const auto window = [&dialog] { return dialog.GetDialogWindow(); };
    dialog.setCurrentPage(kPrefsBenchPages[page]);
    if (!prefs.ready || dialog.GetCurrentPage() == nullptr)
    {
        state.SkipWithError("no environment or no page");
        return;
    }
    // On top of the window's content: painted after the page and the page buttons.
    bench::PaintProbe probe;
    probe.Attach(dialog);
    for (auto _ : state)
    {
        const int before = probe.GetPaints();
        dialog.Show();
        if (window() == nullptr || !WaitForPaint(*window(), probe, before))
        {
            state.SkipWithError("the page was not painted");
            break;
        }
        state.PauseTiming();
        const bool closed = CloseDialog(window);
        state.ResumeTiming();
        if (!closed)
        {
            state.SkipWithError("the window did not close");
            break;
        }
    }
    probe.Detach();
}

/** The window's controls on that page as a bare component: the window opened once to copy them. */
std::unique_ptr<bench::ControlMirror> MirrorOfPage(SPrefsDialog& dialog, int page)
{
    dialog.setCurrentPage(kPrefsBenchPages[page]);
    dialog.Show();
    if (dialog.GetDialogWindow() == nullptr)
        return nullptr;
    dialog.GetDialogWindow()->getPeer()->performAnyPendingRepaintsNow();
    auto mirror = std::make_unique<bench::ControlMirror>(dialog, kBackgroundColor);
    if (!CloseDialog([&dialog] { return dialog.GetDialogWindow(); }))
        return nullptr;
    return mirror;
}

/** The yardstick: the window's controls on that page, bare, laid out and painted once. */
void PrefsPageFloor(benchmark::State& state, int page)
{
    PrefsWindow prefs;
    const std::unique_ptr<bench::ControlMirror> mirror = MirrorOfPage(*prefs.dialog, page);
    if (!prefs.ready || mirror == nullptr)
    {
        state.SkipWithError("no environment or no window");
        return;
    }
    state.counters["controls"] = mirror->GetControlCount();
    juce::Image image(juce::Image::ARGB, kPrefsBenchWidth, kPrefsBenchHeight, true);
    for (auto _ : state)
    {
        mirror->LayOut();
        bench::PaintOnce(*mirror, image);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}

/** The window system's share: the bare copy opened in a plain dialog window and painted. */
void PrefsBareWindow(benchmark::State& state, int page)
{
    PrefsWindow prefs;
    const std::unique_ptr<bench::ControlMirror> mirror = MirrorOfPage(*prefs.dialog, page);
    if (!prefs.ready || mirror == nullptr)
    {
        state.SkipWithError("no environment or no window");
        return;
    }
    const auto window = [&mirror] { return mirror->findParentComponentOfClass<juce::DialogWindow>(); };
    bench::PaintProbe probe;
    probe.Attach(*mirror);
    for (auto _ : state)
    {
        const int before = probe.GetPaints();
        juce::DialogWindow::LaunchOptions options;
        options.content.setNonOwned(mirror.get());
        options.dialogTitle = "Preferences";
        options.dialogBackgroundColour = kBackgroundColor;
        options.escapeKeyTriggersCloseButton = false;
        options.useNativeTitleBar = false;
        options.resizable = false;
        options.launchAsync();
        if (window() == nullptr || !WaitForPaint(*window(), probe, before))
        {
            state.SkipWithError("the bare window was not painted");
            break;
        }
        state.PauseTiming();
        const bool closed = CloseDialog(window);
        state.ResumeTiming();
        if (!closed)
        {
            state.SkipWithError("the bare window did not close");
            break;
        }
    }
    probe.Detach();
}

double PrefsFastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

/** Page by page, the window, its bare copy in a window and the bare copy alone, so that each
    page's three run at the same point of the X server's life (its windows' opening gets
    slower over hundreds of windows). */
const bool s_bPrefsRegistered = [] {
    for (int page = 0; page < SPrefsDialog::kNumPages; ++page)
    {
        const std::string name = juce::String(kPrefsBenchPages[page]).removeCharacters(" -").toStdString();
        benchmark::RegisterBenchmark(("BM_PrefsWindowOpen/" + name).c_str(),
                                     [page](benchmark::State& state) { PrefsWindowOpen(state, page); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(9)
            ->ComputeStatistics("min", PrefsFastest)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_PrefsBareWindow/" + name).c_str(),
                                     [page](benchmark::State& state) { PrefsBareWindow(state, page); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(9)
            ->ComputeStatistics("min", PrefsFastest)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_PrefsPageFloor/" + name).c_str(),
                                     [page](benchmark::State& state) { PrefsPageFloor(state, page); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
            ->ComputeStatistics("min", PrefsFastest)->ReportAggregatesOnly(true);
    }
    return true;
}();
} // namespace
