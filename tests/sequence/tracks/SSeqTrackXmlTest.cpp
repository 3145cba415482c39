/*
 * Checks how a tree of sequence tracks is written to XML and read back, including the conversion
 * of older projects' mood markers into mix points. Serialize works both ways: its first argument
 * is true for reading and false for writing, and the file map ties source files to the index
 * strings in the document. The tests either save a tree, parse the text into a fresh document and
 * load it from there, or load hand-written XML and look at the tracks it makes. The format version
 * is passed by the caller and decides whether mood markers are converted.
 */
#include "sequence/SequenceFixture.h"

#include <functional>
#include <utility>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/mix/SElementMixLegacy.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using TrackTreeXmlTest = SequenceFixture;

// Null for a null pointer or a track of another class, which the tests check before they go on
// with the result.
std::shared_ptr<SSeqTrack> SeqTrackXmlAsSequence(const std::shared_ptr<SSeqTrackBase>& track)
{
    return std::dynamic_pointer_cast<SSeqTrack>(track);
}

/** A project's tree with a multi-layer cue, a marker, volume points and a preview track. */
struct Project
{
    Project()
    {
        layerFile.SetLayerNumber(1);
        // The volume track already has its starting point, so this one makes two, the count looked
        // for in the written document.
        root.GetVolumeTrack()->AddParam(2.0, 0.5f, true);
        const auto markers = root.CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageMarkers,
                                                   SSeqTrack::kAppend);
        auto marker = std::make_shared<SElementMarker>();
        marker->SetName(SString(u"Hit"));
        // The unchecked cast holds because an edit track was asked for two lines up.
        std::static_pointer_cast<SSeqTrackEdit>(markers)->AddElement(marker, 3.0);
        group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &cueFile);
        group->SetName(SString(u"Cue"));
        group->SetHitFileTrack(true);
        root.AddChildTrack(group, SSeqTrack::kAppend);
        layer = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &layerFile);
        group->AddChildTrack(layer, SSeqTrack::kAppend);
        // The layer's volume climbs from 1.0 at 0 s to 1.5 at 1 s, which makes 1.25 at 0.5 s after
        // loading.
        layer->GetVolumeTrack()->AddParam(1.0, 1.5f, true);
        root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
        // The preview usage is combined with Audio, so the track must be left out for that one
        // bit. It also gets a child, since everything below it has to stay out of the document
        // too.
        const auto preview = SeqTrackXmlAsSequence(root.CreateChildTrack(
            SSeqTrackBase::eTrackClassSequence,
            static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsagePreview | SSeqTrackBase::eUsageAudio),
            SSeqTrack::kAppend));
        preview->SetName(SString(u"Preview"));
        preview->CreateChildTrack(SSeqTrackBase::eTrackClassEdit, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend);
    }

    SSoundFile cueFile, layerFile;
    // The keys are what SoundFileIndex holds in the document: writing looks up the key for a file,
    // reading the file for a key. The map takes the addresses of the two files declared above it.
    SSoundFileMap files{{SString(u"1"), &cueFile}, {SString(u"1.1"), &layerFile}};
    SSeqTrack root{SSeqTrackBase::eUsageGroup};
    std::shared_ptr<SSeqTrack> group, layer;
};

