// A timeline document's project controller: each controller acts only on its own project's
// messages (and those addressed to every project), snapshot undo restores the saved XML step
// by step with the root track kept, the modified state follows saves, steps and changes that
// are no step, and the last document's close hands its work to the message loop.
#include "app/controllers/ControllerFixture.h"

#include <functional>
#include <vector>

#include "app/controllers/SProjectMessageListener.h"
#include "foundation/prefs/SUserPrefs.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/sound/SSoundFileMgr.h"

namespace
{
using ProjectControllerTest = ControllerTest;

/** A pane's rows: the root's child tracks, dropped when an undo begins and rebuilt when it ends. */
class RowsPane : public SProjectMessageListener
{
public:
    RowsPane(SQVRProjectController& controller, SProjectData& project) : m_Controller(controller), m_Project(project)
    {
        Build();
    }

    bool OnUndoRedoStatus(SProjectController* controller, unsigned long status) override
    {
        if (controller != &m_Controller)
            return true;
        if (status == 1)
            m_Rows.clear();
        else
        {
            Build();
            ++m_Rebuilds;
        }
        return true;
    }

    void Build()
    {
        m_Rows.clear();
        for (const auto& child : m_Project.GetRootTrack()->GetChildTrackList())
            m_Rows.push_back(child.get());
    }

    SQVRProjectController& m_Controller;
    SProjectData& m_Project;
    std::vector<const SSeqTrackBase*> m_Rows;
    int m_Rebuilds = 0;
};

/** Copies message 21's two times while it is delivered. */
class CuratorListener : public SMessageListener
{
public:
    bool OnCuratorStartAndLength(const STime* start, const STime* length) override
    {
        ++m_Count;
        m_Start = start != nullptr ? start->GetSeconds() : -1.0;
        m_Length = length != nullptr ? length->GetSeconds() : -1.0;
        return true;
    }
    int m_Count = 0;
    double m_Start = -1.0;
    double m_Length = -1.0;
};

/** The root's last child track: the live one, whatever undo did to the tree. */
SSeqTrack& LastTrack(SProjectData& project)
{
    auto* track = dynamic_cast<SSeqTrack*>(project.GetRootTrack()->GetChildTrackList().back().get());
    EXPECT_NE(track, nullptr);
    return *track;
}

std::vector<const SSeqTrackBase*> QVRProjectControllerChildren(const SProjectData& project)
{
    std::vector<const SSeqTrackBase*> children;
    for (const auto& child : project.GetRootTrack()->GetChildTrackList())
        children.push_back(child.get());
    return children;
}
} // namespace

TEST_F(ProjectControllerTest, EachControllerActsOnlyOnItsOwnProjectsMessagesAndOnThoseForEveryProject)
{
    enum Sender
    {
        kOwn,
        kOther,
        kNobody
    };
    enum Effect
    {
        kUndosCleared,
        kModified,
        kInUndo,
        kEngineGone
    };
    // Each cause is announced with the sender's id: a message posted in its name, or a change
    // of the first project's model while the project carries that id.
    using Cause = std::function<void(SDocumentData&, SProjectController*)>;
    const auto post = [](eBroadcastMessage message, std::uintptr_t p1) {
        return Cause([message, p1](SDocumentData&, SProjectController* id) {
            SBroadcast::Get()->Broadcast(message, false, id, reinterpret_cast<void*>(p1), nullptr);
        });
    };
    const auto change = [](std::function<void(SDocumentData&)> edit) {
        return Cause([edit](SDocumentData& project, SProjectController* id) {
            SMessageId* const own = project.GetMessageID();
            project.SetMessageID(id);
            edit(project);
            Flush();
            project.SetMessageID(own);
        });
    };
    const struct
    {
        const char* what;
        Cause cause;
        Effect effect;
        bool forNobody; // a message without a project reaches both
    } messages[] = {
        {"clear undos", post(kMsgClearDocumentUndos, 0), kUndosCleared, true},
        {"document setting", change([](SDocumentData& p) { p.SetLeftEdgeOffset(STime(3.0)); }), kModified, false},
        {"track change", change([](SDocumentData& p) { p.GetRootTrack()->GetChildTrackList()[0]->SetName(SString(u"X")); }),
         kModified, false},
        {"undo begins", post(kMsgUndoRedoStatus, 1), kInUndo, false},
        {"document closed", post(kMsgDocumentClosed, 0), kEngineGone, false},
    };
    for (const auto& m : messages)
        for (Sender sender : {kOwn, kOther, kNobody})
        {
            SDocumentData first;
            SDocumentData second;
            SQVRProjectController a(&first);
            SQVRProjectController b(&second);
            a.Initialize();
            b.Initialize();
            for (auto [controller, project] : {std::pair{&a, &first}, std::pair{&b, &second}})
            {
                std::shared_ptr<SSeqTrack> track = AddTrack(*project);
                Step(*controller, *project, u"Place", [&] { Place(*track, 0.0); });
                controller->MarkSaved();
                ASSERT_FALSE(controller->IsModified());
            }
            SProjectController* id = sender == kOwn ? &a : sender == kOther ? &b : nullptr;
            m.cause(first, id);
            for (SQVRProjectController* controller : {&a, &b})
            {
                const bool addressed =
                    sender == kNobody ? m.forNobody : (controller == &a) == (sender == kOwn);
                bool acted = false;
                switch (m.effect)
                {
                case kUndosCleared: acted = controller->GetUndoController().GetUndoCount() == 0; break;
                case kModified: acted = controller->IsModified(); break;
                case kInUndo: acted = controller->GetSoundController()->IsInUndo(); break;
                case kEngineGone: acted = controller->GetSoundController()->GetSoundEngine() == nullptr; break;
                }
                EXPECT_EQ(acted, addressed) << m.what << " from " << (sender == kOwn ? "the first" : sender == kOther ? "the second" : "nobody")
                                            << ", at the " << (controller == &a ? "first" : "second");
            }
            if (m.effect == kInUndo)
                for (SQVRProjectController* controller : {&a, &b})
                    SBroadcast::Get()->Broadcast(kMsgUndoRedoStatus, false, controller, nullptr, nullptr);
        }
}

