// The window road's ruler: in the main window under the toolkit's own mouse events, a press
// on the ruler while the document plays pauses it and the release resumes from where it was let
// go, a double click plays from the clicked time, and a marker added at the playhead is dragged
// by its flag and undone, the saved file following each step.

#include "e2e/WindowRoadFixture.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/session/CAudioSession.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/ScopedEnvironment.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"

namespace
{
constexpr double kWindowRoadRulerRate = 48000.0;
constexpr int kBuffer = 512;
// What a resumed or started playback is compared over: half a second.
constexpr long kHeard = 24000;
// Where the cue placed on the document ends.
constexpr double kCueEnd = 32.0;

/** The start times of the markers a saved project file holds, in file order. */
std::vector<double> SavedMarkerStarts(const std::string& file)
{
    std::vector<double> starts;
    const std::unique_ptr<juce::XmlElement> project = juce::parseXML(juce::String::fromUTF8(file.c_str()));
    if (project == nullptr)
        return starts;
    std::function<void(const juce::XmlElement&)> visit = [&](const juce::XmlElement& track) {
        for (const juce::XmlElement* child : track.getChildIterator())
        {
            if (!child->hasTagName("SeqTrack"))
                continue;
            const juce::XmlElement* usage = child->getChildByName("usage");
            if (usage != nullptr && usage->getAllSubText() == "Markers")
            {
                for (const juce::XmlElement* marker : child->getChildWithTagNameIterator("Element"))
                    if (const juce::XmlElement* start = marker->getChildByName("start"))
                        starts.push_back(start->getAllSubText().getDoubleValue());
            }
            visit(*child);
        }
    };
    visit(*project);
    return starts;
}

/** The Virtual device of these steps: gated on the mixer in `live`, capturing kHeard frames. */
struct RulerRoadDevice : WindowRoadDevice
{
    RulerRoadDevice() : WindowRoadDevice("Ruler Road Device", kBuffer, kHeard) {}
    static CVirtualAudioIODevice* Output()
    {
        return dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    }
    /** Waits for kHeard frames since the device last started and gives them; stops playback then. */
    juce::AudioBuffer<float> Heard(SSoundController& sound)
    {
        juce::AudioBuffer<float> played;
        if (Output() != nullptr && Output()->waitForFrames(kHeard, 120000))
            played = Output()->capture();
        sound.Stop();
        live = nullptr;
        return played;
    }
};

/**
    File > New, and the demo's layered cue placed on the new tab from 2 s to 32 s as the shell's
    relay of message 10 places it (the relay itself is the relay road's); the tab once its
    engine holds the cue.
*/
SJuceTimelineView* NewDocumentWithCue(SMasterWindow& window)
{
    window.setSize(1400, 800);
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    if (window.GetNumDocuments() != 1)
        return nullptr;
    SJuceTimelineView* tab = window.GetDocument(0);
    // The shell's start finds the library's files on a thread of its own: until it has found
    // the cue's, placing it fails and changes nothing.
    SCueInfo cue;
    const bool placed = PumpUntil([&] {
        return SLibraryMgr::Get()->GetCueFromID(road::kNightDriveId, cue) &&
               tab->InsertCue(&cue, SRangeTime(2.0, kCueEnd));
    });
    EXPECT_TRUE(placed) << "the cue was placed";
    EXPECT_EQ(tab->GetController().GetUndoController().GetUndoCount(), 1) << "as one step";
    SBroadcast::Get()->BroadcastAllWaiting();
    if (!placed || !PumpUntil([&] { return window.GetFocusedPlayer() == tab; }))
        return nullptr;
    SJuceSoundEngine* engine = tab->GetSoundEngine();
    const bool ready = engine != nullptr && PumpUntil([&] {
        SBroadcast::Get()->BroadcastAllWaiting();
        return engine->GetMixer().getSessionLength() >= static_cast<juce::int64>(kCueEnd * kWindowRoadRulerRate);
    });
    EXPECT_TRUE(ready) << "the engine holds " << (engine != nullptr ? engine->GetMixer().getSessionLength() : -1)
                       << " frames";
    if (!ready)
        return nullptr;
    EXPECT_EQ(engine->GetSession()->sampleRate(), static_cast<int>(kWindowRoadRulerRate));
    return tab;
}

/** The mouse of the window: the toolkit's own events given to its peer, each a step after the last. */
class WindowMouse
{
public:
    explicit WindowMouse(SMasterWindow& window) : m_Window(window) {}