// Saves, loads and saves again. Equal texts show that nothing written was lost in reading, while
// the checks between them look at the loaded objects themselves.
TEST_F(TrackTreeXmlTest, TheTreeRoundTripsWithoutItsPreviewTrack)
{
    Project project;
    XmlDocument first;
    // Remembered because writing moves through the document, and the caller's place in it must be
    // as it was afterwards.
    DOMNode* const current = first.Db().GetDefaultNode();
    ASSERT_TRUE(project.root.Serialize(false, &first.Db(), first.Root(), project.files, 101, false));
    EXPECT_EQ(first.Db().GetDefaultNode(), current) << "the current node is put back";
    EXPECT_EQ(first.Count(u"//SeqTrack"), 9u) << "root, markers, group, layer, audio and four volume tracks";
    EXPECT_EQ(first.Count(u"//SeqTrack[@name='Preview']"), 0u);
    // The root has one param child only, its volume track; those of the group, the layer and the
    // audio track lie deeper.
    EXPECT_EQ(first.Count(u"/Project/SeqTrack/SeqTrack[@class='Param']"), 1u);
    EXPECT_EQ(first.Count(u"/Project/SeqTrack/SeqTrack[@class='Param']/Param"), 2u);
    EXPECT_EQ(first.Db().GetValueString(SString(u"/Project/SeqTrack/SeqTrack[@name='Cue']/SoundFileIndex")), SString(u"1"));
    EXPECT_EQ(first.Db().GetValueString(SString(u"//SeqTrack[@name='Cue']/SeqTrack[@class='Sequence']/SoundFileIndex")),
              SString(u"1.1"));
    EXPECT_EQ(first.Db().GetAttributeString(SString(u"hitFile"), first.Find(u"//SeqTrack[@name='Cue']")),
              SString(u"true"));
    EXPECT_EQ(first.Count(u"/Project/SeqTrack/SoundFileIndex"), 0u) << "the root has no source file";
    const std::string text = first.Text();

    XmlDocument second;
    ASSERT_TRUE(second.Parse(text));
    // A new track already has a volume track of its own. The one read has to replace it, or there
    // would be five children below and not four.
    SSeqTrack loaded;
    ASSERT_TRUE(loaded.Serialize(true, &second.Db(), second.Find(u"/Project/SeqTrack"), project.files, 101, false));
    // Volume, markers, group and the plain audio track. The preview track was the fifth child of
    // the original.
    ASSERT_EQ(loaded.GetChildTrackList().size(), 4u);
    EXPECT_EQ(loaded.GetUsage(), SSeqTrackBase::eUsageGroup);
    const auto group = SeqTrackXmlAsSequence(loaded.GetChildTrackList()[2]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSourceFile(), &project.cueFile);
    EXPECT_TRUE(group->IsHitFileTrack());
    const auto layer = SeqTrackXmlAsSequence(group->GetChildTrackList()[1]);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsLayerTrack());
    EXPECT_EQ(layer->GetSourceFile(), &project.layerFile);
    // Halfway between 1.0 at 0 s and 1.5 at 1 s.
    EXPECT_FLOAT_EQ(layer->GetVolumeAtTime(0.5), 1.25f);
    EXPECT_EQ(loaded.GetVolumeTrack(), loaded.GetChildTrackList()[0].get()) << "the volume track read is the first child";
    unsigned long counter = 1;
    // Counting from 1 at the root's first child: volume 1, markers 2, group 3, the group's volume
    // 4, the layer 5.
    EXPECT_EQ(loaded.FindChildTrack(5, counter), layer);

    XmlDocument third;
    ASSERT_TRUE(loaded.Serialize(false, &third.Db(), third.Root(), project.files, 101, false));
    EXPECT_EQ(third.Text(), text);
}

// A child node of class Mix or of an unknown class is passed over, and the load still succeeds.
// Only the volume track's node makes a track.
TEST_F(TrackTreeXmlTest, MixTrackNodesUnderATrackMakeNoTrack)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Sequence"><usage>Audio</usage>)"
                          R"(<SeqTrack class="Mix"><usage>Mix</usage></SeqTrack>)"
                          R"(<SeqTrack class="Bogus"><usage>Audio</usage></SeqTrack>)"
                          R"(<SeqTrack class="Param"><usage>Param</usage><usage>Volume</usage></SeqTrack>)"
                          R"(</SeqTrack></Project>)"));
    SSoundFileMap files;
    // The result must not depend on the version, so the same document is read under both.
    for (unsigned long version : {100UL, 101UL})
    {
        SSeqTrack track;
        ASSERT_TRUE(track.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, version, false));
        // One child also shows that the volume track read took the place of the one the new track
        // was born with.
        ASSERT_EQ(track.GetChildTrackList().size(), 1u) << version;
        EXPECT_EQ(track.GetChildTrackList()[0]->GetClass(), SSeqTrackBase::eTrackClassParam);
        EXPECT_EQ(track.GetSourceFile(), nullptr);
    }
}

