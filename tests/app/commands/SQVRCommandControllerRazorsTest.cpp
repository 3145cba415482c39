// The cutting and trimming commands of a timeline document: each one, from a project and a
// selection, leaves the model and the undo steps it should, and undoing and redoing give back
// the same file. Showing the selected cue in the Curator asks for a cue the element names.
#include "app/commands/CommandFixture.h"

#include <functional>
#include <iomanip>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/shell/controller/SApplicationController.h"
#include "foundation/types/SCuratorShowStruct.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"

namespace
{
using RazorsTest = CommandTest;

/** An element that extends and razors smartly: its smart razor gives two halves. */
class Halves : public Piece
{
public:
    explicit Halves(double length) : Piece(0.0, length, 0.0, 0.0, -1.0f) {}
    // Overridden so that a copy stays a Halves: a plain Piece would lose the smart extend and the
    // smart razor. The zero length is only a start value, as Copy then takes over this element's
    // data.
    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<Halves>(0.0);
        copy->Copy(*this);
        return copy;
    }
    bool CanSmartExtend() const override { return true; }
    bool CanSmartRazor() const override { return true; }
    // Returns a new track, owned by the caller, whose times count from the element's start: a 2 s
    // element gives 1 s pieces at 0 and 1. For the element at 1 s the command turns them into 1 to
    // 2 s and 2 to 3 s. Both pieces name the element's own source file.
    std::unique_ptr<SSeqTrackEdit> SmartRazor() override
    {
        auto pieces = std::make_unique<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
        const double half = GetLength().GetSeconds() / 2.0;
        for (double at : {0.0, half})
        {
            auto piece = std::make_shared<Piece>(0.0, half, 0.0, 0.0, -1.0f);
            piece->SetSourceFile(GetSourceFile());
            pieces->AddElement(piece, at);
        }
        return pieces;
    }
};

/** Two tracks: A with a smart element at 1–3 s and a clip at 5–6 s, B with a clip at 0–1 s. */
struct QVRCommandControllerRazorsScene
{
    // Track A gets the smart element first and the clip second, an order the tests rely on when
    // they index its elements. Both snap owners are registered here because Global() and Own()
    // only add points.
    explicit QVRCommandControllerRazorsScene(RazorsTest& test) : controller(&project)
    {
        controller.Initialize();
        command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        command->DeleteAllAudioTracks();
        a = CommandTest::Named(project, u"A");
        b = CommandTest::Named(project, u"B");
        smart = std::make_shared<Halves>(2.0);
        smart->SetSourceFile(&test.m_File);
        a->AddElement(smart, 1.0);
        clip = test.Place(*a, 5.0);
        other = test.Place(*b, 0.0);
        // The default length is a user preference outside the project; the smart extend and
        // placeholder rows count on 30 s.
        SUserPrefs::Get()->SetQFDefaultLength(30.0);
        controller.GetSnapMgr().Register(kSnapGlobal, 0);
        controller.GetSnapMgr().Register(kSnapGeneral, Owner(a));
    }
    // Points are filed under the address of the track's SSeqTrackBase part, so registering and
    // adding must go through this same cast.
    static unsigned long Owner(SSeqTrack* track) { return reinterpret_cast<unsigned long>(static_cast<SSeqTrackBase*>(track)); }
    void Global(double t) { controller.GetSnapMgr().Add(0, SSnapItem{0, 0, STime(t)}); }
    void Own(double t) { controller.GetSnapMgr().Add(Owner(a), SSnapItem{0, 0, STime(t)}); }
    // ASSERT_TRUE needs a void function and leaves just this helper when it fails: the test is
    // marked failed, but the caller goes on.
    void Playhead(double t) { ASSERT_TRUE(command->PlayheadLocateAbsolute(STime(t), true, false)); }

