// Hits on a timeline document, on an installed collection of two sets of short files whose
// names carry their anchors: where a hit lands (the hit track, made at index 1 on first use,
// or the track given), how its anchor meets the time, and the replacements that keep the
// anchor's place and the volume. Each command leaves the steps it should and undoes to the
// same file.
#include "app/commands/CommandFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "foundation/system/SLocation.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/hitfiles/SHitFileInfo.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
// Fixture for the tests below. It redirects the common folder into the test's own tree, resets
// SLocation so that the folder is looked up there, and answers message boxes itself while keeping
// their text. It starts with no hits, so a test installs what it needs with Hit or InstallTwoSets
// before it calls a command.
class HitFileCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The variable is set before SLocation is destroyed and fetched again, so that the
        // location object made by the next Get() starts under the new folder and not under one
        // remembered from an earlier test.
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        SLocation::Destroy();
        SLocation::Get()->SetToDefaultFolder(eHitSoundFilesFolder);
        // The handler records the text and returns 0 in place of a user's answer, which lets a
        // test run unattended and still check that a message was or was not given.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            return 0;
        });
    }
    void TearDown() override
    {
        // The answerer captured this fixture, so it is taken out before the fixture goes; a box
        // shown later would otherwise call into a dead object.
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::Destroy();
        SImage::Destroy();
        CommandTest::TearDown();
        // SLocation is a singleton that outlives the test. Dropping it keeps the next test from
        // inheriting a folder inside this test's tree.
        SLocation::Destroy();
    }

    /** A hit file of the length in a set folder of the hit-files folder. */
    std::string Hit(const std::string& relative, double seconds = 1.0)
    {
        // The relative path carries two facts: its folder is the set and the number in brackets is
        // the anchor in milliseconds. "Booms/Boom [400].wav" is thus hit Boom of set Booms with
        // its anchor at 0.4 s.
        const std::string path = m_Tree.Path("common/Sound Files Hits/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // EXPECT is used because an ASSERT macro returns without a value and would not compile in
        // a function that returns a string. The length is given in frames: 1.0 s makes 48000, 2.0
        // s makes 96000.
        EXPECT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, 48000.0, 2, static_cast<long>(48000 * seconds),
                                   SineSignal(48000.0, 330.0)));
        return path;
    }

    /** The two sets every test here starts from. */
    void InstallTwoSets()
    {
        // The expected rows depend on these names. Boom is what an unknown set and file fall back
        // to, and Thud is the hit that follows Boom when cycling, so renaming or adding a file
        // here shifts those results.
        Hit("Booms/Boom [400].wav");
        Hit("Booms/Thud [100].wav");
        // Its anchor lies at 1.5 s, beyond the default length of one second, so the file is made
        // two seconds long to contain it.
        Hit("Whooshes/Whoosh [1500].wav", 2.0);
    }

public:
    // Looks a hit up by set and name in the installed collection. Being static, it can be called
    // from the table's lambdas, which capture nothing. A failed lookup marks the test as failed
    // but still returns the default entry.
    static SHitFileInfo Entry(const char16_t* set, const char16_t* name)
    {
        SHitFileInfo entry;
        EXPECT_TRUE(SSoundFileMgr::Get()->GetHitFileInfo(SString(set), SString(name), entry));
        return entry;
    }

protected:
    // Texts of the message boxes shown during the test, in order. The list is shared by all rows
    // of a table, so a check after the loop covers every row.
    std::vector<std::string> m_Boxes;
};

// A project with its controllers, stripped of audio tracks so that the text from Tracks lists just
// what a test put there.
struct QVRCommandControllerHitFilesDocument
{
    QVRCommandControllerHitFilesDocument() : controller(&project)
    {
        // The controller is initialized before its command controller is asked for. The track
        // deletion that follows must store no undo step, since one test below expects a count of 0
        // on a document built here.
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
    }
    // Declared before the controller, which is constructed with its address: members are built in
    // this order and destroyed in reverse, so the project outlives the controller that points to
    // it.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
};