// Both children are param tracks, so the volume track has to be found by its usage. Taking the
// first param track would give the pan track here.
TEST_F(TrackTreeXmlTest, APanTrackListedBeforeTheVolumeTrackIsNotTakenForIt)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Sequence"><usage>Audio</usage>)"
                          R"(<SeqTrack class="Param"><usage>Param</usage><usage>Pan</usage>)"
                          R"(<Param><start>0.0</start><value>0.1</value></Param></SeqTrack>)"
                          R"(<SeqTrack class="Param"><usage>Param</usage><usage>Volume</usage>)"
                          R"(<Param><start>0.0</start><value>0.5</value></Param></SeqTrack>)"
                          R"(</SeqTrack></Project>)"));
    SSoundFileMap files;
    SSeqTrack track;
    ASSERT_TRUE(track.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
    ASSERT_EQ(track.GetChildTrackList().size(), 2u);
    EXPECT_EQ(track.GetVolumeTrackSP(), track.GetChildTrackList()[1]) << "the track of the volume usage";
    EXPECT_EQ(track.GetVolumeTrack()->GetUsage(), SSeqTrackBase::eUsageParam | SSeqTrackBase::eUsageVolume);
    // The volume track's single point holds at 1 s as well; 0.1 would mean that the pan track had
    // been used.
    EXPECT_FLOAT_EQ(track.GetVolumeAtTime(1.0), 0.5f);
    EXPECT_EQ(track.GetChildTrackList().size(), 2u) << "none was made";
}

// A root with a volume track and an edit track of usage Mix holding two mood markers. Calm covers
// 0 to 8 and names mix 1; Mine covers 8 to 12 and has a custom mix. The adjacent literals are
// joined into one string.
const char* const kVersion100 = R"(<Project version="100"><SeqTrack class="Sequence" name="Root"><usage>Group</usage>)"
                                R"(<SeqTrack class="Param"><usage>Param</usage><usage>Volume</usage></SeqTrack>)"
                                R"(<SeqTrack class="Edit" name="Moods"><usage>Mix</usage>)"
                                R"(<Element type="MoodMarker" name="Calm"><start>0.0</start><length>8.0</length>)"
                                R"(<duration>8.0</duration><flags>0</flags><MixIndex>1</MixIndex>)"
                                R"(<TransDuration>3.0</TransDuration><Mix name="Calm"><V>0.5</V><V>0.25</V></Mix></Element>)"
                                R"(<Element type="MoodMarker" name="Mine"><start>8.0</start><length>4.0</length>)"
                                R"(<duration>4.0</duration><flags>0</flags><MixIndex>2</MixIndex><CustomMix>true</CustomMix>)"
                                R"(<TransDuration>1.5</TransDuration><Mix name="Mine"><V>0.0</V></Mix></Element>)"
                                R"(</SeqTrack></SeqTrack></Project>)";

