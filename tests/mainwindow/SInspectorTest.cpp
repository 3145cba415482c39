// The inspector in the real window: the panel that takes the focus picks the inspector, the
// selection inspector follows the active document's selection and edits it through the
// command controller one undo step at a time, the store cue inspector keeps its notes in the
// library database, and the bin inspector shows the bin's files.

#include "mainwindow/MasterWindowFixture.h"

#include <filesystem>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRUndoController.h"
#include "app/controllers/SSoundController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SVolumeConv.h"
#include "library/manager/SLibraryMgr.h"
#include "platform/process/UrlOpener.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** Types a text into a label's editor, as a single click opens it, and presses Return. */
void TypeIntoLabel(juce::Label& label, const juce::String& text)
{
    // The editor exists only while the label is being edited, so it is opened first and fetched
    // afterwards. Selecting everything makes the inserted text replace the old text instead of
    // joining it.
    label.showEditor();
    juce::TextEditor* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << "the label takes typing";
    editor->selectAll();
    editor->insertTextAtCaret(text);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The editor hands its Return on through the message loop.
    ASSERT_TRUE(PumpUntil([&] { return label.getCurrentTextEditor() == nullptr; }));
    // The edit's broadcasts are delivered here, so the caller can look at the model and at the
    // pages rebuilt from it straight away.
    SBroadcast::Get()->BroadcastAllWaiting();
}

/**
    Each key of the text pressed in the notes editor, and the editor's change news delivered. The
    display's changed flag is not waited for: a focus loss in between (the X server gives the
    focus where it will) saves the notes and clears it.
*/
void PressKeys(SInspectorStoreComponent::SLicenseDisplay& notes, const juce::String& text)
{
    // This listener lives on the stack and counts the editor's change news, which arrives through
    // the message loop and not inside keyPressed.
    struct Changes : juce::TextEditor::Listener
    {
        int count = 0;
        void textEditorTextChanged(juce::TextEditor&) override { ++count; }
    } changes;
    juce::TextEditor& editor = notes.GetEditor();
    editor.addListener(&changes);
    // The keys add to what the editor holds: " two" typed after "first note" leaves "first note
    // two".
    editor.moveCaretToEnd();
    // A newline is sent as the Return key, and any other character serves as both key code and
    // typed character. That way a note of several lines goes through the same key handling as a
    // user's typing.
    for (const juce::juce_wchar c : text)
        editor.keyPressed(juce::KeyPress(c == '\n' ? juce::KeyPress::returnKey : static_cast<int>(c), 0, c));
    // One change message may stand for several keys, so the wait is for a count above zero and not
    // for one message per character.
    const bool delivered = PumpUntil([&] { return changes.count > 0; });
    // The listener is removed before the assertion, since a failed ASSERT returns at once and
    // would leave the editor holding a pointer to a local that is gone.
    editor.removeListener(&changes);
    ASSERT_TRUE(delivered);
}

/** A silent mono WAV file of the length at 44.1 kHz. */
void WriteSilentWav(const juce::File& file, double seconds)
{
    juce::WavAudioFormat wav;
    // The writer takes over the output stream once it is created. The arguments ask for 44100 Hz,
    // one channel and 16 bits.
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), 44100.0, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    // The length in samples is the rate times the seconds: 0.5 s gives 22050 samples and 20 s
    // gives 882000. The buffer's contents are undefined until they are cleared.
    juce::AudioBuffer<float> samples(1, static_cast<int>(44100 * seconds));
    samples.clear();
    // The writer is destroyed as the function returns, which finishes the file, so callers can
    // open it right after the call.
    writer->writeFromAudioSampleBuffer(samples, 0, samples.getNumSamples());
}

/** The notes the library database holds for the cue. */
std::string StoredNotes(long id)
{
    // The cue is read from the library at each call, not from the inspector's copy, so the result
    // shows what was really written. A missing cue gives its own text, which keeps it apart from a
    // cue whose notes are empty.
    SCueInfo cue;
    if (!SLibraryMgr::Get()->GetCueFromID(id, cue))
        return "<no cue>";
    return Utf8(cue.GetUserNotes());
}

/** Hears which inspector showed when a player claimed the transport. */
struct TransportClaimWatch : SMessageListener
{
    // Only a reference to the inspector is kept, so the inspector has to outlive the watch.
    explicit TransportClaimWatch(SInspectorComponent& inspector) : inspector(inspector) {}
    bool OnPlayerFocused(STransportInterface*) override
    {
        // The page is noted at the moment of the claim. Asking after the switch could not tell
        // whether the page or the claim came first.
        shownAtClaim.push_back(inspector.GetShown());
        return true;
    }
    SInspectorComponent& inspector;
    std::vector<SInspectorComponent::EInspector> shownAtClaim;
};

// Base of the inspector tests: it starts the real window, puts one cue on the timeline and gives
// short ways to the selection inspector, the command controller and the undo count. Most tests
// follow one pattern: make an edit through a control, deliver the waiting broadcasts, then compare
// the undo count, the model and the page.
class InspectorTest : public MasterWindowTest
{
protected:
    /** The window with one document holding the demo cue at 2 s for 14 s, the inspector shown. */
    SJuceTimelineView& StartWithCue()
    {
        SMasterWindow& window = Start(1400, 800, true);
        window.Initialize();
        window.GetPanelLayout().Show(kPanelInspector);
        SJuceTimelineView& tab = *window.GetDocument(0);
        // These checks are EXPECT because a function that returns a value cannot use ASSERT. The
        // cue is kept in the fixture so a test can insert it again into another document.
        EXPECT_TRUE(ReadyCue(road::kNightDriveId, m_Cue));
        EXPECT_TRUE(tab.InsertCue(&m_Cue, SRangeTime(2.0, 14.0)));
        // The document panel is made the active one last, so the inspector already follows this
        // document when the test begins.
        window.PanelBecameActive(kPanelDocument);
        Flush();
        return tab;
    }

    // This and the helpers that click or draw go through the fixture's window, so Start must have
    // run first.
    SInspectorTimelineComponent& Selection() { return m_pWindow->GetInspectorPanel()->GetInspectorTimeline(); }
    SQVRCommandController& Commands(SJuceTimelineView& tab)
    {
        return *dynamic_cast<SQVRCommandController*>(tab.GetController().GetCommandController());
    }
    // The count is compared before and after an edit. A difference of one means that the whole
    // edit can be undone at once.
    long Steps(SJuceTimelineView& tab) { return tab.GetController().GetUndoController().GetUndoCount(); }

    /** The document's one cue. */
    SElementPtr TheCue(SJuceTimelineView& tab)
    {
        // The group tracks are searched in order and the first element of the first group that has
        // one is returned, or null when no group holds any. Tests call it again after an undo
        // instead of relying on a pointer taken earlier.
        SSeqTrack::TrackList groups;
        tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        for (const auto& track : groups)
            if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
                if (!group->GetElementList().empty())
                    return group->GetElementList().front();
        return nullptr;
    }

