/*
 * Checks the file names suggested for exports, from the clean-up of raw text to whole paths. The
 * tests that need a sequence build one in memory: child tracks go under a root track local to the
 * test, and clips placed on them point to sound files that the fixture owns. SExportNaming then
 * works out a name from track names, source files, cue IDs or nearby markers, and the result is
 * compared as text. Some results also depend on the application's preferences and folders.
 */
#include "project/export/SExportNaming.h"

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "project/ProjectFixture.h"
#include "sequence/SequenceFixture.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
class SExportNamingTest : public ProjectFixture
{
protected:
    // A sound file of a catalogue cue, shown under a name.
    SSoundFile* File(const char16_t* name, long cueID)
    {
        // The file enters the vector before it is filled in, so the fixture owns it from the start
        // and callers only borrow the pointer.
        m_Files.push_back(std::make_unique<SSoundFile>());
        m_Files.back()->SetDisplayName(SString(name));
        m_Files.back()->SetCueID(cueID);
        return m_Files.back().get();
    }

    // A clip of the file at a time on the track.
    SElementPtr Place(SSeqTrack& track, SSoundFile* file, double start, double duration, const char16_t* name = u"")
    {
        auto clip = ::Clip(duration);
        // The file may be null, which gives a clip without a source; the block name and strict
        // prefix tests both rely on such clips.
        clip->SetSourceFile(file);
        clip->SetName(SString(name));
        track.AddElement(clip, start);
        return clip;
    }

    std::shared_ptr<SSeqTrack> Child(SSeqTrack& parent, SSeqTrackBase::eTrackUsage usage, const char16_t* name,
                                     SSoundFile* source = nullptr)
    {
        auto track = std::make_shared<SSeqTrack>(usage, source);
        track->SetName(SString(name));
        // 1000 is far above the number of children in these tests. The expected track numbers hold
        // only if such an index puts the child behind its siblings, so the order of the Child
        // calls matters.
        parent.AddChildTrack(track, 1000);
        return track;
    }

    // Built from the application's own prefix, so the expectations follow it if it changes.
    SString Prefix(long id) const { return SAppInfo::Get()->GetExportFilePrefix() + SString(id); }

    // Clips and tracks take plain pointers to these files. Holding each file by unique_ptr keeps
    // its address fixed while the vector grows, and the fixture's members outlive the tracks local
    // to a test.
    std::vector<std::unique_ptr<SSoundFile>> m_Files;
};

TEST_F(SExportNamingTest, SuggestedNamesAreCleanedUpAndFitTheFileSystem)
{
    struct Case { const char16_t* name; const char* expected; };
    const Case cases[] = {
        {u"Mix 1.2", "Mix 1_2"},
        {u"a\\b/c:d", "a-b-c-d"},
        {u"..", "__"},
    };
    // Separators and colons become hyphens and dots become underscores, so a suggestion can
    // neither name a folder nor seem to end in an extension. The parent folder's ".." turns into
    // an ordinary name.
    for (const Case& c : cases)
        EXPECT_EQ(Str(SExportNaming::CleanUpName(SString(c.name))), c.expected);

    // 300 three-byte characters: cut on a character boundary, with room for an extension.
    const SString long3(std::u16string(300, u'\u4E2D'));
    // The text takes 900 bytes. A cut between characters may end a byte or two below the limit, so
    // the test checks a bound and a remainder of zero instead of an exact size.
    const std::string cut = Str(SExportNaming::CleanUpName(long3));
    EXPECT_LE(cut.size(), SExportNaming::kMaxFileNameBytes - SExportNaming::kReservedNameBytes);
    EXPECT_EQ(cut.size() % 3, 0u);
    // A character outside the basic plane is never split in half.
    const SString pairs(std::u16string(200, u'x') + u"\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5");
    // The 200 letters take 200 bytes and each symbol after them four. With 203 bytes no symbol
    // fits; with 204 one does, and it adds two to the length because it is a surrogate pair in
    // UTF-16.
    const SString pairsCut = SExportNaming::CutToBytes(pairs, 203);
    EXPECT_EQ(pairsCut.Length(), 200u);
    EXPECT_EQ(SExportNaming::CutToBytes(pairs, 204).Length(), 202u);
}

TEST_F(SExportNamingTest, TrackNamesTakeTheirParentAndUnnamedTracksTheirNumber)
{
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    auto drive = Child(root, SSeqTrackBase::eUsageGroup, u"Drive");
    auto bass = Child(*drive, SSeqTrackBase::eUsageAudio, u"Bass");
    auto second = Child(root, SSeqTrackBase::eUsageAudio, u"");
    auto third = Child(root, SSeqTrackBase::eUsageAudio, u"");
    // The group's name comes before the track's own. Drive's parent is the unnamed root, which
    // adds nothing.
    EXPECT_EQ(Str(SExportNaming::SuggestedTrackFileName(*bass)), "Drive Bass");
    EXPECT_EQ(Str(SExportNaming::SuggestedTrackFileName(*drive)), "Drive");
    // Every sequence track holds its volume track as its first child, and those count in the
    // depth-first numbering: root 0, its volume 1, Drive 2 (volume 3, Bass 4 with volume 5),
    // the second track 6 (volume 7), the third 8. The name is the number minus one.
    EXPECT_EQ(Str(SExportNaming::SuggestedTrackFileName(*second)), "Track 5");
    EXPECT_EQ(Str(SExportNaming::SuggestedTrackFileName(*third)), "Track 7");
}

