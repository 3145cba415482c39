// The timeline's view settings of a track: defaults by track kind and height type, the
// ViewExtras node written only with what differs from the defaults, and read back.
#include "sequence/SequenceFixture.h"

#include <functional>
#include <string>

#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"

namespace
{
using ViewExtrasTest = SequenceFixture;

/** A project whose tracks carry the timeline's view settings. */
class ViewExtrasShowingProject : public TestProject
{
public:
    // A track whose parent is this project gets an SViewExtras of its own, while under a plain
    // TestProject GetViewExtras() stays null. That is why the tests below call SetParentProject()
    // before they touch or read the settings.
    std::unique_ptr<SViewExtrasBase> CreateViewExtras() const override { return std::make_unique<SViewExtras>(); }
};

/** Sets the height type for the scope. */
class HeightType
{
public:
    // The height type is one static shared by all tracks, so the old value is saved before the new
    // one is set and put back when the scope ends, even when an ASSERT leaves the test early.
    // Nested scopes unwind in reverse: with 2 set and then 1, the inner one restores 2 and the
    // outer one the value from before both.
    explicit HeightType(std::uint32_t type) : m_Saved(SViewExtras::m_eHeightType) { SViewExtras::m_eHeightType = type; }
    ~HeightType() { SViewExtras::m_eHeightType = m_Saved; }
    // A copy would restore the saved value a second time, possibly over a type set in between.
    HeightType(const HeightType&) = delete;
    HeightType& operator=(const HeightType&) = delete;

private:
    std::uint32_t m_Saved;
};

SViewExtras& ExtrasOf(SSeqTrackBase& track)
{
    auto* extras = dynamic_cast<SViewExtras*>(track.GetViewExtras());
    EXPECT_NE(extras, nullptr);
    static SViewExtras none;
    return extras != nullptr ? *extras : none;
}

/** The track's node written under the document's root; its ViewExtras node as text ("" when none). */
std::string WrittenExtras(XmlDocument& doc, SSeqTrackBase& track)
{
    // Passing false as the first argument of Serialize() writes, and true reads. The map of sound
    // files is needed by the call only and is dropped afterwards.
    SSoundFileMap files;
    EXPECT_TRUE(track.Serialize(false, &doc.Db(), doc.Root(), files, 101, false));
    // The predicate last() picks the last track under the root, so a document that already holds
    // other tracks still gives the one just written.
    DOMNode* node = doc.Find(u"/Project/SeqTrack[last()]/ViewExtras");
    if (node == nullptr)
        return {};
    std::string text;
    // The names are looked up in this fixed order, so the text does not depend on the order of the
    // nodes in the document. A value that was not written adds nothing: a track with only a zoom
    // of 60 gives "ProjectZoom=60;".
    for (const char16_t* child : {u"ProjectStart", u"ProjectEnd", u"ProjectZoom", u"TrackHeight", u"ExpandTrack",
                                  u"ShowSubItems", u"ShowVolume", u"ShowPan"})
        if (DOMNode* value = doc.Db().FindOneOf(SString(child), node))
            text += std::string(SString(child).GetMultiByteString()) + "=" + doc.Db().GetChildNodeText(value).GetMultiByteString() + ";";
    return text;
}
} // namespace

TEST_F(ViewExtrasTest, DefaultHeightsFollowTheTrackKindAndTheHeightType)
{
    ViewExtrasShowingProject project;
    SSoundFile file;
    // Combining two usage bits with | gives an integer, which has to be cast back to the enum the
    // track's constructor takes.
    const auto usage = [](std::uint32_t bits) { return static_cast<SSeqTrackBase::eTrackUsage>(bits); };
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    SSeqTrack audio(SSeqTrackBase::eUsageAudio);
    // The sound file is what sets this track apart from the audio track above: same usage, yet its
    // heights are 45, 45 and 65 instead of 45, 65 and 145.
    SSeqTrack layer(SSeqTrackBase::eUsageAudio, &file);
    SSeqTrack volume(usage(SSeqTrackBase::eUsageVolume | SSeqTrackBase::eUsageParam));
    SSeqTrack previewGroup(usage(SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageGroup));
    SSeqTrack previewAudio(usage(SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageAudio));
    SSeqTrack markers(SSeqTrackBase::eUsageMarkers);
    const struct
    {
        const SSeqTrackBase* track;
        // The expected heights for types 0, 1 and 2, and for a type outside that range. In each
        // row the last equals the normal height, so an unknown type has to fall back to normal: a
        // group gives 87 for both.
        std::uint32_t small, normal, large, outside;
    } cases[] = {
        {&group, 67, 87, 167, 87},        {&audio, 45, 65, 145, 65},       {&layer, 45, 45, 65, 45},
        {&volume, 45, 65, 145, 65},       {&previewGroup, 45, 45, 45, 45}, {&previewAudio, 45, 45, 45, 45},
        {&markers, 65, 65, 65, 65},
    };
    for (const auto& c : cases)
    {
        const std::uint32_t want[] = {c.small, c.normal, c.large, c.outside};
        for (std::uint32_t type = 0; type < 4; ++type)
        {
            // Index 3 stands for the out-of-range case and sets type 7. The scope ends with each
            // pass, so no type leaks into the next row.
            HeightType height(type == 3 ? 7 : type);
            EXPECT_EQ(SViewExtras::GetDefaultTrackHeight(c.track), want[type])
                << "usage 0x" << std::hex << c.track->GetUsage() << std::dec << ", type " << type;
        }
    }
}