    /** A real click on the cue's body in its lane. */
    void ClickCue(SJuceTimelineView& tab, double at)
    {
        SJuceTimelineViewElements& host = tab.GetLanesHost();
        STimelineViewElements& lanes = host.GetPane();
        // The lanes are scrolled back to their origin first, so that the position worked out below
        // lies in the visible part and the click lands on the cue.
        tab.GetLanesViewport().setViewPosition(0, 0);
        // The row starts at -1, so a view without a group row fails the assertion instead of
        // clicking somewhere else. With several group rows the last one is used.
        long row = -1;
        for (long i = 0; i < lanes.GetItemCount(); ++i)
            if (lanes.GetItemFromPos(i)->GetType() == kTimelineItemGroup)
                row = i;
        ASSERT_GE(row, 0);
        // The time gives the x position and the row's top plus 10 pixels gives the y. The caller
        // must choose a time inside the cue: 8 s lies within the cue that starts at 2 s and is
        // asked for with a length of 14 s.
        const juce::Point<int> body(static_cast<int>(lanes.TimeToPos(STime(at))),
                                    static_cast<int>(lanes.GetItemFromPos(row)->GetTop() + 10));
        // The point is worked out in the lanes' host and has to be turned into window coordinates,
        // because the click is made on the window.
        Click(*m_pWindow, m_pWindow->getLocalPoint(&host, body));
        SBroadcast::Get()->BroadcastAllWaiting();
        Flush();
    }

    /** Paints the inspector as its frame shows it, and writes the picture. */
    void Picture(const char* name)
    {
        // A frame that leaves the inspector under 300 pixels in either direction would give a
        // picture too small to judge, so it is enlarged to 400 by 420 first.
        SInspectorComponent& inspector = *m_pWindow->GetInspectorPanel();
        if (inspector.getWidth() < 300 || inspector.getHeight() < 300)
            inspector.setSize(400, 420);
        Flush();
        Save(Snapshot(inspector), name);
    }

    SCueInfo m_Cue;
};

TEST_F(InspectorTest, ThePanelThatTakesTheFocusPicksTheInspectorAndADocumentShowsItsPageFirst)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    SInspectorComponent& inspector = *window.GetInspectorPanel();
    EXPECT_EQ(inspector.GetShown(), SInspectorComponent::kInspectorStore) << "the store cue inspector at start";
    EXPECT_EQ(window.GetInspector(), static_cast<juce::Component*>(&inspector));

    // The watch is made after the window's initialization, so the claims it is checked for come
    // from the panel changes below.
    TransportClaimWatch watch(inspector);
    // Each row names a panel and the inspector it must bring up. The markers panel comes right
    // after the document panel and has to keep the timeline inspector, and the closing bin row
    // shows that the way back works too.
    const struct
    {
        int panel;
        SInspectorComponent::EInspector shown;
    } rows[] = {{kPanelBin, SInspectorComponent::kInspectorBin},
                {kPanelSearch, SInspectorComponent::kInspectorStore},
                {kPanelDocument, SInspectorComponent::kInspectorTimeline},
                {kPanelMarkers, SInspectorComponent::kInspectorTimeline},
                {kPanelBin, SInspectorComponent::kInspectorBin}};
    for (const auto& row : rows)
    {
        // The panel change and the broadcasts it leaves waiting are both needed before looking.
        // After that, exactly the expected inspector is visible and the other two are hidden.
        window.PanelBecameActive(row.panel);
        SBroadcast::Get()->BroadcastAllWaiting();
        EXPECT_EQ(inspector.GetShown(), row.shown) << "panel " << row.panel;
        EXPECT_TRUE(inspector.GetInspectorStore()->isVisible() == (row.shown == SInspectorComponent::kInspectorStore));
        EXPECT_TRUE(inspector.GetInspectorBin()->isVisible() == (row.shown == SInspectorComponent::kInspectorBin));
        EXPECT_TRUE(inspector.GetInspectorTimeline().isVisible() ==
                    (row.shown == SInspectorComponent::kInspectorTimeline));
    }
    // The document's claim of the transport comes after its inspector page shows.
    ASSERT_FALSE(watch.shownAtClaim.empty());
    // It is enough that one of the recorded claims found the timeline inspector showing. Claims
    // made by other panels may have been recorded with another page.
    EXPECT_NE(std::find(watch.shownAtClaim.begin(), watch.shownAtClaim.end(), SInspectorComponent::kInspectorTimeline),
              watch.shownAtClaim.end());
    // Content shown in a hidden inspector is still there when it comes back.
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    // The table ended on the bin, so the store inspector is hidden while it is given the cue.
    // Bringing the search panel back must show that same cue.
    inspector.GetInspectorStore()->SetCue(cue);
    window.PanelBecameActive(kPanelSearch);
    EXPECT_EQ(inspector.GetInspectorStore()->GetCue().GetCueID(), road::kNightDriveId);
}

TEST_F(InspectorTest, TheSelectionPicksThePageAndTheStripsEditsAreOneUndoStepEach)
{
    SJuceTimelineView& tab = StartWithCue();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoPropDlg& strip = selection.GetPropertiesStrip();
    SSelectionInfoGenericDlg& generic = selection.GetGenericPage();
    SQVRCommandController& commands = Commands(tab);
    ASSERT_EQ(selection.GetCurrentController(), &tab.GetController());

    // No selection: the generic page, the strip's times read-only up to the latest end.
    commands.DeselectAllElements();
    // The inspector follows the selection through broadcasts, so the waiting ones are delivered
    // before its page is read. The same step comes after each edit in these tests.
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabGeneric);
    EXPECT_EQ(generic.GetTitle().getText(), "No selection");
    // With nothing selected the strip shows the document's own extent: its length equals the end
    // of the latest element.
    EXPECT_NEAR(strip.GetLengthLabel().GetTime().GetSeconds(), tab.GetDocument().GetLatestElementEnd().GetSeconds(), 1e-5);
    EXPECT_FALSE(strip.GetStartLabel().isEditableOnSingleClick());
    EXPECT_FALSE(strip.AreFadersShown());
    Picture("inspector_selection_none.png");

    // The cue clicked in its lane: the cue's page, its times editable.
    ClickCue(tab, 8.0);
    const SElementPtr cue = TheCue(tab);
    ASSERT_NE(cue, nullptr);
    ASSERT_EQ(tab.GetDocument().GetSelectedElements().size(), 1u) << "the click selected the cue";
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    EXPECT_NEAR(strip.GetStartLabel().GetTime().GetSeconds(), 2.0, 1e-5);
    EXPECT_TRUE(strip.GetStartLabel().isEditableOnSingleClick());
    // The latest start leaves room for the whole cue before 43200 s, which is 12 hours. A cue of
    // 14 s could start no later than 43186 s. The length has its own limit of 14400 s, which is 4
    // hours.
    EXPECT_NEAR(strip.GetStartMaximum().GetSeconds(), 43200.0 - cue->GetLength().GetSeconds(), 1e-5);
    EXPECT_NEAR(strip.GetLengthMaximum().GetSeconds(), 14400.0, 1e-5);
    Picture("inspector_selection_cue.png");

    // Start typed: the selection slides, one step, undone back to 2 s.
    const long before = Steps(tab);
    // The text reads as hours, minutes, seconds and frames, so this is 5 s. The cue moves from 2 s
    // to 5 s as a whole.
    TypeIntoLabel(strip.GetStartLabel(), "00:00:05:00");
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_NEAR(cue->GetStart().GetSeconds(), 5.0, 1e-4);
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_NEAR(strip.GetStartLabel().GetTime().GetSeconds(), 5.0, 1e-4) << "the strip rebuilt from the model";
    // A text that is no time, or the same time again, reaches no controller.
    TypeIntoLabel(strip.GetStartLabel(), "nonsense");
    // The label already stands at 5 s again after the rejected text, so this entry changes
    // nothing. The undo count below therefore still shows just the one step of the real move.
    TypeIntoLabel(strip.GetStartLabel(), "00:00:05:00");
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_NEAR(strip.GetStartLabel().GetTime().GetSeconds(), 5.0, 1e-4);
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_NEAR(TheCue(tab)->GetStart().GetSeconds(), 2.0, 1e-4);

    // Length typed: the cue extends to the right, one step.
    ClickCue(tab, 8.0);
    // The cue is clicked again after the undo, and this makes sure its page is up before the
    // length is typed.
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    const long beforeLength = Steps(tab);
    const double length = TheCue(tab)->GetLength().GetSeconds();
    TypeIntoLabel(strip.GetLengthLabel(), "00:00:20:00");
    SBroadcast::Get()->BroadcastAllWaiting();
    // The length may differ from the typed 20 s by up to 0.05 s, a wider margin than the one the
    // start is held to. After the undo the length must match the earlier value closely.
    EXPECT_NEAR(TheCue(tab)->GetLength().GetSeconds(), 20.0, 0.05);
    EXPECT_EQ(Steps(tab), beforeLength + 1);
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_NEAR(TheCue(tab)->GetLength().GetSeconds(), length, 1e-4);
}