    // The project comes first, then the controller built on its address; destruction runs the
    // other way round. The raw track pointers do not keep their tracks alive.
    SDocumentData project;
    SQVRProjectController controller;
    SQVRCommandController* command = nullptr;
    SSeqTrack* a = nullptr;
    SSeqTrack* b = nullptr;
    std::shared_ptr<Halves> smart;
    std::shared_ptr<Piece> clip;
    std::shared_ptr<Piece> other;
};

/** A track's elements as "start-end" in tenths of a second, with a * for the selected ones. */
std::string Layout(const SSeqTrack& track)
{
    // Rounds to tenths, so 5.000004 s reads as 50 and a cut that close to an edge needs finer
    // checks than this text. The scene's track A starts as "10-30 50-60".
    std::string text;
    for (const SElementPtr& element : track.GetElementList())
    {
        if (!text.empty())
            text += " ";
        text += std::to_string(static_cast<int>(std::lround(element->GetStart().GetSeconds() * 10))) + "-" +
                std::to_string(static_cast<int>(std::lround(element->GetEnd().GetSeconds() * 10)));
        if (element->IsSelected())
            text += "*";
    }
    return text;
}

// Runs each row on a new scene, then compares track A's layout, the undo count and the undo text.
// At the end it undoes and redoes as many steps as the row names and compares the XML both ways.
TEST_F(RazorsTest, EachCommandLeavesTheModelAndTheStepsItShould)
{
    struct Row
    {
        const char* name;
        std::function<void(QVRCommandControllerRazorsScene&)> given;
        // Null marks the one row that calls RazorElementAtTime directly, since that call needs the
        // scene's clip and not just the command controller.
        std::function<bool(SQVRCommandController&)> command;
        long steps;
        const char* undoText;
        const char* trackA; ///< track A's layout afterwards
    };
    const auto smartExtend = [](SQVRCommandController& c) { return c.SmartExtend(); };
    const std::vector<Row> rows = {
        {"smart extend passes a global point 0.3 s on for the next, 4 s on",
         [](QVRCommandControllerRazorsScene& s) {
             // The smart element ends at 3 s. The point at 3.3 is too near, so the end goes to 7
             // s, and the clip that stood at 5 to 6 s is pushed to 7 to 8 s.
             s.smart->SetSelected(true);
             s.Global(3.3);
             s.Global(7.0);
         },
         smartExtend, 1, "Undo UNDO_SMART_EXTEND", "10-70* 70-80"},
        {"smart extend takes the track's own point before a later global one",
         [](QVRCommandControllerRazorsScene& s) {
             // The new end at 4 s does not reach the clip at 5 s, so here the clip stays where it
             // was.
             s.smart->SetSelected(true);
             s.Own(4.0);
             s.Global(5.0);
         },
         smartExtend, 1, "Undo UNDO_SMART_EXTEND", "10-40* 50-60"},
        {"smart extend without a snap point grows by the default length",
         [](QVRCommandControllerRazorsScene& s) { s.smart->SetSelected(true); }, smartExtend, 1, "Undo UNDO_SMART_EXTEND", "10-330* 330-340"},
        {"smart extend stores its step even when nothing can extend",
         [](QVRCommandControllerRazorsScene& s) { s.clip->SetSelected(true); }, smartExtend, 1, "Undo UNDO_SMART_EXTEND", "10-30 50-60*"},
        {"smart razor puts the parts in the element's place",
         [](QVRCommandControllerRazorsScene& s) { s.smart->SetSelected(true); }, [](SQVRCommandController& c) { return c.SmartRazor(); }, 1,
         "Undo UNDO_SMART_RAZOR", "10-20 20-30 50-60"},
        {"the razor at the playhead cuts the selected element under it",
         [](QVRCommandControllerRazorsScene& s) {
             s.clip->SetSelected(true);
             s.Playhead(5.5);
         },
         [](SQVRCommandController& c) { return c.RazorAtPlayhead(); }, 1, "Undo UNDO_RAZOR", "10-30 50-55 55-60*"},
        {"the razor exactly on an element's start cuts nothing",
         [](QVRCommandControllerRazorsScene& s) {
             s.clip->SetSelected(true);
             // Four microseconds after the start is under one sample, about 22.7 microseconds at
             // 44100 Hz, so the cut is refused and the selection stays.
             s.Playhead(5.000004);
         },
         [](SQVRCommandController& c) { return c.RazorAtPlayhead(); }, 0, "", "10-30 50-60*"},
        {"the razor with nothing selected", [](QVRCommandControllerRazorsScene& s) { s.Playhead(5.5); },
         [](SQVRCommandController& c) { return c.RazorAtPlayhead(); }, 0, "", "10-30 50-60"},
        {"the razor at a time inside the element",
         [](QVRCommandControllerRazorsScene&) {}, nullptr, 1, "Undo UNDO_RAZOR", "10-30 50-52 52-60"},
        {"the in point trims the unselected element under the playhead and selects it",
         [](QVRCommandControllerRazorsScene& s) {
             // The selected smart element is not under the playhead, but the clip on the same
             // track is. The clip is trimmed to 5.4 to 6 s and joins the selection, while the
             // smart element stays selected.
             s.smart->SetSelected(true);
             s.Playhead(5.4);
         },
         [](SQVRCommandController& c) { return c.SetInPoint(); }, 1, "Undo UNDO_TRIM_START", "10-30* 54-60*"},
        {"the out point ends the element under the playhead there",
         [](QVRCommandControllerRazorsScene& s) {
             s.smart->SetSelected(true);
             s.Playhead(2.5);
         },
         [](SQVRCommandController& c) { return c.SetOutPoint(); }, 1, "Undo UNDO_TRIM_END", "10-25* 50-60"},
        {"the in point over no element", [](QVRCommandControllerRazorsScene& s) {
             // 4 s falls in the gap between the smart element, ending at 3 s, and the clip,
             // starting at 5 s.
             s.smart->SetSelected(true);
             s.Playhead(4.0);
         },
         [](SQVRCommandController& c) { return c.SetInPoint(); }, 0, "", "10-30* 50-60"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerRazorsScene scene(*this);
        row.given(scene);
        Flush();
        const std::string before = Xml(scene.project);
        if (row.command)
            row.command(*scene.command);
        else
        {
            // The two refused cuts come first and must leave no trace: the row allows one step in
            // all, made by the cut at 5.2 s.
            EXPECT_FALSE(scene.command->RazorElementAtTime(scene.clip, STime(6.5))) << "outside the element";
            EXPECT_FALSE(scene.command->RazorElementAtTime(nullptr, STime(5.2)));
            EXPECT_TRUE(scene.command->RazorElementAtTime(scene.clip, STime(5.2)));
        }
        Flush();
        EXPECT_EQ(Layout(*scene.a), row.trackA);
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), row.steps);
        if (row.steps > 0)
        {
            SString text;
            scene.controller.GetUndoController().CanUndo(&text);
            EXPECT_EQ(Utf8(text), row.undoText);
        }
        // With no steps neither loop runs, and the two comparisons then show that the command left
        // the XML unchanged.
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.UndoCommand());
        EXPECT_EQ(Xml(scene.project), before);
        for (long i = 0; i < row.steps; ++i)
            ASSERT_TRUE(scene.controller.RedoCommand());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

