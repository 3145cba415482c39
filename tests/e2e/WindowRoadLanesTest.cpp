// The window road's lanes: the demo cue dragged in from another window lands on a new group
// track, the mouse moves it, shortens it by its right edge and razors it; each step is undone
// and redone with the saved file compared, and the result plays on the Virtual device.

#include "e2e/WindowRoadFixture.h"

#include <atomic>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
/** A window of its own that starts a drag of its payload at the first drag event. */
class SourceWindow : public juce::Component, public juce::DragAndDropContainer
{
public:
    SourceWindow()
    {
        setSize(200, 60);
        setTopLeftPosition(0, 900);
        addToDesktop(0);
        setVisible(true);
    }
    ~SourceWindow() override { removeFromDesktop(); }
    void mouseDrag(const juce::MouseEvent&) override
    {
        if (!isDragAndDropActive() && payload != nullptr)
            startDragging(payload->ToDescription(), this, juce::ScaledImage(juce::Image(juce::Image::ARGB, 8, 8, true)),
                          true);   // to the main window
    }
    SDragDropContainer::Ptr payload;
};

/** Events through a window's peer, as the display delivers them, each a step after the last. */
class Mouse
{
public:
    /** At a point of a component on the screen, through the peer of the window that has the mouse. */
    void Send(juce::Component& window, juce::Component& over, juce::Point<int> at, juce::ModifierKeys mods,
              juce::int64 after = 30)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        const juce::Point<int> local = window.getLocalPoint(nullptr, over.localPointToGlobal(at));
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local.toFloat(), mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

private:
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

/**
    A saved project's text without what an undo leaves alone by design: the bin's file list
    (an opened cue stays in it) and the tracks' selection (the view's, changed by the drag).
*/
std::string Undoable(std::string xml)
{
    const size_t open = xml.find("<FileList");
    if (open != std::string::npos)
    {
        const size_t close = xml.find("</FileList>", open);
        const size_t end = close != std::string::npos ? close + 11 : xml.find("/>", open) + 2;
        xml.erase(open, end - open);
    }
    for (size_t at = xml.find(" selected=\""); at != std::string::npos; at = xml.find(" selected=\"", at))
        xml.erase(at, xml.find('"', at + 11) + 1 - at);
    return xml;
}

/** The group tracks' elements as "start-end" in track order. */
std::string Cues(SProjectData& project)
{
    SSeqTrack::TrackList groups;
    project.GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    std::string text;
    for (const auto& track : groups)
        if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
            for (const SElementPtr& element : group->GetElementList())
            {
                char span[64];
                std::snprintf(span, sizeof span, "%.2f-%.2f", element->GetStart().GetSeconds(),
                              element->GetEnd().GetSeconds());
                text += (text.empty() ? "" : " ") + std::string(span);
            }
    return text;
}
} // namespace

