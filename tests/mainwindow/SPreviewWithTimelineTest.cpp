// Previewing with the timeline in the real window: the search panel's Curator controller puts
// the cue on one preview track (usage 0x40) of the active document, which follows every change
// of the cue and moves with the document switch, and returns the playhead on stop. Previewing
// is no edit: the document's undo history, its modified state and its saved file stay as they
// were, whichever message (a track's change or the document's) carries the preview's changes.

#include "mainwindow/MasterWindowFixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "assembly/blocking/SLayerMix.h"
#include "curator/controller/SCuratorNotification.h"
#include "curator/controller/SQVRCuratorController.h"
#include "library/records/SCueInfo.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
SProjectData& DataOf(SJuceTimelineView& view)
{
    return *view.GetProjectController()->GetProjectData();
}

/** The document's preview tracks (usage 0x40 under the root). */
std::vector<std::shared_ptr<SSeqTrackBase>> PreviewTracks(SJuceTimelineView& view)
{
    std::vector<std::shared_ptr<SSeqTrackBase>> found;
    for (const auto& child : DataOf(view).GetRootTrack()->GetChildTrackList())
        if ((child->GetUsage() & SSeqTrackBase::eUsagePreview) != 0)
            found.push_back(child);
    return found;
}

/** The document's tracks other than the preview track. */
size_t OwnTracks(SJuceTimelineView& view)
{
    size_t n = 0;
    for (const auto& child : DataOf(view).GetRootTrack()->GetChildTrackList())
        n += (child->GetUsage() & SSeqTrackBase::eUsagePreview) == 0 ? 1 : 0;
    return n;
}

/** The assembled element of the one preview track; null (with a failure) otherwise. */
SSeqElementSmart* PreviewElement(SJuceTimelineView& view)
{
    const auto tracks = PreviewTracks(view);
    EXPECT_EQ(tracks.size(), 1U) << "one preview track";
    const auto* edit = tracks.size() == 1 ? dynamic_cast<const SSeqTrackEdit*>(tracks[0].get()) : nullptr;
    if (edit == nullptr || edit->GetElementList().empty())
        return nullptr;
    return dynamic_cast<SSeqElementSmart*>(edit->GetElementList().front().get());
}

const SMixParam* FirstPoint(SSeqElementSmart& element)
{
    SMixTrack* mixes = element.GetMixTrackAsMix();
    return mixes != nullptr && mixes->GetNumParams() > 0 ? dynamic_cast<const SMixParam*>(mixes->GetParam(0UL).get())
                                                         : nullptr;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The search panel's stand-in as the Curator's target: counts the starts, stops and next-cue requests. */
struct PlayCountTarget final : SCuratorNotification
{
    void AppModeChange() override {}
    void DatabaseChanged(bool) override {}
    void DatabaseRefresh(bool) override {}
    void FramerateChanged() override {}
    void DocumentOpened() override {}
    void StartChanged(const STime&) override {}
    void StartAndLengthChanged(const STime&, const STime&) override {}
    void PlayheadPosChanged(const STime&) override {}
    void TrackChanged() override {}
    void CueChanged() override {}
    void SelectCueQueryLikeCue(long) override {}
    void QueryTempoUsingString(long, const SString&, const STime&, const STime&) override {}
    STime GetStartPos() const override { return STime(0.0); }
    STime GetLength() const override { return STime(10.0); }
    void CartChanged() override {}
    void LoginChanged() override {}
    void PlayStarted() override { ++started; }
    void PlayStopped() override { ++stopped; }
    void SelectNextCue() override { ++nextCue; }
    int started = 0;
    int stopped = 0;
    int nextCue = 0;
};

class PreviewWithTimelineTest : public MasterWindowTest
{
protected:
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            asked.push_back(box.GetMessageText().toStdString());
            return static_cast<int>(SMessageDialog::kAnswerCancel);
        });
        SFileChooser::SetAnswerer([this](const SFilePanelRequest&) {
            juce::Array<juce::File> chosen;
            chosen.add(juce::File(juce::String(saveAs.string())));
            return chosen;
        });
    }
    void TearDown() override
    {
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        MasterWindowTest::TearDown();
    }

    SQVRCuratorController& Curator(SMasterWindow& window)
    {
        auto* curator = dynamic_cast<SQVRCuratorController*>(&window.GetSearchPanel()->GetCurator());
        EXPECT_NE(curator, nullptr) << "the search panel holds the product's controller";
        return *curator;
    }

    /** Saves the document through Save As to the path. */
    void SaveTo(SJuceTimelineView& view, const std::filesystem::path& path)
    {
        saveAs = path;
        asked.clear();
        view.SaveAsDocument();
        Flush();
        for (const std::string& text : asked)
            ADD_FAILURE() << "asked while saving: " << text;
        ASSERT_TRUE(std::filesystem::exists(path));
        ASSERT_FALSE(view.IsModified()) << "saved";
    }

    std::vector<std::string> asked;
    std::filesystem::path saveAs;
};

