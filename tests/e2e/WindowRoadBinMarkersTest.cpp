// The window road through the bin and the markers panel: a WAV imported with the bin's Add
// File button and dragged from its row under the demo cue, two markers added from the markers
// panel and one renamed, a tempo row of both that runs the search panel's "T …" search, and
// Show File's Location only recorded.

#include "e2e/WindowRoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include "app/commands/SCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "curator/controller/SCuratorController.h"
#include "mainwindow/TempoSearchTarget.h"
#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "platform/process/UrlOpener.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"

namespace
{
/** Mouse events through the window's peer, each a step after the last. */
class RoadMouse
{
public:
    explicit RoadMouse(SMasterWindow& window) : m_Window(window) {}
    void Send(juce::Point<int> at, bool down, juce::int64 after = 30)
    {
        m_Time += after;
        const juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        m_Window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Click(juce::Component& c)
    {
        const juce::Point<int> at = m_Window.getLocalPoint(&c, c.getLocalBounds().getCentre());
        Send(at, true, 1000);
        Send(at, false);
    }
    void DoubleClick(juce::Point<int> at)
    {
        Send(at, true, 1000);
        Send(at, false);
        Send(at, true);
        Send(at, false);
    }

private:
    SMasterWindow& m_Window;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F(WindowRoadTest, ABinFileGoesUnderTheCueAndTwoMarkersFindATempoSearch)
{
    auto installed = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener& opener = *installed;
    platform::SetUrlOpener(std::move(installed));
    ASSERT_TRUE(StartShell(true));
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 900);
    window.Initialize();
    AnswerBoxes();
    RoadMouse mouse(window);
    SJuceTimelineView& tab = *window.GetDocument(0);
    window.ShowDocument(0, false);

    // The demo cue from 0 s to 12 s.
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    SJuceTimelineViewElements& lanes = tab.GetLanesHost();
    ASSERT_TRUE(PumpUntil([&] { return lanes.GetPane().GetItemCount() >= 2; }));

    // Add File imports the chosen WAV into the bin, selected.
    const juce::File wav = juce::File(m_Environment->Root().string()).getChildFile("road tone.wav");
    ASSERT_TRUE(WriteAudioFile(wav.getFullPathName().toStdString(), AudioFileKind::Wav, 44100.0, 2, 3 * 44100,
                               SineSignal(44100.0, 440.0, 0.3f)));
    SFileChooser::SetAnswerer([wav](const SFilePanelRequest&) { return juce::Array<juce::File>{wav}; });
    window.ShowBin();
    SBinTableComponent& table = window.GetBin()->GetTable();
    mouse.Click(table.GetButton(0));
    Flush();
    // The placed cue is listed as well: a document's files are the bin's.
    ASSERT_EQ(table.GetNumSoundFiles(), 2);
    EXPECT_EQ(table.GetTabText(), "Bin (2)");
    SSoundFile* tone = table.GetSelectedFile();
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->GetFile().GetNativePath(), wav.getFullPathName().toStdString());
    const int toneRow = table.GetTable().getSelectedRow(0);

    // Its row dragged below the cue's lanes: a track of its own with the file.
    const STimelineItem* last = lanes.GetPane().GetItemFromPos(lanes.GetPane().GetItemCount() - 1);
    const juce::Point<int> below = window.getLocalPoint(
        &lanes, juce::Point<int>(200, static_cast<int>(last->GetTop() + last->GetItemRect().Height()) + 20 -
                                          tab.GetLanesViewport().getViewPositionY()));
    juce::Component* row = table.GetTable().getComponentForRowNumber(toneRow);
    ASSERT_NE(row, nullptr);
    const juce::Point<int> start = window.getLocalPoint(row, juce::Point<int>(60, 8));
    mouse.Send(start, true, 1000);
    mouse.Send(start + juce::Point<int>(10, 5), true);
    mouse.Send(start + juce::Point<int>(25, 12), true);
    ASSERT_TRUE(window.isDragAndDropActive());
    mouse.Send(below - juce::Point<int>(10, 0), true);
    mouse.Send(below, true);
    mouse.Send(below, false);
    ASSERT_TRUE(PumpUntil([&] { return !window.isDragAndDropActive(); }));
    Flush();
    SSeqTrack::TrackList audio;
    tab.GetDocument().GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    long withTone = 0;
    for (const auto& base : audio)
        if (auto* track = dynamic_cast<SSeqTrack*>(base.get()))
            for (const SElementPtr& element : track->GetElementList())
                withTone += element->GetSourceFile() == tone ? 1 : 0;
    EXPECT_EQ(withTone, 1) << "the WAV lies under the cue";

    // Two markers from the markers panel, the first renamed.
    window.GetPanelLayout().Show(kPanelMarkers);
    SMarkersComponent& markers = *window.GetMarkers();
    SCommandController& commands = *tab.GetController().GetCommandController();
    for (double t : {2.0, 5.0})
    {
        commands.PlayheadLocateAbsolute(STime(t), true, false);
        Flush();
        markers.UpdateButtons();
        mouse.Click(markers.GetAddButton());
    }
    ASSERT_EQ(markers.GetMarkerModel().getNumRows(), 2);
    auto* name = dynamic_cast<SMarkerTextEntryCell*>(markers.GetMarkerTable().getCellComponent(3, 0));
    ASSERT_NE(name, nullptr);
    name->setText("Door slam", juce::dontSendNotification);
    name->textWasEdited();
    Flush();
    EXPECT_EQ(Utf8(markers.GetMarkerModel().GetRows().at(0)->GetName(false)), "Door slam");

    // Both selected, a tempo row double-clicked: the search panel's own "T …" search.
    markers.GetMarkerTable().selectRangeOfRows(0, 1);
    Flush();
    ASSERT_GT(markers.GetTempoModel().getNumRows(), 0);
    const float tempo = markers.GetTempoModel().GetRatings().at(0).first;
    TempoSearchTarget target;
    SCuratorNotification* const panel = window.GetSearchPanel()->GetCurator().GetNotificationTarget();
    window.GetSearchPanel()->GetCurator().SetNotificationTarget(&target);
    juce::TableListBox& tempos = markers.GetTempoTable();
    mouse.DoubleClick(window.getLocalPoint(&tempos, tempos.getCellPosition(1, 0, true).getCentre()));
    window.GetSearchPanel()->GetCurator().SetNotificationTarget(panel);
    EXPECT_EQ(target.searches,
              std::vector<std::string>{Utf8(SCuratorController::GetTempoSearchString(static_cast<long>(tempo)))});
    EXPECT_EQ(window.GetStoreBinTabs()->GetTabs().getCurrentTabIndex(), 0) << "the Search tab in front";

    // Show File's Location from the bin: recorded, nothing started.
    window.ShowBin();
    table.GetTable().selectRow(toneRow);
    mouse.Click(table.GetButton(2));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(juce::URL(juce::String(opener.opened[0])).getLocalFile(), wav.getParentDirectory());

    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
    platform::SetUrlOpener(nullptr);
}
