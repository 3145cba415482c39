// The window road through the inspector: the placed demo cue selected with a click in its lane,
// lengthened to 40 s and given another mood in the selection inspector, both undone and redone
// by keys; the render is the one of the same cue placed for 40 s with that mood, and the saved
// project opens again with the same element. A note typed on the cue in the store cue inspector
// is still there after a quit with the editor focused and a new start.

#include "e2e/WindowRoadFixture.h"

#include "e2e/ToneMarkedDemo.h"

#include <cstdio>

#include "app/commands/SCommandController.h"
#include "app/shell/controller/SApplicationController.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/render/CAudioRenderInfo.h"
#include "foundation/messaging/SChanges.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/inspector/SInspectorStoreComponent.h"
#include "mainwindow/inspector/SInspectorTimelineComponent.h"
#include "mainwindow/inspector/SSelectionInfoPropDlg.h"
#include "mainwindow/inspector/SSelectionInfoSmartBlockDlg.h"
#include "mainwindow/search/SStoreComponent.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ExternalTool.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
/** The document's one placed cue, or null. */
std::shared_ptr<SSeqElementSmart> InspectorRoadCue(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList groups;
    tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    for (const auto& track : groups)
        if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
            if (!group->GetElementList().empty())
                return std::dynamic_pointer_cast<SSeqElementSmart>(group->GetElementList().front());
    return nullptr;
}

/** The mood (preset mix number) of a cue's first mix point; -1 without one. */
long InspectorRoadMood(const SSeqElementSmart& cue)
{
    const SParamTrackBase* mixes = cue.GetMixTrack();
    if (mixes == nullptr)
        return -1;
    const auto* point = dynamic_cast<const SMixParam*>(mixes->GetParam(0UL).get());
    return point != nullptr ? static_cast<long>(point->GetMixNumber()) : -1;
}

/** What the arrangement of a cue is: its length and its blocks in order. */
std::string InspectorRoadArrangement(const SSeqElementSmart& cue)
{
    std::string text = std::to_string(cue.GetLength().GetSeconds()) + " s, version " + std::to_string(cue.GetVersionIndex()) +
                       ", mood " + std::to_string(InspectorRoadMood(cue)) + ":";
    for (long i = 0; i < cue.GetNumSoundClips(); ++i)
    {
        SSoundClip clip;
        const STime at = cue.GetSoundClipTimings(i, clip);
        char line[96];
        std::snprintf(line, sizeof line, " [%.4f: %.4f-%.4f]", at.GetSeconds(), clip.GetSourceRange().GetStart().GetSeconds(),
                      clip.GetSourceRange().GetEnd().GetSeconds());
        text += line;
    }
    return text;
}

/** A real click of the left button at a point of a component, through the window's peer. */
void InspectorRoadClick(SMasterWindow& window, juce::Component& over, juce::Point<int> at)
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 1000;
    const juce::Point<float> local = window.getLocalPoint(&over, at).toFloat();
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    juce::ModifierKeys::currentModifiers = down;
    window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local, down,
                                       juce::MouseInputSource::defaultPressure, 0.0f, time);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(),
                                       juce::MouseInputSource::defaultPressure, 0.0f, time + 30);
    SBroadcast::Get()->BroadcastAllWaiting();
}

/** Types a time into a time label as a user does: a click opens its editor, Return ends it. */
void InspectorRoadType(juce::Label& label, const juce::String& text)
{
    label.showEditor();
    juce::TextEditor* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << "the label takes typing";
    editor->selectAll();
    for (const juce::juce_wchar c : text)
        editor->keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(PumpUntil([&] { return label.getCurrentTextEditor() == nullptr; }));
    SBroadcast::Get()->BroadcastAllWaiting();
}

/** The combo box item whose text is given; 0 when there is none. */
int InspectorRoadItem(const juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText(i) == text)
            return box.getItemId(i);
    return 0;
}

/** Renders the first `frames` of a tab's mix into a stereo 32-bit WAV file. */
::testing::AssertionResult InspectorRoadRender(SJuceTimelineView& tab, const SFileSpec& file, std::uint64_t frames)
{
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    if (engine == nullptr)
        return ::testing::AssertionFailure() << "the tab has no sound engine";
    CAudioRenderInfo request;
    request.setDestination(juce::String::fromUTF8(file.GetNativePath().c_str()));
    request.setStartPosition(0);
    if (!request.setStopPosition(frames) || !request.setBitDepth(32, true))
        return ::testing::AssertionFailure() << "the render request was refused";
    int error = 0;
    if (!engine->GetMixer().renderAudio(request, error))
        return ::testing::AssertionFailure() << "the render did not start: " << error;
    while (engine->GetMixer().isRendering())
        engine->GetMixer().waitForRender(50);
    if (!engine->GetMixer().renderResult(error))
        return ::testing::AssertionFailure() << "the render failed: " << error;
    return ::testing::AssertionSuccess();
}

