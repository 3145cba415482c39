// Legacy movie-based projects opened as current projects: their files found through alias
// records, elements, markers, volume points and document settings; the projects that are
// refused with their codes and messages; every truncation of a project refused cleanly.
#include "project/document/SProjectData.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "media/LegacyMovieFixture.h"
#include "media/movie/SQuickTime.h"
#include "project/document/ProjectDocumentFixture.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "support/AudioFixture.h"

namespace projectdoc
{
namespace
{
using legacymovie::Alias;
using legacymovie::Code;
using legacymovie::LegacyProject;
using legacymovie::Param;
using legacymovie::Record;
using legacymovie::Samples;

// Length of each WAV file written here. The longest element in these projects lasts 8 seconds and
// the furthest source range ends at 6, so all of them fit inside the file.
constexpr double kFileSeconds = 10.0;

// The first audio track of the document, or null when there is none or it is not an SSeqTrack. The
// local list is gone on return, so the pointer is good only as long as the document keeps the
// track.
SSeqTrack* ProjectDataLegacyAudioTrack(const SProjectData& document)
{
    SSeqTrack::TrackList tracks;
    document.GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    return tracks.empty() ? nullptr : dynamic_cast<SSeqTrack*>(tracks.front().get());
}

// The whole file as raw bytes; binary mode keeps line ends and zero bytes as they are. A file that
// cannot be opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the first count bytes, which must not exceed the size of the vector. Truncating matters
// when one path is written again, since no tail of the former content may remain. The stream
// closes on return, so the file is complete before it is opened as a project.
void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes, std::size_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}
} // namespace

// Gives the tests a projects and an audio folder and the means to write legacy movies into them.
// Files in "audio" can be reached through their stored path, while files in "projects" lie beside
// the project and are found there by name.
class SProjectDataLegacyTest : public ProjectDocumentTest
{
protected:
    void SetUp() override
    {
        ProjectDocumentTest::SetUp();
        // Without the framework every open would give -6. A fatal failure in SetUp also keeps the
        // test body from running.
        ASSERT_TRUE(SQuickTime::Initialize_QuickTime(false));
        fs::create_directories(Root() / "projects");
        fs::create_directories(Root() / "audio");
    }

    /** A 10-second WAV file; its path. */
    fs::path WriteWav(const fs::path& path) const
    {
        // 10 seconds at 22050 per second make 220,500 samples.
        EXPECT_TRUE(WriteAudioFile(path.string(), AudioFileKind::Wav, 22050, 1,
                                   static_cast<long>(kFileSeconds * 22050), SineSignal(22050, 440)));
        return path;
    }

    /** Writes the project as a movie file under projects/; its reference. */
    SFileSpec WriteProject(const std::string& name, const LegacyProject& project) const
    {
        const fs::path path = Root() / "projects" / name;
        EXPECT_TRUE(legacymovie::WriteMovie(path.string(), legacymovie::LegacyProjectMovie(project)));
        return SFileSpec::FromNativePath(path.string());
    }

    /** An alias of a file whose stored path leads nowhere any more: found only by its name. */
    static Alias MovedAlias(const std::string& name)
    {
        Alias alias;
        alias.targetName = name;
        alias.posixPath = "/Volumes/Gone Drive/Project Audio/" + name;
        return alias;
    }

    // An alias whose stored path still leads to the file, so that no search is needed.
    static Alias StoredAlias(const fs::path& path)
    {
        Alias alias;
        alias.targetName = path.filename().string();
        alias.posixPath = path.string();
        return alias;
    }

    /** Opens with message boxes allowed (answered and recorded by the fixture). */
    static int OpenWithMessages(SProjectData& document, const SFileSpec& file,
                                SProjectData::eProjectSaveType& saveType)
    {
        // The null run mode is what makes this open talk to the user, in contrast to OpenSilently;
        // with no SResult given, the reason shows up in the message box alone.
        return document.Open(file, SBitFlags(0), saveType, nullptr, nullptr);
    }