    void Press(juce::Point<int> at, juce::int64 after = 1000)
    {
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), after);
    }
    void Drag(juce::Point<int> at) { Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 30); }
    void Release(juce::Point<int> at) { Send(at, juce::ModifierKeys(), 30); }

    /** The window's point over the item's row of the ruler pane at the time. */
    juce::Point<int> OnRow(SJuceTimelineView& tab, const STimelineItem& item, const STime& time) const
    {
        SJuceTimelineViewElementsTitle& host = tab.GetRulerHost();
        const juce::Point<int> local(static_cast<int>(host.GetPane().TimeToPos(time)),
                                     static_cast<int>(item.GetTop() + item.GetHeight() / 2));
        return m_Window.getLocalPoint(&host, local);
    }
    /** The ruler pane's point under a window point. */
    SPoint InPane(SJuceTimelineView& tab, juce::Point<int> at) const
    {
        const juce::Point<int> local = tab.GetRulerHost().getLocalPoint(&m_Window, at);
        return SPoint(local.x, local.y);
    }

private:
    void Send(juce::Point<int> at, juce::ModifierKeys mods, juce::int64 after)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        // The project's messages are delivered between two events of the mouse.
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    SMasterWindow& m_Window;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

/** kHeard frames of the session rendered offline from the sample into the file. */
juce::AudioBuffer<float> Rendered(SJuceSoundEngine& engine, juce::int64 from, const std::filesystem::path& path)
{
    CAudioRenderInfo request;
    const SFileSpec rendered = SFileSpec::FromNativePath(path.string());
    request.setDestination(juce::String::fromUTF8(rendered.GetNativePath().c_str()));
    request.setStartPosition(static_cast<std::uint64_t>(from));
    EXPECT_TRUE(request.setStopPosition(static_cast<std::uint64_t>(from + kHeard)));
    EXPECT_TRUE(request.setBitDepth(32, true));
    int error = 0;
    EXPECT_TRUE(engine.GetMixer().renderAudio(request, error));
    while (engine.GetMixer().isRendering())
        engine.GetMixer().waitForRender(50);
    EXPECT_TRUE(engine.GetMixer().renderResult(error)) << error;
    return road::ReadRenderedWav(rendered);
}

/** The session sample a playback located at the time starts from. */
juce::int64 SampleAt(const STime& time)
{
    return static_cast<juce::int64>(std::llround(time.GetSeconds() * kWindowRoadRulerRate));
}
} // namespace

TEST_F(WindowRoadTest, APressOnTheRulerPausesPlaybackAndTheReleaseResumesItWhereItWasLetGo)
{
    RulerRoadDevice device;
    ASSERT_TRUE(StartShell());
    SJuceTimelineView* document = NewDocumentWithCue(*m_pWindow);
    ASSERT_NE(document, nullptr);
    WindowMouse mouse(*m_pWindow);
    SSoundController& sound = *document->GetController().GetSoundController();
    SJuceSoundEngine& engine = *document->GetSoundEngine();
    const SElementsRulerItem& ruler = *document->GetRulerHost().GetPane().GetRulerItem();

    device.live = &engine.GetMixer();
    ASSERT_TRUE(sound.SetTime(STime(4.0), true));
    ASSERT_TRUE(sound.Play(false));
    ASSERT_NE(RulerRoadDevice::Output(), nullptr) << "the document plays on the Virtual device";
    ASSERT_TRUE(RulerRoadDevice::Output()->waitForFrames(kBuffer, 120000)) << "it plays";

    // Pressed at 8 s: paused there, the handle held.
    const juce::Point<int> at8 = mouse.OnRow(*document, ruler, STime(8.0));
    const STime pressed = ruler.GetTimeWithinLimits(mouse.InPane(*document, at8));
    mouse.Press(at8);
    EXPECT_FALSE(sound.IsPlaying()) << "the press paused playback";
    EXPECT_TRUE(ruler.IsPlayheadSelected());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), pressed.GetSeconds(), 1e-9);
    // Dragged to 12 s: it follows, still paused; let go there: it plays on from there.
    const juce::Point<int> at12 = mouse.OnRow(*document, ruler, STime(12.0));
    const STime let = ruler.GetTimeWithinLimits(mouse.InPane(*document, at12));
    EXPECT_NEAR(let.GetSeconds(), 12.0, 0.1);
    mouse.Drag(at12);
    EXPECT_FALSE(sound.IsPlaying()) << "still paused while held";
    EXPECT_NEAR(sound.GetTime().GetSeconds(), let.GetSeconds(), 1e-9);
    mouse.Release(at12);
    EXPECT_TRUE(sound.IsPlaying()) << "the release resumed playback";
    EXPECT_FALSE(ruler.IsPlayheadSelected());
    const juce::AudioBuffer<float> played = device.Heard(sound);
    ASSERT_EQ(played.getNumSamples(), kHeard);
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(kHeard)), 0.01f) << "the cue sounds";

    // The capture since the resume is the session from the release on, not from the press.
    EXPECT_EQ(road::DifferingSamples(Rendered(engine, SampleAt(let), m_Environment->Root() / "ruler-12.wav"), played), 0)
        << "the capture jumped to where the handle was let go";
    EXPECT_GT(road::DifferingSamples(Rendered(engine, SampleAt(pressed), m_Environment->Root() / "ruler-8.wav"), played), 0)
        << "and does not go on from where it was pressed";
}