TEST_F(PreviewWithTimelineTest, OnePreviewTrackFollowsEachChangeMovesWithTheDocumentAndKeepsTheHistory)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    AnswerBoxes();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SJuceTimelineView& first = *window.GetDocument(0);
    SJuceTimelineView& second = *window.AddDocumentView(nullptr);
    first.GotFocused();
    ASSERT_EQ(SApplicationController::Get()->GetActiveProject(), static_cast<SShellProjectCalls*>(&first));
    SQVRProjectController& firstProject = *first.GetProjectController();

    // One real edit, saved: the history holds it and the document is clean.
    ASSERT_TRUE(first.InsertCue(&cue, SRangeTime(0.0, 8.0)));
    Flush();
    const long depth = firstProject.GetUndoController().GetUndoCount();
    ASSERT_GE(depth, 1);
    const size_t ownTracks = OwnTracks(first);
    const std::filesystem::path before = m_Environment->Root() / "before.seq";
    SaveTo(first, before);

    // The preview at the playhead, 20 s in.
    first.GetCommandController()->PlayheadLocateAbsolute(STime(20.0), false, false);
    Flush();
    ASSERT_FALSE(first.IsModified()) << "a playhead move is no change";
    SQVRCuratorController& curator = Curator(window);
    curator.SetPreviewWithTimeline(false);
    ASSERT_TRUE(curator.SetCueInfo(cue, STime(30.0)));
    curator.SetPreviewWithTimeline(true);
    Flush();
    SSeqElementSmart* element = PreviewElement(first);
    ASSERT_NE(element, nullptr) << "the cue on the preview track";
    EXPECT_NEAR(element->GetStart().GetSeconds(), 20.0, 1e-6) << "at the playhead";
    EXPECT_NEAR(element->GetLength().GetSeconds(), 30.0, 1e-3);
    EXPECT_EQ(curator.GetMainTrack(), curator.GetMainSmartElemTrack());
    EXPECT_FALSE(first.IsModified());

    // Ten changes of length, variation and mix: the preview track follows each one, and none
    // is an edit of the document.
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    SLayerMix custom;
    custom.SetLayerCount(3);
    custom.SetAll(0.5f);
    custom.SetLayerValue(1, 1.0f);
    const std::vector<Change> changes = {
        {"length 40", [&] { curator.SetLength(STime(40.0)); }},
        {"variation 1", [&] { curator.SetVariation(1); }},
        {"mix 1", [&] { curator.SetMixInfo(1); }},
        {"length 25", [&] { curator.SetLength(STime(25.0)); }},
        {"variation 2", [&] { curator.SetVariation(2); }},
        {"mix 2", [&] { curator.SetMixInfo(2); }},
        {"custom mix", [&] { curator.SetCustomMixInfo(custom); }},
        {"length 60", [&] { curator.SetLength(STime(60.0)); }},
        {"variation 0", [&] { curator.SetVariation(0); }},
        {"length 35", [&] { curator.SetLength(STime(35.0)); }},
    };
    std::vector<long> versions;
    std::vector<std::int32_t> mixNumbers;
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.apply();
        Flush();
        element = PreviewElement(first);
        const SSeqElementSmart* own = curator.GetSmartElement();
        ASSERT_NE(element, nullptr);
        ASSERT_NE(own, nullptr);
        EXPECT_NEAR(element->GetLength().GetSeconds(), own->GetLength().GetSeconds(), 1e-6);
        EXPECT_EQ(element->GetVersionIndex(), own->GetVersionIndex());
        const SMixParam* point = FirstPoint(*element);
        const SMixParam* ownPoint = curator.GetMixParam();
        ASSERT_NE(point, nullptr);
        ASSERT_NE(ownPoint, nullptr);
        EXPECT_EQ(point->GetMixNumber(), ownPoint->GetMixNumber());
        EXPECT_TRUE(point->GetMix() == ownPoint->GetMix());
        EXPECT_FALSE(first.IsModified());
        EXPECT_EQ(firstProject.GetUndoController().GetUndoCount(), depth) << "no undo step";
        versions.push_back(own->GetVersionIndex());
        mixNumbers.push_back(ownPoint->GetMixNumber());
    }
    EXPECT_NEAR(element->GetLength().GetSeconds(), 35.0, 1e-3);
    EXPECT_NE(std::adjacent_find(versions.begin(), versions.end(), std::not_equal_to<>()), versions.end())
        << "the variation changed on the way";
    EXPECT_NE(std::adjacent_find(mixNumbers.begin(), mixNumbers.end(), std::not_equal_to<>()), mixNumbers.end())
        << "the mix changed on the way";
    EXPECT_EQ(OwnTracks(first), ownTracks);

    // Saved with the preview track there: the file holds the same tracks as before.
    const std::filesystem::path during = m_Environment->Root() / "during.seq";
    SaveTo(first, during);
    const std::string beforeText = ReadAll(before);
    const std::string duringText = ReadAll(during);
    ASSERT_GT(CountOf(beforeText, "<SeqTrack"), 0U);
    EXPECT_EQ(CountOf(duringText, "<SeqTrack"), CountOf(beforeText, "<SeqTrack")) << "no preview track saved";
    EXPECT_EQ(PreviewTracks(first).size(), 1U) << "the preview stays";

    // A document switch moves the preview track; neither document is changed by it.
    second.GotFocused();
    ASSERT_TRUE(PumpUntil([&] { return PreviewTracks(second).size() == 1; })) << "the track moved";
    EXPECT_TRUE(PreviewTracks(first).empty()) << "and left the first document";
    EXPECT_FALSE(first.IsModified());
    EXPECT_FALSE(second.IsModified());

    // Playing starts at the playhead and stopping returns it there.
    second.GetCommandController()->PlayheadLocateAbsolute(STime(5.0), false, false);
    SSoundController& sound = *second.GetProjectController()->GetSoundController();
    curator.StartPlaying();
    EXPECT_NEAR(curator.GetPreviewStart().GetSeconds(), 5.0, 1e-6);
    ASSERT_NE(PreviewElement(second), nullptr);
    EXPECT_NEAR(PreviewElement(second)->GetStart().GetSeconds(), 5.0, 1e-6) << "the element moved to the playhead";
    ASSERT_TRUE(PumpUntil([&] { return sound.GetTime().GetSeconds() > 5.05; })) << "it plays";
    curator.StopPlaying();
    Flush();
    EXPECT_FALSE(curator.IsPlaying());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 5.0, 1e-6) << "the playhead back at the preview start";
    EXPECT_FALSE(second.IsModified());

    // Close does not ask about either document; the first one's real edit still undoes.
    asked.clear();
    EXPECT_TRUE(window.CloseDocument(&second, false));
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(firstProject.GetUndoController().GetUndoCount(), depth);
    ASSERT_TRUE(firstProject.UndoCommand());
    Flush();
    EXPECT_EQ(OwnTracks(first), ownTracks - 1) << "the inserted cue's track is gone";
    curator.SetPreviewWithTimeline(false);
}