TEST_F(SExportNamingTest, BlockNamesTakeTheNearestMarkerWithinThirtySeconds)
{
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    auto music = Child(root, SSeqTrackBase::eUsageAudio, u"Music");
    auto markers = Child(root, SSeqTrackBase::eUsageMarkers, u"Markers");
    auto marker = [&](double at, const char16_t* name) {
        auto element = std::make_shared<SElementMarker>();
        element->SetName(SString(name));
        markers->AddElement(element, at);
    };
    marker(10.0, u"Far");
    marker(100.0, u"Before");
    marker(140.0, u"After"); // as near as "Before": the earlier one names it
    marker(200.0, u"Late");
    const auto block = Place(*music, File(u"Drive", 7), 120.0, 12.5, u"Intro");
    // The closest marker, at 200 seconds, is 200 seconds away and so out of reach; #MN then gives
    // the placeholder "Marker Name".
    const auto lonely = Place(*music, File(u"Drive", 7), 400.0, 2.0, u"Tag");

    // The start of 120 seconds gives 02;00;00. The length of 12.5 seconds gives 12;15, as half a
    // second is 15 frames at 30 frames per second.
    EXPECT_EQ(Str(SExportNaming::SuggestedBlockFileName(block.get(), SString(u"#MN #SN #BN #TN #SM;#SS;#SF #DS;#DF"), markers.get())),
              "Before Drive Intro Music 02;00;00 12;15");
    EXPECT_EQ(Str(SExportNaming::SuggestedBlockFileName(lonely.get(), SString(u"#MN"), markers.get())), "Marker Name");
    // Without a template the name is built from source, block and start time, and no marker track
    // is needed.
    EXPECT_EQ(Str(SExportNaming::SuggestedBlockFileName(block.get(), SString(), nullptr)), "Drive - Intro [02;00;00]");
    EXPECT_EQ(Str(SExportNaming::SuggestedBlockFileName(nullptr, SString(), nullptr)), "");

    const auto unsourced = Place(*music, nullptr, 500.0, 1.0, u"Hit");
    EXPECT_EQ(Str(SExportNaming::SuggestedBlockFileName(unsourced.get(), SString(), nullptr)), "Source Name - Hit [08;20;00]");
}