TEST_F(RazorsTest, TheInAndOutPointsTrimAnAudioFileClipOnceKeepingItsAudioInPlace)
{
    // A clip of the whole two-second file at 2–4 s on track B. Past half the clip, a trim that
    // shortened it twice (once for the file's trim, once for the edge) left it of negative length.
    constexpr unsigned long kBeginning = SSeqElementFile::kBeginningFlag;
    constexpr unsigned long kEnding = SSeqElementFile::kEndingFlag;
    struct Row
    {
        const char* name;
        unsigned long flags;
        bool inPoint;
        double playhead;
        const char* trackB; ///< track B's layout afterwards
        double trimStart;
        double trimEnd;
    };
    // The clip covers 2 to 4 s, so an in point at 3.5 takes 1.5 s off the start and leaves 3.5 to
    // 4. An out point at 2.5 takes 4 - 2.5 = 1.5 s off the end. The leading "0-10" is the scene's
    // own clip on track B.
    const std::vector<Row> rows = {
        {"in point before the middle, played from its beginning", kBeginning, true, 2.5, "0-10 25-40*", 0.5, 0.0},
        {"in point past the middle, played from its beginning", kBeginning, true, 3.5, "0-10 35-40*", 1.5, 0.0},
        {"in point past the middle, played from both ends", kBeginning | kEnding, true, 3.5, "0-10 35-40*", 1.5, 0.0},
        {"out point before the middle, played up to its ending", kEnding, false, 2.5, "0-10 20-25*", 0.0, 1.5},
        {"out point past the middle, played from both ends", kBeginning | kEnding, false, 3.5, "0-10 20-35*", 0.0, 0.5},
        {"out point before the middle, played from its beginning", kBeginning, false, 2.5, "0-10 20-25*", 0.0, 1.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerRazorsScene scene(*this);
        const std::shared_ptr<SSeqElementFile> file = SSeqElementFile::Make(0.0, &m_File);
        ASSERT_NE(file, nullptr);
        // The expected trims count on a two-second file; with another length the test stops here.
        ASSERT_NEAR(file->GetDuration().GetSeconds(), 2.0, 1e-3);
        file->SetFlags(row.flags);
        scene.b->AddElement(file, 2.0);
        file->SetSelected(true);
        scene.Playhead(row.playhead);
        Flush();
        const std::string before = Xml(scene.project);
        EXPECT_TRUE(row.inPoint ? scene.command->SetInPoint() : scene.command->SetOutPoint());
        Flush();
        EXPECT_EQ(Layout(*scene.b), row.trackB);
        EXPECT_GT(file->GetDuration().GetSeconds(), 0.0);
        EXPECT_NEAR(file->GetClipStart().GetSeconds(), row.trimStart, 1e-3);
        EXPECT_NEAR(file->GetClipEnd().GetSeconds(), row.trimEnd, 1e-3);
        // What the clip plays: the part of the file that lay under it before.
        const SRangeTime& heard = file->GetHeadPart().GetSourceRange();
        // The file began at 2 s on the track, so track time less 2 is file time: after an in point
        // at 3.5 the clip must read from 1.5 s into the file, and after an out point still from 0.
        EXPECT_NEAR(heard.GetStart().GetSeconds(), file->GetStart().GetSeconds() - 2.0, 1e-3);
        // For a clip that auto-fits, the end of the source range is left unchecked and only its
        // start is compared.
        if (!file->DoAutoFit())
        {
            EXPECT_NEAR(heard.GetEnd().GetSeconds(), file->GetEnd().GetSeconds() - 2.0, 1e-3);
        }
        const std::string after = Xml(scene.project);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 1);
        // Records the failure and goes on to the next row, where an ASSERT would end the test and
        // leave the remaining rows unrun.
        if (!scene.controller.UndoCommand())
        {
            ADD_FAILURE() << "no step to undo";
            continue;
        }
        EXPECT_EQ(Xml(scene.project), before);
        EXPECT_TRUE(scene.controller.RedoCommand());
        EXPECT_EQ(Xml(scene.project), after);
    }
}

