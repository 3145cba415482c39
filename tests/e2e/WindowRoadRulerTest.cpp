// The window road's ruler: in the stand-in window under the toolkit's own mouse events, a press
// on the ruler while the document plays pauses it and the release resumes from where it was let
// go, a double click plays from the clicked time, and a marker added at the playhead is dragged
// by its flag and undone, the saved file following each step.

#include "e2e/RoadFixture.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/AppShell.h"
#include "app/shell/SApplicationController.h"
#include "app/shell/SMainWindowBase.h"
#include "app/shell/SShellStep.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/session/CAudioSession.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/system/SAppInfo.h"
#include "library/records/SCueInfo.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "platform/MemoryNotificationChannel.h"
#include "program/SStandInDocument.h"
#include "program/SStandInMainWindow.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/ScopedEnvironment.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBuffer = 512;
// What a resumed or started playback is compared over: half a second.
constexpr long kHeard = 24000;

/** Runs the message loop until the condition holds; false when it did not within 60 s. */
bool PumpUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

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

/** The demo's first cue with three layers. */
bool LayeredCue(SCueInfo& cue)
{
    const SDemoCue* demo = road::ThreeLayerCue();
    return demo != nullptr && SLibraryMgr::Get()->GetCueFromID(demo->id, cue);
}

class RulerRoadDraft : public road::RoadTest
{
protected:
    void TearDown() override
    {
        m_Shell.reset();
        SetShellStepObserver(nullptr);
        SChanges::s_bDestructionInProgress = false;
        SMessageDialog::SetRunMode(SRunModeInfo());
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
        road::RoadTest::TearDown();
    }