// Each row changes some settings, checks the text written and then reads the node into a second
// track. The second step shows that leaving out a default loses nothing, since the reader fills in
// the same default.
TEST_F(ViewExtrasTest, OnlyValuesThatDifferFromTheDefaultsAreWritten)
{
    ViewExtrasShowingProject project;
    const auto set = [](auto setter) { return std::function<void(SViewExtras&)>(setter); };
    const struct
    {
        const char* what;
        std::function<void(SViewExtras&)> change;
        std::string written;
        bool readsAsDefault = false; // a value within 1e-5 of its default is not kept
    } cases[] = {
        {"defaults", set([](SViewExtras&) {}), ""},
        {"zoom", set([](SViewExtras& e) { e.SetProjectZoom(60); }), "ProjectZoom=60;"},
        {"end within 1e-5", set([](SViewExtras& e) { e.SetProjectEnd(1800.000001); }), "", true},
        {"end", set([](SViewExtras& e) { e.SetProjectEnd(1800.1); }), "ProjectEnd=1800.1000000000;"},
        {"start", set([](SViewExtras& e) { e.SetProjectStart(12.5); }), "ProjectStart=12.5000000000;"},
        {"height", set([](SViewExtras& e) { e.SetTrackHeight(100); }), "TrackHeight=100;"},
        {"expand", set([](SViewExtras& e) { e.SetExpandTrack(SViewExtras::kExpandCollapsed); }), "ExpandTrack=1;"},
        {"flags", set([](SViewExtras& e) {
             e.SetShowSubItems(true);
             e.SetShowVolume(true);
             e.SetShowPan(true);
         }),
         "ShowSubItems=true;ShowVolume=true;ShowPan=true;"},
        {"all", set([](SViewExtras& e) {
             e.SetProjectStart(3.0);
             e.SetProjectEnd(90.0);
             e.SetProjectZoom(0);
             e.SetTrackHeight(200);
             e.SetExpandTrack(SViewExtras::kExpandExpanded);
             e.SetShowVolume(true);
         }),
         "ProjectStart=3.0000000000;ProjectEnd=90.0000000000;ProjectZoom=0;TrackHeight=200;ExpandTrack=2;ShowVolume=true;"},
    };
    for (const auto& c : cases)
    {
        // A new document and a new track for each row, so no setting or node of an earlier row can
        // show up in the text.
        XmlDocument doc;
        SSeqTrack track(SSeqTrackBase::eUsageAudio);
        track.SetParentProject(&project);
        SViewExtras& extras = ExtrasOf(track);
        c.change(extras);
        EXPECT_EQ(WrittenExtras(doc, track), c.written) << c.what;

        // Read back into a new track of the project: the same values.
        SSeqTrack read;
        // The parent comes before the reading: without a project that creates view settings the
        // ViewExtras node would be skipped.
        read.SetParentProject(&project);
        SSoundFileMap files;
        DOMNode* node = doc.Find(u"/Project/SeqTrack[last()]");
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(read.Serialize(true, &doc.Db(), node, files, 101, false));
        SViewExtras& back = ExtrasOf(read);
        // An end of 1800.000001 is 1e-6 from the default 1800 and is not written, so the reader
        // has exactly 1800. Describe() prints ten decimals and would still show the difference, so
        // the source is put back to its defaults before the comparison.
        if (c.readsAsDefault)
            extras.SetParentSeqTrack(&track, true);
        // Describe() puts all eight settings in one text, so a single comparison also catches a
        // setting that changed although the row did not touch it.
        EXPECT_EQ(back.Describe(), extras.Describe()) << c.what;
    }
}

