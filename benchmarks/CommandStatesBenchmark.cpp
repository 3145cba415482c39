// What the menus and the control bar ask of the command table: one pass of the command
// manager's information over all 93 commands, in four states of the main window (no
// document, a document focused, the bin focused, the search panel focused), beside a bare
// command manager whose target answers 93 constant commands.

#include <benchmark/benchmark.h>

#include <memory>

#include "JuceHeader.h"
#include "TimelineBenchmarkMain.h"
#include "engine/device/CDeviceManager.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "mainwindow/layout/EPanelID.h"
#include "mainwindow/window/SMasterWindow.h"

namespace
{
/** The peer: 93 commands with constant names, keys and states. */
class BareTarget final : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override
    {
        for (int i = 0; i < 93; ++i)
            ids.add(0x2000 + i);
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Command", "A constant command", "File", 0);
        info.addDefaultKeypress('a' + (id % 26), juce::ModifierKeys::commandModifier);
        info.setActive((id & 1) == 0);
    }
    bool perform(const InvocationInfo&) override { return true; }
};

/** One pass of the manager's information over the ids. */
void AskAll(juce::ApplicationCommandManager& manager, const juce::Array<juce::CommandID>& ids)
{
    for (const juce::CommandID id : ids)
    {
        juce::ApplicationCommandInfo info(id);
        benchmark::DoNotOptimize(manager.getTargetForCommand(id, info));
        benchmark::DoNotOptimize(info.flags);
    }
}

std::unique_ptr<SMasterWindow>& TheWindow()
{
    static std::unique_ptr<SMasterWindow> window;
    return window;
}

SMasterWindow& Window()
{
    if (TheWindow() == nullptr)
    {
        TheWindow() = std::make_unique<SMasterWindow>(SMasterWindow::Options{[] {}, {}, {}});
        TheWindow()->Initialize();
        // The window on the screen before any panel takes the keyboard focus.
        for (int i = 0; i < 400 && !TheWindow()->isShowing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return *TheWindow();
}

void BM_CommandStates(benchmark::State& state)
{
    SMasterWindow& window = Window();
    const int which = static_cast<int>(state.range(0));
    if (which > 0 && !window.HaveDocuments())
        window.AddDocumentView(nullptr);
    switch (which)
    {
    case 0:
    case 3:
        window.ShowStore(true);
        window.PanelBecameActive(kPanelSearch);
        break;
    case 1:
        window.ShowDocument(0, true);
        window.PanelBecameActive(kPanelDocument);
        break;
    default:
        window.ShowBin();
        window.PanelBecameActive(kPanelBin);
        break;
    }
    juce::Array<juce::CommandID> ids;
    window.getAllCommands(ids);
    for (auto _ : state)
        AskAll(window.GetCommandManager(), ids);
    state.SetLabel(which == 0 ? "no document" : which == 1 ? "document" : which == 2 ? "bin focused" : "search focused");
}
// The no-document state runs first, before any document is made.
BENCHMARK(BM_CommandStates)->DenseRange(0, 3)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_BareCommandManager(benchmark::State& state)
{
    BareTarget target;
    juce::ApplicationCommandManager manager;
    manager.registerAllCommandsForTarget(&target);
    manager.setFirstCommandTarget(&target);
    juce::Array<juce::CommandID> ids;
    target.getAllCommands(ids);
    for (auto _ : state)
        AskAll(manager, ids);
}
BENCHMARK(BM_BareCommandManager)->Repetitions(7)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char** argv)
{
    // As the test programs start the toolkit: no application object, the display opened in full.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return bench::RunTimelineBenchmarks(argc, argv, [] {
        if (TheWindow() != nullptr)
        {
            while (TheWindow()->HaveDocuments())
                TheWindow()->CloseDocument(0, true);
            TheWindow()->Shutdown();
            TheWindow().reset();
        }
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
    });
}
