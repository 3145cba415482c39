/*
 * Builds small track trees and checks what they announce, to whom and when, then the state tracks
 * take from a project, a parent or a copy. An edit queues its messages, and on delivery the edited
 * track comes first, then a parent track below the root, and last the document, with some flags
 * moved to other bits on the way up. A test therefore flushes the queue before it reads the
 * recorder, and clears the recorder before the next step. Attaching and detaching differ: the
 * track concerned announces these at once, while its parent's message still waits for the flush.
 */
#include "sequence/SequenceFixture.h"

#include <functional>

#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using TrackBaseTest = SequenceFixture;

/**
    A project with a tree: root (group) → child (audio sequence track) → grandchild (element
    track), and a recorder of what the tracks and the project announce.
*/
struct ProjectTree
{
    ProjectTree()
    {
        // This id is the sender the tests expect in every announcement from the tree, so it is set
        // before any track joins the project.
        project.SetMessageID(&document);
        root->SetUsage(SSeqTrackBase::eUsageGroup);
        root->SetParentProject(&project);
        // Cast to unsigned long, -1 is the largest index there is, so it lies past the end of the
        // list and the track is appended.
        root->AddChildTrack(child, static_cast<unsigned long>(-1));
        child->AddChildTrack(grandchild, static_cast<unsigned long>(-1));
        // Building the tree queues announcements of its own. They are delivered and dropped here,
        // so that a test sees only what its own edits cause.
        SBroadcast::Get()->BroadcastAllWaiting();
        recorder.m_Seen.clear();
    }

    SMessageId document;
    // Members are destroyed in reverse order: the recorder first, then the tracks, then the
    // project and its id. The project and the id are handed out as plain pointers, so they have to
    // stay declared above the tracks.
    TestProject project;
    std::shared_ptr<SSeqTrack> root = std::make_shared<SSeqTrack>();
    std::shared_ptr<SSeqTrack> child = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    std::shared_ptr<SSeqTrackEdit> grandchild = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    AnnouncementRecorder recorder;
};

// The five bits from 0x1000 to 0x10000 move left by five places, while the low ten bits and the
// top bit pass unchanged. Combined flags move bit by bit: 0x14000 is 0x4000 | 0x10000 and becomes
// 0x80000 | 0x200000 = 0x280000.
TEST_F(TrackBaseTest, TrackFlagsBecomeSubTrackFlagsForTheParent)
{
    const struct
    {
        std::uint32_t own, parent;
    } cases[] = {{0x4000, 0x80000},   {0x10000, 0x200000},        {0x8000, 0x100000}, {0x2000, 0x40000},
                 {0x1000, 0x20000},   {0x14000, 0x280000},        {0x2, 0x2},         {0x3FF, 0x3FF},
                 {0x80000000, 0x80000000}, {0x8000001F, 0x8000001F}, {0x1F000, 0x3E0000}};
    for (const auto& c : cases)
        EXPECT_EQ(SSeqTrackBase::TranslateFlagsForParent(c.own), c.parent) << std::hex << c.own;
}

// Follows one edit all the way up. The grandchild's 0x10000 becomes 0x200000 at the child, and the
// document receives that same 0x200000, so the flag is moved once and not again at the next level.
TEST_F(TrackBaseTest, GrandchildsEditReachesListenersAsMessageFiveWithTranslatedFlags)
{
    ProjectTree tree;
    tree.grandchild->SetName(SString(u"Lead"));
    EXPECT_TRUE(tree.recorder.m_Seen.empty()) << "deferred until the queue is delivered";
    Flush();
    const std::vector<Announcement> expected = {
        {kMsgTrackChanged, tree.grandchild.get(), 0x80010000u, &tree.document},
        {kMsgTrackChanged, tree.child.get(), 0x80200000u, &tree.document},
        {kMsgDocumentChanged, nullptr, 0x80200000u, &tree.document},
    };
    EXPECT_EQ(tree.recorder.m_Seen, expected);
}