// A track takes its height when the settings are created and keeps that number when the height
// type changes later; only the default it is compared with on writing moves.
TEST_F(ViewExtrasTest, AHeightIsWrittenAgainstTheDefaultOfTheHeightTypeAtTheTime)
{
    ViewExtrasShowingProject project;
    // Has to be set before the track gets its project, because the height is taken from the type
    // in force at that moment.
    HeightType large(2);
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    group.SetParentProject(&project);
    EXPECT_EQ(ExtrasOf(group).GetTrackHeight(), 167u);
    {
        XmlDocument doc;
        EXPECT_EQ(WrittenExtras(doc, group), "");
    }
    // The group still has 167, but the default for a group is now 87, so the same unchanged height
    // differs and is written.
    HeightType normal(1);
    XmlDocument doc;
    EXPECT_EQ(WrittenExtras(doc, group), "TrackHeight=167;");
}

TEST_F(ViewExtrasTest, ReadingTakesDefaultsForMissingValuesAndReadsTextsAsTheXmlLayerDoes)
{
    ViewExtrasShowingProject project;
    // The rows pin down how texts are read: "TRUE" counts as true whatever its case, "yes" counts
    // as false, and an empty ProjectZoom gives 0, whereas a missing one gives the default 75.
    const struct
    {
        const char* xml;
        std::string described;
    } cases[] = {
        {"<ViewExtras><ShowVolume>true</ShowVolume></ViewExtras>",
         "Project Start = 0.0000000000, Project End = 1800.0000000000, Zoom = 75, Track Height = 65, Expand Track = 0, "
         "Show SubItems = false, Show Volume = true, Show Pan = false"},
        {"<ViewExtras><ShowPan>TRUE</ShowPan><ShowSubItems>yes</ShowSubItems><ProjectZoom></ProjectZoom></ViewExtras>",
         "Project Start = 0.0000000000, Project End = 1800.0000000000, Zoom = 0, Track Height = 65, Expand Track = 0, "
         "Show SubItems = false, Show Volume = false, Show Pan = true"},
        {"<ViewExtras><ProjectStart>4.25</ProjectStart><ProjectEnd>60</ProjectEnd><TrackHeight>90</TrackHeight>"
         "<ExpandTrack>2</ExpandTrack></ViewExtras>",
         "Project Start = 4.2500000000, Project End = 60.0000000000, Zoom = 75, Track Height = 90, Expand Track = 2, "
         "Show SubItems = false, Show Volume = false, Show Pan = false"},
    };
    for (const auto& c : cases)
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.Parse(std::string("<Project><SeqTrack class=\"Sequence\">") + c.xml +
                              "</SeqTrack></Project>"))
            << c.xml;
        SSeqTrack read;
        read.SetParentProject(&project);
        SSoundFileMap files;
        ASSERT_TRUE(read.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
        EXPECT_EQ(ExtrasOf(read).Describe().GetMultiByteString(), c.described) << c.xml;
    }

    // A project that shows no tracks skips the node.
    TestProject plain;
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<Project><SeqTrack class=\"Sequence\"><ViewExtras><ProjectZoom>5</ProjectZoom></ViewExtras>"
                          "</SeqTrack></Project>"));
    SSeqTrack read;
    read.SetParentProject(&plain);
    SSoundFileMap files;
    // Reading succeeds although the node finds no place to go, so the null settings below are the
    // sign that it was skipped.
    ASSERT_TRUE(read.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
    EXPECT_EQ(read.GetViewExtras(), nullptr);
}

TEST_F(ViewExtrasTest, ACopyKeepsTheValuesAndBelongsToTheCopyingTrack)
{
    ViewExtrasShowingProject project;
    SSeqTrack track(SSeqTrackBase::eUsageAudio);
    track.SetParentProject(&project);
    // Both values differ from their defaults, 75 and false, so a copy that merely got fresh
    // settings would fail the comparison at the end.
    ExtrasOf(track).SetProjectZoom(40);
    ExtrasOf(track).SetShowPan(true);
    std::shared_ptr<SSeqTrackBase> copy = track.MakeCopy();
    auto* copied = dynamic_cast<SViewExtras*>(copy->GetViewExtras());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, track.GetViewExtras());
    // The settings point back to their track. A copy that took this pointer over as it was would
    // refer to the source track, and would dangle once the source is gone.
    EXPECT_EQ(copied->GetParentSeqTrack(), copy.get());
    EXPECT_EQ(copied->Describe(), ExtrasOf(track).Describe());
}