    /**
        The full project: a library block and an assembled cue on two files (the first at its
        stored path, the second moved beside the project), an element of an unknown kind,
        markers stored out of order, three volume points and the document settings with a
        reference video moved beside the project.
    */
    LegacyProject FullProject()
    {
        const fs::path first = WriteWav(Root() / "audio" / "first.wav");
        WriteWav(Root() / "projects" / "second.wav");
        // Plain text, not a movie: opening the project has to locate the reference video, and this
        // content raises no message.
        m_Environment->Write(Root() / "projects" / "picture.mov", "a picture");

        LegacyProject project;
        // The order matters, as elements name their file by its place in this list, counted from
        // 1: the block below uses 2, second.wav, and the assembled cue uses 1, first.wav.
        project.files = {StoredAlias(first), MovedAlias("second.wav")};
        // Runs from 10 to 14 seconds. The flags 0x300 combine 0x200 for the left fade and 0x100
        // for the right one; without them the two fade lengths added next would be ignored.
        Record block = legacymovie::ElementRecord(Code("eDBL"), "Block A", 10, 14, 4, 0x300, 2);
        block.push_back(Param::Long(Code("Elfd"), Samples(0.5)));
        block.push_back(Param::Long(Code("Erfd"), Samples(1.0)));
        // Seconds 2 to 6 of the file, 4 seconds like the element itself.
        block.push_back(Param::Range(Code("Esrn"), Samples(2), Samples(6)));
        block.push_back(Param::Long(Code("Esmi"), 3));
        Record smart = legacymovie::ElementRecord(Code("eSMT"), "Opening", 0, 8, 8, 0x10, 1);
        smart.push_back(Param::Long(Code("Evsi"), 1));
        // The block at 10 seconds is stored ahead of the cue at 0, so the order checked later has
        // to come from sorting by start. The unknown kind stands between them, so skipping it must
        // not end the reading of the list.
        project.elements = {block, legacymovie::ElementRecord(Code("eXYZ"), "Unknown", 20, 22, 2, 0, 1), smart};
        project.markers = {legacymovie::MarkerRecord("Spot B", 12, 1), legacymovie::MarkerRecord("Spot A", 2, 0)};
        // Gains are stored in 256ths: 128 is 0.5, 256 is 1.0 and 64 is 0.25.
        project.volumes = {legacymovie::VolumeRecord(0, 128), legacymovie::VolumeRecord(5, 256),
                           legacymovie::VolumeRecord(9, 64)};
        // Video and sound track volume in percent, read back as 1.5 and 0.8.
        project.document = legacymovie::DocumentRecord(150, 80, MovedAlias("picture.mov"));
        return project;
    }
};