TEST_F(ProjectControllerTest, TwentyOneStepsUndoToTheSavedXmlWithTheRootKeptAndThePanesRebuilt)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    SSeqTrack* const root = project.GetRootTrack();
    RowsPane pane(controller, project);
    RowsPane second(controller, project);

    // Before step k the project's XML is xml[k - 1]; the steps add tracks, place, move and
    // rename, so the tree, the elements and the names all change.
    std::vector<std::string> xml{Xml(project)};
    std::shared_ptr<SSeqTrack> track = AddTrack(project);
    Flush();
    xml[0] = Xml(project);
    controller.MarkSaved();
    std::shared_ptr<Piece> last;
    for (int k = 1; k <= 21; ++k)
    {
        Step(controller, project, u"Edit", [&] {
            switch (k % 4)
            {
            case 0: track = AddTrack(project); break;
            case 1: last = Place(*track, 2.0 * k); break;
            case 2: last->SetStart(2.0 * k + 0.5); break;
            default: track->SetName(SString(u"Renamed ") + SString(static_cast<long>(k))); break;
            }
        });
        xml.push_back(Xml(project));
        ASSERT_NE(xml[static_cast<std::size_t>(k)], xml[static_cast<std::size_t>(k) - 1]) << "step " << k << " changes the file";
        pane.Build();
        second.Build();
    }
    EXPECT_EQ(controller.GetUndoController().GetUndoCount(), 20) << "the oldest step fell off";

    for (int k = 21; k >= 2; --k)
    {
        // Held, so that no new track can take the address of an old one.
        const SSeqTrack::TrackList before = project.GetRootTrack()->GetChildTrackList();
        const int rebuilds = pane.m_Rebuilds;
        ASSERT_TRUE(controller.UndoCommand()) << "undo of step " << k;
        EXPECT_EQ(Xml(project), xml[static_cast<std::size_t>(k) - 1]) << "after the undo of step " << k;
        EXPECT_EQ(project.GetRootTrack(), root) << "the root keeps its identity";
        EXPECT_EQ(pane.m_Rebuilds, rebuilds + 1);
        EXPECT_EQ(pane.m_Rows, QVRProjectControllerChildren(project)) << "the pane holds the new child tracks";
        EXPECT_EQ(second.m_Rows, QVRProjectControllerChildren(project));
        for (const std::shared_ptr<SSeqTrackBase>& old : before)
            for (const SSeqTrackBase* now : QVRProjectControllerChildren(project))
                EXPECT_NE(old.get(), now) << "child tracks are new objects after an undo";
    }
    EXPECT_FALSE(controller.GetUndoController().CanUndo(nullptr)) << "step 1 cannot be undone";
    EXPECT_FALSE(controller.UndoCommand());
    EXPECT_EQ(Xml(project), xml[1]);
    EXPECT_TRUE(controller.IsModified()) << "the saved state fell out of the history";

    // Redo walks forward again to the last step.
    for (int k = 2; k <= 21; ++k)
    {
        ASSERT_TRUE(controller.RedoCommand());
        EXPECT_EQ(Xml(project), xml[static_cast<std::size_t>(k)]) << "after the redo of step " << k;
    }
    EXPECT_FALSE(controller.RedoCommand());
}