TEST_F(RazorsTest, ARazorNearAnEdgeCutsOnlyWhenBothSidesLastASample)
{
    // The one-second clip at 5-6 s on track A, cut at the playhead placed exactly at the time.
    // A cut that leaves either side under one sample (1/44100 s, equal within 1e-5 s allowed)
    // cuts nothing; a cut that shortened the clip while its rest kept the whole length played
    // the sound twice and made the track a clip longer.
    struct Row
    {
        double playhead;
        bool cut;
    };
    // One sample is about 22.7 microseconds, and 10 are allowed off, so a side needs about 12.7. A
    // playhead 12 microseconds after the start is refused and 13 is cut. Before the end at 6 s,
    // 5.999987 leaves 13 and cuts, while 5.999988 leaves 12 and does not.
    const std::vector<Row> rows = {
        {5.0000110, false}, {5.0000120, false}, {5.0000130, true},  {5.0000300, true}, {5.5, true},
        {5.9999700, true},  {5.9999870, true},  {5.9999880, false}, {5.9999890, false},
    };
    for (const Row& row : rows)
    {
        // The usual six digits would print several of these times alike, as 5.00001.
        SCOPED_TRACE(testing::Message() << "playhead at " << std::setprecision(9) << row.playhead);
        QVRCommandControllerRazorsScene scene(*this);
        scene.clip->SetSelected(true);
        scene.Playhead(row.playhead);
        // Compared exactly, since some rows lie one microsecond apart; a playhead rounded to
        // samples would make them the same case.
        ASSERT_EQ(scene.command->GetPlayheadTime().GetSeconds(), row.playhead) << "not rounded to a sample";
        Flush();
        const std::string before = Xml(scene.project);
        EXPECT_EQ(scene.command->RazorAtPlayhead(), row.cut);
        Flush();
        const SElementList& elements = scene.a->GetElementList();
        EXPECT_NEAR(scene.a->GetLength().GetSeconds(), 6.0, 1e-9) << "the track ends where the clip did";
        // The smart element counts too: three elements after a cut, two without. A wrong count
        // ends the row because the code below reads elements 1 and 2.
        if (elements.size() != (row.cut ? 3U : 2U))
        {
            ADD_FAILURE() << "the track holds " << elements.size() << " elements";
            continue;
        }
        if (row.cut)
        {
            const SElementPtr& left = elements[1];
            const SElementPtr& right = elements[2];
            EXPECT_NEAR(left->GetStart().GetSeconds(), 5.0, 1e-9);
            EXPECT_NEAR(left->GetLength().GetSeconds(), row.playhead - 5.0, 1e-9);
            EXPECT_NEAR(right->GetStart().GetSeconds(), row.playhead, 1e-9);
            EXPECT_NEAR(right->GetLength().GetSeconds(), 6.0 - row.playhead, 1e-9);
            EXPECT_NEAR(left->GetDuration().GetSeconds() + right->GetDuration().GetSeconds(), 1.0, 1e-9)
                << "the two parts play the clip once";
            EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 1);
        }
        else
        {
            EXPECT_NEAR(scene.clip->GetLength().GetSeconds(), 1.0, 1e-9);
            EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0);
            EXPECT_EQ(Xml(scene.project), before);
        }
    }
}