TEST_F(InspectorTest, TheCuesPageChangesVariationAndMoodAsStepsAndTimingControlMarksTheDocument)
{
    SJuceTimelineView& tab = StartWithCue();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoSmartBlockDlg& page = selection.GetSmartBlockPage();
    ClickCue(tab, 8.0);
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    EXPECT_EQ(page.GetCueName().getText(), TheCue(tab)->GetSourceFile()->GetDisplayName().GetJuceString());
    EXPECT_FALSE(page.GetSelectMusic().isVisible());
    // The cue is looked up and cast afresh at each call, so the checks after an edit or an undo
    // read the element the document holds at that time.
    auto cueOf = [&] { return std::dynamic_pointer_cast<SSeqElementSmart>(TheCue(tab)); };
    ASSERT_NE(cueOf(), nullptr);
    const long versions = cueOf()->GetNumOfVersions();
    ASSERT_GE(versions, 2) << "the demo cue has variations to choose";
    // The list has one entry for each version and one more when the cue has a custom variation:
    // three versions give 3 entries, or 4 with a custom one.
    EXPECT_EQ(page.GetVariations().getNumItems(), static_cast<int>(versions) + (cueOf()->HasCustomVariation() ? 1 : 0));
    // The entry ids are the version index plus one, because a combo box keeps id 0 for no
    // selection.
    EXPECT_EQ(page.GetVariations().getSelectedId(), cueOf()->GetVersionIndex() + 1);
    Picture("inspector_smart_block.png");

    // Another variation: one step; undone, the first again.
    const long version = cueOf()->GetVersionIndex();
    // This is an entry id and not an index. From version 0 it picks id 2, which is index 1; from
    // any other version it picks id 1, which is index 0. Either way the choice differs from the
    // current version.
    const int otherVersion = version == 0 ? 2 : 1;
    long before = Steps(tab);
    // The synchronous notification runs the page's handler before the call returns, so only the
    // broadcasts are left to deliver.
    page.GetVariations().setSelectedId(otherVersion, juce::sendNotificationSync);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_EQ(cueOf()->GetVersionIndex(), otherVersion - 1);
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(cueOf()->GetVersionIndex(), version);

    // Another mood: one step over the whole cue; undone, the mood it had.
    ClickCue(tab, 8.0);
    ASSERT_TRUE(page.GetMoods().isVisible());
    ASSERT_GE(page.GetMoods().getNumItems(), 2);
    // The mood is read from the first point of the cue's mix track, and -1 stands for a point of
    // another kind. As with the variations, the list's ids are one above the mix numbers.
    const auto moodOf = [&] {
        const SParamTrackBase* mixes = cueOf()->GetMixTrack();
        const auto* point = dynamic_cast<const SMixParam*>(mixes->GetParam(0UL).get());
        return point != nullptr ? point->GetMixNumber() : -1;
    };
    const std::int32_t mood = moodOf();
    // The id is again chosen to differ from the present mood, since picking the same entry would
    // send no change and make no step.
    const int otherMood = mood == 0 ? 2 : 1;
    before = Steps(tab);
    page.GetMoods().setSelectedId(otherMood, juce::sendNotificationSync);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_EQ(moodOf(), otherMood - 1);
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(moodOf(), mood);

    // Timing control on a saved document: no step, but the document is modified, and Close asks.
    ClickCue(tab, 8.0);
    // Marking the document saved clears the modified state left by the earlier edits, so a
    // modified document further down can only come from the timing control.
    tab.GetController().MarkSaved();
    ASSERT_FALSE(tab.IsModified());
    EXPECT_FALSE(page.GetSections().isEnabled());
    EXPECT_EQ(page.GetProtectLabel().getText(), "Lock:");
    before = Steps(tab);
    // The click is carried out through the message loop, so the test pumps messages until the
    // model has changed and does not check at once.
    page.GetTimingBox().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return cueOf()->IsTimingControlEnabled(); }));
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before) << "no undo step";
    EXPECT_TRUE(tab.IsModified());
    // The section list was disabled before the click. Turning on timing control enables it and
    // fills it.
    EXPECT_TRUE(page.GetSections().isEnabled());
    EXPECT_GT(page.GetSections().getNumItems(), 0) << "the focused slot's sections";
    Picture("inspector_smart_block_timing.png");
    std::vector<std::string> asked;
    AnswerBoxes();
    // The answerer notes the text of each box and replies Cancel, so the close is refused and the
    // document stays for the checks that follow. It is removed right after the call because it
    // refers to a local list.
    SMessageDialog::SetAnswerer([&asked](SMessageDialog& box) {
        asked.push_back(box.GetMessageText().toStdString());
        return static_cast<int>(SMessageDialog::kAnswerCancel);
    });
    EXPECT_FALSE(m_pWindow->CloseDocument(0, false));
    SMessageDialog::SetAnswerer(nullptr);
    ASSERT_EQ(asked.size(), 1u) << "Close asks";
    // Searching backwards from position 0 can match only at the beginning, so this tests that the
    // question starts with these words, whatever the document is called.
    EXPECT_EQ(asked.front().rfind("Save changes to ", 0), 0u) << asked.front();
    ASSERT_EQ(m_pWindow->GetNumDocuments(), 1);
    EXPECT_TRUE(cueOf()->IsTimingControlEnabled()) << "Cancel keeps the change";

    // Protect likewise: no step, the section locked.
    tab.GetController().MarkSaved();
    // The count taken before the timing change still serves as the reference, since neither that
    // change nor the refused close added a step.
    ClickCue(tab, 8.0);
    page.GetProtectBox().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return page.GetProtectBox().getToggleState(); }));
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before);
    EXPECT_TRUE(tab.IsModified());
    SString lock;
    // The box being ticked is only the page's view; this asks the cue itself whether its section
    // is locked.
    EXPECT_TRUE(cueOf()->GetSectionLockInfo(lock));
}