TEST_F(SProjectDataLegacyTest, AFullProjectOpensAsACurrentProjectWithItsFilesElementsMarkersVolumesAndSettings)
{
    const SFileSpec file = WriteProject("Reel One.mov", FullProject());
    // Held by pointer so that the document can be destroyed before its saved copy is opened.
    auto opened = std::make_unique<SProjectData>();
    SProjectData& document = *opened;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    ASSERT_EQ(OpenWithMessages(document, file, saveType), 0);
    Flush();
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(m_Panels.empty()) << "every file was found without asking";
    EXPECT_EQ(saveType, SProjectData::eSaveTypeLegacy);
    EXPECT_FALSE(document.GetProjectFile().IsValid()) << "saved under a new name in the current format";

    // Files: the first at its stored path, the second and the video beside the project.
    SSoundFile* first = SSoundFileMgr::Get()->GetSoundFile(SFileSpec::FromNativePath((Root() / "audio/first.wav").string()));
    SSoundFile* second =
        SSoundFileMgr::Get()->GetSoundFile(SFileSpec::FromNativePath((Root() / "projects/second.wav").string()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(document.GetRefVideo().GetNativePath(), (Root() / "projects/picture.mov").string());
    EXPECT_FLOAT_EQ(document.GetVideoVolume(), 1.5f);
    EXPECT_FLOAT_EQ(document.GetSoundTrackVolume(), 0.8f);

    // Elements, in start order; the unknown kind is skipped.
    SSeqTrack* audio = ProjectDataLegacyAudioTrack(document);
    ASSERT_NE(audio, nullptr);
    // The track takes its name from the project file, without the extension.
    EXPECT_EQ(Utf8(audio->GetName()), "Reel One");
    ASSERT_EQ(audio->GetNumElements(), 2u);
    // The cast checks the kind as well: an "eSMT" record has to become this class, as "eDBL" has
    // to become SSeqElementBlock below.
    const auto* smart = dynamic_cast<const SSeqElementSmart*>(audio->GetElement(0).get());
    ASSERT_NE(smart, nullptr);
    EXPECT_NEAR(smart->GetStart().GetSeconds(), 0.0, 1e-6);
    EXPECT_EQ(smart->GetSourceFile(), first);
    const auto* block = dynamic_cast<const SSeqElementBlock*>(audio->GetElement(1).get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Utf8(block->GetName(false)), "Block A");
    EXPECT_EQ(block->GetSourceFile(), second);
    EXPECT_NEAR(block->GetStart().GetSeconds(), 10.0, 1e-6);
    EXPECT_NEAR(block->GetLength().GetSeconds(), 4.0, 1e-6);
    EXPECT_EQ(block->GetElementFlags(), 0x300u);
    EXPECT_NEAR(block->GetLeftFadeLength().GetSeconds(), 0.5, 1e-6);
    EXPECT_NEAR(block->GetRightFadeLength().GetSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(block->GetSourceRange().GetStart().GetSeconds(), 2.0, 1e-6);
    EXPECT_NEAR(block->GetSourceRange().GetEnd().GetSeconds(), 6.0, 1e-6);
    EXPECT_EQ(block->GetBlockNum(), 3);

    // Markers in time order.
    SSeqTrackEdit* markers = document.GetMasterMarkerTrack();
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->GetNumElements(), 2u);
    EXPECT_EQ(Utf8(markers->GetElement(0)->GetName(false)), "Spot A");
    EXPECT_NEAR(markers->GetElement(0)->GetStart().GetSeconds(), 2.0, 1e-6);
    EXPECT_EQ(Utf8(markers->GetElement(1)->GetName(false)), "Spot B");
    EXPECT_NEAR(markers->GetElement(1)->GetStart().GetSeconds(), 12.0, 1e-6);
    EXPECT_NEAR(markers->GetElement(1)->GetDuration().GetSeconds(), 1.0, 1e-6);

    // Volume points: the stored gain × 256, the one at 0 included.
    SParamTrack* volume = audio->GetVolumeTrack();
    ASSERT_NE(volume, nullptr);
    const std::vector<std::pair<double, float>> points = {{0.0, 0.5f}, {5.0, 1.0f}, {9.0, 0.25f}};
    // Fatal, because the points are fetched by index right after.
    ASSERT_EQ(volume->GetNumParams(), points.size());
    for (unsigned long i = 0; i < points.size(); ++i)
    {
        const auto point = std::dynamic_pointer_cast<SParam>(volume->GetParam(i));
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->GetStart(true).GetSeconds(), points[i].first, 1e-6) << i;
        EXPECT_FLOAT_EQ(point->GetValue(), points[i].second) << i;
    }

    // One track exists already, so the next default name carries the number 2.
    EXPECT_EQ(Utf8(document.NextDefaultTrackName()), "Track 2 (Stereo)");

    // Saved in the current format, it opens as the same project.
    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "Reel One.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    document.Destroy();
    opened.reset(); // the closed document releases the file
    SProjectData again;
    ASSERT_EQ(OpenSilently(again, saved), 0);
    SSeqTrack* reopened = ProjectDataLegacyAudioTrack(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetNumElements(), 2u);
    EXPECT_EQ(again.GetMasterMarkerTrack()->GetNumElements(), 2u);
    EXPECT_FLOAT_EQ(again.GetVideoVolume(), 1.5f);
    // The saved project holds the place where the video was found, not the stale path of the
    // legacy alias.
    EXPECT_EQ(again.GetRefVideo().GetNativePath(), (Root() / "projects/picture.mov").string());
}

TEST_F(SProjectDataLegacyTest, ProjectsThatCannotOpenGiveTheirCodesAndMessages)
{
    const fs::path first = WriteWav(Root() / "audio" / "first.wav");
    const SFileSpec firstSpec = SFileSpec::FromNativePath(first.string());
    const Record element = legacymovie::ElementRecord(Code("eDBL"), "Block", 0, 4, 4, 0, 1);
    const Record settings = legacymovie::DocumentRecord(100, std::nullopt, std::nullopt);

    // Has files, elements and markers but no document settings. It is refused with -208 just like
    // a project without any items, so the settings are what a project cannot do without.
    LegacyProject noDocument;
    noDocument.files = {StoredAlias(first)};
    noDocument.elements = {element};
    noDocument.markers = {legacymovie::MarkerRecord("Spot", 1, 0)};

    // The one element uses the first file, yet the open fails with -43: a listed file has to be
    // found even when no element refers to it.
    LegacyProject secondMissing;
    secondMissing.files = {StoredAlias(first), MovedAlias("lost.wav")};
    secondMissing.elements = {element};
    secondMissing.document = settings;

    LegacyProject damaged;
    damaged.document = settings;
    legacymovie::Movie damagedMovie = legacymovie::LegacyProjectMovie(damaged);
    // An element list of six bytes, put straight into the movie's user data because it has to
    // bypass the record builders, which make well-formed lists.
    damagedMovie.userData.push_back({Code("seqL"), {0, 0, 0, 0, 0, 0}});
    ASSERT_TRUE(legacymovie::WriteMovie((Root() / "projects/damaged.mov").string(), damagedMovie));

    const struct
    {
        const char* name;
        SFileSpec file;
        // 0 stands for any error: the row then asks merely for a code other than 0.
        int code;
        std::size_t boxes;
        // Questions for a missing file. The fixture cancels the panel here, so "lost.mov" ends
        // with one panel and then one message.
        std::size_t panels;
    } cases[] = {
        {"no document settings", WriteProject("no-sdoc.mov", noDocument), -208, 0, 0},
        {"no items at all", WriteProject("empty.mov", LegacyProject{}), -208, 0, 0},
        {"second file missing", WriteProject("lost.mov", secondMissing), -43, 1, 1},
        {"damaged element list", SFileSpec::FromNativePath((Root() / "projects/damaged.mov").string()), -2107, 1, 0},
        {"not a movie", Write("projects/text.seq", "not a project \x01\x02"), 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        // The fixture adds to both lists, so without clearing them the counts of one row would
        // carry over into the next.
        m_Boxes.clear();
        m_Panels.clear();
        SProjectData document;
        // Starts at a value other than the expected one, so the check below proves that a failed
        // open sets it back.
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        const int code = OpenWithMessages(document, c.file, saveType);
        // The else branch binds to this test; the EXPECT macros are written so that they can stand
        // here without braces.
        if (c.code != 0)
            EXPECT_EQ(code, c.code) << c.name;
        else
            EXPECT_NE(code, 0) << c.name;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone) << c.name;
        EXPECT_FALSE(document.GetProjectFile().IsValid()) << c.name;
        EXPECT_EQ(m_Boxes.size(), c.boxes) << c.name;
        EXPECT_EQ(m_Panels.size(), c.panels) << c.name << ": only a file that is not found is asked for";
        // In the rows that list first.wav, the file may already have been opened when the failure
        // comes, so it has to be released again.
        EXPECT_EQ(SSoundFileMgr::Get()->GetSoundFile(firstSpec), nullptr)
            << c.name << ": a failed open leaves none of its files open";
        // Guards front(), which must not be called on an empty vector if the box count above was
        // wrong.
        if (c.code == -43 && !m_Boxes.empty())
        {
            EXPECT_NE(m_Boxes.front().find("cannot be found"), std::string::npos) << m_Boxes.front();
        }
    }

    // Silently, the missing file is not asked for and the reason is recorded.
    SProjectData document;
    SResult result;
    m_Panels.clear();
    EXPECT_EQ(OpenSilently(document, WriteProject("lost.mov", secondMissing), &result), -43);
    EXPECT_TRUE(m_Panels.empty());
    // Two different numbers: Open returns -43 for the file not found, while the result holds 13 as
    // the reason.
    EXPECT_EQ(result.m_lErrorCode, 13);

    // The media framework not started: -6.
    SQuickTime::Terminate_QuickTime();
    SProjectData unstarted;
    // This empty project gives -208 while the framework runs; -6 shows that the framework is
    // checked before the content.
    EXPECT_EQ(OpenSilently(unstarted, WriteProject("full.mov", LegacyProject{})), -6);
    // Puts back the state that SetUp left, for whatever still runs after the test body.
    EXPECT_TRUE(SQuickTime::Initialize_QuickTime(false));
}

TEST_F(SProjectDataLegacyTest, FadesAreReadOnlyWhenTheirFlagIsSet)
{
    const struct
    {
        // 0x200 switches on the left fade and 0x100 the right. With 0x000 both stored lengths are
        // ignored.
        long flags;
        // Without a value the parameter is not written to the record. A flag that is set but has
        // no length gives a fade of 0, as in the last row.
        std::optional<double> left, right;
        double expectedLeft, expectedRight;
    } cases[] = {
        {0x100, std::nullopt, 1.0, 0.0, 1.0}, {0x000, 0.5, 1.0, 0.0, 0.0}, {0x200, 0.5, 1.0, 0.5, 0.0},
        {0x300, 0.5, 1.0, 0.5, 1.0},          {0x100, std::nullopt, std::nullopt, 0.0, 0.0},
    };
    LegacyProject project;
    project.files = {StoredAlias(WriteWav(Root() / "audio" / "first.wav"))};
    project.document = legacymovie::DocumentRecord(100, 100, std::nullopt);
    // Elements last 4 seconds and start 5 apart, at 0, 5, 10, 15 and 20. They do not overlap, and
    // their order on the track is the order of the rows, so one index serves both.
    double start = 0;
    for (const auto& c : cases)
    {
        Record element = legacymovie::ElementRecord(Code("eDBL"), "Faded", start, start + 4, 4, c.flags, 1);
        element.push_back(Param::Range(Code("Esrn"), 0, Samples(4)));
        if (c.left)
            element.push_back(Param::Long(Code("Elfd"), Samples(*c.left)));
        if (c.right)
            element.push_back(Param::Long(Code("Erfd"), Samples(*c.right)));
        project.elements.push_back(element);
        start += 5;
    }
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, WriteProject("fades.mov", project)), 0);
    SSeqTrack* audio = ProjectDataLegacyAudioTrack(document);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->GetNumElements(), std::size(cases));
    for (unsigned long i = 0; i < std::size(cases); ++i)
    {
        const SElementPtr element = audio->GetElement(i);
        EXPECT_NEAR(element->GetLeftFadeLength().GetSeconds(), cases[i].expectedLeft, 1e-6) << i;
        EXPECT_NEAR(element->GetRightFadeLength().GetSeconds(), cases[i].expectedRight, 1e-6) << i;
        // The flags come through as stored, even where the fade they announce has no length.
        EXPECT_EQ(element->GetElementFlags(), static_cast<std::uint32_t>(cases[i].flags)) << i;
    }
}