TEST_F(RazorsTest, TheQueriesAnswerForTheSelectionAndThePlayhead)
{
    QVRCommandControllerRazorsScene scene(*this);
    // Joins the five answers into one text, a letter for yes and a dash for no: smart extend,
    // smart razor, razor, in point, out point. The first term is made a std::string because two
    // character pointers cannot be added.
    const auto queries = [&scene] {
        SQVRCommandController& c = *scene.command;
        return std::string(c.IsEnabledSmartExtend() ? "E" : "-") + (c.IsEnabledSmartRazor() ? "S" : "-") +
               (c.IsEnabledRazorAtPlayhead() ? "R" : "-") + (c.IsEnabledSetInPoint() ? "I" : "-") +
               (c.IsEnabledSetOutPoint() ? "O" : "-");
    };
    Flush();
    EXPECT_EQ(queries(), "-----") << "nothing selected";
    scene.clip->SetSelected(true);
    scene.Playhead(5.5);
    Flush();
    EXPECT_EQ(queries(), "--RIO") << "a plain clip under the playhead";
    scene.Playhead(5.000004);
    Flush();
    EXPECT_EQ(queries(), "--RIO") << "on its start: the razor is offered, the cut refuses";
    scene.Playhead(4.0);
    scene.smart->SetSelected(true);
    Flush();
    EXPECT_EQ(queries(), "ES---") << "the playhead over no selected element";
    // Now the clip under the playhead is unselected and the queries do not count it, although
    // SetInPoint itself trims such an element when called, as a row of the command test shows.
    scene.Playhead(5.5);
    scene.clip->SetSelected(false);
    Flush();
    EXPECT_EQ(queries(), "ES---") << "another element of the track lies under the playhead";
}