TEST_F(TrackBaseTest, EveryTrackEditReachesTheParentTranslated)
{
    ProjectTree tree;
    SSeqTrackEdit& g = *tree.grandchild;
    // The cases share one tree and depend on their order: the element that is renamed and then
    // detached is the one added just before.
    const struct
    {
        const char* what;
        std::function<void()> edit;
        std::uint32_t own, parent;
    } cases[] = {
        {"disable", [&] { g.SetEnabled(false); }, 0x80004000u, 0x80080000u},
        {"solo", [&] { g.SetSolo(true); }, 0x80004000u, 0x80080000u},
        {"select", [&] { g.SetSelected(true); }, 0x80008000u, 0x80100000u},
        {"lock", [&] { g.SetLocked(true); }, 0x80010000u, 0x80200000u},
        {"name", [&] { g.SetNameToDefault(); }, 0x80010000u, 0x80200000u},
        {"target range", [&] { g.SetTargetRange(SRangeTime(1.0, 9.0)); }, 0x80000020u, 0x80000020u},
        {"element added", [&] { g.AddElement(std::make_unique<SElementMarker>(), 4.0); }, 0x80000006u, 0x80000006u},
        {"element renamed", [&] { g.GetElement(0)->SetName(SString(u"Hit")); }, 0x80000020u, 0x80000020u},
        {"element detached", [&] { g.DetachElement(g.GetElement(0)); }, 0x80000001u, 0x80000001u},
    };
    for (const auto& c : cases)
    {
        // Without this the flags of earlier cases would pile up, and the comparisons below, which
        // allow exactly one announcement per track, would fail.
        tree.recorder.m_Seen.clear();
        c.edit();
        Flush();
        EXPECT_EQ(tree.recorder.FlagsOf(&g), std::vector<std::uint32_t>{c.own}) << c.what;
        EXPECT_EQ(tree.recorder.FlagsOf(tree.child.get()), std::vector<std::uint32_t>{c.parent}) << c.what;
        // The root gets no announcement even though its child reports; that message goes to the
        // project instead.
        EXPECT_EQ(tree.recorder.FlagsOf(tree.root.get()), std::vector<std::uint32_t>{}) << c.what;
    }
    EXPECT_EQ(g.GetName(), SString(u"Track 1 (Stereo)"));
}

TEST_F(TrackBaseTest, AttachingAndDetachingAreAnnouncedAtOnce)
{
    ProjectTree tree;
    auto added = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    // No flush comes between this call and the first check, so what the recorder holds by then was
    // sent during the call itself.
    tree.child->AddChildTrack(added, 0);
    EXPECT_EQ(tree.recorder.FlagsOf(added.get()), std::vector<std::uint32_t>{0x80002000u}) << "immediate";
    EXPECT_EQ(tree.child->GetChildLocalIndex(added.get()), 0);
    Flush();
    // The parent's side of the attachment was queued: the 0x2000 of the new track arrives as
    // 0x40000.
    EXPECT_EQ(tree.recorder.FlagsOf(tree.child.get()), std::vector<std::uint32_t>{0x80040000u});

    tree.recorder.m_Seen.clear();
    EXPECT_TRUE(tree.child->DetachChildTrack(added));
    EXPECT_EQ(tree.recorder.FlagsOf(added.get()), std::vector<std::uint32_t>{0x80001000u});
    EXPECT_EQ(added->GetParentTrack(), nullptr);
    EXPECT_EQ(added->GetParentProject(), nullptr);
    // A track that is no longer a child is refused. The single entry found after the flush shows
    // that the refused call announced nothing more.
    EXPECT_FALSE(tree.child->DetachChildTrack(added));
    Flush();
    EXPECT_EQ(tree.recorder.FlagsOf(tree.child.get()), std::vector<std::uint32_t>{0x80020000u});

    tree.recorder.m_Seen.clear();
    // The recorder is read before any flush, so this covers only the immediate announcement that
    // an audio track would have made.
    auto automation = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageParam);
    tree.child->AddChildTrack(automation, 5);
    EXPECT_TRUE(tree.recorder.m_Seen.empty()) << "only group, audio and marker tracks announce their arrival";
    EXPECT_EQ(tree.child->GetChildTrackList().back(), automation) << "an index past the end appends";
}

// A change below the root skips the root and goes straight to the document, where 0x8000 arrives
// as 0x100000. The root's own edits take the same way, with itself as the first sender.
TEST_F(TrackBaseTest, DirectChildOfTheRootReportsToTheProjectNotTheRoot)
{
    ProjectTree tree;
    tree.child->SetSelected(true);
    Flush();
    const std::vector<Announcement> expected = {
        {kMsgTrackChanged, tree.child.get(), 0x80008000u, &tree.document},
        {kMsgDocumentChanged, nullptr, 0x80100000u, &tree.document},
    };
    EXPECT_EQ(tree.recorder.m_Seen, expected);

    tree.recorder.m_Seen.clear();
    tree.root->SetName(SString(u"Root"));
    Flush();
    const std::vector<Announcement> rootExpected = {
        {kMsgTrackChanged, tree.root.get(), 0x80010000u, &tree.document},
        {kMsgDocumentChanged, nullptr, 0x80200000u, &tree.document},
    };
    EXPECT_EQ(tree.recorder.m_Seen, rootExpected);
}