TEST_F(ProjectControllerTest, ThePreviewTrackIsNoPartOfAnyStep)
{
    // A step is an edit of the user's tracks; the preview track comes and goes outside the
    // history. Whatever it did between a step and its undo, undo and redo leave the live
    // preview track (or its absence) as it is, where it is, and swap only the user's edit.
    struct Case
    {
        const char* what;
        bool previewAtStep;   ///< a preview track exists when the step is made
        bool previewAtUndo;   ///< one exists when the step is undone (another when both)
    };
    const Case cases[] = {
        {"a preview track gone since the step does not come back", true, false},
        {"a preview track made since the step stays", false, true},
        {"a preview track replaced since the step stays the new one", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        std::shared_ptr<SSeqTrack> user = AddTrack(project);
        Place(*user, 1.0);
        const auto preview = [&] {
            auto track = AddTrack(project);
            track->SetUsage(static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageAudio | SSeqTrackBase::eUsagePreview));
            Place(*track, 0.0);
            return track;
        };
        if (c.previewAtStep)
            preview();
        Flush();
        const std::string before = Xml(project);
        // The step adds a track after the preview track and places on the user's track.
        Step(controller, project, u"Edit", [&] {
            Place(*user, 4.0);
            AddTrack(project)->SetName(SString(u"Added"));
        });
        Flush();
        const std::string after = Xml(project);
        ASSERT_NE(after, before);

        project.ClearPreviewTrack();
        std::shared_ptr<SSeqTrackBase> live;
        if (c.previewAtUndo)
        {
            live = preview();
            // Not the last child: the user's "Added" track follows it.
            project.GetRootTrack()->MoveChildTrack(live, user, true);
        }
        Flush();
        const long place = live != nullptr ? project.GetRootTrack()->GetChildLocalIndex(live.get()) : -1;

        for (bool undo : {true, false})
        {
            ASSERT_TRUE(undo ? controller.UndoCommand() : controller.RedoCommand());
            EXPECT_EQ(Xml(project), undo ? before : after) << (undo ? "undo" : "redo");
            EXPECT_EQ(project.GetPreviewTrack().get(), live.get()) << (undo ? "undo" : "redo");
            int previews = 0;
            for (const auto& child : project.GetRootTrack()->GetChildTrackList())
                previews += (child->GetUsage() & SSeqTrackBase::eUsagePreview) != 0 ? 1 : 0;
            EXPECT_EQ(previews, live != nullptr ? 1 : 0) << (undo ? "undo" : "redo");
            if (live != nullptr)
            {
                EXPECT_EQ(project.GetRootTrack()->GetChildLocalIndex(live.get()),
                          std::min<long>(place, static_cast<long>(project.GetRootTrack()->GetChildTrackList().size()) - 1))
                    << "in its place";
                EXPECT_EQ(live->GetParentTrack(), project.GetRootTrack()) << "in the tree";
            }
        }
    }
}