TEST_F(RazorsTest, APlaceholderGoesToTheSelectedTrackOrANewOneBesideIt)
{
    struct Row
    {
        const char* name;
        double playhead;
        bool selectB;
        const char* rows;   ///< the tracks afterwards
        const char* placed; ///< the track that got the placeholder
    };
    // Track B holds a clip at 0 to 1 s, so it is free at 2 s and taken at 0.5 s. With no track
    // selected only the query is checked, so that row's texts stay empty.
    const std::vector<Row> rows = {
        {"the selected track is free at the playhead", 2.0, true, "A|B", "B"},
        {"the selected track is taken at the playhead: a new track before it", 0.5, true, "A|Track 2 (Stereo)|B",
         "Track 2 (Stereo)"},
        {"no track selected", 2.0, false, "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        QVRCommandControllerRazorsScene scene(*this);
        if (row.selectB)
            scene.b->SetSelected(true);
        // Selected beforehand so that the later check can show that the placeholder replaces the
        // element selection.
        scene.other->SetSelected(true);
        scene.Playhead(row.playhead);
        Flush();
        const std::string before = Xml(scene.project);
        EXPECT_EQ(scene.command->IsEnabledAddPlaceHolder(), row.selectB);
        if (!row.selectB)
            continue;
        ASSERT_TRUE(scene.command->AddPlaceHolder());
        Flush();
        EXPECT_EQ(CommandTest::Rows(scene.project), row.rows);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 1);
        const SElementList& selected = scene.project.GetSelectedElements();
        ASSERT_EQ(selected.size(), 1U) << "the placeholder alone is selected";
        // Copies the shared pointer, because selected refers to the project's own list, which may
        // change with the next command.
        const SElementPtr placeholder = selected.front();
        EXPECT_EQ(Utf8(placeholder->GetName(false)), "Placeholder");
        EXPECT_TRUE(placeholder->IsPlaceHolder());
        EXPECT_EQ(placeholder->GetType(), SElementBase::eElementSmart);
        EXPECT_NEAR(placeholder->GetStart().GetSeconds(), row.playhead, 1e-5);
        EXPECT_NEAR(placeholder->GetLength().GetSeconds(), 30.0, 1e-5);
        EXPECT_EQ(Utf8(placeholder->GetTrack()->GetName()), row.placed);
        // A single undo must take back the placeholder and, in the second row, the new track as
        // well.
        ASSERT_TRUE(scene.controller.UndoCommand());
        EXPECT_EQ(Xml(scene.project), before);
    }
}

/** The application's Curator dialog with a recording controller attached. */
class CuratorOnly : public SApplicationController
{
public:
    // Makes itself the application instance, through which the commands reach the Curator, so it
    // must exist before a command is run. The lambda keeps this object's address, so the object
    // must not be copied or moved while attached.
    CuratorOnly()
    {
        s_pInstance = this;
        GetCurator()->AttachController([](bool) {}, [this](const SCuratorShowStruct& r) { requests.push_back(r); });
    }
    void OnPeriodicalTimerAction() override {}
    SShellProjectCalls* GetNewProject(SProjectData*) override { return nullptr; }
    SShellProjectCalls* OpenProject(const SFileSpec&) override { return nullptr; }
    std::vector<SCuratorShowStruct> requests;
};