TEST_F(TrackBaseTest, TracksOutsideAProjectAnnounceNothing)
{
    TestProject project;   // outlives the tracks, as a document outlives its tree
    AnnouncementRecorder recorder;
    auto root = std::make_shared<SSeqTrack>();
    auto child = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    auto grandchild = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    root->AddChildTrack(child, 0);
    child->AddChildTrack(grandchild, 0);
    grandchild->SetName(SString(u"Lead"));
    child->SetName(SString(u"Group"));
    // Delivering the queue shows that nothing was even waiting; an empty recorder alone could also
    // mean that the messages were deferred.
    Flush();
    EXPECT_TRUE(recorder.m_Seen.empty());
    EXPECT_EQ(grandchild->ChangeMessage(), kMsgNone);

    // Placed in a project later, the tree's tracks announce from then on.
    root->SetParentProject(&project);
    // The project was given to the root only, yet a track two levels down must report it, because
    // its announcements depend on it.
    EXPECT_EQ(grandchild->GetParentProject(), &project);
    grandchild->SetName(SString(u"Lead 2"));
    Flush();
    EXPECT_EQ(recorder.FlagsOf(grandchild.get()), std::vector<std::uint32_t>{0x80010000u});
}

// The id is followed through two steps, from the root to its child track and from there to an
// element on that track. Neither of the two is given an id of its own.
TEST_F(TrackBaseTest, SenderIdComesFromTheProjectOrTheParent)
{
    SMessageId id;
    auto root = std::make_shared<SSeqTrack>();
    root->SetMessageID(&id);
    auto child = std::make_shared<SSeqTrackEdit>();
    root->AddChildTrack(child, 0);
    EXPECT_EQ(child->GetMessageID(), &id) << "a parent without a project hands on its id";
    auto marker = std::make_shared<SElementMarker>();
    child->AddElement(marker, 1.0);
    EXPECT_EQ(marker->GetMessageID(), &id);

    SMessageId other;
    // The id is replaced after the tree is built. Both must report the new one, so an id
    // remembered from the time of adding would fail here.
    root->SetMessageID(&other);
    EXPECT_EQ(child->GetMessageID(), &other);
    EXPECT_EQ(marker->GetMessageID(), &other);
}

// A mask of 0 matches any track, even one without a usage. Any other mask needs at least one bit
// in common with the track's usage, not all of them.
TEST_F(TrackBaseTest, UsageMasks)
{
    SSeqTrackEdit pan(static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsagePan));
    SSeqTrackEdit none;
    EXPECT_TRUE(pan.IsUsage(0));
    EXPECT_TRUE(none.IsUsage(0));
    EXPECT_TRUE(pan.IsUsage(SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume)) << "any shared bit matches";
    EXPECT_FALSE(pan.IsUsage(SSeqTrackBase::eUsageVolume));
    EXPECT_FALSE(none.IsUsage(SSeqTrackBase::eUsageAudio));
}

// Reading a class name is exact about case and does not mirror writing: "Mix" is written for its
// class but read back as none, and so is any unknown text.
TEST_F(TrackBaseTest, ClassNames)
{
    const struct
    {
        const char16_t* text;
        SSeqTrackBase::eTrackClass read;
    } cases[] = {{u"Edit", SSeqTrackBase::eTrackClassEdit},   {u"Sequence", SSeqTrackBase::eTrackClassSequence},
                 {u"Param", SSeqTrackBase::eTrackClassParam}, {u"Mix", SSeqTrackBase::eTrackClassNone},
                 {u"edit", SSeqTrackBase::eTrackClassNone},   {u"", SSeqTrackBase::eTrackClassNone}};
    for (const auto& c : cases)
        EXPECT_EQ(SSeqTrackBase::StringToSeqTrackClass(SString(c.text)), c.read) << SString(c.text).GetMultiByteString();
    EXPECT_EQ(SSeqTrackBase::SeqTrackClassToString(SSeqTrackBase::eTrackClassMix), SString(u"Mix"));
    EXPECT_EQ(SSeqTrackBase::SeqTrackClassToString(SSeqTrackBase::eTrackClassNone), SString(u"UnknownType"));
    EXPECT_EQ(SSeqTrack().GetClass(), SSeqTrackBase::eTrackClassSequence);
    EXPECT_EQ(SSeqTrackEdit().GetClass(), SSeqTrackBase::eTrackClassEdit);
}

/** View settings that note how they were attached. */
class NotingViewExtras : public SViewExtrasBase
{
public:
    void SetParentSeqTrack(SSeqTrackBase* track, bool reset) override
    {
        m_pTrack = track;
        m_bReset = reset;
    }
    // The copy starts without the noted values, so a track pointer found in one proves that the
    // copy was attached again after it was made.
    std::unique_ptr<SViewExtrasBase> Copy() const override { return std::make_unique<NotingViewExtras>(); }
    bool Serialize(bool, SXMLBase*, DOMNode*, unsigned long) override { return true; }