// Reads one document twice under different versions. Under 100 the mood marker track is taken out
// of the tree after the load; under 101 it stays, so its elements can be looked at as they were
// read.
TEST_F(TrackTreeXmlTest, AVersion100MoodMarkerTrackIsReadThenTakenOut)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(kVersion100));
    SSoundFileMap files;
    SSeqTrack root;
    // It is this argument that turns the conversion on: the document carries version 100 in both
    // loads.
    ASSERT_TRUE(root.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 100, false));
    ASSERT_EQ(root.GetChildTrackList().size(), 1u) << "the mood markers' track leaves the tree";
    EXPECT_EQ(root.GetChildTrackList()[0]->GetClass(), SSeqTrackBase::eTrackClassParam);

    SSeqTrack later;
    ASSERT_TRUE(later.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
    ASSERT_EQ(later.GetChildTrackList().size(), 2u) << "only version 100 converts";
    const auto moods = std::dynamic_pointer_cast<SSeqTrackEdit>(later.GetChildTrackList()[1]);
    ASSERT_NE(moods, nullptr);
    ASSERT_EQ(moods->GetNumElements(), 2u);
    // Elements of type MoodMarker come in as SElementMixLegacy.
    const auto* calm = dynamic_cast<const SElementMixLegacy*>(moods->GetElement(0).get());
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->GetMixNumber(), 1);
    EXPECT_FALSE(calm->IsCustom());
    EXPECT_EQ(calm->GetTransitionDuration(), STime(3.0));
    // Two V values make two layers, counted from 1, so layer 2 has the second value, 0.25.
    EXPECT_EQ(calm->GetMix().GetLayerCount(), 2);
    EXPECT_FLOAT_EQ(calm->GetMix().GetLayerValue(2), 0.25f);
    EXPECT_EQ(calm->GetEnd(), STime(8.0));
    const auto* mine = dynamic_cast<const SElementMixLegacy*>(moods->GetElement(1).get());
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->IsCustom());
    EXPECT_EQ(mine->GetMix().GetName(), SString(u"Mine"));
}

/** A cue file whose blocking offers the preset mixes "Full" and "Drums" (and "Silence"). */
struct CueWithMixes
{
    // The checks here are EXPECT_ ones, because the fatal ASSERT_ macros return from the function,
    // which a constructor does not allow.
    CueWithMixes()
    {
        EXPECT_TRUE(doc.Parse(R"(<Library><Cue UID="42" name="Big"><Mixes>)"
                              R"(<Mix name="Full"><V>1.0</V><V>1.0</V></Mix>)"
                              R"(<Mix name="Drums"><V>1.0</V><V>0.0</V></Mix>)"
                              R"(</Mixes></Cue></Library>)"));
        // The blocking is built on the parsed document and the file gets a plain pointer to the
        // blocking, so neither may go before its user.
        blocking = std::make_unique<SCueBlockingInfo>(&doc.Db(), doc.Find(u"/Library/Cue"), nullptr);
        file.SetBlocking(blocking.get());
    }

    // Destroyed from the bottom up: first the file, then the blocking it points to, then the
    // document behind that.
    XmlDocument doc;
    std::unique_ptr<SCueBlockingInfo> blocking;
    SSoundFile file;
};

// The cast is unchecked and relies on a cue's mix track holding SMixParam points. The reference is
// good only while that point stays in the track, and n must be a point that exists.
const SMixParam& Point(const std::shared_ptr<TestCue>& cue, unsigned long n)
{
    return static_cast<const SMixParam&>(*cue->GetMixTrack()->GetParam(n));
}

// The starts are in the cue's own time: a point at 25 s on the track, in a cue placed at 20, is
// listed as 5.
std::vector<double> SeqTrackXmlStarts(const std::shared_ptr<TestCue>& cue)
{
    std::vector<double> starts;
    for (const SParamPtr& point : cue->GetMixTrack()->GetParamList())
        starts.push_back(point->GetStart(true).GetSeconds());
    return starts;
}