TEST_F(RazorsTest, ShowInCuratorAsksOnlyForACueTheElementNames)
{
    struct Row
    {
        const char* name;
        long cueId;       ///< of the element's file; -1: no file (a placeholder)
        bool assembled;   ///< an assembled cue, else a plain clip
        bool two;         ///< a second element selected too
        bool shown;
    };
    const std::vector<Row> rows = {
        {"an assembled cue of a library cue", 7, true, false, true},
        {"a placeholder has no sound file", -1, true, false, false},
        {"an assembled cue whose file names no cue", 0, true, false, false},
        {"a clip of a library cue", 7, false, false, false},
        {"two elements", 7, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Built before the scene and so destroyed after it, which gives the commands a living
        // application for the scene's whole life. A new one per row starts with no requests.
        CuratorOnly application;
        QVRCommandControllerRazorsScene scene(*this);
        // The fixture's file is shared by the scene's clips and the assembled cue, so its ID is
        // set anew for each row. The -1 that means no file is turned into 0 here and handled
        // below.
        m_File.SetCueID(row.cueId < 0 ? 0 : row.cueId);
        SElementPtr element;
        if (row.assembled)
        {
            auto cue = std::make_shared<SSeqElementSmart>();
            // With -1 the cue gets no source file, which is what makes it a placeholder in this
            // row.
            if (row.cueId >= 0)
                cue->SetSourceFile(&m_File);
            scene.b->AddElement(cue, 3.0);
            element = cue;
        }
        else
            element = scene.clip;
        element->SetSelected(true);
        if (row.two)
            scene.other->SetSelected(true);
        Flush();
        EXPECT_EQ(scene.command->IsEnabledShowInCurator(), row.shown);
        EXPECT_EQ(scene.command->ShowInCurator(), row.shown);
        if (row.shown)
        {
            ASSERT_EQ(application.requests.size(), 1U);
            EXPECT_EQ(application.requests[0].m_lKind, SCuratorShowStruct::kShowCue);
            EXPECT_EQ(application.requests[0].m_lCueId, 7);
        }
        else
            EXPECT_TRUE(application.requests.empty());
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0) << "not undoable";
    }
    // The last row leaves the ID at 7; this puts back 0, the value for no cue.
    m_File.SetCueID(0);
}

TEST_F(RazorsTest, TheCuratorDialogHandsRequestsOnlyToAnAttachedController)
{
    // The commands' search range reaches the attached controller as a request of kind 2.
    {
        // The block ends this application before the dialog below is tried on its own.
        CuratorOnly application;
        QVRCommandControllerRazorsScene scene(*this);
        scene.command->SetCuratorStartAndLength(STime(4.0), STime(12.5));
        ASSERT_EQ(application.requests.size(), 1U);
        EXPECT_EQ(application.requests[0].m_lKind, SCuratorShowStruct::kStartAndLength);
        EXPECT_NEAR(application.requests[0].m_Start.GetSeconds(), 4.0, 1e-9);
        EXPECT_NEAR(application.requests[0].m_Length.GetSeconds(), 12.5, 1e-9);
        EXPECT_EQ(scene.controller.GetUndoController().GetUndoCount(), 0) << "not undoable";
    }
    // The dialog itself: the three kinds go on, a request of no kind does not.
    SCuratorDlg dialog;
    std::vector<long> kinds;
    SCuratorShowStruct request;
    // These requests go nowhere and are not kept for later: the list expected at the end holds
    // each kind once, from the second loop.
    for (long kind : {1L, 2L, 3L})
    {
        request.m_lKind = kind;
        dialog.ShowInCurator(request); // nothing attached: nothing happens
    }
    dialog.AttachController([](bool) {}, [&kinds](const SCuratorShowStruct& r) { kinds.push_back(r.m_lKind); });
    // Kind 0 joins this round and is dropped by the dialog, so four calls give three entries, in
    // the order they were sent.
    for (long kind : {0L, 1L, 2L, 3L})
    {
        request.m_lKind = kind;
        dialog.ShowInCurator(request);
    }
    EXPECT_EQ(kinds, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(SCuratorShowStruct().m_lKind, SCuratorShowStruct::kNone) << "a new request asks nothing";
}
} // namespace