    SSeqTrackBase* m_pTrack = nullptr;
    bool m_bReset = false;
};

// Its only difference from TestProject is that it supplies view settings when a track asks for
// them.
class ShowingProject : public TestProject
{
public:
    std::unique_ptr<SViewExtrasBase> CreateViewExtras() const override { return std::make_unique<NotingViewExtras>(); }
};

TEST_F(TrackBaseTest, ViewSettingsComeFromTheProject)
{
    TestProject plain;
    SSeqTrackEdit loose;
    EXPECT_EQ(loose.GetViewExtras(), nullptr) << "no project, no view settings";
    loose.SetParentProject(&plain);
    EXPECT_EQ(loose.GetViewExtras(), nullptr) << "a project that shows no tracks makes none";

    ShowingProject showing;
    SSeqTrackEdit shown;
    shown.SetParentProject(&showing);
    auto* extras = dynamic_cast<NotingViewExtras*>(shown.GetViewExtras());
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->m_pTrack, &shown);
    // Settings made fresh for a track are attached with a reset; those taken over from another
    // track, below, are attached without one.
    EXPECT_TRUE(extras->m_bReset);
    EXPECT_EQ(shown.GetViewExtras(), extras) << "made once";

    // This track has no project that could make settings, so what it returns can only come from
    // the copy.
    SSeqTrackEdit restored;
    restored.CopyInternally(&shown);
    auto* copied = dynamic_cast<NotingViewExtras*>(restored.GetViewExtras());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, extras);
    EXPECT_EQ(copied->m_pTrack, &restored);
    EXPECT_FALSE(copied->m_bReset);
}

// The default name depends on the project: without one it is plain "Track", with one it carries a
// number and the channel format. The mark is stored apart from the text and is cleared by SetName.
TEST_F(TrackBaseTest, DefaultNameMark)
{
    SSeqTrackEdit loose;
    loose.SetNameToDefault();
    EXPECT_EQ(loose.GetName(), SString(u"Track"));
    EXPECT_TRUE(loose.IsDefaultName());

    TestProject project;
    SSeqTrackEdit named;
    named.SetParentProject(&project);
    named.SetNameToDefault();
    EXPECT_EQ(named.GetName(), SString(u"Track 1 (Stereo)"));
    EXPECT_TRUE(named.IsDefaultName());

    SSeqTrackEdit restored;
    EXPECT_TRUE(restored.SetName(SString(u"Drums")));
    EXPECT_FALSE(restored.IsDefaultName()) << "a name the user gives";
    // Setting the name it already has changes nothing and returns false.
    EXPECT_FALSE(restored.SetName(SString(u"Drums")));
    restored.CopyInternally(&named);
    EXPECT_EQ(restored.GetName(), SString(u"Track 1 (Stereo)"));
    EXPECT_TRUE(restored.IsDefaultName()) << "the mark travels with the restore";
}

// A search visits a track before its children. The order here is root 0, its volume track 1,
// markers 2, group 3, its volume track 4, layer 5, its volume track 6, audio 7 and its volume
// track 8.
TEST_F(TrackBaseTest, TrackIndexCountsDepthFirst)
{
    auto root = std::make_shared<SSeqTrack>();
    auto markers = std::make_shared<SSeqTrackEdit>(SSeqTrackBase::eUsageMarkers);
    auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup);
    auto layer = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    auto audio = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio);
    root->AddChildTrack(markers, static_cast<unsigned long>(-1));
    root->AddChildTrack(group, static_cast<unsigned long>(-1));
    group->AddChildTrack(layer, static_cast<unsigned long>(-1));
    root->AddChildTrack(audio, static_cast<unsigned long>(-1));
    const struct
    {
        const SSeqTrackBase* track;
        unsigned long number;
    } cases[] = {{root.get(), 0}, {markers.get(), 2}, {group.get(), 3}, {layer.get(), 5}, {audio.get(), 7}};
    // Each sequence track's volume track is its first child and takes the number after it.
    for (const auto& c : cases)
    {
        // The counter is both input and output: the search counts on from the value it is given,
        // so it has to start at 0 each time.
        unsigned long counter = 0;
        EXPECT_TRUE(root->FindTrackIndex(c.track, counter));
        EXPECT_EQ(counter, c.number);
    }
    SSeqTrackEdit stranger;
    unsigned long counter = 0;
    EXPECT_FALSE(root->FindTrackIndex(&stranger, counter));
    // A failed search has counted the whole tree: the five tracks made here and the volume tracks
    // of the four sequence tracks. The markers track is an element track and has none.
    EXPECT_EQ(counter, 9u);
}
} // namespace