/** The maximum amplitude sox measures in a stretch of a sound file; -1 when sox could not say. */
double InspectorRoadPeak(const SFileSpec& file, double from, double length)
{
    const juce::String said = RunTool({"sh", "-c",
                                       "sox \"$0\" -n trim \"$1\" \"$2\" stat 2>&1",
                                       juce::String::fromUTF8(file.GetNativePath().c_str()), juce::String(from),
                                       juce::String(length)});
    for (const juce::String& line : juce::StringArray::fromLines(said))
        if (line.startsWith("Maximum amplitude:"))
            return line.fromFirstOccurrenceOf(":", false, false).trim().getDoubleValue();
    return -1.0;
}

/** The window road's shell, started again on the same library and preferences after a quit. */
class InspectorRoad : public WindowRoadTest
{
protected:
    ::testing::AssertionResult StartAgain()
    {
        m_pScanWatch.reset();
        m_Shell.reset();
        m_pWindow = nullptr;
        SChanges::s_bDestructionInProgress = false;
        return StartShell();
    }

    /** Every message box answered with its first button and written down, as the road's are. */
    void AnswerYes()
    {
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }

    /** Quits as the user does: the documents close, then the application ends. */
    void Quit()
    {
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
    }
};
} // namespace

TEST_F(InspectorRoad, TheCueIsLengthenedAndGivenAMoodInTheInspectorAndRendersAndReopensAsTheModelSays)
{
    // The renders run through the sound engine on a device of their own that never waits.
    ScopedEnvironment environment;
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CVirtualDeviceConfig device;
    device.name = "Inspector Road Device";
    device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    device.realTime = false;
    CVirtualAudioIODeviceType::setDevices({device});
    struct DeviceGoes
    {
        ~DeviceGoes()
        {
            CDeviceManager::Destroy();
            CSoundEngineUtil::closeApp();
            CVirtualAudioIODeviceType::resetDevices();
        }
    } deviceGoes;

    ASSERT_TRUE(StartShell(true));
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelInspector);
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    window.ShowDocument(0, true);
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    SCueInfo cue; // the model's document takes the same cue below
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    ASSERT_TRUE(PumpUntil([&] { return InspectorRoadCue(tab) != nullptr; }));
    ASSERT_EQ(window.GetInspectorPanel()->GetShown(), SInspectorComponent::kInspectorTimeline)
        << "the focused document shows the selection inspector";

    // A click on the cue's body in its lane selects it: the cue's page shows.
    SJuceTimelineViewElements& host = tab.GetLanesHost();
    STimelineViewElements& lanes = host.GetPane();
    tab.GetLanesViewport().setViewPosition(0, 0);
    long row = -1;
    for (long i = 0; i < lanes.GetItemCount(); ++i)
        if (lanes.GetItemFromPos(i)->GetType() == kTimelineItemGroup)
            row = i;
    ASSERT_GE(row, 0);
    const juce::Point<int> body(static_cast<int>(lanes.TimeToPos(STime(6.0))), static_cast<int>(lanes.GetItemFromPos(row)->GetTop() + 10));
    InspectorRoadClick(window, host, body);
    Flush();
    ASSERT_EQ(tab.GetDocument().GetSelectedElements().size(), 1u) << "the click selected the cue";
    SInspectorTimelineComponent& selection = window.GetInspectorPanel()->GetInspectorTimeline();
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    const std::string placed = InspectorRoadArrangement(*InspectorRoadCue(tab));
    const int steps = static_cast<int>(tab.GetController().GetUndoController().GetUndoCount());

    // The length typed as 40 s, then the mood "No Drums" picked: one step each.
    InspectorRoadType(selection.GetPropertiesStrip().GetLengthLabel(), "00:00:40:00");
    ASSERT_NEAR(InspectorRoadCue(tab)->GetLength().GetSeconds(), 40.0, 0.05);
    ASSERT_EQ(tab.GetController().GetUndoController().GetUndoCount(), steps + 1);
    InspectorRoadClick(window, host, body);
    Flush();
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    juce::ComboBox& moods = selection.GetSmartBlockPage().GetMoods();
    const int noDrums = InspectorRoadItem(moods, "No Drums");
    ASSERT_GT(noDrums, 0) << "the cue's moods are offered";
    ASSERT_NE(InspectorRoadMood(*InspectorRoadCue(tab)), noDrums - 1) << "the mood changes";
    moods.setSelectedId(noDrums, juce::sendNotificationSync);
    Flush();
    ASSERT_EQ(tab.GetController().GetUndoController().GetUndoCount(), steps + 2);
    const std::string edited = InspectorRoadArrangement(*InspectorRoadCue(tab));
    EXPECT_EQ(InspectorRoadMood(*InspectorRoadCue(tab)), noDrums - 1);
    Save(Snapshot(*window.GetInspectorPanel()), "window_road_inspector_edited.png");

    // Ctrl+Z takes back the mood, a second the length; Ctrl+Shift+Z twice brings both again.
    const juce::KeyPress undo('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    ASSERT_TRUE(keys.keyPressed(undo, &window));
    Flush();
    EXPECT_NE(InspectorRoadMood(*InspectorRoadCue(tab)), noDrums - 1);
    EXPECT_NEAR(InspectorRoadCue(tab)->GetLength().GetSeconds(), 40.0, 0.05);
    ASSERT_TRUE(keys.keyPressed(undo, &window));
    Flush();
    EXPECT_EQ(InspectorRoadArrangement(*InspectorRoadCue(tab)), placed);
    ASSERT_TRUE(keys.keyPressed(redo, &window));
    ASSERT_TRUE(keys.keyPressed(redo, &window));
    Flush();
    ASSERT_EQ(InspectorRoadArrangement(*InspectorRoadCue(tab)), edited);

    // The render: 40 s of the cue, then silence, sample for sample the one of the same cue
    // placed for 40 s in a document of its own and given the same mood by the controller.
    const double rate = CDeviceManager::audioDeviceManager().getCurrentAudioDevice()->getCurrentSampleRate();
    ASSERT_GT(rate, 0.0);
    const auto frames = static_cast<std::uint64_t>(42.0 * rate);
    const SFileSpec rendered = SFileSpec::FromNativePath((m_Environment->Root() / "inspector-road.wav").string());
    ASSERT_TRUE(InspectorRoadRender(tab, rendered, frames));
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_EQ(window.GetNumDocuments(), 2);
    SJuceTimelineView& model = *window.GetDocument(1);
    ASSERT_TRUE(PumpUntil([&] { return SApplicationController::Get()->GetActiveProject() == &model; }));
    ASSERT_TRUE(model.InsertCue(&cue, SRangeTime(0.0, 40.0)));
    Flush();
    ASSERT_NE(InspectorRoadCue(model), nullptr);
    ASSERT_TRUE(model.GetController().GetCommandController()->SetEntireElementMix(*InspectorRoadCue(model),
                                                                                  static_cast<unsigned long>(noDrums - 1), false));
    Flush();
    EXPECT_EQ(InspectorRoadArrangement(*InspectorRoadCue(model)), edited) << "the model's own 40-s arrangement";
    const SFileSpec reference = SFileSpec::FromNativePath((m_Environment->Root() / "inspector-model.wav").string());
    ASSERT_TRUE(InspectorRoadRender(model, reference, frames));
    const juce::AudioBuffer<float> ours = road::ReadRenderedWav(rendered);
    const juce::AudioBuffer<float> theirs = road::ReadRenderedWav(reference);
    ASSERT_EQ(ours.getNumSamples(), static_cast<int>(frames));
    ASSERT_EQ(theirs.getNumSamples(), static_cast<int>(frames));
    EXPECT_EQ(road::DifferingSamples(ours, theirs), 0) << "the render is the model's 40-s cue with that mood";
    if (HaveTool("sox"))
    {
        EXPECT_GT(InspectorRoadPeak(rendered, 38.0, 1.5), 0.01) << "the cue sounds to its end at 40 s";
        const double after = InspectorRoadPeak(rendered, 40.1, 1.8);
        EXPECT_GE(after, 0.0) << "sox read the render";
        EXPECT_LT(after, 1e-4) << "and nothing after it";
    }
    // The model's document goes unsaved.
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerNo); });
    const bool closed = window.CloseDocument(1, false);
    AnswerYes();
    ASSERT_TRUE(closed);

    // Saved, closed and opened again: the same element.
    window.ShowDocument(0, true);
    const juce::File project(juce::String((m_Environment->Root() / "inspector-road.seq").string()));
    SFileChooser::SetAnswerer([project](const SFilePanelRequest&) { return juce::Array<juce::File>{project}; });
    ASSERT_TRUE(keys.keyPressed(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0), &window));
    ASSERT_TRUE(PumpUntil([&] { return project.existsAsFile() && !tab.IsModified(); }));
    ASSERT_TRUE(window.CloseDocument(0, false));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 0; }));
    Flush();
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kOpen, false);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& opened = *window.GetDocument(0);
    ASSERT_TRUE(PumpUntil([&] { return InspectorRoadCue(opened) != nullptr; }));
    EXPECT_EQ(InspectorRoadArrangement(*InspectorRoadCue(opened)), edited);
    EXPECT_NEAR(InspectorRoadCue(opened)->GetStart().GetSeconds(), 0.0, 1e-5);
    // Saved again under another name, the opened project is the saved file.
    {
        const juce::File again(juce::String((m_Environment->Root() / "inspector-road-again.seq").string()));
        SFileChooser::SetAnswerer([again](const SFilePanelRequest&) { return juce::Array<juce::File>{again}; });
        window.GetCommandManager().invokeDirectly(SMasterCommandTable::kSaveAs, false);
        SFileChooser::SetAnswerer([project](const SFilePanelRequest&) { return juce::Array<juce::File>{project}; });
        Flush();
        EXPECT_EQ(again.loadFileAsString().toStdString(), project.loadFileAsString().toStdString());
    }
    // The opened project plays once it is the active one and its engine holds the session.
    window.ShowDocument(0, true);
    ASSERT_TRUE(PumpUntil([&] {
        return SApplicationController::Get()->GetActiveProject() == &opened && opened.GetSoundEngine() != nullptr &&
               opened.GetSoundEngine()->GetMixer().getSessionLength() > 0;
    }));
    const SFileSpec reopened = SFileSpec::FromNativePath((m_Environment->Root() / "inspector-reopened.wav").string());
    ASSERT_TRUE(InspectorRoadRender(opened, reopened, frames));
    EXPECT_EQ(road::DifferingSamples(road::ReadRenderedWav(reopened), ours), 0) << "the opened project sounds the same";
    Quit();
}