// Prints with six significant digits and no trailing zeros, so tiny rounding errors vanish from
// the expected strings: 1.5999999 becomes "1.6" and 2.0 becomes "2".
std::string Seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/**
    The root's group and audio tracks in order: the name ("*" for the hit track), then each
    element's name and start, and its block volume when it is not 1.
*/
std::string Tracks(const SProjectData& project)
{
    std::string rows;
    for (const auto& child : project.GetRootTrack()->GetChildTrackList())
    {
        const auto* track = dynamic_cast<const SSeqTrack*>(child.get());
        // Other children of the root, such as the master marker track, are skipped. The hit track
        // at root index 1 is therefore the first entry in the text.
        if (track == nullptr || !track->IsUsage(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio))
            continue;
        // The separator goes in front of every entry but the first, so a project without such
        // tracks gives an empty string.
        if (!rows.empty())
            rows += " | ";
        rows += Utf8(track->GetName()) + (track->IsHitFileTrack() ? "*" : "") + ":";
        for (const SElementPtr& element : track->GetElementList())
        {
            rows += " " + Utf8(element->GetName(false)) + "@" + Seconds(element->GetStart().GetSeconds());
            // An exact comparison works here because the volumes used, 1, 0.5 and 0.25, are all
            // exact in binary floating point.
            if (element->GetBlockVolume() != 1.0f)
                rows += " v" + Seconds(element->GetBlockVolume());
        }
    }
    return rows;
}

// Text of the next step to undo as the Edit menu would show it, or an empty string when there is
// nothing to undo.
std::string UndoText(SQVRProjectController& controller)
{
    SString text;
    return controller.GetUndoController().CanUndo(&text) ? Utf8(text) : std::string();
}

SElementPtr FirstElement(SSeqTrack& track)
{
    return track.GetElementList().empty() ? nullptr : track.GetElementList().front();
}