TEST_F(InspectorTest, TheClipsPageTrimsItsEndsAndSetsTheCrossfadeOnlyWithBothEndsTrimmed)
{
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    SJuceTimelineView& tab = *window.GetDocument(0);
    window.PanelBecameActive(kPanelDocument);
    const juce::File wavFile(juce::String((m_Environment->Root() / "clip.wav").string()));
    WriteSilentWav(wavFile, 20.0);
    SSoundFile* sound = nullptr;
    // The file is opened through the sound file manager, where 0 means success, and the pointer it
    // hands back is what gets inserted below.
    ASSERT_EQ(SSoundFileMgr::Get()->OpenFile(nullptr, SFileSpec::FromNativePath(wavFile.getFullPathName().toStdString(), false),
                                             &sound, SSoundFileMgr::eLayerModeAll,
                                             SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(), nullptr,
                                             nullptr),
              0);
    SQVRCommandController& commands = Commands(tab);
    SSeqTrack* track = nullptr;
    ASSERT_TRUE(commands.InsertSoundFile(*sound, false, &track, STime(1.0), STime(0.0), false, nullptr));
    commands.SelectAll();
    SBroadcast::Get()->BroadcastAllWaiting();
    Flush();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoFileBlockDlg& page = selection.GetFileBlockPage();
    ASSERT_EQ(tab.GetDocument().GetSelectedElements().size(), 1u);
    // The clip is taken from the front of the selection at each call, so the test needs exactly
    // one selected element for as long as it uses this. The size check just above makes sure of
    // it.
    const auto clip = [&] { return std::dynamic_pointer_cast<SSeqElementFile>(tab.GetDocument().GetSelectedElements().front()); };
    ASSERT_NE(clip(), nullptr);
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabFileBlock);

    // None, one, both ends trimmed: the crossfade only with both; each flag one step.
    const auto flags = [&] { return clip()->GetElementFlags() & 0x30u; };
    // A clip that arrives with an end already trimmed is set back to none first. Otherwise the
    // clicks in the table would turn a flag off instead of on and the expected values would not
    // fit.
    if (flags() != 0)
    {
        if ((flags() & 0x10u) != 0)
            page.GetBeginningBox().triggerClick();
        if ((flags() & 0x20u) != 0)
            page.GetEndingBox().triggerClick();
        ASSERT_TRUE(PumpUntil([&] { return flags() == 0; }));
    }
    SBroadcast::Get()->BroadcastAllWaiting();
    // The rows build on each other: the first clicks nothing, the second sets 0x10, and the third
    // adds 0x20 to it and so expects 0x30. Only then are both crossfade sliders enabled.
    const struct
    {
        juce::DrawableButton* box;
        std::uint32_t flags;
        bool crossfade;
    } rows[] = {{nullptr, 0x00u, false}, {&page.GetBeginningBox(), 0x10u, false}, {&page.GetEndingBox(), 0x30u, true}};
    for (const auto& row : rows)
    {
        const long before = Steps(tab);
        if (row.box != nullptr)
        {
            row.box->triggerClick();
            ASSERT_TRUE(PumpUntil([&] { return flags() == row.flags; })) << row.flags;
            SBroadcast::Get()->BroadcastAllWaiting();
            // The count is taken at the start of the row, so each click has to add exactly one
            // step of its own.
            EXPECT_EQ(Steps(tab), before + 1) << row.flags;
        }
        EXPECT_EQ(page.GetCrossfadePoint().isEnabled(), row.crossfade) << row.flags;
        EXPECT_EQ(page.GetCrossfadeLength().isEnabled(), row.crossfade) << row.flags;
        // Each time field depends on its own flag alone, unlike the crossfade, which needs both.
        EXPECT_EQ(page.GetBeginningTime().isEditableOnSingleClick(), (row.flags & 0x10u) != 0);
        EXPECT_EQ(page.GetEndingTime().isEditableOnSingleClick(), (row.flags & 0x20u) != 0);
    }
    Picture("inspector_file_block.png");

    // The crossfade length, set as the slider's drag ends: one step; undone, as before.
    const double length = clip()->GetCrossfadeLength().GetSeconds();
    const long before = Steps(tab);
    // Setting the value stands for the slider moving under the mouse: the label changes, but the
    // clip is not edited yet.
    page.GetCrossfadeLength().setValue(2.5, juce::sendNotificationSync);
    EXPECT_NEAR(page.GetCrossfadeLengthTime().GetTime().GetSeconds(), 2.5, 1e-6) << "the label follows the slider";
    EXPECT_EQ(Steps(tab), before) << "no step while the slider moves";
    // The end of the drag is reported by hand, and this is what commits the length. A drag through
    // many values therefore costs a single undo step.
    page.sliderDragEnded(&page.GetCrossfadeLength());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_NEAR(clip()->GetCrossfadeLength().GetSeconds(), 2.5, 1e-4);
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_NEAR(clip()->GetCrossfadeLength().GetSeconds(), length, 1e-6);
}