TEST_F(SExportNamingTest, BaseAndVersionShareTheCutEvenly)
{
    struct Case { const char16_t* base; const char16_t* version; unsigned long limit; const char* expected; };
    // The limit of 15 leaves "Dri - 30 se", only 11 characters long, because the sum counts 7
    // beside the two names while the separator takes 3. When the excess is odd, the base loses the
    // extra character.
    const Case cases[] = {
        {u"Drive", u"", 3, "Dri"},
        {u"Drive", u"30 sec", 100, "Drive - 30 sec"},
        {u"Drive", u"30 sec", 15, "Dri - 30 se"}, // 7 + 5 + 6 = 18: three too many, base 2, version 1
        {u"Drive", u"30 sec", 11, "D - 30 "},     // seven too many: base 4, version 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(SExportNaming::JoinBaseAndVersion(SString(c.base), SString(c.version), c.limit)), c.expected)
            << c.limit;
}

TEST_F(SExportNamingTest, TheSingleFileSuggestionPrefersTheLastExportThenTheProjectThenTheElement)
{
    const std::string folder = m_Tree.Folder("exports");
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    auto music = Child(root, SSeqTrackBase::eUsageAudio, u"Music");
    const auto clip = Place(*music, File(u"Drive.v2", 7), 0.0, 10.0);

    // One set of inputs is changed step by step, and each step takes away the source that won
    // before. The steps therefore depend on their order.
    SExportNaming::SingleFileInputs inputs;
    inputs.exportSpec = SFileSpec::FromNativePath(folder + "/Last Mix.aiff");
    inputs.projectFile = m_Tree.Spec("Spot.seq");
    inputs.element = clip.get();
    EXPECT_EQ(SExportNaming::SuggestedSingleFile(inputs).GetNativePath(), folder + "/Last Mix");

    // Only the name of the last export is ignored; its folder is still used, so the project's name
    // lands in the same place.
    inputs.noDialog = true; // a dialog-less export ignores the last export's name
    EXPECT_EQ(SExportNaming::SuggestedSingleFile(inputs).GetNativePath(), folder + "/Spot");

    // With no project file left, the name comes from the clip's sound file: "Drive.v2" is cleaned
    // to "Drive_v2" and the version is added.
    inputs.projectFile = SFileSpec();
    inputs.versionName = SString(u"30 sec");
    EXPECT_EQ(SExportNaming::SuggestedSingleFile(inputs).GetNativePath(), folder + "/Drive_v2 - 30 sec");

    inputs.exportSpec = SFileSpec();
    SLocation::Get()->InitializeFolders(); // as the program's start-up does
    const SFileSpec onDesktop = SExportNaming::SuggestedSingleFile(inputs);
    EXPECT_EQ(Str(onDesktop.GetFileName()), "Drive_v2 - 30 sec");
    // The user's desktop: the XDG one, else the home folder.
    std::string desktop = SLocation::Get()->GetFolder(eDesktopFolder).GetNativePath();
    // The expected path adds its own slash, so one at the end of the folder has to go first.
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    EXPECT_EQ(onDesktop.GetNativePath(), desktop + "/Drive_v2 - 30 sec");
}

TEST_F(SExportNamingTest, StrictPrefixesNameTheOneCueAFileHolds)
{
    SSeqTrack root(SSeqTrackBase::eUsageGroup);
    SSoundFile* cue = File(u"Drive", 1234);
    SSoundFile* layerFile = File(u"Drive Bass", 0);
    auto single = Child(root, SSeqTrackBase::eUsageGroup, u"Drive");
    Place(*single, cue, 0.0, 10.0);
    Place(*single, nullptr, 20.0, 5.0); // elements without a file do not count
    Place(*single, cue, 30.0, 10.0);
    // The layer has no clips and its own file has cue ID 0, so the 1234 expected below can only
    // come from the parent track.
    auto layer = Child(*single, SSeqTrackBase::eUsageAudio, u"Bass", layerFile);
    auto mixed = Child(root, SSeqTrackBase::eUsageAudio, u"Mixed");
    Place(*mixed, cue, 0.0, 10.0);
    // A second cue ID on the track, 99 beside 1234, means that no single cue can name the file.
    Place(*mixed, File(u"Other", 99), 20.0, 10.0);
    auto uncatalogued = Child(root, SSeqTrackBase::eUsageAudio, u"Own");
    Place(*uncatalogued, File(u"Mine", 0), 0.0, 10.0);
    auto empty = Child(root, SSeqTrackBase::eUsageAudio, u"Empty");

    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*single, true)), Str(Prefix(1234)));
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*layer, true)), Str(Prefix(1234)));
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*single, false)), "");
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*mixed, true)), "");
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*uncatalogued, true)), "");
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForTrack(*empty, true)), "");
    // The root also holds the mixed and the uncatalogued track, so its children do not agree on
    // one cue.
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForFullSoundTrack(root, true)), "");

    SSeqTrack agreeing(SSeqTrackBase::eUsageGroup);
    auto one = Child(agreeing, SSeqTrackBase::eUsageGroup, u"A");
    Place(*one, cue, 0.0, 10.0);
    Child(agreeing, SSeqTrackBase::eUsageAudio, u"Nothing here"); // skipped
    auto two = Child(agreeing, SSeqTrackBase::eUsageAudio, u"B");
    Place(*two, cue, 40.0, 10.0);
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForFullSoundTrack(agreeing, true)), Str(Prefix(1234)));
    EXPECT_EQ(Str(SExportNaming::StrictNamingPrefixForFullSoundTrack(agreeing, false)), "");

    EXPECT_TRUE(SExportNaming::StrictNamingEnabled()); // true when the preference is missing
    // Asserted, because the check after it means nothing if the preference was not stored.
    ASSERT_TRUE(SAppPrefs::Get()->SetStrictExportNaming(false));
    EXPECT_FALSE(SExportNaming::StrictNamingEnabled());
}

TEST_F(SExportNamingTest, SameNamedTracksOfOneExportGetTheirOwnFiles)
{
    std::vector<SString> names{SString(u"Drive.wav"), SString(u"Bass.wav"), SString(u"drive.wav"),
                               SString(u"Drive(2).wav"), SString(u"Drive.wav"), SString(u"Stem")};
    names.push_back(SString(u"Stem"));
    SExportNaming::MakeNamesUnique(names);
    std::vector<std::string> got;
    for (const SString& name : names)
        got.push_back(Str(name));
    // Names are compared without regard to case, and a number must be free among all the names,
    // later ones included. "drive.wav" cannot take 2, as "Drive(2).wav" is in the list, so it gets
    // 3; the last "Drive.wav" then gets 4. The number goes before the extension, or at the end if
    // there is none.
    EXPECT_EQ(got, (std::vector<std::string>{"Drive.wav", "Bass.wav", "drive(3).wav", "Drive(2).wav", "Drive(4).wav",
                                             "Stem", "Stem(2)"}));
}
} // namespace
