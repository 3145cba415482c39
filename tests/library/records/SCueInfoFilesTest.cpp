// A cue record's files: layer paths, stretch folders and their deletion, the file to play at a
// stretch and pitch, and the natural length from the cue's blocking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "library/SyntheticCatalogue.h"
#include "assembly/sound/SStretchSettings.h"
#include "foundation/types/SResult.h"
#include "foundation/time/STimeParser.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "support/AudioFixture.h"
#include "support/BlxFixture.h"
#include "support/TempTree.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace cue_info_files_test
{
using namespace fixture;

namespace {

SStretchSettings Setting(float ratio, long pitch = 0)
{
    SStretchSettings settings;
    settings.SetTempoRatio(ratio);
    settings.SetPitchShift(pitch);
    return settings;
}

std::string Name(const SFileSpec& file)
{
    return Utf8(file.GetFileName());
}

/** The frames of a 16-bit stereo WAV file; -1 when it is not one. */
long StereoWavFrames(const fs::path& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(juce::File(juce::String::fromUTF8(file.c_str())).createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2 || reader->bitsPerSample != 16)
        return -1;
    return static_cast<long>(reader->lengthInSamples);
}

class CueInfoFilesTest : public CatalogueTest
{
protected:
    fs::path Sounds() const { return m_Environment->Common() / "Sound Files"; }
    fs::path Modified() const { return m_Environment->Common() / "Sound Files Modified"; }

    /** A second of a sine as a library sound file. */
    static void WriteSound(const fs::path& file, double frequency = 440.0)
    {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(WriteAudioFile(file.string(), AudioFileKind::Sdtw, 22050, 1, 22050, SineSignal(22050, frequency)));
    }

    /** A catalogue cue, owned, with its file at the given name in the common "Sound Files". */
    SCueInfo OwnedCue(long cueId, const std::string& fileName) const
    {
        SCueInfo cue = Cue(cueId);
        cue.SetOwned(true);
        cue.SetPath(SFileSpec::FromNativePath((Sounds() / fileName).string()));
        return cue;
    }

    /** Answers message boxes, keeping their texts. */
    void Listen()
    {
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            m_Shown.push_back(box.GetMessageText().toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        SCueInfo::SetDiscCopier(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SMessageDialog::SetRunMode(SRunModeInfo());
        CatalogueTest::TearDown();
    }

    std::vector<std::string> m_Shown;
};

TEST_F(CueInfoFilesTest, StretchFoldersAreNamedAfterTheCueAndTheSetting)
{
    struct Case
    {
        float ratio;
        long pitch;
        const char* folder;
    };
    for (const Case& c : std::vector<Case>{{1.25f, -2, "1250[-2]"}, {0.98f, 0, "980"}, {1.1f, 0, "1100"},
                                           {1.0f, 3, "1000[3]"}, {1.15f, 12, "1150[12]"}})
        EXPECT_EQ(Utf8(SCueInfo::GetStretchFolderName(Setting(c.ratio, c.pitch))), c.folder);

    const SCueInfo cue = OwnedCue(104, "Take.Two.sds");
    EXPECT_EQ(cue.GetStretchedPath(cue.GetPath(), Setting(1.0f)), cue.GetPath()) << "neutral settings";
    EXPECT_EQ(cue.GetStretchedPath(cue.GetPath(), Setting(1.0004f)), cue.GetPath()) << "below a thousandth";
    EXPECT_EQ(cue.GetStretchedPath(cue.GetPath(), Setting(1.25f, -2)).GetNativePath(),
              (Modified() / "Take Two" / "1250[-2]" / "Take.Two.sds").string());

    // Catalogue names are cleaned to one path component; one that cannot be one gives no folder.
    struct Named
    {
        const char* name;
        const char* folder; // "" when refused
    };
    for (const Named& n : std::vector<Named>{{"Up/Down", "Up-Down"}, {"../../etc", "..-..-etc"},
                                             {"a:b\\c", "a-b-c"}, {"..", ""}, {".", ""}, {"", ""}})
    {
        SCueInfo named = cue;
        named.SetCueName(Text(n.name));
        SFileSpec folder;
        EXPECT_EQ(named.GetPathToThisCueStretchFolder(folder), *n.folder != '\0') << n.name;
        const SFileSpec stretched = named.GetStretchedPath(cue.GetPath(), Setting(1.1f));
        if (*n.folder == '\0')
        {
            EXPECT_FALSE(folder.IsValid()) << n.name;
            EXPECT_FALSE(stretched.IsValid()) << n.name;
        }
        else
            EXPECT_EQ(stretched.GetNativePath(), (Modified() / n.folder / "1100" / "Take.Two.sds").string()) << n.name;
    }

    // The settings read back from the folders; a folder whose name gives no ratio is none.
    std::vector<SStretchSettings> settings{Setting(2.0f)};
    cue.GetStretchedSettings(settings);
    EXPECT_TRUE(settings.empty()) << "no stretch folder yet";
    for (const char* folder : {"1250[-2]", "980", "notes", "1100[3]"})
        fs::create_directories(Modified() / "Take Two" / folder);
    m_Environment->Write(Modified() / "Take Two" / "1500", "a file, not a folder");
    cue.GetStretchedSettings(settings);
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0], Setting(1.1f, 3));
    EXPECT_EQ(settings[1], Setting(1.25f, -2));
    EXPECT_EQ(settings[2], Setting(0.98f, 0));
}

TEST_F(CueInfoFilesTest, DeletesStretchedCopiesOnlyInsideTheirFolder)
{
    const SCueInfo take = OwnedCue(104, "Take.Two.sds");
    const SCueInfo night = OwnedCue(102, "Night Drive.sds");
    for (const char* folder : {"Take Two/1250[-2]", "Take Two/980", "Night Drive/1100"})
        m_Environment->Write(Modified() / folder / "copy.wav", "copy");

    EXPECT_TRUE(take.DeleteStretchedFiles(Setting(1.25f, -2)));
    EXPECT_FALSE(fs::exists(Modified() / "Take Two" / "1250[-2]"));
    EXPECT_TRUE(fs::exists(Modified() / "Take Two" / "980" / "copy.wav"));
    EXPECT_TRUE(take.DeleteStretchedFiles(Setting(1.25f, -2))) << "nothing left to delete";
    EXPECT_TRUE(take.DeleteStretchedFiles());
    EXPECT_FALSE(fs::exists(Modified() / "Take Two"));
    EXPECT_TRUE(fs::exists(Modified() / "Night Drive" / "1100" / "copy.wav"));

    // A cue folder that leads out of "Sound Files Modified" is not followed, nor is "..".
    const fs::path outside = m_Environment->Root() / "precious";
    m_Environment->Write(outside / "1100" / "keep.txt", "keep");
    fs::create_directory_symlink(outside, Modified() / "Take Two");
    EXPECT_FALSE(take.DeleteStretchedFiles());
    EXPECT_FALSE(take.DeleteStretchedFiles(Setting(1.1f)));
    SCueInfo dots = take;
    dots.SetCueName(Text(".."));
    EXPECT_FALSE(dots.DeleteStretchedFiles());
    EXPECT_TRUE(fs::exists(outside / "1100" / "keep.txt"));
    EXPECT_TRUE(fs::exists(Modified() / "Night Drive" / "1100" / "copy.wav"));

    // Emptying the whole folder keeps it, and still nothing outside goes.
    EXPECT_TRUE(night.DeleteALLStretchedFiles());
    EXPECT_TRUE(fs::is_directory(Modified()));
    EXPECT_TRUE(fs::is_empty(Modified()) || !fs::exists(Modified() / "Night Drive"));
    EXPECT_TRUE(fs::exists(outside / "1100" / "keep.txt"));
}

TEST_F(CueInfoFilesTest, LayerFilesFollowTheCueFileAndItsTag)
{
    SCueInfo cue = OwnedCue(101, "Morning Light.sds");
    ASSERT_TRUE(cue.IsMultiLayer());
    std::vector<SCueFilePtr> rows;
    ASSERT_TRUE(cue.GetFiles(rows));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(cue.GetLayers(rows));
    ASSERT_EQ(rows.size(), 2u);

    std::vector<SFileSpec> layers;
    cue.GetLayerPaths(layers, Setting(1.0f));
    ASSERT_EQ(layers.size(), 2u);
    std::vector<std::string> names{Name(layers[0]), Name(layers[1])};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Morning Light Bass.sds", "Morning Light Drums.sds"}));
    EXPECT_EQ(layers[0].GetSpecNoFileName(), cue.GetPath().GetSpecNoFileName());
    cue.GetLayerPaths(layers, Setting(1.1f, -2));
    EXPECT_EQ(layers[0].GetNativePath().rfind((Modified() / "Morning Light" / "1100[-2]").string(), 0), 0u);

    // Layers count as local when every one is there; then the online cue is fully installed.
    cue.SetOnline(true);
    EXPECT_FALSE(cue.AreAllLayersLocal(Setting(1.0f)));
    EXPECT_FALSE(cue.IsFullyInstalled());
    m_Environment->Write(Sounds() / "Morning Light Drums.sds", "layer");
    EXPECT_FALSE(cue.AreAllLayersLocal(Setting(1.0f)));
    m_Environment->Write(Sounds() / "Morning Light Bass.sds", "layer");
    EXPECT_TRUE(cue.AreAllLayersLocal(Setting(1.0f)));
    EXPECT_TRUE(cue.IsFullyInstalled());
    cue.SetOnline(false);
    EXPECT_FALSE(cue.IsFullyInstalled());
    SCueInfo noId = cue;
    noId.SetCueID(0);
    noId.SetOnline(true);
    EXPECT_FALSE(noId.IsFullyInstalled());

    // A tagged cue file gives tagged layer names, truncated when the cue's tag is.
    for (bool truncated : {false, true})
    {
        const SString tagged = SCueInfo::EncryptFileName(Text("Morning Light"), truncated) + Text(".sds");
        cue.SetPath(SFileSpec::FromNativePath((Sounds() / Utf8(tagged)).string()));
        const SFileSpec drums = cue.GetLayerPathFromCueFile(*rows[0], Setting(1.0f));
        EXPECT_EQ(Name(drums), Utf8(SCueInfo::EncryptFileName(rows[0]->m_FileName, truncated)) + ".sds");
        EXPECT_EQ(SCueInfo::IsFileEncryptionTruncated(drums), truncated);
        EXPECT_TRUE(SCueInfo::IsFileEncryptionValid(drums));
    }

    // Single-layer cues and cues without a path have no layer files; they count as local.
    EXPECT_FALSE(OwnedCue(104, "Take.Two.sds").GetLayerPathFromCueFile(*rows[0], Setting(1.0f)).IsValid());
    SCueInfo pathless = Cue(101);
    EXPECT_FALSE(pathless.GetLayerPathFromCueFile(*rows[0], Setting(1.0f)).IsValid());
    EXPECT_TRUE(OwnedCue(104, "Take.Two.sds").AreAllLayersLocal(Setting(1.1f)));
}

TEST_F(CueInfoFilesTest, DiscFilesPreviewsAndNaturalLength)
{
    SCueInfo cue = OwnedCue(101, "Morning Light.sds");
    EXPECT_FALSE(cue.IsAnyCDFileOnline());
    const fs::path disc = m_Environment->Write(m_Environment->Root() / "disc" / "Morning Light.sds", "cd");
    ASSERT_EQ(SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                  "UPDATE Files SET CDPath = ? WHERE CueID = 101 AND LayerName ISNULL", {Text(disc.string())}),
              0);
    EXPECT_TRUE(cue.IsAnyCDFileOnline());

    EXPECT_EQ(cue.GetPreviewLocal().GetNativePath(), (m_Environment->Common() / "Previews" / "101.mp3").string());
    cue.SetPreviewURL(Text("http://p/sub/.."));
    EXPECT_FALSE(cue.GetPreviewLocal().IsValid() && Name(cue.GetPreviewLocal()) == "..");

    // The natural length comes from the blocking; without one it is -1 s.
    long start = -7;
    EXPECT_DOUBLE_EQ(cue.GetOriginalLength(start).GetSeconds(), -1.0);
    EXPECT_EQ(start, -7);
    BlxCue blocking(101, "Morning Light");
    blocking.Tempo(120, 4, 16)
        .Block("Sting", 2.0, "BE", {})
        .Block("Intro", 8.0, "B", {3})
        .Block("Body", 8.0, "", {4})
        .Block("End", 4.0, "E", {});
    ASSERT_TRUE(WriteBlx((m_Environment->Common() / "Encoding" / "alpha.BLX").string(), {blocking}));
    EXPECT_DOUBLE_EQ(cue.GetOriginalLength(start).GetSeconds(), 20.0);
    EXPECT_EQ(start, 2);

    // The information panel counts the beats of a bar from the blocking of an owned cue.
    STimeParser::SetActualFrameRate(30);
    EXPECT_EQ(Utf8(cue.GetTempoInfo(false)), "120 BPM\n00:15.0 Frames Per Beat\n02:00 Block of 4 Beats");
    cue.SetOwned(false);
    EXPECT_EQ(Utf8(cue.GetTempoInfo(false)), "120 BPM\n00:15.0 Frames Per Beat\n");
}

TEST_F(CueInfoFilesTest, TheFileToPlayIsCopiedFromItsDiscWhenMissing)
{
    Listen();
    // The disc copy puts the file from the disc path into "Sound Files" and records where it lies.
    const fs::path disc = m_Environment->Root() / "disc" / "Take.Two.sds";
    WriteSound(disc);
    int copies = 0;
    short copyError = 0;
    SCueInfo::SetDiscCopier([&](SCueInfo& cue, const SRunModeInfo*) {
        ++copies;
        if (copyError != 0)
            return copyError;
        const fs::path local = Sounds() / "Take.Two.sds";
        fs::copy_file(disc, local, fs::copy_options::overwrite_existing);
        cue.SetLocationIDAndPath(1, SFileSpec::FromNativePath(local.string()), nullptr);
        return short{0};
    });

    // Records without id or not owned give false and nothing else.
    SCueInfo noId = OwnedCue(104, "Take.Two.sds");
    noId.SetCueID(0);
    SCueInfo notOwned = OwnedCue(104, "Take.Two.sds");
    notOwned.SetOwned(false);
    SResult result;
    SFileSpec out;
    EXPECT_FALSE(noId.GetCueFilePath(out, true, Setting(1.0f), nullptr, &result));
    EXPECT_FALSE(notOwned.GetCueFilePath(out, true, Setting(1.0f), nullptr, &result));
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(result.m_lErrorCode, 0);

    // Missing, and not to be copied: false. A failed copy is shown and gives 17.
    SCueInfo cue = OwnedCue(104, "Take.Two.sds");
    cue.SetPath(SFileSpec::FromNativePath((m_Environment->Root() / "disc-was-here" / "Take.Two.sds").string()));
    EXPECT_FALSE(cue.GetCueFilePath(out, false, Setting(1.0f), nullptr, &result));
    EXPECT_EQ(copies, 0);
    copyError = -39;
    EXPECT_FALSE(cue.GetCueFilePath(out, true, Setting(1.0f), nullptr, &result));
    EXPECT_EQ(result.m_lErrorCode, 17);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_NE(m_Shown[0].find("CpCP"), std::string::npos) << m_Shown[0];
    // Under a run mode without message boxes nothing is shown; the code is still set.
    SRunModeInfo silent;
    silent.m_bSilent = true;
    result = SResult();
    EXPECT_FALSE(cue.GetCueFilePath(out, true, Setting(1.0f), &silent, &result));
    EXPECT_EQ(result.m_lErrorCode, 17);
    EXPECT_EQ(m_Shown.size(), 1u);

    // The copy updates the record, whose file is then the one to play.
    copyError = 0;
    ASSERT_TRUE(cue.GetCueFilePath(out, true, Setting(1.0f), nullptr, nullptr));
    EXPECT_EQ(out.GetNativePath(), (Sounds() / "Take.Two.sds").string());
    EXPECT_EQ(cue.GetPath(), out);
    EXPECT_EQ(Cue(104).GetPath(), out) << "and the catalogue knows it";
    // Once there, it is given at once.
    ASSERT_TRUE(cue.GetCueFilePath(out, false, Setting(1.0f), nullptr, nullptr));
    EXPECT_EQ(copies, 3);

    // Without a disc copy installed, a cue that needs one cannot be had.
    SCueInfo::SetDiscCopier(nullptr);
    m_Shown.clear();
    result = SResult();
    SCueInfo gone = OwnedCue(102, "Nowhere.sds");
    EXPECT_FALSE(gone.GetCueFilePath(out, true, Setting(1.0f), nullptr, &result));
    EXPECT_EQ(result.m_lErrorCode, 17);
    EXPECT_EQ(m_Shown.size(), 1u);
}

TEST_F(CueInfoFilesTest, StretchedCopiesAreRenderedOnDemand)
{
    Listen();
    int copies = 0;
    SCueInfo::SetDiscCopier([&](SCueInfo&, const SRunModeInfo*) {
        ++copies;
        return short{0};
    });

    // A single-layer cue: its copy at 1.1 and -2 is rendered into its stretch folder, once.
    WriteSound(Sounds() / "Take.Two.sds");
    SCueInfo take = OwnedCue(104, "Take.Two.sds");
    SFileSpec out;
    SResult result;
    ASSERT_TRUE(take.GetCueFilePath(out, true, Setting(1.1f, -2), nullptr, &result));
    const fs::path copy = Modified() / "Take Two" / "1100[-2]" / "Take.Two.sds";
    EXPECT_EQ(out.GetNativePath(), copy.string());
    EXPECT_NEAR(static_cast<double>(StereoWavFrames(copy)), 22050.0 / 1.1, 22050.0 * 0.02);
    EXPECT_EQ(copies, 0) << "the unstretched file is there, so no disc is needed";
    fs::resize_file(copy, 100); // no longer a whole copy, but there: given as it is
    ASSERT_TRUE(take.GetCueFilePath(out, false, Setting(1.1f, -2), nullptr, &result));
    EXPECT_EQ(fs::file_size(copy), 100u);
    // The ratio is cut to three decimals; a pitch alone renders too.
    ASSERT_TRUE(take.GetCueFilePath(out, true, Setting(1.1009f), nullptr, &result));
    EXPECT_EQ(out.GetNativePath(), (Modified() / "Take Two" / "1100" / "Take.Two.sds").string());
    ASSERT_TRUE(take.GetCueFilePath(out, true, Setting(1.0f, 3), nullptr, &result));
    EXPECT_NEAR(static_cast<double>(StereoWavFrames(Modified() / "Take Two" / "1000[3]" / "Take.Two.sds")), 22050.0,
                22050.0 * 0.02);
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_EQ(result.m_lErrorCode, 0);

    // Without its unstretched file the copy is skipped (no layers), the render fails: "StSt", 18.
    SCueInfo lost = OwnedCue(104, "Lost.sds");
    EXPECT_FALSE(lost.GetCueFilePath(out, true, Setting(1.1f, -2), nullptr, &result));
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(result.m_lErrorCode, 18);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_NE(m_Shown[0].find("StSt"), std::string::npos) << m_Shown[0];

    // A multi-layer cue whose stretched main file exists but one stretched layer is missing:
    // only that layer is rendered.
    SCueInfo morning = OwnedCue(101, "Morning Light.sds");
    for (const char* name : {"Morning Light.sds", "Morning Light Drums.sds", "Morning Light Bass.sds"})
        WriteSound(Sounds() / name);
    const fs::path folder = Modified() / "Morning Light" / "1250";
    m_Environment->Write(folder / "Morning Light.sds", "main copy");
    m_Environment->Write(folder / "Morning Light Drums.sds", "drums copy");
    result = SResult();
    ASSERT_TRUE(morning.GetCueFilePath(out, true, Setting(1.25f), nullptr, &result));
    EXPECT_EQ(out.GetNativePath(), (folder / "Morning Light.sds").string());
    EXPECT_EQ(TempTree::Read((folder / "Morning Light.sds").string()), "main copy");
    EXPECT_EQ(TempTree::Read((folder / "Morning Light Drums.sds").string()), "drums copy");
    EXPECT_NEAR(static_cast<double>(StereoWavFrames(folder / "Morning Light Bass.sds")), 22050.0 / 1.25,
                22050.0 * 0.02);
    EXPECT_EQ(copies, 0);

    // A layer whose unstretched file is missing: the cue is copied first (here the copy brings
    // nothing), then the layer's render fails: "StML", 18; the main copy rendered before stays.
    fs::remove(Sounds() / "Morning Light Bass.sds");
    m_Shown.clear();
    EXPECT_FALSE(morning.GetCueFilePath(out, true, Setting(0.9f), nullptr, &result));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(result.m_lErrorCode, 18);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_NE(m_Shown[0].find("StML"), std::string::npos) << m_Shown[0];
    EXPECT_GT(StereoWavFrames(Modified() / "Morning Light" / "900" / "Morning Light.sds"), 0);
    EXPECT_FALSE(fs::exists(Modified() / "Morning Light" / "900" / "Morning Light Bass.sds"));
}

} // namespace

} // namespace cue_info_files_test