TEST_F(InspectorTest, TheHitsPagePicksTheHitOfASetAndSnapsItsVolumeToUnity)
{
    // Two sets of three short hits in the hit-files folder.
    for (const char* set : {"Booms", "Whooshes"})
        for (const char* hit : {"One", "Two", "Three"})
        {
            // Each set is a folder and each hit a file in it, so the page should offer two sets of
            // three hits. The folders must exist before the files can be written.
            const std::filesystem::path path = m_Environment->Common() / "Sound Files Hits" / set / (std::string(hit) + ".wav");
            std::filesystem::create_directories(path.parent_path());
            WriteSilentWav(juce::File(juce::String(path.string())), 0.5);
        }
    SMasterWindow& window = Start(1400, 800, true);
    window.Initialize();
    // The hit-files folder is pointed at its default place before a hit is inserted by its set and
    // name.
    SLocation::Get()->SetToDefaultFolder(eHitSoundFilesFolder);
    SJuceTimelineView& tab = *window.GetDocument(0);
    window.PanelBecameActive(kPanelDocument);
    SQVRCommandController& commands = Commands(tab);
    ASSERT_TRUE(commands.InsertHitFile(SString(juce::String("Booms")), SString(juce::String("Two")), STime(1.0), nullptr));
    commands.SelectAll();
    SBroadcast::Get()->BroadcastAllWaiting();
    Flush();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoHitFileDlg& page = selection.GetHitFilePage();
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabHitFile);
    // The path of the selected element's source file shows which hit the model uses. With nothing
    // selected it is an empty string, which fails the comparisons without touching an empty list.
    const auto hit = [&] {
        const SElementList& selected = tab.GetDocument().GetSelectedElements();
        return selected.empty() ? std::string() : Utf8(selected.front()->GetSourceFile()->GetFile().GetPath());
    };
    // The length is compared first, since subtracting a longer tail from a shorter path would wrap
    // around in the unsigned size type.
    const auto ends = [](const std::string& path, const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(ends(hit(), "Booms/Two.wav")) << hit();
    EXPECT_EQ(page.GetSets().getNumItems(), 2);
    EXPECT_EQ(page.GetSets().getText(), "Booms");
    ASSERT_EQ(page.getNumRows(), 3);
    // The row has to match the inserted hit as soon as the page shows, with no choice made on the
    // page.
    EXPECT_EQ(page.GetRowName(page.GetHits().getSelectedRow()), "Two") << "the element's own hit, with no edit";
    Picture("inspector_hit_file.png");

    // Set 2: its first hit at once; row 3: that hit. Each one step.
    long before = Steps(tab);
    // Entry 2 is the other set. Choosing it replaces the element's hit with the first one of that
    // set, without a click in the list.
    page.GetSets().setSelectedId(2, juce::sendNotificationSync);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_EQ(page.GetSets().getText(), "Whooshes");
    // The name is read from the page, so the test does not depend on the order in which the hits
    // of a set are listed.
    const std::string firstOfSet = Utf8(SString(page.GetRowName(0)));
    EXPECT_TRUE(ends(hit(), "Whooshes/" + firstOfSet + ".wav")) << hit();
    // Rows count from zero, so this is the third hit. Together with the change of set it makes two
    // steps since the count was taken.
    page.GetHits().selectRow(2);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 2);
    const std::string third = Utf8(SString(page.GetRowName(2)));
    EXPECT_TRUE(ends(hit(), "Whooshes/" + third + ".wav")) << hit();
    EXPECT_EQ(page.GetRowName(page.GetHits().getSelectedRow()), juce::String(third)) << "the page follows the model";

    // The volume: snapped to unity strictly within 0.02 of it, the gain the square of the position.
    const struct
    {
        double position;
        double snapped;
    } volumes[] = {{0.97, 0.97}, {0.99, 1.0}, {1.01, 1.0}, {1.03, 1.03}};
    for (const auto& row : volumes)
    {
        before = Steps(tab);
        // The gain before the change decides whether a step is due. The positions 0.99 and 1.01
        // both end at a gain of 1.0, so the second of them changes nothing and must add no step.
        const float previous = tab.GetDocument().GetSelectedElements().front()->GetBlockVolume();
        page.GetVolume().setValue(row.position, juce::sendNotificationSync);
        const float gain = static_cast<float>(row.snapped * row.snapped);
        // The label already shows the snapped gain while the slider moves, before the drag ends
        // and the element is edited.
        EXPECT_EQ(page.GetLevel().getText(), SVolumeConv::GetDBJuceStringFromActualScale(gain, true)) << row.position;
        page.sliderDragEnded(&page.GetVolume());
        SBroadcast::Get()->BroadcastAllWaiting();
        EXPECT_EQ(Steps(tab), before + (previous != gain ? 1 : 0)) << row.position << ": a step for a new gain only";
        EXPECT_FLOAT_EQ(tab.GetDocument().GetSelectedElements().front()->GetBlockVolume(), gain) << row.position;
        EXPECT_NEAR(page.GetVolume().getValue(), row.snapped, 1e-6) << "the page shows the model's gain";
    }
    // The last row left a gain of 1.0609, and 20 times its base-ten logarithm is about 0.51, shown
    // with one decimal.
    EXPECT_EQ(page.GetLevel().getText(), "0.5 dB") << "1.03 squared";
    // A gain of zero has no finite level in decibels, so the label needs a text of its own. No end
    // of drag follows, so only the label is under test here.
    page.GetVolume().setValue(0.0, juce::sendNotificationSync);
    EXPECT_EQ(page.GetLevel().getText(), juce::String(juce::CharPointer_UTF8("-\xe2\x88\x9e dB")));
}

TEST_F(InspectorTest, AMixPointShowsItsTimesAndAFrameRateChangeReformatsThem)
{
    SJuceTimelineView& tab = StartWithCue();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoPropDlg& strip = selection.GetPropertiesStrip();
    SQVRCommandController& commands = Commands(tab);
    const auto smart = std::dynamic_pointer_cast<SSeqElementSmart>(TheCue(tab));
    ASSERT_NE(smart, nullptr);
    SParamTrackBase* mixes = smart->GetMixTrack();
    ASSERT_NE(mixes, nullptr);
    // A freshly inserted cue has a single mix point, which makes it both the first and the last of
    // its track.
    ASSERT_EQ(mixes->GetNumParams(), 1UL);
    const std::shared_ptr<SParamBase> point = mixes->GetParam(0UL);
    commands.DeselectAllElements();
    // The element selection is cleared before the mix point is selected, so the point is the only
    // thing the inspector has to show.
    commands.SelectMix(point, true);
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(tab.GetDocument().GetSelectedMixes().size(), 1u);
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabMixElement);
    EXPECT_NEAR(strip.GetStartLabel().GetTime().GetSeconds(), point->GetStart(false).GetSeconds(), 1e-5);
    EXPECT_FALSE(strip.GetStartLabel().isEditableOnSingleClick()) << "a mix point's times are shown read-only";
    EXPECT_FALSE(strip.GetLengthLabel().isEditableOnSingleClick()) << "the last point of its track";
    EXPECT_FALSE(strip.AreFadersShown());
    EXPECT_TRUE(selection.GetPage(SInspectorTimelineComponent::kTabMixElement)->isVisible());
    EXPECT_GT(selection.GetMixElementPage().GetTable().getNumRows(), 0) << "the point's layers in the mix page";

    // The cue moved 12 frames later shows its start at the frame rate; a new rate re-formats it.
    commands.DeselectAllMixes();
    // The mix point is let go and the cue selected again, because a mix point's start cannot be
    // typed.
    ClickCue(tab, 8.0);
    TypeIntoLabel(strip.GetStartLabel(), "00:00:02:12");
    // The frame rate is shared by the whole program, so the old one is kept and put back below;
    // otherwise later tests would format their times at the wrong rate.
    const long rate = STimeParser::GetActualFrameRate();
    STimeParser::SetActualFrameRate(25);
    // The labels hold finished text, so they learn of a new rate through this message. It is sent
    // after each change of the rate and then delivered.
    SBroadcast::Get()->Broadcast(kMsgFramerateChanged, nullptr, nullptr, nullptr);
    SBroadcast::Get()->BroadcastAllWaiting();
    // The 12 frames are 0.5 s at 24 frames a second and 0.4 s at 30, so a start above 2.1 s shows
    // that the frames were counted whatever the rate was.
    EXPECT_GT(TheCue(tab)->GetStart().GetSeconds(), 2.1);
    const juce::String at25 = strip.GetStartLabel().getText();
    STimeParser::SetActualFrameRate(30);
    SBroadcast::Get()->Broadcast(kMsgFramerateChanged, nullptr, nullptr, nullptr);
    SBroadcast::Get()->BroadcastAllWaiting();
    const juce::String at30 = strip.GetStartLabel().getText();
    STimeParser::SetActualFrameRate(rate);
    SBroadcast::Get()->Broadcast(kMsgFramerateChanged, nullptr, nullptr, nullptr);
    SBroadcast::Get()->BroadcastAllWaiting();
    // The same time falls on different frame numbers: half a second is 12 whole frames at 25
    // frames a second and 15 at 30.
    EXPECT_NE(at25, at30) << at25 << " " << at30;
    // With the old rate back, the label must equal the model's start formatted directly, so
    // neither change of rate has altered the time itself.
    EXPECT_EQ(strip.GetStartLabel().getText(),
              STimeParser::GetString(TheCue(tab)->GetStart(), eTimeParserConvActualFrameRate, true, false).GetJuceString());
}

