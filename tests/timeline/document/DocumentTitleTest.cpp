// The tab's title after each command that changes the project, from a freshly saved document:
// the text the main window was last handed carries the modified mark "*" as soon as the
// command's messages are delivered.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system/SLocation.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/TitleWindow.h"
#include "timeline/headers/HeaderFixture.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
// Puts a real document tab in front of a recording window and checks that a single
// project-changing command turns the saved title into the starred one. The fixture writes a few
// short hit files and answers the save panel and message boxes itself, so nothing waits for a
// user. A row builds its own tab, runs an optional setup, saves under a new name, performs its
// command and compares the last title received. Messages are flushed between these steps, because
// the title is compared only after delivery.
class DocumentTitle : public headers::HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        // Two sets of hits: Booms (Boom, Thud) and Whooshes (Whoosh).
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        // Dropped after the variable is set, so the object that Get() makes next starts from this
        // test's common folder.
        SLocation::Destroy();
        SLocation::Get()->SetToDefaultFolder(eHitSoundFilesFolder);
        for (const char* hit : {"Booms/Boom [400].wav", "Booms/Thud [100].wav", "Whooshes/Whoosh [1500].wav"})
        {
            // The subfolder is the set's name and the part before the bracket the hit's name,
            // which is how the rows ask for "Booms" and "Boom".
            const std::string file = m_Tree.Path(std::string("common/Sound Files Hits/") + hit);
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            // 48000 frames at 48000 Hz make one second of stereo sound. A failure here is fatal,
            // so the test body does not run without its hits.
            ASSERT_TRUE(WriteAudioFile(file, AudioFileKind::Wav, 48000.0, 2, 48000, SineSignal(48000.0, 330.0)));
        }
        // Answering Cancel lets the test go on and report the text instead of waiting in a modal
        // box.
        SMessageDialog::SetAnswerer([](SMessageDialog& box) {
            ADD_FAILURE() << "an unexpected box: " << box.GetMessageText();
            return static_cast<int>(SMessageDialog::kAnswerCancel);
        });
        // The path is read when the panel is asked for, so a row only has to set m_SaveTo before
        // it saves.
        SFileChooser::SetAnswerer([this](const SFilePanelRequest&) {
            juce::Array<juce::File> chosen;
            chosen.add(juce::File(juce::String(m_SaveTo)));
            return chosen;
        });
    }
    void TearDown() override
    {
        // Pending messages go out while the answerers are still installed, so a late box is still
        // reported.
        Flush();
        SFileChooser::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        // The box's components go with the test, not at the process's end.
        SMessageDialog::Destroy();
        HeaderTest::TearDown();
        SLocation::Destroy();
    }

    // A fixture member, so it outlives the tabs that hold its address. Its titles pile up over the
    // rows, which is why the last one is compared.
    TitleWindow window;
    std::string m_SaveTo;
};

/** The tab's first audio track. */
SSeqTrack* FirstAudio(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList audio;
    tab.GetDocument().GetTracks(audio, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    // Null when there is no audio track or when the first one is not an SSeqTrack; callers check
    // for it.
    return audio.empty() ? nullptr : dynamic_cast<SSeqTrack*>(audio.front().get());
}

TEST_F(DocumentTitle, EveryCommandThatChangesTheProjectMarksTheSavedTitle)
{
    using Command = std::function<bool(SQVRCommandController&, SJuceTimelineView&)>;
    struct Row
    {
        const char* name;
        Command setup; ///< before the save; may be empty
        Command command;
    };
    const auto hit = [](SQVRCommandController& c, SJuceTimelineView&) {
        return c.InsertHitFile(SString(u"Booms"), SString(u"Boom"), 2.0, nullptr);
    };
    // Selects both the clip and its track, because some rows act on the clip and the rename acts
    // on the track.
    const auto clip = [this](SQVRCommandController&, SJuceTimelineView& tab) {
        SSeqTrack* track = FirstAudio(tab);
        if (track == nullptr)
            return false;
        Place(*track, 1.0)->SetSelected(true);
        track->SetSelected(true);
        return true;
    };
    // The rows that change a hit rely on the insertion leaving the new hit selected, as nothing
    // selects it in between.
    const std::vector<Row> rows = {
        {"a marker", nullptr,
         [](SQVRCommandController& c, SJuceTimelineView&) { return c.AddMarker(STime(4.0), SElementMarker::eMarkerPlain); }},
        {"a hit by name", nullptr, hit},
        {"the default hit at the playhead", nullptr,
         [](SQVRCommandController& c, SJuceTimelineView&) { return c.AddHitFileAtPlayhead(); }},
        {"a second hit on the hit track", hit, hit},
        {"a chosen hit replacing the selected one", hit,
         [](SQVRCommandController& c, SJuceTimelineView&) {
             return c.ChangeSelectedHitFile(SString(u"Booms"), SString(u"Thud"));
         }},
        {"the selected hit cycled", hit,
         [](SQVRCommandController& c, SJuceTimelineView&) { return c.CycleHitFileForSelectedElement(); }},
        {"the hit's volume", hit,
         [](SQVRCommandController& c, SJuceTimelineView&) {
             return c.SetHitFileVolume(c.GetFirstSelectedElement(), 0.5f);
         }},
        {"a track added", nullptr, [](SQVRCommandController& c, SJuceTimelineView&) { return c.AddTrack(); }},
        {"the selected track renamed", clip,
         [](SQVRCommandController& c, SJuceTimelineView&) { return c.RenameTrack(SString(u"Renamed")); }},
        {"the selected clip deleted", clip, [](SQVRCommandController& c, SJuceTimelineView&) { return c.DeleteElement(); }},
        {"the selected clip nudged", clip,
         [](SQVRCommandController& c, SJuceTimelineView&) { return c.NudgeForwardHalfSecond(); }},
        {"the selected clip duplicated", clip, [](SQVRCommandController& c, SJuceTimelineView&) { return c.Duplicate(); }},
        {"a volume point", clip,
         [](SQVRCommandController& c, SJuceTimelineView& tab) {
             SSeqTrack* track = FirstAudio(tab);
             return track != nullptr && c.AddVolumePoint(track->GetVolumeTrackSP().get(), STime(1.5), 0.5f);
         }},
    };
    int number = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A number per row keeps a title left over from an earlier row from passing: row 1 expects
        // "Saved 1", then "Saved 1*".
        const std::string title = "Saved " + std::to_string(++number);
        m_SaveTo = m_Tree.Path(title + ".seq");
        SJuceTimelineView tab(1, &window);
        tab.NewDocument(nullptr);
        Flush();
        SQVRCommandController& command = *dynamic_cast<SQVRCommandController*>(tab.GetCommandController());
        if (row.setup)
        {
            ASSERT_TRUE(row.setup(command, tab));
        }
        // What the setup posted is delivered before the save, so it cannot mark the document
        // modified afterwards.
        Flush();
        tab.SaveAsDocument();
        Flush();
        ASSERT_FALSE(tab.IsModified());
        ASSERT_FALSE(window.titles.empty());
        ASSERT_EQ(window.titles.back(), title);

        ASSERT_TRUE(row.command(command, tab));
        Flush();
        EXPECT_TRUE(tab.IsModified());
        EXPECT_EQ(window.titles.back(), title + "*") << "the title the window shows";
        // Called while the tab still exists, with a flush after it, so that what it posts is
        // delivered before the tab's destructor runs at the end of the pass.
        tab.PreDestroy();
        Flush();
    }
}
} // namespace