TEST_F(SProjectDataLegacyTest, DocumentSettingsKeepTheirDefaultsOutsideTheirRange)
{
    // Volumes are percentages from 0 to 200, both ends included. A value outside is not clamped
    // but replaced by the default: 250 gives 1.0, not 2.0. Each volume is judged alone, so 250 for
    // the video leaves the 80 beside it in force.
    const struct
    {
        std::optional<long> video;
        std::optional<long> soundTrack;
        float expectedVideo, expectedSoundTrack;
    } cases[] = {
        {150, std::nullopt, 1.5f, 1.0f}, {250, 80, 1.0f, 0.8f}, {0, 200, 0.0f, 2.0f}, {-10, 201, 1.0f, 1.0f},
        {std::nullopt, 50, 1.0f, 0.5f}, // no video volume stored: not silenced
    };
    for (const auto& c : cases)
    {
        LegacyProject project;
        // A missing video volume is made by writing 0 and then erasing the first entry, so this
        // relies on DocumentRecord putting the video volume first. If another entry were erased,
        // the 0 would remain and the expected 1.0 would fail.
        project.document = legacymovie::DocumentRecord(c.video.value_or(0), c.soundTrack, std::nullopt);
        if (!c.video)
            project.document->erase(project.document->begin());
        SProjectData document;
        // -1 in the failure text marks the row that stores no video volume.
        ASSERT_EQ(OpenSilently(document, WriteProject("settings.mov", project)), 0) << c.video.value_or(-1);
        EXPECT_FLOAT_EQ(document.GetVideoVolume(), c.expectedVideo) << c.video.value_or(-1);
        EXPECT_FLOAT_EQ(document.GetSoundTrackVolume(), c.expectedSoundTrack) << c.video.value_or(-1);
        // The record holds no alias for a video, so there is nothing to look for and the reference
        // stays invalid.
        EXPECT_FALSE(document.GetRefVideo().IsValid());
        EXPECT_NE(document.GetMasterMarkerTrack(), nullptr) << "a project always has its marker track";
    }
}