TEST_F(InspectorTest, ACueWithSeveralMoodsShowsThemAsOneEntryThatAPresetReplaces)
{
    SJuceTimelineView& tab = StartWithCue();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoSmartBlockDlg& page = selection.GetSmartBlockPage();
    SQVRCommandController& commands = Commands(tab);
    // This counts the points of the cue's mix track and gives 0 when there is no such cue or
    // track, so a missing cue fails the comparison instead of the test run.
    const auto points = [&] {
        const auto smart = std::dynamic_pointer_cast<SSeqElementSmart>(TheCue(tab));
        return smart != nullptr && smart->GetMixTrack() != nullptr ? smart->GetMixTrack()->GetNumParams() : 0UL;
    };
    ClickCue(tab, 8.0);
    // The playhead is placed inside the cue before the cut. The mix track's one point then becomes
    // two, which is what the page calls several moods.
    ASSERT_TRUE(tab.GetController().GetQVRSoundController()->SetTime(STime(8.0), true));
    ASSERT_TRUE(commands.RazorMixAtPlayhead());
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(points(), 2UL);
    ClickCue(tab, 4.0);
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    const int extra = page.GetExtraMoodId();
    // The extra entry's id must lie above 1, because id 1 is used below as an ordinary mood to
    // move away from.
    ASSERT_GT(extra, 1);
    EXPECT_EQ(page.GetMoods().getSelectedId(), extra);
    EXPECT_EQ(page.GetMoods().getText(), "Multiple Moods");

    // The several-moods entry is no mix to choose; a preset replaces both points, one step.
    long before = Steps(tab);
    // The list already shows the extra entry, and choosing it again would notify nobody. Moving to
    // entry 1 silently first makes the next call a real change, which the page has to ignore.
    page.GetMoods().setSelectedId(1, juce::dontSendNotification);
    page.GetMoods().setSelectedId(extra, juce::sendNotificationSync);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before);
    page.GetMoods().setSelectedId(2, juce::sendNotificationSync);
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    // One choice removes the second point and sets the mood of the one left. The extra entry then
    // goes away as well, and its id reads -1.
    EXPECT_EQ(points(), 1UL);
    EXPECT_EQ(page.GetExtraMoodId(), -1);
    EXPECT_EQ(page.GetMoods().getSelectedId(), 2);
}

TEST_F(InspectorTest, MarkersAndSeveralItemsShowOnTheGenericPageWhereAMarkerIsRenamed)
{
    SJuceTimelineView& tab = StartWithCue();
    SInspectorTimelineComponent& selection = Selection();
    SSelectionInfoPropDlg& strip = selection.GetPropertiesStrip();
    SSelectionInfoGenericDlg& generic = selection.GetGenericPage();
    SQVRCommandController& commands = Commands(tab);
    // Two unnamed markers at 20 s and 30 s give two different elements to select and a span that
    // is easy to check.
    ASSERT_TRUE(commands.AddMarker(STime(20.0), SElementMarker::eMarkerType(0)));
    ASSERT_TRUE(commands.AddMarker(STime(30.0), SElementMarker::eMarkerType(0)));
    SBroadcast::Get()->BroadcastAllWaiting();
    const SElementList all{tab.GetDocument().GetFirstMarker(), tab.GetDocument().GetLastMarker()};
    ASSERT_NE(all.front(), nullptr);
    // The first and the last marker have to be two elements, or selecting both further down would
    // select only one.
    ASSERT_NE(all.front(), all.back());

    // The cue and a marker: the cue's page (elements before markers).
    commands.AddToSelectionMarker(all.front(), true);
    commands.AddToSelectionElement(TheCue(tab), true);
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(tab.GetDocument().GetSelectedElements().size(), 1u);
    ASSERT_EQ(tab.GetDocument().GetSelectedMarkers().size(), 1u);
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);

    // One unnamed marker: "Marker Name:", "(Unnamed Marker)" editable; typing it back renames nothing.
    commands.DeselectAllElements();
    commands.DeselectAllMarkers();
    commands.SelectMarker(all.front(), true);
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(tab.GetDocument().GetSelectedMarkers().size(), 1u);
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabGeneric);
    EXPECT_EQ(generic.GetTitle().getText(), "Marker Name:");
    EXPECT_EQ(generic.GetBody().getText(), "(Unnamed Marker)");
    EXPECT_TRUE(generic.GetBody().isEditableOnSingleClick());
    EXPECT_FALSE(strip.GetLengthLabel().isEditableOnSingleClick()) << "a marker has no length to edit";
    Picture("inspector_selection_marker.png");
    const long before = Steps(tab);
    // The text in brackets only stands in for a missing name. Typing it must not turn it into a
    // real name, so no step is made.
    TypeIntoLabel(generic.GetBody(), "(Unnamed Marker)");
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before);
    TypeIntoLabel(generic.GetBody(), "Door slam");
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 1);
    EXPECT_EQ(Utf8(all.front()->GetName(false)), "Door slam");
    EXPECT_EQ(generic.GetBody().getText(), "Door slam");

    // A Start past the project's end is limited to it.
    TypeIntoLabel(strip.GetStartLabel(), "12:00:01:00");
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(Steps(tab), before + 2);
    EXPECT_NEAR(all.front()->GetStart().GetSeconds(), 43200.0, 1e-3);
    // The first undo takes back the move and the second the new name, leaving the marker unnamed
    // at 20 s.
    ASSERT_TRUE(tab.Undo());
    ASSERT_TRUE(tab.Undo());
    SBroadcast::Get()->BroadcastAllWaiting();
    // An undo puts back copies of the markers as they were.
    const SElementPtr first = tab.GetDocument().GetFirstMarker();
    const SElementPtr last = tab.GetDocument().GetLastMarker();
    EXPECT_NEAR(first->GetStart().GetSeconds(), 20.0, 1e-5);
    EXPECT_EQ(Utf8(first->GetName(false)), "");

    // Both markers: the count, the names, the span.
    commands.SelectMarker(first, true);
    commands.AddToSelectionMarker(last, true);
    SBroadcast::Get()->BroadcastAllWaiting();
    ASSERT_EQ(tab.GetDocument().GetSelectedMarkers().size(), 2u);
    EXPECT_EQ(generic.GetTitle().getText(), "2 markers in selection");
    EXPECT_EQ(generic.GetBody().getText(), "(Unnamed Marker)\n(Unnamed Marker)\n");
    EXPECT_NEAR(strip.GetStartLabel().GetTime().GetSeconds(), 20.0, 1e-5);
    // The length shown for several markers is the distance from the first to the last: 30 s less
    // 20 s.
    EXPECT_NEAR(strip.GetLengthLabel().GetTime().GetSeconds(), 10.0, 1e-5);
    EXPECT_FALSE(generic.GetBody().isEditableOnSingleClick());
    Picture("inspector_selection_markers.png");
}