TEST_F(InspectorRoad, ANoteTypedOnTheCueIsKeptThroughAQuitWithTheEditorFocusedAndANewStart)
{
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    window.GetPanelLayout().Show(kPanelInspector);
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    Flush();

    // The cue found by name and chosen in the search panel's table: the store cue inspector shows it.
    SStoreComponent& search = *window.GetSearchPanel();
    window.ShowStore(false);
    for (const juce::juce_wchar c : juce::String("Night Drive"))
        search.GetSearchBox().keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    ASSERT_TRUE(PumpUntil([&] {
        return search.GetResults().GetRows().size() == 1 &&
               search.GetResults().GetRows()[0]->GetCueID() == road::kNightDriveId;
    }));
    juce::TableListBox& table = search.GetResults().GetTable();
    InspectorRoadClick(window, table, table.getCellPosition(SStoreTableModel::kColumnName, 0, true).getCentre());
    Flush();
    SInspectorComponent& inspector = *window.GetInspectorPanel();
    ASSERT_EQ(inspector.GetShown(), SInspectorComponent::kInspectorStore);
    SInspectorStoreComponent& store = *inspector.GetInspectorStore();
    ASSERT_EQ(store.GetCue().GetCueID(), road::kNightDriveId);

    // The note typed key by key on the Notes tab; the quit comes while its editor still holds it.
    store.GetTabs().setCurrentTabIndex(2);
    juce::TextEditor& editor = store.GetNotesDisplay().GetEditor();
    editor.moveCaretToEnd();
    const juce::String note = "Use for the night chase, 100% \"as is\".";
    for (const juce::juce_wchar c : note)
        editor.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    ASSERT_TRUE(PumpUntil([&] { return store.GetNotesDisplay().IsChanged(); }));
    Save(Snapshot(inspector), "window_road_inspector_note.png");
    SCueInfo before;
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(road::kNightDriveId, before));
    ASSERT_NE(Utf8(before.GetUserNotes()), note.toStdString()) << "typing alone writes nothing";
    Quit();
    ASSERT_EQ(m_Quits, std::vector<int>{0});

    // A new start on the same library: the cue carries the note, and its inspector shows it.
    ASSERT_TRUE(StartAgain());
    AnswerBoxes();
    SCueInfo after;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, after));
    EXPECT_EQ(Utf8(after.GetUserNotes()), note.toStdString());
    m_pWindow->GetPanelLayout().Show(kPanelInspector);
    SInspectorStoreComponent& again = *m_pWindow->GetInspectorPanel()->GetInspectorStore();
    again.SetCue(after);
    EXPECT_EQ(again.GetNotesDisplay().GetEditor().getText(), note);
    Quit();
}