// ConvertMoodMarkers carries each marker's mix over to the cues it overlaps. A cue that starts
// before the marker gets a new point at the marker's start; one that starts under it has its first
// point changed. The four cues and two markers are placed so that both cases come up twice, once
// for a preset mix and once for a custom one.
TEST_F(TrackTreeXmlTest, MoodMarkersBecomeMixPointsOfTheCuesTheyCover)
{
    CueWithMixes cue;
    SSeqTrack group(SSeqTrackBase::eUsageGroup);
    const auto a = Cue(10.0), b = Cue(10.0), c = Cue(10.0, SElementBase::eElementBlock), d = Cue(10.0);
    // On the track, a covers 0 to 10, b 10 to 20, c 20 to 30 and d 40 to 50, which leaves a gap
    // from 30 to 40 under the second marker.
    const std::pair<std::shared_ptr<TestCue>, double> placed[] = {{a, 0.0}, {b, 10.0}, {c, 20.0}, {d, 40.0}};
    for (const auto& [element, start] : placed)
    {
        element->SetSourceFile(&cue.file);
        group.AddElement(element, start);
    }
    ASSERT_EQ(Point(a, 0).GetName(), SString(u"Full")) << "a new mix track starts with preset mix 0";
    // A clip that is no cue and lies at 60, behind both markers: the conversion has to cope with
    // an element of this sort on the track.
    const auto untouched = Clip(5.0);
    group.AddElement(untouched, 60.0);

    SSeqTrackEdit moods(SSeqTrackBase::eUsageMix);
    auto calm = std::make_shared<SElementMixLegacy>();
    // Mix 1 is the second preset, Drums, as presets count from 0.
    calm->SetMixNumber(1);
    calm->SetTransitionDuration(3.0);
    calm->SetDuration(10.0);
    moods.AddElement(calm, 5.0); // 5 to 15
    auto mine = std::make_shared<SElementMixLegacy>();
    SLayerMix custom;
    custom.SetName(SString(u"Mine"));
    // A value that neither preset has for layer 1, so it can only have come from the marker.
    custom.SetLayerValue(1, 0.25f);
    mine->SetMix(custom);
    mine->SetMixNumber(2);
    // Marks the mix as the marker's own, so the layer values are taken from it and not looked up
    // among the cue's presets.
    mine->SetCustom(true);
    mine->SetTransitionDuration(1.5);
    mine->SetDuration(20.0);
    moods.AddElement(mine, 25.0); // 25 to 45

    group.ConvertMoodMarkers(moods);

    // a starts before "calm": a point at the marker's start; it ends before the marker does.
    EXPECT_EQ(SeqTrackXmlStarts(a), (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(Point(a, 0).GetName(), SString(u"Full"));
    // Calm starts at 5, inside a, which begins at 0: the point goes to 5, and its number 1 brings
    // the preset's name.
    EXPECT_EQ(Point(a, 1).GetMixNumber(), 1);
    EXPECT_EQ(Point(a, 1).GetName(), SString(u"Drums"));
    // b starts under "calm": its first point takes the mix and, reaching the marker's end, the transition.
    EXPECT_EQ(SeqTrackXmlStarts(b), std::vector<double>{0.0});
    EXPECT_EQ(Point(b, 0).GetMixNumber(), 1);
    EXPECT_FLOAT_EQ(Point(b, 0).GetMix().GetLayerValue(2), 0.0f);
    // Calm ends at 15, inside b, so b is where the change out of the marker's mix takes place and
    // its 3 s are stored.
    EXPECT_EQ(Point(b, 0).GetStoredTransitionDuration(), STime(3.0));
    // The block c starts before "mine": a custom point at 25 (5 in its own time).
    EXPECT_EQ(SeqTrackXmlStarts(c), (std::vector<double>{0.0, 5.0}));
    EXPECT_TRUE(Point(c, 1).IsCustom());
    // A custom mix shows an asterisk after its name.
    EXPECT_EQ(Point(c, 1).GetName(), SString(u"Mine*"));
    EXPECT_FLOAT_EQ(Point(c, 1).GetMix().GetLayerValue(1), 0.25f);
    EXPECT_EQ(Point(c, 0).GetName(), SString(u"Full")) << "the block's start lies before both markers' reach";
    // d starts under "mine" and ends after it.
    EXPECT_EQ(SeqTrackXmlStarts(d), std::vector<double>{0.0});
    EXPECT_EQ(Point(d, 0).GetName(), SString(u"Mine*"));
    EXPECT_EQ(Point(d, 0).GetMixNumber(), 2);
    // Mine ends at 45, inside d, so d stores that marker's transition, as b does for Calm.
    EXPECT_EQ(Point(d, 0).GetStoredTransitionDuration(), STime(1.5));
}

// A group track without a file index finds its source by cue ID. The ID is not used for an audio
// track, and a file index goes before it.
TEST_F(TrackTreeXmlTest, AGroupTrackFindsItsCueById)
{
    SSoundFile other, first, second;
    other.SetCueID(7);
    first.SetCueID(42);
    second.SetCueID(42);
    // Two files share the ID 42. The map is ordered by key, and the one under "2" is met before
    // the one under "3", so it is the one expected.
    SSoundFileMap files{{SString(u"1"), &other}, {SString(u"2"), &first}, {SString(u"3"), &second}};
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Sequence"><usage>Group</usage><CueID>42</CueID></SeqTrack>)"
                          R"(<SeqTrack class="Sequence"><usage>Audio</usage><CueID>42</CueID></SeqTrack>)"
                          R"(<SeqTrack class="Sequence"><usage>Group</usage><CueID>42</CueID>)"
                          R"(<SoundFileIndex>1</SoundFileIndex></SeqTrack></Project>)"));
    const struct
    {
        const char16_t* path;
        // The third node names cue 42 and also index 1. The index wins, which gives the file with
        // ID 7.
        SSoundFile* source;
    } cases[] = {{u"/Project/SeqTrack[1]", &first}, {u"/Project/SeqTrack[2]", nullptr}, {u"/Project/SeqTrack[3]", &other}};
    for (const auto& c : cases)
    {
        SSeqTrack track;
        ASSERT_TRUE(track.Serialize(true, &doc.Db(), doc.Find(c.path), files, 101, false));
        EXPECT_EQ(track.GetSourceFile(), c.source);
    }
}