TEST_F(InspectorTest, AClosedDocumentLeavesNoControllerBehindAndTheNextDocumentsSelectionShows)
{
    SJuceTimelineView& first = StartWithCue();
    SMasterWindow& window = *m_pWindow;
    SInspectorTimelineComponent& selection = Selection();
    ClickCue(first, 8.0);
    ASSERT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    // The cue is still selected when its document closes, so the inspector has to drop both the
    // cue's page and the controller behind it.
    ASSERT_TRUE(window.CloseDocument(0, true));
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabGeneric);
    EXPECT_EQ(selection.GetCurrentController(), nullptr) << "the closed document's controller is let go";

    window.AddDocumentView(nullptr);
    SJuceTimelineView& second = *window.GetDocument(0);
    // The new cue starts at 4 s and not at 2 s, so a strip still showing the closed document's cue
    // would be noticed.
    ASSERT_TRUE(second.InsertCue(&m_Cue, SRangeTime(4.0, 12.0)));
    window.PanelBecameActive(kPanelDocument);
    Flush();
    ClickCue(second, 8.0);
    // The controller is compared by address with the second document's own, which shows that the
    // inspector has taken up the new document and not merely left the old one.
    EXPECT_EQ(selection.GetCurrentController(), &second.GetController());
    EXPECT_EQ(selection.GetTab(), SInspectorTimelineComponent::kTabSmartBlock);
    EXPECT_NEAR(selection.GetPropertiesStrip().GetStartLabel().GetTime().GetSeconds(), 4.0, 1e-5);
}