// Runs each row on a document of its own: set up, take the file as text, run the command, compare,
// then undo and redo exactly the steps it stored and compare the file both times.
TEST_F(HitFileCommandTest, EachHitCommandLandsWhereItShouldAndUndoesToTheSameFile)
{
    InstallTwoSets();
    struct Row
    {
        const char* name;
        // May be null, which the loop checks before calling. What it does counts as the starting
        // state and not as part of the command under test.
        std::function<void(HitFileCommandTest&, QVRCommandControllerHitFilesDocument&)> setup;
        std::function<bool(QVRCommandControllerHitFilesDocument&)> command;
        bool result;
        const char* tracks;
        // Steps the command itself stores, on top of any the setup left. A row with 0 must also
        // leave the file unchanged, and its undo text is not compared.
        long steps;
        const char* undoText;
    };
    // Each project holds the audio track "Fx" with nothing on it; rows may add more.
    const std::vector<Row> rows = {
        {"the first hit makes the hit track at index 1", nullptr,
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->InsertHitFile(SString(u"Booms"), SString(u"Boom"), 2.0, nullptr); },
         true, "Hit Track*: Boom@1.6 | Fx:", 1, "Undo Add Hit"},
        {"a later hit goes to the same hit track",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // A failed ASSERT in these lambdas ends just the lambda; the loop still goes on with
             // the row. Boom goes to 2.0 - 0.4 = 1.6 here, and the command then puts Thud at 5.0 -
             // 0.1 = 4.9 on the same track.
             ASSERT_TRUE(d.command->InsertHitFile(SString(u"Booms"), SString(u"Boom"), 2.0, nullptr));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->InsertHitFile(SString(u"Booms"), SString(u"Thud"), 5.0, nullptr); },
         true, "Hit Track*: Boom@1.6 Thud@4.9 | Fx:", 1, "Undo Add Hit"},
        {"an anchor later than the time starts the hit at the time", nullptr,
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->InsertHitFile(SString(u"Booms"), SString(u"Boom"), 0.2, nullptr); },
         true, "Hit Track*: Boom@0.2 | Fx:", 1, "Undo Add Hit"},
        {"a named track given takes the hit", nullptr,
         [](QVRCommandControllerHitFilesDocument& d) {
             // Fx is the last child of the root, because the loop adds it after the other audio
             // tracks were deleted. The hit starts at 3.0 - 1.5 = 1.5, and Fx gets no star: taking
             // a hit does not turn a named track into the hit track.
             auto* fx = dynamic_cast<SSeqTrack*>(d.project.GetRootTrack()->GetChildTrackList().back().get());
             return d.command->InsertHitFile(SString(u"Whooshes"), SString(u"Whoosh"), 3.0, fx);
         },
         true, "Fx: Whoosh@1.5", 1, "Undo Add Hit"},
        {"an empty track of the default name becomes the hit track",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // This track comes after Fx and stays there when it becomes the hit track, unlike a
             // newly made one, which goes to index 1. Thud starts at 1.0 - 0.1 = 0.9.
             auto track = ControllerTest::AddTrack(d.project);
             track->SetNameToDefault();
         },
         [](QVRCommandControllerHitFilesDocument& d) {
             auto* fresh = dynamic_cast<SSeqTrack*>(d.project.GetRootTrack()->GetChildTrackList().back().get());
             return d.command->InsertHitFile(SString(u"Booms"), SString(u"Thud"), 1.0, fresh);
         },
         true, "Fx: | Hit Track*: Thud@0.9", 1, "Undo Add Hit"},
        {"a group track given sends the hit to the hit track",
         [](HitFileCommandTest& t, QVRCommandControllerHitFilesDocument& d) { t.AddGroup(d.project); },
         [](QVRCommandControllerHitFilesDocument& d) {
             // The group from the setup is the last child now. It stays empty in the expected
             // text, and a hit track is made above Fx with Boom at 1.0 - 0.4 = 0.6.
             auto* group = dynamic_cast<SSeqTrack*>(d.project.GetRootTrack()->GetChildTrackList().back().get());
             return d.command->InsertHitFile(SString(u"Booms"), SString(u"Boom"), 1.0, group);
         },
         true, "Hit Track*: Boom@0.6 | Fx: | Three Layers:", 1, "Undo Add Hit"},
        {"an unknown set and file give the default set's default hit", nullptr,
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->InsertHitFile(SString(u"Nope"), SString(u"None"), 1.0, nullptr); },
         true, "Hit Track*: Boom@0.6 | Fx:", 1, "Undo Add Hit"},
        {"the default hit at the playhead on the selected track",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // Both the target and the time come from the document's state here: Fx is selected
             // and the playhead stands at 3.0, so Boom starts at 3.0 - 0.4 = 2.6 and no hit track
             // is made.
             d.project.GetRootTrack()->GetChildTrackList().back()->SetSelected(true);
             ASSERT_TRUE(d.command->PlayheadLocateAbsolute(3.0, true, false));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->AddHitFileAtPlayhead(); }, true, "Fx: Boom@2.6", 1, "Undo Add Hit"},
        {"a chosen hit replaces the selected one with its anchor in the same place and the same volume",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // The insertion leaves the new hit selected, which the replacement relies on. Boom
             // starts at 1.6 with its anchor at 2.0; Thud's anchor is 0.1 s in, so it must start
             // at 1.9 to keep 2.0, and the volume 0.5 is carried over.
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 0.5f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->ChangeSelectedHitFile(SString(u"Booms"), SString(u"Thud")); }, true,
         "Hit Track*: Thud@1.9 v0.5 | Fx:", 1, "Undo Change Hit"},
        {"cycling goes to the next hit of the set",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 0.5f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->CycleHitFileForSelectedElement(); }, true,
         "Hit Track*: Thud@1.9 v0.5 | Fx:", 1, "Undo Change Hit"},
        {"cycling past a set's last hit wraps to the set's first, not to the next set",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // Going the other way, the start moves earlier: Thud at 1.9 has its anchor at 2.0, so
             // Boom starts at 2.0 - 0.4 = 1.6.
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Thud"), 2.0, nullptr, 1.0f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->CycleHitFileForSelectedElement(); }, true,
         "Hit Track*: Boom@1.6 | Fx:", 1, "Undo Change Hit"},
        {"cycling the only hit of its set keeps it, though other sets have hits",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             // Whoosh starts at 2.0 - 1.5 = 0.5. With no other hit in its set the command returns
             // false and stores no step, so the Edit menu gets no entry that would undo nothing.
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Whooshes", u"Whoosh"), 2.0, nullptr, 1.0f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->CycleHitFileForSelectedElement(); }, false,
         "Hit Track*: Whoosh@0.5 | Fx:", 0, ""},
        {"the same hit again changes nothing",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 1.0f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->ChangeSelectedHitFile(SString(u"Booms"), SString(u"Boom")); }, false,
         "Hit Track*: Boom@1.6 | Fx:", 0, ""},
        {"replacing with nothing selected does nothing", nullptr,
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->ChangeSelectedHitFile(SString(u"Booms"), SString(u"Thud")); }, false,
         "Fx:", 0, ""},
        {"an element that is no hit is not replaced",
         [](HitFileCommandTest& t, QVRCommandControllerHitFilesDocument& d) {
             auto* fx = dynamic_cast<SSeqTrack*>(d.project.GetRootTrack()->GetChildTrackList().back().get());
             // The placed element has no name, hence the bare "@1" in the expected text. It is
             // selected, so the refusal comes from its kind and not from a missing selection.
             t.Place(*fx, 1.0)->SetSelected(true);
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->CycleHitFileForSelectedElement(); }, false, "Fx: @1", 0, ""},
        {"the hit's volume",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 1.0f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->SetHitFileVolume(d.command->GetFirstSelectedElement(), 0.25f); }, true,
         "Hit Track*: Boom@1.6 v0.25 | Fx:", 1, "Undo UNDO_HIT_FILE_VOLUME"},
        {"the same volume again is no step",
         [](HitFileCommandTest&, QVRCommandControllerHitFilesDocument& d) {
             ASSERT_TRUE(d.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 0.25f));
         },
         [](QVRCommandControllerHitFilesDocument& d) { return d.command->SetHitFileVolume(d.command->GetFirstSelectedElement(), 0.25f); }, false,
         "Hit Track*: Boom@1.6 v0.25 | Fx:", 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerHitFilesDocument document;
        Named(document.project, u"Fx");
        if (row.setup)
            row.setup(*this, document);
        Flush();
        // Count and file text are taken after the setup, so a step stored by the setup, such as
        // the first Boom of the second row, is not credited to the command.
        const long stepsBefore = document.controller.GetUndoController().GetUndoCount();
        const std::string before = Xml(document.project);
        EXPECT_EQ(row.command(document), row.result);
        Flush();
        const std::string after = Xml(document.project);
        EXPECT_EQ(Tracks(document.project), row.tracks);
        const long steps = document.controller.GetUndoController().GetUndoCount() - stepsBefore;
        EXPECT_EQ(steps, row.steps);
        if (row.steps > 0)
        {
            EXPECT_EQ(UndoText(document.controller), row.undoText);
        }
        else
        {
            EXPECT_EQ(after, before);
        }
        // Undoes as many steps as the command stored and no more; one further undo would take back
        // the setup and the comparison with the earlier text would fail. With 0 steps neither loop
        // runs.
        for (long i = 0; i < steps; ++i)
            ASSERT_TRUE(document.controller.UndoCommand());
        EXPECT_EQ(Xml(document.project), before);
        for (long i = 0; i < steps; ++i)
            ASSERT_TRUE(document.controller.RedoCommand());
        EXPECT_EQ(Xml(document.project), after);
    }
    EXPECT_TRUE(m_Boxes.empty());
}