TEST_F(ProjectControllerTest, UndoMenuTextsTheDefaultTrackCounterAndAnEmptyHistory)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    SQVRUndoController& undo = controller.GetUndoController();
    SString text;
    EXPECT_FALSE(undo.CanUndo(&text));
    EXPECT_EQ(text, SString(u"Undo"));
    EXPECT_FALSE(undo.CanRedo(&text));
    EXPECT_EQ(text, SString(u"Redo"));

    // Undo and redo on an empty history change nothing, the modified state included.
    controller.MarkSaved();
    EXPECT_FALSE(controller.UndoCommand());
    EXPECT_FALSE(controller.RedoCommand());
    EXPECT_FALSE(controller.IsModified());

    const unsigned long counter = project.GetLastDefaultTrackNum();
    Step(controller, project, u"Add Track", [&] {
        auto track = AddTrack(project);
        track->SetName(project.NextDefaultTrackName());
    });
    EXPECT_EQ(project.GetLastDefaultTrackNum(), counter + 1);
    EXPECT_TRUE(undo.CanUndo(&text));
    EXPECT_EQ(text, SString(u"Undo Add Track"));
    ASSERT_TRUE(controller.UndoCommand());
    EXPECT_EQ(project.GetLastDefaultTrackNum(), counter) << "the step's counter comes back";
    EXPECT_TRUE(undo.CanRedo(&text));
    EXPECT_EQ(text, SString(u"Redo Add Track"));
    ASSERT_TRUE(controller.RedoCommand());
    EXPECT_EQ(project.GetLastDefaultTrackNum(), counter + 1) << "redo puts back the counter after the step";

    // A new step empties the redo stack.
    ASSERT_TRUE(controller.UndoCommand());
    Step(controller, project, u"Other", [&] { AddTrack(project); });
    EXPECT_FALSE(undo.CanRedo(&text));
    EXPECT_EQ(text, SString(u"Redo"));

    // A step of a track that is not in the project has no snapshot; its undo changes nothing.
    auto loose = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    std::shared_ptr<SUndoAction> orphan = undo.PrepareUndo(loose, SString(u"Loose"));
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->HasSnapshot());
    EXPECT_EQ(undo.PrepareUndo(nullptr, SString(u"None")), nullptr);
    const std::string before = Xml(project);
    undo.PostUndo(orphan);
    ASSERT_TRUE(controller.UndoCommand());
    EXPECT_EQ(Xml(project), before);
}

TEST_F(ProjectControllerTest, ARedoneDefaultTrackKeepsItsNameItsOwnAndTheFileAsBeforeTheUndo)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    SString added;
    Step(controller, project, u"Add Track", [&] {
        auto track = AddTrack(project);
        added = project.NextDefaultTrackName();
        track->SetName(added);
    });
    Step(controller, project, u"Place", [&] { Place(LastTrack(project), 2.0); });
    const std::string edited = Xml(project);

    // Both steps undone and redone, one at a time and back and forth: the file of the edit each time.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(controller.UndoCommand());
        ASSERT_TRUE(controller.UndoCommand());
        ASSERT_TRUE(controller.RedoCommand());
        ASSERT_TRUE(controller.RedoCommand());
        EXPECT_EQ(Xml(project), edited) << "round " << round;
    }
    EXPECT_NE(project.NextDefaultTrackName(), added) << "the redone track's name is not handed out again";
}