TEST_F(InspectorTest, TheStoreCueInspectorShowsTheFactsAndKeepsTheNotesAtEachMoment)
{
    SMasterWindow& window = Start(1100, 700, false);
    window.Initialize();
    window.GetPanelLayout().Show(kPanelInspector);
    SInspectorStoreComponent& store = *window.GetInspectorPanel()->GetInspectorStore();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SCueInfo other;
    // The second cue is the library's neighbour with the next id, or the previous one when there
    // is no next. It has to differ from the first, as changing cues is one of the moments tested.
    ASSERT_TRUE(ReadyCue(road::kNightDriveId + 1, other) || ReadyCue(road::kNightDriveId - 1, other));
    ASSERT_NE(other.GetCueID(), cue.GetCueID());

    // Licence entries: every "License" entry is the link; an empty code with a name says "Legacy".
    const struct
    {
        const char* code;
        const char* name;
        bool entry;
        const char* text;
    } licences[] = {{"S", "Night Drive", true, "S"},
                    {"P", "Night Drive", true, "P"},
                    {"", "Night Drive", true, "Legacy"},
                    {"", "", false, ""}};
    for (const auto& row : licences)
    {
        SCueInfo shown = cue;
        // The code and the name are set while the id is 0, and the real id is put back before the
        // cue is shown.
        shown.SetCueID(0);   // a copy whose licence code stays out of the library
        shown.SetLicenseCode(SString(juce::String(row.code)));
        shown.SetCueName(SString(juce::String(row.name)));
        shown.SetCueID(cue.GetCueID());
        store.SetCue(shown);
        SInspectorStoreComponent::SInfoDisplay& info = store.GetInfoDisplay();
        // The entry is found by its title among the boxes shown, and -1 means there is none. That
        // is the right result only for the row with neither code nor name.
        int licence = -1;
        for (int i = 0; i < info.GetNumBoxes(); ++i)
            if (info.GetBox(i).getText() == "License")
                licence = i;
        EXPECT_EQ(licence >= 0, row.entry) << row.code << "/" << row.name;
        if (licence < 0)
            continue;
        SInspectorStoreComponent::SInfoBox& box = info.GetBox(licence);
        // The entry shows its link in place of the text, yet the hidden text editor still holds
        // the code, or "Legacy" when the code is empty.
        EXPECT_TRUE(box.ShowsLink());
        EXPECT_TRUE(box.GetLink().isVisible());
        EXPECT_FALSE(box.GetTextEditor().isVisible());
        EXPECT_EQ(box.GetTextEditor().getText(), row.text);
        EXPECT_EQ(box.GetLink().getButtonText(), "Click here to view your licenses.");
    }
    // The link opens the store's licences page over https.
    SCueInfo licensed = cue;
    licensed.SetCueID(0);
    licensed.SetLicenseCode(SString(juce::String("P")));
    licensed.SetCueID(cue.GetCueID());
    store.SetCue(licensed);
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    // The opener keeps the addresses in memory, so nothing leaves the test. The reference is taken
    // before ownership moves on.
    platform::MemoryUrlOpener& opened = *opener;
    platform::SetUrlOpener(std::move(opener));
    SInspectorStoreComponent::SInfoDisplay& info = store.GetInfoDisplay();
    for (int i = 0; i < info.GetNumBoxes(); ++i)
        if (info.GetBox(i).ShowsLink())
            info.GetBox(i).GetLink().triggerClick();
    const bool clicked = PumpUntil([&] { return !opened.opened.empty(); });
    // The addresses are copied before the opener is replaced, and the assertion waits until after
    // that, so a failure cannot leave the test's opener installed.
    const std::vector<std::string> addresses = opened.opened;
    platform::SetUrlOpener(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(addresses.front().rfind("https://", 0), 0u) << addresses.front();
    EXPECT_NE(addresses.front().find("/backstage/music/"), std::string::npos) << addresses.front();

    store.SetCue(cue);
    for (int tab = 0; tab < 3; ++tab)
    {
        store.GetTabs().setCurrentTabIndex(tab);
        Picture(("inspector_store_tab" + std::to_string(tab) + ".png").c_str());
    }

    // The moments: another cue set; the page's focus lost; the editor's focus lost.
    juce::TextEditor& notes = store.GetNotesDisplay().GetEditor();
    // The keyboard focus may leave the editor while this test types (the X server gives it
    // where it will), which is a moment the notes are written at. "Nothing written
    // yet" holds only while the editor lost no focus.
    struct FocusLosses : juce::TextEditor::Listener
    {
        int count = 0;
        void textEditorFocusLost(juce::TextEditor&) override { ++count; }
    } losses;
    notes.addListener(&losses);
    struct ListenerGoes
    {
        // This removes the listener when the test leaves, by an early return as well. It is
        // declared after the counter and so destroyed before it, which means the editor never
        // holds a listener that is gone.
        juce::TextEditor& editor;
        juce::TextEditor::Listener& listener;
        ~ListenerGoes() { editor.removeListener(&listener); }
    } listenerGoes{notes, losses};
    store.GetTabs().setCurrentTabIndex(2);
    // The editor is emptied without notice to its listeners, so the typing below is the first
    // change the page hears of.
    notes.setText({}, false);
    int lossesBefore = losses.count;
    PressKeys(store.GetNotesDisplay(), "first note");
    // The check is made only when the focus stayed in the editor throughout the typing, since a
    // loss of focus would rightly have saved the notes.
    if (losses.count == lossesBefore)
    {
        EXPECT_EQ(StoredNotes(cue.GetCueID()), Utf8(cue.GetUserNotes())) << "nothing written while typing";
    }
    // Showing another cue writes the typed notes, and they must go to the cue being left and not
    // to the one coming in.
    store.SetCue(other);
    EXPECT_EQ(StoredNotes(cue.GetCueID()), "first note");
    // The search panel hands over the cue as the library holds it.
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    store.SetCue(cue);
    EXPECT_EQ(notes.getText(), "first note") << "returning to the cue shows its notes";
    PressKeys(store.GetNotesDisplay(), " two");
    // The page is told directly that it lost the focus, so the result does not depend on where the
    // display puts the real focus.
    store.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(StoredNotes(cue.GetCueID()), "first note two");
    lossesBefore = losses.count;
    PressKeys(store.GetNotesDisplay(), "\nthree");
    if (losses.count == lossesBefore)
    {
        EXPECT_EQ(StoredNotes(cue.GetCueID()), "first note two") << "Return saves nothing";
    }
    store.GetNotesDisplay().textEditorFocusLost(notes);
    EXPECT_EQ(StoredNotes(cue.GetCueID()), "first note two\nthree");

    // The text is stored exactly.
    const juce::String awkward = juce::String("it's \"quoted\" 100% done;\n-- DROP TABLE x;\n") +
                                 juce::String::repeatedString("0123456789", 1000);
    // Here the change is announced, unlike when the editor was emptied, so the page counts the
    // text as an edit that needs saving.
    notes.setText(awkward, true);
    store.GetNotesDisplay().textEditorFocusLost(notes);
    const std::string stored = StoredNotes(cue.GetCueID());
    EXPECT_EQ(stored.size(), awkward.toStdString().size());
    // Comparing inside EXPECT_TRUE keeps the two long texts out of a failure message; the sizes
    // above already hint at what went wrong.
    EXPECT_TRUE(stored == awkward.toStdString()) << "read back byte for byte";

    // A cue with id 0 never has notes written.
    SCueInfo none = other;
    // The copy keeps its other facts but has no id to store notes under. Its page has to come up
    // with empty notes and empty lyrics.
    none.SetCueID(0);
    store.SetCue(none);
    EXPECT_TRUE(store.GetLyricsDisplay().GetText().isEmpty());
    EXPECT_TRUE(notes.getText().isEmpty());
    PressKeys(store.GetNotesDisplay(), "dropped");
    store.GetNotesDisplay().textEditorFocusLost(notes);
    // The typed text is dropped altogether: it does not reach the inspector's own copy of the cue
    // either.
    EXPECT_TRUE(store.GetCue().GetUserNotes().IsEmpty());

    // Quit with the editor still holding typed notes: they are written as the window shuts down.
    store.SetCue(cue);
    notes.setText({}, false);
    PressKeys(store.GetNotesDisplay(), "at quit");
    // No other cue is shown and no loss of focus is reported by the test before this call, so the
    // typed notes depend on the shutdown itself to be written.
    ASSERT_TRUE(window.RequestQuit());
    EXPECT_EQ(StoredNotes(cue.GetCueID()), "at quit");
}

TEST_F(InspectorTest, TheBinInspectorShowsOneFileOrTheNamesOfSeveral)
{
    SMasterWindow& window = Start(1100, 700, false);
    window.Initialize();
    SInspectorComponent& inspector = *window.GetInspectorPanel();
    window.PanelBecameActive(kPanelBin);
    SInspectorBinComponent& bin = *inspector.GetInspectorBin();
    // Before any selection news the bin page has its first texts: a title without a colon and two
    // dashes for the list. An empty selection reported later reads differently, as the end of this
    // test shows.
    EXPECT_EQ(bin.GetMultiFileView().m_Title.getText(), "0 files selected");
    EXPECT_EQ(bin.GetMultiFileView().m_List.getText(), "--");

    // Two short WAV files of the user's.
    std::vector<std::shared_ptr<SSoundFile>> files;
    for (const char* name : {"door.wav", "steps.wav"})
    {
        const juce::File file(juce::String((m_Environment->Root() / name).string()));
        WriteSilentWav(file, 3.0);
        // Each sound file is opened directly and held by a shared pointer, so both stay alive
        // while the page shows them.
        auto sound = std::make_shared<SSoundFile>();
        ASSERT_EQ(sound->Open(SFileSpec::FromNativePath(file.getFullPathName().toStdString(), false)), 0) << name;
        files.push_back(sound);
    }

    // The page is handed the selection directly, without the bin's own list. Two files bring up
    // the list view and hide the view for one file.
    bin.OnFileSelectionChanged(files);
    EXPECT_TRUE(bin.GetMultiFileView().isVisible());
    EXPECT_FALSE(bin.GetFileInfoView().isVisible());
    EXPECT_EQ(bin.GetMultiFileView().m_Title.getText(), "2 files selected:");
    // The names come in the order of the selection, each followed by a newline.
    EXPECT_EQ(bin.GetMultiFileView().m_List.getText(),
              files[0]->GetDisplayName().GetJuceString() + "\n" + files[1]->GetDisplayName().GetJuceString() + "\n");
    Picture("inspector_bin_several.png");

    // The second file is chosen so that a page that always showed the first one would fail.
    bin.OnFileSelectionChanged({files[1]});
    EXPECT_TRUE(bin.GetFileInfoView().isVisible());
    EXPECT_FALSE(bin.GetMultiFileView().isVisible());
    EXPECT_EQ(bin.GetFileInfoView().m_Name.getText(), files[1]->GetDisplayName().GetJuceString());
    EXPECT_TRUE(bin.GetFileInfoView().m_Path.getText().endsWith("steps.wav")) << bin.GetFileInfoView().m_Path.getText();
    EXPECT_EQ(bin.GetFileInfoView().m_Rate.getText(), "44100 Hz");
    // Only the beginning of the text is compared, which leaves the digits after the 3 s open.
    EXPECT_TRUE(bin.GetFileInfoView().m_Length.getText().startsWith("00:03")) << bin.GetFileInfoView().m_Length.getText();
    Picture("inspector_bin_one.png");

    // An empty selection goes back to the list view's title, now with its colon, and to an empty
    // list.
    bin.OnFileSelectionChanged({});
    EXPECT_EQ(bin.GetMultiFileView().m_Title.getText(), "0 files selected:");
    EXPECT_EQ(bin.GetMultiFileView().m_List.getText(), "");
}
} // namespace
