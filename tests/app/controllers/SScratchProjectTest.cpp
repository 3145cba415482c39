// The private project's life: what it announces, in which order, with which current document,
// and what it has stopped and emptied by the time it says it closes.

#include "app/controllers/ControllerFixture.h"

#include <string>
#include <vector>

#include "app/commands/SCommandController.h"
#include "app/controllers/SProjectMessageListener.h"
#include "app/controllers/SScratchProject.h"

namespace
{
class ScratchProjectTest : public ControllerTest
{
protected:
    /** Gives the project a track with the tone on it and starts it playing. */
    void FillAndPlay(SScratchProject& scratch)
    {
        SSeqTrack* root = scratch.GetProject().GetRootTrack();
        const unsigned long before = root->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false);
        auto track = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
        root->AddChildTrack(track, SSeqTrack::kAppend);
        Place(*track, 0.0);
        ASSERT_EQ(root->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), before + 1);
        ASSERT_TRUE(scratch.GetCommands()->StartPlaying(false));
        ASSERT_TRUE(scratch.GetCommands()->IsPlaying());
    }
};

/** What a window sees of the private projects: each opening and closing, with the state around it. */
class ScratchProjectWatch : public SProjectMessageListener
{
public:
    struct Seen
    {
        std::string what;
        SProjectController* controller = nullptr;
        SMessageId* current = nullptr;
        std::size_t tracks = 0;
        bool playing = false;
    };

    bool OnDocumentOpened(SProjectController* controller) override { return Note("opened", controller); }
    bool OnDocumentClosed(SProjectController* controller) override { return Note("closed", controller); }

    std::vector<Seen> m_Seen;

private:
    bool Note(const char* what, SProjectController* controller)
    {
        Seen seen{what, controller, SBroadcast::Get()->GetCurrentId()};
        if (controller != nullptr && controller->GetProjectData() != nullptr)
            seen.tracks = controller->GetProjectData()->GetRootTrack()->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false);
        if (controller != nullptr && controller->GetCommandController() != nullptr)
            seen.playing = controller->GetCommandController()->IsPlaying();
        m_Seen.push_back(seen);
        return false;
    }
};

TEST_F(ScratchProjectTest, ItIsAnnouncedOpenedThenClosedStoppedAndEmptiedAndItsCurrentIdGoes)
{
    SMessageId document;
    const struct
    {
        const char* name;
        SScratchProject::eCurrent current;
        SMessageId* before;     // the current document when the project is made
        bool switchAway;        // another document becomes current while the project lives
        bool currentWhileOpen;  // the project is the current document from its opening to its close
        SMessageId* after;      // the current document once the project is gone
    } cases[] = {
        {"a bin's project leaves the current document alone", SScratchProject::eCurrent::eNotCurrent, &document,
         false, false, &document},
        {"a project made current is current until its close, then none is", SScratchProject::eCurrent::eMakeCurrent,
         &document, false, true, nullptr},
        {"a document made current meanwhile stays current", SScratchProject::eCurrent::eMakeCurrent, nullptr, true,
         false, &document},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SBroadcast::Get()->SetCurrentId(c.before);
        ScratchProjectWatch watch;
        SProjectController* controller = nullptr;
        {
            SScratchProject scratch(c.current);
            controller = scratch.GetController();
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(scratch.GetCommands(), nullptr) << "the controller is initialised";
            EXPECT_EQ(controller->GetProjectData(), &scratch.GetProject());
            EXPECT_EQ(scratch.GetProject().GetMessageID(), controller) << "the project's messages carry its controller";
            EXPECT_TRUE(scratch.IsOwn(controller));
            EXPECT_FALSE(scratch.IsOwn(nullptr));
            Flush();
            FillAndPlay(scratch);
            if (c.switchAway)
                SBroadcast::Get()->SetCurrentId(&document);
        }
        EXPECT_EQ(SBroadcast::Get()->GetCurrentId(), c.after);
        ASSERT_EQ(watch.m_Seen.size(), 2u);
        const ScratchProjectWatch::Seen& opened = watch.m_Seen[0];
        const ScratchProjectWatch::Seen& closed = watch.m_Seen[1];
        EXPECT_EQ(opened.what, "opened");
        EXPECT_EQ(opened.controller, controller);
        EXPECT_EQ(opened.current, c.currentWhileOpen || c.switchAway ? controller : c.before);
        EXPECT_EQ(closed.what, "closed") << "the close is told at once, not left in the queue";
        EXPECT_EQ(closed.controller, controller);
        EXPECT_EQ(closed.current, c.currentWhileOpen ? controller : c.after) << "the id goes after the close is told";
        EXPECT_FALSE(closed.playing) << "stopped before the close is told";
        EXPECT_EQ(closed.tracks, 0u) << "its tracks are gone before the close is told";
        EXPECT_EQ(SBroadcast::Get()->GetQueueCount(), 0u) << "nothing is left queued in the gone project's name";
        SBroadcast::Get()->SetCurrentId(nullptr);
    }
}

TEST_F(ScratchProjectTest, TwoPrivateProjectsSideBySideEachCloseOnlyTheirOwn)
{
    ScratchProjectWatch watch;
    // The bin's project is made with the window; the Curator's becomes the current document.
    auto bin = std::make_unique<SScratchProject>();
    auto curator = std::make_unique<SScratchProject>(SScratchProject::eCurrent::eMakeCurrent);
    ASSERT_NE(bin->GetController(), curator->GetController());
    EXPECT_FALSE(bin->IsOwn(curator->GetController()));
    EXPECT_FALSE(curator->IsOwn(bin->GetController()));
    FillAndPlay(*bin);
    FillAndPlay(*curator);
    Flush();
    SProjectController* const curatorController = curator->GetController();
    SProjectController* const binController = bin->GetController();
    const unsigned long curatorTracks =
        curator->GetProject().GetRootTrack()->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false);

    // The bin goes first: the Curator keeps playing, its track and the current document.
    bin.reset();
    ASSERT_EQ(watch.m_Seen.size(), 3u);
    EXPECT_EQ(watch.m_Seen[2].what, "closed");
    EXPECT_EQ(watch.m_Seen[2].controller, binController);
    EXPECT_EQ(SBroadcast::Get()->GetCurrentId(), curatorController);
    EXPECT_TRUE(curator->GetCommands()->IsPlaying());
    EXPECT_EQ(curator->GetProject().GetRootTrack()->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), curatorTracks);

    curator.reset();
    ASSERT_EQ(watch.m_Seen.size(), 4u);
    EXPECT_EQ(watch.m_Seen[3].controller, curatorController);
    EXPECT_EQ(SBroadcast::Get()->GetCurrentId(), nullptr);
}
} // namespace