TEST_F(ProjectControllerTest, TheModifiedStateFollowsSavesStepsAndChangesThatAreNoStep)
{
    enum Op
    {
        kSave,
        kEdit,
        kUndo,
        kRedo,
        kEditWithoutStep,
        kDocumentSetting,
        kSettingInStep,
        kSelectElement,
        kSelectTrack
    };
    const struct
    {
        const char* what;
        std::vector<Op> ops;
        std::vector<bool> modified; // after each operation
    } cases[] = {
        {"save", {kSave}, {false}},
        {"save, undo", {kEdit, kSave, kUndo}, {true, false, true}},
        {"save, undo, redo", {kEdit, kSave, kUndo, kRedo}, {true, false, true, false}},
        {"save, undo, new edit", {kEdit, kSave, kUndo, kEdit}, {true, false, true, true}},
        {"save, undo, undo, redo, redo", {kEdit, kEdit, kSave, kUndo, kUndo, kRedo, kRedo},
         {true, true, false, true, true, true, false}},
        {"undo to before the save", {kEdit, kUndo, kSave, kRedo, kUndo}, {true, false, false, true, false}},
        {"save, an edit without an undo step", {kSave, kEditWithoutStep, kEdit, kUndo}, {false, true, true, true}},
        {"save, a document setting", {kSave, kDocumentSetting, kSave}, {false, true, false}},
        {"a document setting inside a step", {kSave, kSettingInStep, kUndo}, {false, true, true}},
        {"save on an empty history, undo", {kSave, kUndo, kRedo}, {false, false, false}},
        {"save, select a clip and its track", {kEdit, kSave, kSelectElement, kSelectTrack}, {true, false, false, false}},
        {"selections beside an edit", {kSave, kSelectElement, kEdit, kUndo, kSelectTrack}, {false, false, true, false, false}},
    };
    for (const auto& c : cases)
    {
        SDocumentData project;
        SQVRProjectController controller(&project);
        controller.Initialize();
        AddTrack(project);
        Flush();
        controller.MarkSaved();
        double at = 0.0;
        for (std::size_t i = 0; i < c.ops.size(); ++i)
        {
            switch (c.ops[i])
            {
            case kSave: controller.MarkSaved(); break;
            case kEdit: Step(controller, project, u"Place", [&] { Place(LastTrack(project), at += 2.0); }); break;
            case kUndo: controller.UndoCommand(); break;
            case kRedo: controller.RedoCommand(); break;
            case kEditWithoutStep:
                LastTrack(project).SetName(SString(u"Named outside"));
                Flush();
                break;
            case kDocumentSetting:
                project.SetLeftEdgeOffset(STime(at += 1.0));
                Flush();
                break;
            case kSettingInStep:
                // The document's settings are no part of the snapshot: its undo keeps them.
                Step(controller, project, u"Offset", [&] {
                    project.SetLeftEdgeOffset(STime(at += 1.0));
                    Place(LastTrack(project), at);
                });
                break;
            case kSelectElement:
                // A clip clicked and clicked again: selected, then deselected.
                for (const bool selected : {true, false, true})
                    if (!LastTrack(project).GetElementList().empty())
                        LastTrack(project).GetElementList().front()->SetSelected(selected);
                Flush();
                break;
            case kSelectTrack:
                LastTrack(project).SetSelected(!LastTrack(project).IsSelected());
                Flush();
                break;
            }
            EXPECT_EQ(controller.IsModified(), c.modified[i]) << c.what << ", after operation " << i;
        }
    }

    // 21 steps past the save: modified after each, and still after undoing every step left.
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    AddTrack(project);
    Flush();
    controller.MarkSaved();
    for (int k = 1; k <= 21; ++k)
    {
        Step(controller, project, u"Place", [&] { Place(LastTrack(project), 2.0 * k); });
        EXPECT_TRUE(controller.IsModified()) << "after step " << k;
    }
    while (controller.UndoCommand())
        EXPECT_TRUE(controller.IsModified());
    EXPECT_EQ(LastTrack(project).GetNumElements(), 1u) << "the oldest step cannot be undone";
    // Saved after the first step, which then falls out: undoing all that is left reaches it.
    SDocumentData later;
    SQVRProjectController saving(&later);
    saving.Initialize();
    AddTrack(later);
    Step(saving, later, u"Place", [&] { Place(LastTrack(later), 1.0); });
    saving.MarkSaved();
    for (int k = 1; k <= 20; ++k)
        Step(saving, later, u"Place", [&] { Place(LastTrack(later), 2.0 * k + 1.0); });
    while (saving.UndoCommand())
        ;
    EXPECT_EQ(LastTrack(later).GetNumElements(), 1u);
    EXPECT_FALSE(saving.IsModified()) << "the saved state is the one below the whole history";
}

/** A layered clip of the tone: its mix track announces that it leaves when the clip goes. */
class LayeredPiece final : public SElementGroup
{
public:
    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<LayeredPiece>();
        copy->Copy(*this);
        return copy;
    }
    eElementType GetType() const override { return eElementBlock; }
};

TEST_F(ProjectControllerTest, StepsPushedOutAndTracksAnUndoReplacedGoOnTheMessageLoopAsNoEdit)
{
    SDocumentData project;
    SQVRProjectController controller(&project);
    controller.Initialize();
    SQVRUndoController& undo = controller.GetUndoController();
    project.GetRootTrack()->AddChildTrack(std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup), SSeqTrack::kAppend);
    auto place = [&](double at) {
        auto piece = std::make_shared<LayeredPiece>();
        piece->SetDuration(1.0);
        piece->SetLength(1.0);
        piece->SetSourceFile(&m_File);
        LastTrack(project).AddElement(piece, at); // an undo makes the root's tracks anew
        ASSERT_NE(piece->GetMixTrack(), nullptr);
    };
    auto step = [&](double at) {
        std::shared_ptr<SUndoAction> action = undo.PrepareUndo(project.GetRootTrackSP(), SString(u"Place"));
        place(at);
        undo.PostUndo(action);
        return std::weak_ptr<SUndoAction>(action);
    };
    Flush();
    controller.MarkSaved();

    // The first step, undone, is pushed out by a new edit: its snapshot (a clip and its mix
    // track) outlives the edit until the message loop's turn, and goes as no edit.
    const std::weak_ptr<SUndoAction> first = step(1.0);
    ASSERT_TRUE(controller.UndoCommand());
    const std::weak_ptr<SUndoAction> second = step(3.0);
    EXPECT_EQ(undo.GetRedoCount(), 0);
    EXPECT_FALSE(controller.RedoCommand());
    EXPECT_FALSE(first.expired()) << "not destroyed inside the edit";
    // The undo puts the snapshot's tracks in place of the live ones, whose clips' mix tracks
    // announce to this document that they leave when they go.
    const std::weak_ptr<SSeqTrackBase> replaced = project.GetRootTrack()->GetChildTrackList().back();
    ASSERT_TRUE(controller.UndoCommand());
    EXPECT_NE(project.GetRootTrack()->GetChildTrackList().back(), replaced.lock());
    EXPECT_FALSE(replaced.expired()) << "the replaced tracks are not destroyed inside the undo";
    EXPECT_FALSE(controller.IsModified()) << "back at the saved state";
    for (int turn = 0; turn < 500 && !(first.expired() && replaced.expired()); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(first.expired()) << "released on the message loop";
    EXPECT_TRUE(replaced.expired());
    EXPECT_FALSE(controller.IsModified()) << "the release is no edit";
    ASSERT_TRUE(controller.RedoCommand());
    ASSERT_EQ(LastTrack(project).GetNumElements(), 1u);
    EXPECT_EQ(LastTrack(project).GetElement(0)->GetStart().GetSeconds(), 3.0) << "the step pushed out was the first";

    // Clearing the history lets a step pushed out go at once, and the tracks an undo replaced.
    ASSERT_TRUE(controller.UndoCommand());
    step(5.0);
    EXPECT_FALSE(second.expired());
    const std::weak_ptr<SSeqTrackBase> undone = project.GetRootTrack()->GetChildTrackList().back();
    ASSERT_TRUE(controller.UndoCommand());
    EXPECT_FALSE(controller.IsModified());
    EXPECT_FALSE(undone.expired());
    undo.ClearUndos();
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(undone.expired());
    EXPECT_FALSE(controller.IsModified()) << "still the saved state";
}

