// The view controller's marker rows, as the marker lane uses them: each reaches the command
// controller and changes the master marker track as the command does; and a scrub that ends
// without a final move resumes nothing.

#include "app/controllers/ControllerFixture.h"

#include <functional>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRViewController.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
class ViewMarkersTest : public ControllerTest
{
};

/** The markers as "name@seconds", with a * for the selected ones. */
std::string Markers(const SProjectData& project)
{
    std::string out;
    for (const SElementPtr& marker : project.GetMasterMarkerTrack()->GetElementList())
    {
        if (!out.empty())
            out += ' ';
        out += Utf8(marker->GetName(false)) + "@" + juce::String(marker->GetStart().GetSeconds(), 1).toStdString();
        if (marker->IsSelected())
            out += '*';
    }
    return out;
}

// Every row starts over on its own project with A at 1 s and B at 5 s, B selected. A row's
// expected text therefore never depends on the rows before it, and rows can be added or reordered
// freely.
TEST_F(ViewMarkersTest, TheMarkerRowsReachTheCommands)
{
    struct Row
    {
        const char* name;
        // The list holds the markers in the order they were made: m[0] is A and m[1] is B. Where
        // the lambda itself returns true, the answer says nothing about the call and only the
        // marker text and the step count test it.
        std::function<bool(SQVRViewController&, const SElementList&)> call;
        bool answer;
        // The undo count after the call, not a difference: the setup writes to the track directly,
        // and the rows that only select expect 0.
        long steps;
        std::string after;
    };
    const std::vector<Row> rows = {
        {"AddMarker: a plain one, alone selected",
         [](SQVRViewController& v, const SElementList&) { return v.AddMarker(STime(3.0)); }, true, 1,
         "A@1.0 @3.0* B@5.0"},
        {"SelectMarker", [](SQVRViewController& v, const SElementList& m) { v.SelectMarker(m[1], true); return true; },
         true, 0, "A@1.0 B@5.0*"},
        {"AddToSelectionMarker",
         [](SQVRViewController& v, const SElementList& m) { v.AddToSelectionMarker(m[0], true); return true; }, true, 0,
         "A@1.0* B@5.0*"},
        {"ToggleSelectionMarker",
         [](SQVRViewController& v, const SElementList& m) { v.ToggleSelectionMarker(m[1]); return true; }, true, 0,
         "A@1.0 B@5.0"},
        {"RenameMarker renames the selected",
         [](SQVRViewController& v, const SElementList&) { return v.RenameMarker(SString(u"C")); }, true, 1,
         "A@1.0 C@5.0*"},
        {"MoveMarkersBy moves the selected",
         [](SQVRViewController& v, const SElementList&) { return v.MoveMarkersBy(STime(2.0)); }, true, 1,
         "A@1.0 B@7.0*"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        SSeqTrackEdit* track = project.GetMasterMarkerTrack();
        SElementList made;
        for (const char16_t* name : {u"A", u"B"})
        {
            auto marker = std::make_shared<SElementMarker>();
            marker->SetName(SString(name));
            // The list is still empty when A is added, so A lands at 1.0 and B at 5.0. The
            // push_back has to stay after this line for that to hold.
            track->AddElement(marker, STime(made.empty() ? 1.0 : 5.0));
            made.push_back(marker);
        }
        made[1]->SetSelected(true);
        Flush();
        EXPECT_EQ(row.call(*controller.GetViewController(), made), row.answer);
        Flush();
        EXPECT_EQ(Markers(project), row.after);
        EXPECT_EQ(controller.GetUndoController().GetUndoCount(), row.steps);
    }
}

TEST_F(ViewMarkersTest, AScrubEndedWithoutAFinalMoveResumesNothing)
{
    CVirtualDeviceConfig device = VirtualDevice("Held Device");
    device.realTime = false;
    device.gate = [] { return false; };
    CVirtualAudioIODeviceType::setDevices({device});
    SDocumentData project;
    auto track = AddTrack(project);
    Place(*track, 0.0);
    Flush();
    SQVRProjectController controller(&project);
    controller.Initialize();
    SQVRViewController& view = *controller.GetViewController();
    SSoundController& sound = *controller.GetSoundController();
    ASSERT_TRUE(sound.Play(false));
    view.SetPlayheadPos(STime(0.3), false);
    EXPECT_FALSE(sound.IsPlaying());
    // Drops the resume left pending by the unfinished move to 0.3. Without this call the final
    // move below would start playback again.
    view.ClearScrubResume();
    view.SetPlayheadPos(STime(0.5), true);
    EXPECT_FALSE(sound.IsPlaying()) << "the final move of a later scrub does not resume the old one";
    EXPECT_NEAR(sound.GetTime().GetSeconds(), 0.5, 1e-3);
}
} // namespace