    /** The shell on the small demo with the stand-in window, playing on a gated Virtual device. */
    void StartShell()
    {
        SString error;
        ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(m_Environment->Common().string(), true), error,
                                       nullptr, {}, eDemoSet::kSmall))
            << Utf8(error);
        m_Devices.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::setDevices({road::GatedPlaybackDevice("Ruler Road Device", m_Live, kBuffer, kHeard)});
        AppShell::Parts parts;
        parts.channel = m_Bus->Launch({}).channel;
        parts.quit = [](int) {};
        parts.makeMainWindow = [this]() -> std::unique_ptr<SMainWindowBase> {
            auto made = std::make_unique<SStandInMainWindow>([] {});
            m_Window = made.get();
            return made;
        };
        SRunModeInfo runMode;
        runMode.m_bSilent = true;
        SAppInfo::Get()->SetRunModeInfo(runMode);
        m_Shell = std::make_unique<AppShell>(std::move(parts));
        m_Shell->Initialise({});
        ASSERT_TRUE(m_Shell->IsStartupCompleted());
        ASSERT_NE(m_Window, nullptr);
    }

    /** A new document holding the demo's layered cue from 2 s to 32 s. */
    SStandInDocument* OpenDocumentWithCue()
    {
        SCueInfo cue;
        if (!LayeredCue(cue))
            return nullptr;
        const SRangeTime range(2.0, 32.0);
        SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &cue, const_cast<SRangeTime*>(&range));
        if (m_Window->GetNumDocuments() != 1)
            return nullptr;
        SStandInDocument* document = m_Window->GetDocument(0);
        if (!PumpUntil([&] { return m_Window->GetFocusedPlayer() == document; }))
            return nullptr;
        // The cue's files are made ready in the background; the engine takes them in once they are.
        SJuceSoundEngine* engine = document->GetController().GetSoundController()->GetSoundEngine();
        if (engine == nullptr || !PumpUntil([&] {
                Flush();
                return engine->GetMixer().getSessionLength() >= static_cast<juce::int64>(32.0 * kRate);
            }))
            return nullptr;
        EXPECT_EQ(engine->GetSession()->sampleRate(), static_cast<int>(kRate));
        return document;
    }

    // ----- the mouse, through the window's peer -----

    void Send(juce::Point<int> at, juce::ModifierKeys mods, juce::int64 after)
    {
        m_Time += after;
        juce::ModifierKeys::currentModifiers = mods;
        m_Window->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                              juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        Flush();
    }
    void Press(juce::Point<int> at, juce::int64 after = 1000)
    {
        Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), after);
    }
    void Drag(juce::Point<int> at) { Send(at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 30); }
    void Release(juce::Point<int> at) { Send(at, juce::ModifierKeys(), 30); }

    /** The window point over the ruler pane's row of the item at the time. */
    juce::Point<int> OnRow(SStandInDocument& document, const STimelineItem& item, const STime& time)
    {
        SJuceTimelineViewElementsTitle& host = document.GetTimeline().GetRulerHost();
        const juce::Point<int> local(static_cast<int>(host.GetPane().TimeToPos(time)),
                                     static_cast<int>(item.GetTop() + item.GetHeight() / 2));
        return m_Window->getLocalPoint(&host, local);
    }

    // ----- what was played -----

    CVirtualAudioIODevice* Output() const
    {
        return dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    }

    /** The session rendered offline from the sample, kHeard frames. */
    juce::AudioBuffer<float> Render(SJuceSoundEngine& engine, juce::int64 from, const std::string& name)
    {
        CAudioRenderInfo request;
        const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / name).string());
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

    std::shared_ptr<platform::MemoryNotificationBus> m_Bus = platform::MemoryNotificationBus::Create();
    std::unique_ptr<AppShell> m_Shell;
    SStandInMainWindow* m_Window = nullptr;
    ScopedEnvironment m_Devices;
    std::atomic<CMixer*> m_Live{nullptr};
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F(RulerRoadDraft, APressOnTheRulerPausesAndTheReleaseResumesWhereItWasLetGo)
{
    StartShell();
    SStandInDocument* document = OpenDocumentWithCue();
    ASSERT_NE(document, nullptr);
    SSoundController& sound = *document->GetController().GetSoundController();
    SJuceSoundEngine* engine = sound.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    const SElementsRulerItem& ruler = *document->GetTimeline().GetRulerHost().GetPane().GetRulerItem();

    m_Live = &engine->GetMixer();
    ASSERT_TRUE(sound.SetTime(STime(4.0), true));
    ASSERT_TRUE(sound.Play(false));
    ASSERT_NE(Output(), nullptr);
    ASSERT_TRUE(Output()->waitForFrames(kBuffer, 120000)) << "it plays";

    const juce::Point<int> at8 = OnRow(*document, ruler, STime(8.0));
    Press(at8);
    EXPECT_FALSE(sound.IsPlaying()) << "the press paused playback";
    EXPECT_TRUE(ruler.IsPlayheadSelected());
    const juce::Point<int> at12 = OnRow(*document, ruler, STime(12.0));
    Drag(at12);
    EXPECT_FALSE(sound.IsPlaying()) << "still paused while held";
    const STime let = ruler.GetTimeWithinLimits(SPoint(document->GetTimeline().GetRulerHost().getLocalPoint(m_Window, at12).x, 0));
    EXPECT_NEAR(let.GetSeconds(), 12.0, 0.1);
    Release(at12);
    EXPECT_TRUE(sound.IsPlaying()) << "the release resumed playback";
    ASSERT_TRUE(Output()->waitForFrames(kHeard, 120000));
    const juce::AudioBuffer<float> played = Output()->capture();
    sound.Stop();
    m_Live = nullptr;
    ASSERT_EQ(played.getNumSamples(), kHeard);
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(kHeard)), 0.01f) << "the cue sounds";

    const juce::int64 from = static_cast<juce::int64>(std::llround(let.GetSeconds() * kRate));
    EXPECT_EQ(road::DifferingSamples(Render(*engine, from, "ruler-12.wav"), played), 0)
        << "the capture goes on from where the handle was let go";
    EXPECT_GT(road::DifferingSamples(Render(*engine, static_cast<juce::int64>(8.0 * kRate), "ruler-8.wav"), played), 0)
        << "and not from where it was pressed";
}

TEST_F(RulerRoadDraft, ADoubleClickOnTheRulerPlaysFromTheClickedTime)
{
    StartShell();
    SStandInDocument* document = OpenDocumentWithCue();
    ASSERT_NE(document, nullptr);
    SSoundController& sound = *document->GetController().GetSoundController();
    SJuceSoundEngine* engine = sound.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    SJuceTimelineViewElementsTitle& host = document->GetTimeline().GetRulerHost();
    const SElementsRulerItem& ruler = *host.GetPane().GetRulerItem();
    ASSERT_FALSE(sound.IsPlaying());

    m_Live = &engine->GetMixer();
    const juce::Point<int> at20 = OnRow(*document, ruler, STime(20.0));
    const STime clicked = ruler.GetTimeWithinLimits(SPoint(host.getLocalPoint(m_Window, at20).x, 0));
    EXPECT_NEAR(clicked.GetSeconds(), 20.0, 0.1);
    Press(at20);
    Release(at20);
    EXPECT_FALSE(sound.IsPlaying()) << "one click only locates";
    EXPECT_NEAR(sound.GetTime().GetSeconds(), clicked.GetSeconds(), 1e-9);
    Press(at20, 60);
    Release(at20);
    EXPECT_TRUE(sound.IsPlaying()) << "the double click plays";
    ASSERT_NE(Output(), nullptr);
    ASSERT_TRUE(Output()->waitForFrames(kHeard, 120000));
    const juce::AudioBuffer<float> played = Output()->capture();
    sound.Stop();
    m_Live = nullptr;
    ASSERT_EQ(played.getNumSamples(), kHeard);
    EXPECT_GT(played.getMagnitude(0, 0, static_cast<int>(kHeard)), 0.01f) << "the cue sounds";
    const juce::int64 from = static_cast<juce::int64>(std::llround(clicked.GetSeconds() * kRate));
    EXPECT_EQ(road::DifferingSamples(Render(*engine, from, "ruler-20.wav"), played), 0)
        << "the playback starts at the clicked time";
}