TEST_F(PreviewWithTimelineTest, ASavedDocumentStaysCleanWhilePreviewedChangedAndFocused)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    AnswerBoxes();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SJuceTimelineView& document = *window.GetDocument(0);
    document.GotFocused();
    SaveTo(document, m_Environment->Root() / "clean.seq");
    SQVRCuratorController& curator = Curator(window);
    curator.SetPreviewWithTimeline(false);
    ASSERT_TRUE(curator.SetCueInfo(cue, STime(30.0)));

    // Each step runs through a different message: the track's creation and deletion as a
    // change of the document, the length as a change of the track.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"the preview track made", [&] { curator.SetPreviewWithTimeline(true); }},
        {"its length changed", [&] { curator.SetLength(STime(50.0)); }},
        {"the search panel focused", [&] { window.GetSearchPanel()->GotFocused(); }},
        {"the tab focused", [&] { document.GotFocused(); }},
    };
    const std::vector<size_t> previewTracks = {1, 1, 1, 0};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        Flush();
        EXPECT_EQ(PreviewTracks(document).size(), previewTracks[i]);
        EXPECT_FALSE(document.IsModified());
    }
    EXPECT_EQ(document.GetProjectController()->GetUndoController().GetUndoCount(), 0);
    asked.clear();
    EXPECT_TRUE(window.CloseDocument(&document, false)) << "closed without a question";
    EXPECT_TRUE(asked.empty());

    // The same track made without the bracket is a change of the document: the test can tell.
    SJuceTimelineView& other = *window.AddDocumentView(nullptr);
    other.GotFocused();
    Flush();
    ASSERT_FALSE(other.IsModified());
    ASSERT_TRUE(other.GetCommandController()->InsertTrackForPreview(curator.GetMainTrack()));
    Flush();
    EXPECT_TRUE(other.IsModified()) << "outside the bracket it counts";
    curator.SetPreviewWithTimeline(false);
}
TEST_F(PreviewWithTimelineTest, ThePreviewPlaysInTheDocumentAndAnyEndOfPlaybackReturnsThePlayhead)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    AnswerBoxes();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SJuceTimelineView& document = *window.GetDocument(0);
    document.GotFocused();
    SQVRCuratorController& curator = Curator(window);
    PlayCountTarget target;
    curator.SetNotificationTarget(&target);
    curator.SetPreviewWithTimeline(false);
    curator.SetJukeboxMode(false);
    ASSERT_TRUE(curator.SetCueInfo(cue, STime(10.0)));
    curator.SetPreviewWithTimeline(true);
    Flush();
    SSoundController& sound = *document.GetProjectController()->GetSoundController();
    SQVRCommandController& command = *document.GetCommandController();

    // Started at 12 s: the element moves there, a locate goes into the element from its start.
    command.PlayheadLocateAbsolute(STime(12.0), false, false);
    curator.StartPlaying();
    ASSERT_TRUE(curator.IsPlaying());
    ASSERT_NE(PreviewElement(document), nullptr);
    EXPECT_NEAR(PreviewElement(document)->GetStart().GetSeconds(), 12.0, 1e-6);
    ASSERT_TRUE(PumpUntil([&] { return sound.GetTime().GetSeconds() > 12.05; }));
    curator.LocatePlayPos(0.5f);
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 17.0, 0.25) << "half the element from its start";
    EXPECT_NEAR(curator.GetPlayPos(), 0.5f, 0.03f) << "the share of the cue played";
    curator.LocatePlayPos(0.2f);
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 14.0, 0.25) << "from the start again, not from the playhead";
    EXPECT_NEAR(curator.GetPlayTime().GetSeconds(), sound.GetTime().GetSeconds(), 0.25) << "the document's time";

    // A stop of the document's own counts as the end: the playhead goes back, the panel hears of it.
    command.StopPlaying();
    curator.OnPeriodicalAction();
    EXPECT_FALSE(curator.IsPlaying());
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 12.0, 1e-6);
    EXPECT_EQ(target.stopped, 1);
    EXPECT_EQ(target.nextCue, 0) << "without the jukebox nothing follows";

    // With the jukebox, the end asks for the next cue and waits to resume.
    curator.SetJukeboxMode(true);
    curator.StartPlaying();
    command.StopPlaying();
    curator.OnPeriodicalAction();
    EXPECT_EQ(target.stopped, 2);
    EXPECT_EQ(target.nextCue, 1);
    EXPECT_TRUE(curator.IsResumeAfterChange());
    curator.SetJukeboxMode(false);
    EXPECT_FALSE(document.IsModified());

    // Without an active document the preview does nothing in any timeline.
    SApplicationController::Get()->SetActiveProject(nullptr);
    Flush();
    curator.StartPlaying();
    EXPECT_FALSE(curator.IsPlaying());
    EXPECT_FALSE(sound.IsPlaying());
    curator.SetNotificationTarget(window.GetSearchPanel());
    curator.SetPreviewWithTimeline(false);
    EXPECT_TRUE(PreviewTracks(document).empty()) << "switched off: the document's track went";
    EXPECT_FALSE(document.IsModified());
}
TEST_F(PreviewWithTimelineTest, ANewCueStopsTheDocumentAndTakesThePreviewTracksPlaceAtThePlayhead)
{
    constexpr long kWaltzId = 900102;
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    AnswerBoxes();
    SCueInfo nightDrive;
    SCueInfo waltz;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, nightDrive));
    ASSERT_TRUE(ReadyCue(kWaltzId, waltz));
    SJuceTimelineView& document = *window.GetDocument(0);
    document.GotFocused();
    SaveTo(document, m_Environment->Root() / "cues.seq");
    SQVRCuratorController& curator = Curator(window);
    curator.SetPreviewWithTimeline(false);
    ASSERT_TRUE(curator.SetCueInfo(nightDrive, STime(20.0)));
    curator.SetPreviewWithTimeline(true);
    Flush();
    ASSERT_NE(PreviewElement(document), nullptr);

    // The document plays from 8 s when the next cue is chosen: it stops, and the new cue
    // alone stands on the preview track where the playhead stopped.
    SQVRCommandController& command = *document.GetCommandController();
    SSoundController& sound = *document.GetProjectController()->GetSoundController();
    command.PlayheadLocateAbsolute(STime(8.0), false, false);
    ASSERT_TRUE(command.StartPlaying(false));
    ASSERT_TRUE(PumpUntil([&] { return sound.GetTime().GetSeconds() > 8.05; }));
    ASSERT_TRUE(curator.SetCueInfo(waltz, STime(20.0)));
    Flush();
    EXPECT_FALSE(sound.IsPlaying()) << "the document stopped";
    SSeqElementSmart* element = PreviewElement(document);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetSourceFile(), nullptr);
    EXPECT_EQ(element->GetSourceFile()->GetCueID(), kWaltzId);
    EXPECT_GT(element->GetStart().GetSeconds(), 8.0);
    EXPECT_NEAR(element->GetStart().GetSeconds(), sound.GetTime().GetSeconds(), 1e-6) << "the playhead at its start";
    EXPECT_NEAR(element->GetLength().GetSeconds(), 20.0, 1e-3);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetProjectController()->GetUndoController().GetUndoCount(), 0);
    curator.SetPreviewWithTimeline(false);
    EXPECT_TRUE(PreviewTracks(document).empty());
    EXPECT_FALSE(document.IsModified());
}
} // namespace