TEST_F(WindowRoadTest, ADoubleClickOnTheRulerPlaysFromTheClickedTime)
{
    RulerRoadDevice device;
    ASSERT_TRUE(StartShell());
    SJuceTimelineView* document = NewDocumentWithCue(*m_pWindow);
    ASSERT_NE(document, nullptr);
    WindowMouse mouse(*m_pWindow);
    SSoundController& sound = *document->GetController().GetSoundController();
    SJuceSoundEngine& engine = *document->GetSoundEngine();
    const SElementsRulerItem& ruler = *document->GetRulerHost().GetPane().GetRulerItem();
    ASSERT_FALSE(sound.IsPlaying());

    device.live = &engine.GetMixer();
    const juce::Point<int> at20 = mouse.OnRow(*document, ruler, STime(20.0));
    const STime clicked = ruler.GetTimeWithinLimits(mouse.InPane(*document, at20));
    EXPECT_NEAR(clicked.GetSeconds(), 20.0, 0.1);
    mouse.Press(at20);
    mouse.Release(at20);
    EXPECT_FALSE(sound.IsPlaying()) << "one click only locates";
    EXPECT_NEAR(sound.GetTime().GetSeconds(), clicked.GetSeconds(), 1e-9);
    mouse.Press(at20, 60);
    mouse.Release(at20);
    EXPECT_TRUE(sound.IsPlaying()) << "the double click plays";
    ASSERT_NE(RulerRoadDevice::Output(), nullptr);
    const juce::AudioBuffer<float> played = device.Heard(sound);
    ASSERT_EQ(played.getNumSamples(), kHeard);
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(kHeard)), 0.01f) << "the cue sounds";
    EXPECT_EQ(road::DifferingSamples(Rendered(engine, SampleAt(clicked), m_Environment->Root() / "ruler-20.wav"), played), 0)
        << "the playback starts at the clicked time";
}