TEST_F(SProjectDataLegacyTest, EveryTruncationOfAValidProjectIsRefused)
{
    const LegacyProject project = FullProject();
    const SFileSpec whole = WriteProject("whole.mov", project);
    {
        // The uncut project has to open first, or the refusals below would prove nothing. The
        // scope closes this document before the cut copies are tried.
        SProjectData document;
        ASSERT_EQ(OpenSilently(document, whole), 0);
    }

    // The file cut short anywhere.
    const std::vector<unsigned char> bytes = ReadBytes(whole.GetNativePath());
    const fs::path cut = Root() / "projects" / "cut.mov";
    // From an empty file up to one byte short of the whole, so even the loss of the last byte has
    // to be noticed.
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        WriteBytes(cut, bytes, size);
        SProjectData document;
        // Not fatal, so one run reports each length that was accepted by mistake. Which code is
        // returned is left open.
        EXPECT_NE(OpenSilently(document, SFileSpec::FromNativePath(cut.string())), 0) << size << " bytes";
    }

    // Each item cut short inside a movie that is otherwise whole (an item of no bytes at all is
    // an empty container, as an empty handle is).
    const std::vector<legacymovie::UserDataItem> items = legacymovie::LegacyProjectItems(project);
    for (std::size_t item = 0; item < items.size(); ++item)
        for (std::size_t size = 1; size < items[item].data.size(); ++size)
        {
            // Built afresh for each cut, since resize throws the bytes away. The index is shared
            // with the item list above, so the movie has to keep its user data in that same order.
            legacymovie::Movie movie = legacymovie::LegacyProjectMovie(project);
            movie.userData[item].data.resize(size);
            // The movie is written anew around the shorter item, so the file around it is complete
            // and the refusal has to come from reading the item itself.
            ASSERT_TRUE(legacymovie::WriteMovie(cut.string(), movie));
            SProjectData document;
            EXPECT_NE(OpenSilently(document, SFileSpec::FromNativePath(cut.string())), 0)
                << "item " << item << " cut to " << size << " bytes";
        }
}
} // namespace projectdoc