TEST_F(ProjectControllerTest, ClosingTheLastDocumentResetsCuratorAndClosesTheBinsFilesLater)
{
    struct Scheduled
    {
        int delay;
        std::function<void()> call;
    };
    std::vector<Scheduled> scheduled;
    SQVRProjectController::SetDeferredCall(
        [&scheduled](int delay, std::function<void()> call) { scheduled.push_back({delay, std::move(call)}); });
    SSoundFileMgr::Get();
    CuratorListener curator;
    const unsigned long before = SQVRProjectController::GetNumProjects();
    {
        SDocumentData first;
        SDocumentData second;
        auto a = std::make_unique<SQVRProjectController>(&first);
        auto b = std::make_unique<SQVRProjectController>(&second);
        {
            SDocumentData privateProject;
            SProjectController plain(&privateProject);
            plain.Initialize();
            EXPECT_EQ(SQVRProjectController::GetNumProjects(), before + 2) << "a private project is not counted";
        }
        EXPECT_EQ(curator.m_Count, 0);
        a.reset();
        EXPECT_EQ(curator.m_Count, 0) << "another document is still open";
        EXPECT_TRUE(scheduled.empty());
        b.reset();
    }
    if (before == 0)
    {
        EXPECT_EQ(curator.m_Count, 1);
        EXPECT_EQ(curator.m_Start, 0.0);
        EXPECT_EQ(curator.m_Length, SUserPrefs::Get()->GetQFDefaultLength());
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_EQ(scheduled[0].delay, 1000) << "one second later, on the message loop";

        // A document opened meanwhile keeps the bin's files; at shut-down nothing is touched;
        // else the bin's usage leaves every open file and files without a usage close.
        SSoundFile* open = nullptr;
        ASSERT_EQ(SSoundFileMgr::Get()->OpenFile(nullptr, m_Tree.Spec("tone.wav"), &open, SSoundFileMgr::eLayerModeAll,
                                                 SSoundFileFlags(SSoundFileFlags::eProjectFile), SStretchSettings(),
                                                 nullptr, nullptr),
                  0);
        ASSERT_EQ(SSoundFileMgr::Get()->GetOpenFiles().size(), 1u);
        const std::function<void()> close = scheduled[0].call;
        {
            SDocumentData reopened;
            SQVRProjectController again(&reopened);
            close();
            EXPECT_EQ(SSoundFileMgr::Get()->GetOpenFiles().size(), 1u) << "a document is open again";
            scheduled.clear();
        }
        SChanges::s_bDestructionInProgress = true;
        close();
        SChanges::s_bDestructionInProgress = false;
        EXPECT_EQ(SSoundFileMgr::Get()->GetOpenFiles().size(), 1u) << "shutting down";
        close();
        EXPECT_TRUE(SSoundFileMgr::Get()->GetOpenFiles().empty());
    }
}