TEST_F(HitFileCommandTest, ANewHitIsNamedSelectedAloneAndShownInTheBin)
{
    InstallTwoSets();
    QVRCommandControllerHitFilesDocument document;
    SSeqTrack* fx = Named(document.project, u"Fx");
    // Another element and its track are selected first, so the checks below prove that the
    // insertion clears the old selection and does not merely add to it.
    Place(*fx, 0.0)->SetSelected(true);
    fx->SetSelected(true);
    Flush();
    ASSERT_TRUE(document.command->InsertHitFile(SString(u"Whooshes"), SString(u"Whoosh"), 4.0, nullptr));
    Flush();
    SSeqTrack* hits = document.project.GetHitTrack();
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(document.project.GetRootTrack()->GetChildLocalIndex(hits), 1) << "below the master marker track";
    const SElementPtr hit = FirstElement(*hits);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->IsHitFile());
    EXPECT_EQ(Utf8(hit->GetName(false)), "Whoosh");
    // The 1500 in the file name becomes an anchor of 1.5 s. A tolerance is used since the time may
    // be rounded on its way through the conversion.
    EXPECT_NEAR(dynamic_cast<SSeqElementBlock&>(*hit).GetAnchorTime().GetSeconds(), 1.5, 1e-5);
    ASSERT_EQ(document.project.GetSelectedElements().size(), 1U);
    EXPECT_EQ(document.project.GetSelectedElements().front(), hit);
    EXPECT_TRUE(hits->IsSelected());
    EXPECT_FALSE(fx->IsSelected());
    ASSERT_NE(hit->GetSourceFile(), nullptr);
    // The project-file flag is what these tests take as a file being shown in the bin; the hit
    // flag is separate, and the inserted file must carry both.
    EXPECT_TRUE(hit->GetSourceFile()->HasUsageFlag(SSoundFileFlags::eProjectFile));
    EXPECT_TRUE(hit->GetSourceFile()->HasUsageFlag(SSoundFileFlags::eHitFile));
    EXPECT_TRUE(document.command->IsEnabledHitFileChangeableForSelectedElement());
    EXPECT_TRUE(document.command->IsEnabledAddHitFileAtPlayhead());
}