TEST_F(RulerRoadDraft, AMarkerAddedAtThePlayheadIsDraggedByItsFlagAndUndone)
{
    StartShell();
    SStandInDocument* document = OpenDocumentWithCue();
    ASSERT_NE(document, nullptr);
    SJuceTimelineViewElementsTitle& host = document->GetTimeline().GetRulerHost();
    const SElementsRulerItem& ruler = *host.GetPane().GetRulerItem();
    const SElementsMarkersItem& lane = *host.GetPane().GetMarkersItem();
    // Undo puts a copy of the marker track in the tree: it is looked up afresh each time.
    const auto markers = [document] { return document->GetProject().GetMasterMarkerTrack(); };
    ASSERT_NE(markers(), nullptr);
    ASSERT_EQ(markers()->GetNumElements(), 0u);
    const SFileSpec file = SFileSpec::FromNativePath((m_Environment->Root() / "ruler-road.seq").string());
    const auto saved = [&] {
        EXPECT_EQ(document->SaveAs(file), 0);
        return road::Contents(file);
    };

    // The playhead put at 10 s by a click on the ruler.
    const juce::Point<int> at10 = OnRow(*document, ruler, STime(10.0));
    Press(at10);
    Release(at10);
    const STime playhead = document->GetController().GetSoundController()->GetTime();
    EXPECT_NEAR(playhead.GetSeconds(), 10.0, 0.1);
    const std::string before = saved();

    // Ctrl+K is not bound to a key yet: its command adds the marker at the playhead.
    SQVRCommandController* command = document->GetCommandController();
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->IsEnabledAddMarkerAtPlayhead());
    ASSERT_TRUE(command->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain));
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
        m_Window->getLocalPoint(&host, juce::Point<int>(static_cast<int>(flag.Left() + flag.Width() / 2),
                                                        static_cast<int>(flag.Top() + flag.Height() / 2)));
    const int shift = static_cast<int>(host.GetPane().TimeToPos(playhead + STime(2.0)) - host.GetPane().TimeToPos(playhead));
    ASSERT_GT(shift, 2 * static_cast<int>(SElementsMarkersItem::kSnapPixels));
    const long undos = document->GetController().GetUndoController().GetUndoCount();
    Press(grab);
    Drag(grab + juce::Point<int>(shift / 2, 0));
    Drag(grab + juce::Point<int>(shift, 0));
    Release(grab + juce::Point<int>(shift, 0));
    EXPECT_EQ(document->GetController().GetUndoController().GetUndoCount(), undos + 1) << "the drag is one step";
    ASSERT_EQ(markers()->GetNumElements(), 1u);
    const double pixel = host.GetPane().PosToTime(1).GetSeconds() - host.GetPane().PosToTime(0).GetSeconds();
    EXPECT_NEAR(markers()->GetElement(0)->GetStart().GetSeconds(), playhead.GetSeconds() + 2.0, pixel);
    const std::vector<double> moved = SavedMarkerStarts(saved());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0], markers()->GetElement(0)->GetStart().GetSeconds(), 1e-6) << "the file holds the moved marker";

    // Edit > Undo takes the drag back; the next undo the marker.
    m_Window->GetCommandManager().invokeDirectly(SStandInMainWindow::kCmdUndo, false);
    Flush();
    ASSERT_EQ(markers()->GetNumElements(), 1u);
    EXPECT_NEAR(markers()->GetElement(0)->GetStart().GetSeconds(), playhead.GetSeconds(), 1e-9);
    EXPECT_TRUE(saved() == withMarker) << "the undone drag gives back the file with the marker where it was added";
    m_Window->GetCommandManager().invokeDirectly(SStandInMainWindow::kCmdUndo, false);
    Flush();
    EXPECT_EQ(markers()->GetNumElements(), 0u) << "the add was a step of its own";
}