// An unknown element type makes its track's load fail, whereas an unknown track class is only
// passed over. The failure ends the parent's load as well, without undoing what was read.
TEST_F(TrackTreeXmlTest, AChildThatFailsEndsTheLoadKeepingWhatWasRead)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Sequence"><usage>Group</usage>)"
                          R"(<SeqTrack class="Param"><usage>Param</usage><usage>Volume</usage></SeqTrack>)"
                          R"(<SeqTrack class="Edit"><usage>Audio</usage><Element type="Bogus"/></SeqTrack>)"
                          R"(<SeqTrack class="Edit"><usage>Markers</usage></SeqTrack>)"
                          R"(</SeqTrack></Project>)"));
    SSoundFileMap files;
    SSeqTrack track;
    EXPECT_FALSE(track.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
    // The volume track and the edit track that failed, which stays in the list. The markers track
    // after it was not reached.
    ASSERT_EQ(track.GetChildTrackList().size(), 2u);
    EXPECT_EQ(track.GetChildTrackList()[0]->GetClass(), SSeqTrackBase::eTrackClassParam);
    EXPECT_TRUE(track.GetChildTrackList()[1]->IsUsage(SSeqTrackBase::eUsageAudio));
    // Without a database there is nothing to read from, and the load reports failure.
    EXPECT_FALSE(track.Serialize(true, nullptr, doc.Root(), files, 101, false));
}
// Setting a mark on a track also changes its group or its layers. If loading set the marks with
// that same cascade, a mark read later could overwrite one read earlier, so every state made here
// is written, read and compared track by track.
TEST_F(TrackTreeXmlTest, AGroupsEnabledAndSoloMarksReadAsWrittenWhateverItsLayersHold)
{
    // The marks are set through the tracks' own cascade, so each row is a state a user reaches.
    const struct
    {
        const char* what;
        // Each row is given all three tracks and uses those it needs.
        std::function<void(SSeqTrack& group, SSeqTrack& first, SSeqTrack& second)> make;
    } cases[] = {
        {"first layer disabled", [](SSeqTrack&, SSeqTrack& first, SSeqTrack&) { first.SetEnabled(false); }},
        {"second layer disabled", [](SSeqTrack&, SSeqTrack&, SSeqTrack& second) { second.SetEnabled(false); }},
        {"group disabled", [](SSeqTrack& group, SSeqTrack&, SSeqTrack&) { group.SetEnabled(false); }},
        {"group disabled, second layer enabled again",
         [](SSeqTrack& group, SSeqTrack&, SSeqTrack& second) {
             // The order counts: disabling the group takes both layers with it, then the second
             // layer brings the group back. The result is group on, first off, second on.
             group.SetEnabled(false);
             second.SetEnabled(true);
         }},
        {"first layer soloed", [](SSeqTrack&, SSeqTrack& first, SSeqTrack&) { first.SetSolo(true); }},
        {"group soloed, first layer unsoloed",
         [](SSeqTrack& group, SSeqTrack& first, SSeqTrack&) {
             // Both layers get solo from the group. Releasing the first leaves the second soloed,
             // so the group keeps its mark.
             group.SetSolo(true);
             first.SetSolo(false);
         }},
        {"first layer disabled and soloed",
         [](SSeqTrack&, SSeqTrack& first, SSeqTrack&) {
             // The two marks are independent. The group stays enabled because of the second layer
             // and becomes solo because of the first.
             first.SetEnabled(false);
             first.SetSolo(true);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew for each row and declared before the tracks that point to them, so they
        // outlive the tracks.
        SSoundFile cueFile, layerFile;
        layerFile.SetLayerNumber(1);
        SSoundFileMap files{{SString(u"1"), &cueFile}, {SString(u"1.1"), &layerFile}};
        SSeqTrack root{SSeqTrackBase::eUsageGroup};
        const auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &cueFile);
        root.AddChildTrack(group, SSeqTrack::kAppend);
        const auto first = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &layerFile);
        // Both layers use the same file and are written with the same index, 1.1, so after loading
        // only their order tells them apart.
        const auto second = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageAudio, &layerFile);
        group->AddChildTrack(first, SSeqTrack::kAppend);
        group->AddChildTrack(second, SSeqTrack::kAppend);
        // The marks pass between a group and its layer tracks only; with plain audio tracks the
        // rows would not reach the states they name.
        ASSERT_TRUE(first->IsLayerTrack());
        c.make(*group, *first, *second);
        // Enabled and solo as a pair, so one comparison covers both.
        const auto marks = [](const SSeqTrack& track) { return std::make_pair(track.IsEnabled(), track.IsSolo()); };

        XmlDocument written;
        ASSERT_TRUE(root.Serialize(false, &written.Db(), written.Root(), files, 101, false));
        // A second document parsed from the text, so the load depends on what was written and not
        // on nodes left in memory.
        XmlDocument read;
        ASSERT_TRUE(read.Parse(written.Text()));
        SSeqTrack loaded;
        ASSERT_TRUE(loaded.Serialize(true, &read.Db(), read.Find(u"/Project/SeqTrack"), files, 101, false));
        ASSERT_EQ(loaded.GetChildTrackList().size(), 2u) << "the volume track and the group";
        const auto loadedGroup = SeqTrackXmlAsSequence(loaded.GetChildTrackList()[1]);
        ASSERT_NE(loadedGroup, nullptr);
        ASSERT_EQ(loadedGroup->GetChildTrackList().size(), 3u) << "the volume track and two layers";
        // The group is compared as well as its layers, since a cascade while loading could change
        // either side.
        EXPECT_EQ(marks(*loadedGroup), marks(*group));
        EXPECT_EQ(marks(*SeqTrackXmlAsSequence(loadedGroup->GetChildTrackList()[1])), marks(*first));
        EXPECT_EQ(marks(*SeqTrackXmlAsSequence(loadedGroup->GetChildTrackList()[2])), marks(*second));
    }
}
} // namespace