// Nothing is installed, so even the fallback to a default hit finds none. The unchanged file text
// also shows that no empty hit track is left behind.
TEST_F(HitFileCommandTest, WithNoHitsInstalledNothingIsAddedOrEnabled)
{
    QVRCommandControllerHitFilesDocument document;
    Named(document.project, u"Fx");
    Flush();
    const std::string before = Xml(document.project);
    EXPECT_FALSE(document.command->IsEnabledAddHitFileAtPlayhead());
    EXPECT_FALSE(document.command->AddHitFileAtPlayhead());
    EXPECT_FALSE(document.command->InsertHitFile(SString(u"Booms"), SString(u"Boom"), 1.0, nullptr));
    EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), 0);
    EXPECT_EQ(Xml(document.project), before);
}

// The table's Whoosh row has other sets beside it; here the collection holds one hit in all.
// Cycling then comes back to the same file and must return false without a step.
TEST_F(HitFileCommandTest, CyclingTheOnlyHitChangesNothing)
{
    Hit("Booms/Boom [400].wav");
    QVRCommandControllerHitFilesDocument document;
    ASSERT_TRUE(document.command->InsertHitFile(SString(), SString(), 2.0, nullptr));
    Flush();
    const long steps = document.controller.GetUndoController().GetUndoCount();
    const std::string before = Xml(document.project);
    EXPECT_FALSE(document.command->CycleHitFileForSelectedElement());
    EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps);
    EXPECT_EQ(Xml(document.project), before);
}

// Covers two failures: a listed file that is gone from disk, and a file that opens but is not a
// hit. The step count is taken once, after the first insertion, and must hold through both.
TEST_F(HitFileCommandTest, AHitThatCannotBeOpenedLeavesNoTrace)
{
    InstallTwoSets();
    QVRCommandControllerHitFilesDocument document;
    ASSERT_TRUE(document.command->InsertHitFile(Entry(u"Booms", u"Boom"), 2.0, nullptr, 0.5f));
    Flush();
    const long steps = document.controller.GetUndoController().GetUndoCount();
    const std::string before = Xml(document.project);
    // The index still lists the file; its sound is gone.
    const SHitFileInfo thud = Entry(u"Booms", u"Thud");
    std::filesystem::remove(thud.GetFile().GetNativePath());

    // The replaced hit stays rather than going without a step to undo its removal.
    EXPECT_FALSE(document.command->ChangeSelectedHitFile(SString(u"Booms"), SString(u"Thud")));
    Flush();
    // Boom keeps its start, volume and undo history, so a failed replacement must not remove the
    // old hit before the new one is known to open.
    EXPECT_EQ(Tracks(document.project), "Hit Track*: Boom@1.6 v0.5");
    EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps);
    EXPECT_EQ(Xml(document.project), before);

    EXPECT_EQ(m_Boxes.size(), 1U) << "the file that cannot be opened is told";

    // A file that plays but is no hit is refused after the hit track was made for it: the
    // track goes again.
    // (The file is imported into the bin all the same.)
    document.command->DeleteAllAudioTracks();
    Flush();
    EXPECT_FALSE(document.command->InsertHitFile(SHitFileInfo(m_Tree.Spec("tone.wav")), 1.0, nullptr, 1.0f));
    Flush();
    EXPECT_EQ(Tracks(document.project), "");
    EXPECT_EQ(document.project.GetHitTrack(), nullptr);
    // Still the count from before the deletion of the tracks, so neither that call nor the refused
    // hit stored a step. The file text is not compared here because the imported file stays in the
    // bin.
    EXPECT_EQ(document.controller.GetUndoController().GetUndoCount(), steps);
}
} // namespace