TEST_F(WindowRoadTest, TheDemoCueIsDraggedInMovedShortenedAndRazoredWithTheMouse)
{
    constexpr double kRate = 48000.0;
    constexpr int kBuffer = 512;
    const long frames = static_cast<long>(2.0 * kRate);
    WindowRoadDevice device("Lanes Road Device", kBuffer, frames);
    std::atomic<CMixer*>& live = device.live;
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    if (SApplicationController::Get()->GetAutoSnap())
        SApplicationController::Get()->OnAutoSnap();   // the pointer's own times
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    SJuceTimelineViewElements& host = tab.GetLanesHost();
    STimelineViewElements& lanes = host.GetPane();
    // Before each gesture: 16 px a second, a scale a pixel of which is an exact time.
    const auto exactScale = [&] {
        lanes.SetScale(STime(1.0 / 16.0));
        host.AdjustTimelineWidthHeight(true);
        tab.GetLanesViewport().setViewPosition(0, 0);
    };
    Flush();

    const std::string path = (m_Environment->Root() / "window-road-lanes.seq").string();
    SFileChooser::SetAnswerer([path](const SFilePanelRequest&) { return juce::Array<juce::File>{juce::File(path)}; });
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kSaveAs, false);
    const auto saved = [&] {
        window.GetCommandManager().invokeDirectly(SMasterCommandTable::kSave, false);
        return Undoable(juce::File(path).loadFileAsString().toStdString());
    };
    // Each edit is one step: undone the file is as before it, redone as after it.
    const auto undoAndRedo = [&](const std::string& before, const std::string& after, const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(tab.Undo());
        Flush();
        EXPECT_EQ(saved(), before);
        ASSERT_TRUE(tab.Redo());
        Flush();
        EXPECT_EQ(saved(), after);
    };
    Mouse mouse;
    const auto X = [&](double seconds) { return static_cast<int>(lanes.TimeToPos(STime(seconds))); };

    // The demo cue from another window, a kind-0 payload, dropped on the empty area at 10 s.
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SourceWindow source;
    source.payload = SDragDropContainer::ForCue(&cue, &source);
    const std::string empty = saved();
    exactScale();
    const STimelineItem* last = lanes.GetItemFromPos(lanes.GetItemCount() - 1);
    const juce::Point<int> below(X(10.0), static_cast<int>(last->GetTop() + last->GetHeight() + 30));
    mouse.Send(source, source, {20, 20}, kLeft, 1000);
    mouse.Send(source, source, {40, 20}, kLeft);
    ASSERT_TRUE(source.isDragAndDropActive());
    mouse.Send(source, host, below.translated(-40, 0), kLeft);
    mouse.Send(source, host, below, kLeft);
    ASSERT_TRUE(PumpUntil([&] { return lanes.IsShowMoveBlocks(); })) << "the preview shows below the lanes";
    mouse.Send(source, host, below, juce::ModifierKeys());
    ASSERT_TRUE(PumpUntil([&] { return !source.isDragAndDropActive() && !Cues(tab.GetDocument()).empty(); }));
    Flush();
    const std::string dropped = Cues(tab.GetDocument());
    ASSERT_EQ(dropped.substr(0, 6), "10.00-") << dropped;
    const double length = std::stod(dropped.substr(6)) - 10.0;
    ASSERT_GT(length, 8.0) << "long enough to shorten to end at 20 s";
    const std::string afterDrop = saved();
    undoAndRedo(empty, afterDrop, "the drop");
    Save(Snapshot(tab.GetLanesViewport()), "window_road_lanes_dropped.png");

    // The cue's lane is the group track's; a drag of its body by 2 s moves it.
    exactScale();
    long row = -1;
    for (long i = 0; i < lanes.GetItemCount(); ++i)
        if (lanes.GetItemFromPos(i)->GetType() == kTimelineItemGroup)
            row = i;
    ASSERT_GE(row, 0);
    const int y = static_cast<int>(lanes.GetItemFromPos(row)->GetTop() + 10);
    const juce::Point<int> body(X(10.0 + length / 2), y);
    mouse.Send(window, host, body, kLeft, 1000);
    mouse.Send(window, host, body.translated(10, 0), kLeft);
    mouse.Send(window, host, body.translated(X(12.0) - X(10.0), 0), kLeft);
    mouse.Send(window, host, body.translated(X(12.0) - X(10.0), 0), juce::ModifierKeys());
    Flush();
    char moved[64];
    std::snprintf(moved, sizeof moved, "12.00-%.2f", 12.0 + length);
    EXPECT_EQ(Cues(tab.GetDocument()), moved);
    const std::string afterMove = saved();
    undoAndRedo(afterDrop, afterMove, "the move");

    // Its right edge, 2 px inside, dragged to 20 s.
    exactScale();
    const juce::Point<int> edge(X(12.0 + length) - 2, y);
    mouse.Send(window, host, edge, kLeft, 1000);
    mouse.Send(window, host, edge.translated(-10, 0), kLeft);
    mouse.Send(window, host, {X(20.0), y}, kLeft);
    mouse.Send(window, host, {X(20.0), y}, juce::ModifierKeys());
    Flush();
    EXPECT_EQ(Cues(tab.GetDocument()), "12.00-20.00");
    const std::string afterSize = saved();
    undoAndRedo(afterMove, afterSize, "the size");

    // Ctrl+Shift-click at 15 s razors it there.
    exactScale();
    const juce::ModifierKeys razor(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier |
                                   juce::ModifierKeys::shiftModifier);
    mouse.Send(window, host, {X(15.0), y}, razor, 1000);
    mouse.Send(window, host, {X(15.0), y}, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    Flush();
    EXPECT_EQ(Cues(tab.GetDocument()), "12.00-15.00 15.00-20.00");
    const std::string afterRazor = saved();
    undoAndRedo(afterSize, afterRazor, "the razor");
    Save(Snapshot(tab.GetLanesViewport()), "window_road_lanes_razored.png");

    // Played from 11 s: a second of silence, then the cue's first block as the mix renders it.
    ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == &tab; }));
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    tab.GetController().GetSoundController()->SetTime(STime(11.0), true);
    Flush();
    live = &engine->GetMixer();
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kPlayStop, false);
    auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->waitForFrames(frames, 120000));
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kPlayStop, false);
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));
    live = nullptr;
    juce::AudioBuffer<float> played = output->capture();
    ASSERT_GE(played.getNumSamples(), frames);
    played.setSize(2, static_cast<int>(frames), true);
    const int second = static_cast<int>(kRate);
    EXPECT_LT(played.getMagnitude(0, second), 1e-6F) << "silent until 12 s";
    EXPECT_GT(played.getMagnitude(second, second), 0.01F) << "the cue sounds from 12 s";

    CAudioRenderInfo request;
    const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / "window-road-lanes.wav").string());
    request.setDestination(juce::String::fromUTF8(rendered.GetNativePath().c_str()));
    request.setStartPosition(static_cast<std::uint64_t>(11.0 * kRate));
    ASSERT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(11.0 * kRate) + static_cast<std::uint64_t>(frames)));
    ASSERT_TRUE(request.setBitDepth(32, true));
    int error = 0;
    ASSERT_TRUE(engine->GetMixer().renderAudio(request, error));
    while (engine->GetMixer().isRendering())
        engine->GetMixer().waitForRender(50);
    ASSERT_TRUE(engine->GetMixer().renderResult(error)) << error;
    const juce::AudioBuffer<float> offline = road::ReadRenderedWav(rendered);
    ASSERT_EQ(offline.getNumSamples(), frames);
    EXPECT_EQ(road::DifferingSamples(offline, played), 0) << "the device heard the cue's first block as the mix has it";
}