TEST_F(WindowRoadTest, AMarkerAddedAtThePlayheadIsDraggedByItsFlagAndUndone)
{
    RulerRoadDevice device;
    ASSERT_TRUE(StartShell());
    SJuceTimelineView* document = NewDocumentWithCue(*m_pWindow);
    ASSERT_NE(document, nullptr);
    WindowMouse mouse(*m_pWindow);
    SJuceTimelineViewElementsTitle& host = document->GetRulerHost();
    const SElementsRulerItem& ruler = *host.GetPane().GetRulerItem();
    const SElementsMarkersItem& lane = *host.GetPane().GetMarkersItem();
    // Undo puts a copy of the marker track in the tree: it is looked up afresh each time.
    const auto markers = [document] { return document->GetDocument().GetMasterMarkerTrack(); };
    ASSERT_NE(markers(), nullptr);
    ASSERT_EQ(markers()->GetNumElements(), 0u);
    const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "ruler-road.seq").string());
    const auto saved = [&] {
        EXPECT_EQ(document->GetDocument().Save(file, false, nullptr, nullptr), 0);
        return road::Contents(file);
    };

    // The playhead put at 10 s by a click on the ruler.
    const juce::Point<int> at10 = mouse.OnRow(*document, ruler, STime(10.0));
    mouse.Press(at10);
    mouse.Release(at10);
    const STime playhead = document->GetController().GetSoundController()->GetTime();
    EXPECT_NEAR(playhead.GetSeconds(), 10.0, 0.1);
    const std::string before = saved();

    // Ctrl+K, through the window's key mappings, adds the marker at the playhead.
    SQVRCommandController* command = document->GetCommandController();
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->IsEnabledAddMarkerAtPlayhead());
    const juce::KeyPress ctrlK('k', juce::ModifierKeys(juce::ModifierKeys::commandModifier), 0);
    ASSERT_TRUE(m_pWindow->GetCommandManager().getKeyMappings()->keyPressed(ctrlK, document));
    ASSERT_TRUE(PumpUntil([&] { return markers()->GetNumElements() == 1u; }));
    Flush();
    ASSERT_EQ(markers()->GetNumElements(), 1u);
    const SElementPtr added = markers()->GetElement(0);
    EXPECT_NEAR(added->GetStart().GetSeconds(), playhead.GetSeconds(), 1e-9);
    EXPECT_TRUE(added->IsSelected());
    const std::string withMarker = saved();
    EXPECT_EQ(SavedMarkerStarts(before), std::vector<double>{});
    ASSERT_EQ(SavedMarkerStarts(withMarker).size(), 1u) << "the marker is in the file";
    EXPECT_NEAR(SavedMarkerStarts(withMarker)[0], playhead.GetSeconds(), 1e-6);

    // Its flag dragged 2 s to the right, past the drag threshold and within the lane's band.
    SRect flag;
    lane.GetImageRect(added->GetStart(), flag);
    const juce::Point<int> grab =
        m_pWindow->getLocalPoint(&host, juce::Point<int>(static_cast<int>(flag.Left() + flag.Width() / 2),
                                                        static_cast<int>(flag.Top() + flag.Height() / 2)));
    const int shift = static_cast<int>(host.GetPane().TimeToPos(playhead + STime(2.0)) - host.GetPane().TimeToPos(playhead));
    ASSERT_GT(shift, 2 * static_cast<int>(SElementsMarkersItem::kSnapPixels));
    const long undos = document->GetController().GetUndoController().GetUndoCount();
    mouse.Press(grab);
    mouse.Drag(grab + juce::Point<int>(shift / 2, 0));
    mouse.Drag(grab + juce::Point<int>(shift, 0));
    mouse.Release(grab + juce::Point<int>(shift, 0));
    EXPECT_EQ(document->GetController().GetUndoController().GetUndoCount(), undos + 1) << "the drag is one step";
    ASSERT_EQ(markers()->GetNumElements(), 1u);
    const double pixel = host.GetPane().PosToTime(1).GetSeconds() - host.GetPane().PosToTime(0).GetSeconds();
    EXPECT_NEAR(markers()->GetElement(0)->GetStart().GetSeconds(), playhead.GetSeconds() + 2.0, pixel);
    const std::vector<double> moved = SavedMarkerStarts(saved());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0], markers()->GetElement(0)->GetStart().GetSeconds(), 1e-6) << "the file holds the moved marker";

    // Edit > Undo takes the drag back; the next undo the marker.
    m_pWindow->GetCommandManager().invokeDirectly(STimelineCommandTable::kUndo, false);
    Flush();
    ASSERT_EQ(markers()->GetNumElements(), 1u);
    EXPECT_NEAR(markers()->GetElement(0)->GetStart().GetSeconds(), playhead.GetSeconds(), 1e-9);
    EXPECT_TRUE(saved() == withMarker) << "the undone drag gives back the file with the marker where it was added";
    m_pWindow->GetCommandManager().invokeDirectly(STimelineCommandTable::kUndo, false);
    Flush();
    EXPECT_EQ(markers()->GetNumElements(), 0u) << "the add was a step of its own";
}
