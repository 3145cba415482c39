// The project carried in an exported sound file: the "QVR4" chunk written once, read back
// through the project's open, and the sound file left readable by other programs.
#include "project/document/SEmbedProjectData.h"

#include <filesystem>

#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "project/document/ProjectDocumentFixture.h"
#include "project/document/ProjectFileFixtures.h"
#include "support/AudioFixture.h"
#include "support/ExternalTool.h"

namespace projectdoc
{
namespace
{
// Tests a project stored as a chunk inside a sound file, written by SaveEmbeddedProj and read back
// through Open or OpenEmbeddedProj. The fixture makes short sounds, fills a project with values to
// look for after reopening, and fetches the raw chunk so it can be compared with a saved project
// file. The tests cover the round trip in WAV and AIFF, chunks that are refused, a second save
// into the same sound, and a sound held by another SFileSpec. Where a save or a hostile chunk is
// refused, the file's bytes are compared before and after the call.
class SProjectDataEmbeddedTest : public ProjectDocumentTest
{
protected:
    /** Half a second of a stereo sine at 44100 Hz. */
    SFileSpec Sound(const std::string& name, AudioFileKind kind) const
    {
        const fs::path path = Root() / "out" / name;
        // Does nothing when the folder is already there, so one test can make several sounds in
        // it.
        fs::create_directories(path.parent_path());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteAudioFile(path.string(), kind, 44100, 2, 22050, SineSignal(44100, 440.0)));
        return SFileSpec::FromNativePath(path.string());
    }

    /** A project with notes and a left edge that the reopened one must show. */
    static void Fill(SProjectData& project)
    {
        project.SetAdditionalInfo1(SString(u"Notes: Über \"quotes\" & more"));
        project.SetLeftEdgeOffset(STime(2.5));
        project.SetSoundTrackVolume(0.5f, false);
    }

    static std::string Chunk(const SFileSpec& file)
    {
        SChunkFile chunks;
        SDataBlock data;
        // An empty string answers both a file that does not open and a chunk that is not there;
        // the caller's check for the XML header then fails.
        if (!chunks.Open(kFilePermRead, file) || !chunks.ReadChunk(SString(SEmbedProjectData::kChunkId), data))
            return {};
        // Built from pointer and size, so a zero byte at the chunk's end would be kept and seen by
        // the test of the last character.
        return std::string(static_cast<const char*>(data.GetPtr()), data.GetSize());
    }
};

// A sound whose project chunk is hostile XML opens no project: one that declares entities, one
// with an element of too many attributes. A box names the sound and says why, and the sound is
// left as it was, held by nobody.
TEST_F(SProjectDataEmbeddedTest, AChunkOfHostileXMLIsRefusedWithABoxAndTheSoundIsLeftAsItWas)
{
    std::string entities = "<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY e \"" + std::string(4000, 'x') +
                           "\">]>\n<Project version=\"101\" lastDefaultTrackNum=\"";
    // 100 references to an entity of 4000 characters would expand to 400,000 characters from a
    // text of about 5,000.
    for (int i = 0; i < 100; ++i)
        entities += "&e;";
    entities += "\"/>";
    std::string attributes = "<?xml version=\"1.0\"?>\n<Project version=\"101\"";
    // Names x0 to x19999 are all different, so the element is well formed and only the number of
    // attributes, 20,001 with version, is at issue.
    for (int i = 0; i < 20000; ++i)
        attributes += " x" + std::to_string(i) + "=\"1\"";
    attributes += "/>";
    const struct
    {
        const char* sound;
        // A reference to the strings built above, which must outlive the table; the texts are not
        // copied.
        const std::string& chunk;
        int error;
        const char* says;
    } cases[] = {
        {"hostile.wav", entities, SProjectData::kErrDeclaresEntities, "declares XML entities"},
        {"many.wav", attributes, SProjectData::kErrTooManyAttributes, "more than 256 attributes"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sound);
        const SFileSpec sound = Sound(c.sound, AudioFileKind::Wav);
        {
            // The chunk is written directly, since SaveEmbeddedProj would store a real project's
            // XML. It is closed before the bytes are read below, so the snapshot already includes
            // the chunk.
            SChunkFile chunks;
            ASSERT_TRUE(chunks.Open(kFilePermReadWrite, sound));
            SDataBlock text;
            text.LoadFromPtr(c.chunk.data(), c.chunk.size());
            ASSERT_TRUE(chunks.WriteChunk(SString(SEmbedProjectData::kChunkId), text));
            ASSERT_TRUE(chunks.Close());
        }
        const std::string bytes = Read(sound);

        m_Boxes.clear();
        SProjectData opened;
        // Starts as the value a successful open would give, so the check below proves that the
        // failing open resets it.
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeEmbedded;
        // Passing no run mode lets the message box come up; the fixture's answerer records its
        // text instead of showing it.
        EXPECT_EQ(opened.Open(sound, SBitFlags(0), saveType, nullptr, nullptr), c.error);
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_NE(m_Boxes.front().find(c.sound), std::string::npos) << m_Boxes.front();
        EXPECT_NE(m_Boxes.front().find(c.says), std::string::npos) << m_Boxes.front();
        EXPECT_EQ(Read(sound), bytes);
        EXPECT_FALSE(SFileSpec(sound).IsExclusiveUse());
    }
}

// Each sound is checked in two ways: the project must survive the trip through the chunk, and the
// audio must decode to the same samples as before the save.
TEST_F(SProjectDataEmbeddedTest, TheProjectTravelsInWavAndAiffAndOpensWithSaveType3)
{
    for (const char* name : {"mix.wav", "mix.aif", "mix.aiff"})
    {
        const SFileSpec sound = Sound(name, std::string(name).ends_with(".wav") ? AudioFileKind::Wav : AudioFileKind::Aiff);
        // Samples are decoded from the file itself, not taken from the sine, so the later
        // comparison can be exact despite the rounding of the sample format. The lambda's scope
        // also destroys the reader before the save writes to the file. The second channel stands
        // for both.
        const std::vector<float> before = [&] {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(sound.GetJuceFile()));
            juce::AudioBuffer<float> buffer(2, 22050);
            reader->read(&buffer, 0, 22050, 0, true, true);
            return std::vector<float>(buffer.getReadPointer(1), buffer.getReadPointer(1) + 22050);
        }();

        SProjectData saved;
        Fill(saved);
        ASSERT_EQ(saved.SaveEmbeddedProj(sound, nullptr, nullptr), 0) << name;
        EXPECT_FALSE(saved.GetProjectFile().IsValid()) << "the document gets no project file: " << name;
        const std::string chunk = Chunk(sound);
        EXPECT_TRUE(chunk.starts_with("<?xml")) << name;
        EXPECT_NE(chunk.find("<Project apptag=\"QVR\" platform=\"MAC\" version=\"101\""), std::string::npos) << name;
        EXPECT_NE(chunk.back(), '\0') << name;

        SProjectData opened;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        ASSERT_EQ(opened.Open(sound, SBitFlags(0), saveType, nullptr, nullptr), 0) << name;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeEmbedded) << name;
        EXPECT_FALSE(opened.GetProjectFile().IsValid()) << name;
        EXPECT_EQ(Utf8(opened.GetAdditionalInfo1()), "Notes: Über \"quotes\" & more") << name;
        EXPECT_DOUBLE_EQ(opened.GetLeftEdgeOffset().GetSeconds(), 2.5) << name;
        EXPECT_FLOAT_EQ(opened.GetSoundTrackVolume(), 0.5f) << name;
        EXPECT_FALSE(SFileSpec(sound).IsExclusiveUse()) << "no lock is taken on the sound: " << name;
        // Saved, the opened project is the whole project the sound carries.
        const SFileSpec resaved = SFileSpec::FromNativePath((Root() / (std::string(name) + ".seq")).string());
        ASSERT_EQ(opened.Save(resaved, false, nullptr, nullptr), 0) << name;
        // Byte equality ties the two ways of saving together: the chunk holds the very text that
        // Save writes to a project file.
        EXPECT_EQ(Read(resaved), chunk) << name;

        // The sound is untouched for other readers, to the sample.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(sound.GetJuceFile()));
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->lengthInSamples, 22050) << name;
        juce::AudioBuffer<float> buffer(2, 22050);
        reader->read(&buffer, 0, 22050, 0, true, true);
        EXPECT_EQ(std::vector<float>(buffer.getReadPointer(1), buffer.getReadPointer(1) + 22050), before) << name;
        // The outside tools are optional; where one is not installed its checks are skipped and
        // the test can still pass.
        if (HaveTool("sox"))
        {
            const juce::String info = RunTool({"sox", "--i", sound.GetNativePath()});
            EXPECT_TRUE(info.contains("22050 samples")) << info;
            EXPECT_TRUE(info.contains("44100")) << info;
        }
        if (HaveTool("ffprobe"))
        {
            // The row reads rate, channels, duration. The duration is counted in ticks of one
            // sample here, so half a second at 44100 Hz gives 22050.
            EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts", "-of",
                               "csv=p=0", sound.GetNativePath()}),
                      "44100,2,22050")
                << name;
        }
    }
}

TEST_F(SProjectDataEmbeddedTest, TheChunkIsWrittenOnceAndAFileWithoutOneOpensNothing)
{
    const SFileSpec sound = Sound("once.wav", AudioFileKind::Wav);
    SProjectData first;
    Fill(first);
    ASSERT_EQ(first.SaveEmbeddedProj(sound, nullptr, nullptr), 0);
    const std::string bytes = Read(sound);

    SProjectData second;
    second.SetAdditionalInfo1(SString(u"second"));
    // An existing chunk is not replaced, even by a different project: the second save fails with a
    // write error.
    EXPECT_EQ(second.SaveEmbeddedProj(sound, nullptr, nullptr), SProjectData::kErrWriteFile);
    EXPECT_EQ(Read(sound), bytes) << "the first chunk stays as it was";
    ASSERT_EQ(m_Boxes.size(), 1u) << "the failure is shown (SvEm)";

    // Not a sound file, a sound without the chunk, a chunk that is no XML: -6, nothing read.
    const SFileSpec bare = Sound("bare.wav", AudioFileKind::Wav);
    const SFileSpec text = Write("out/text.wav", "RIFF but not really");
    const SFileSpec broken = Sound("broken.aiff", AudioFileKind::Aiff);
    {
        SChunkFile chunks;
        ASSERT_TRUE(chunks.Open(kFilePermReadWrite, broken));
        // Eight bytes are the characters of the text without its terminator, a tag that is never
        // closed.
        ASSERT_TRUE(chunks.WriteChunk(SString(SEmbedProjectData::kChunkId), SDataBlock("<Project", 8)));
    }
    for (const SFileSpec& file : {bare, text, broken})
    {
        SProjectData document;
        // Set before the failing open, so finding it afterwards shows that the document's content
        // is not cleared when nothing can be read.
        document.SetAdditionalInfo1(SString(u"kept"));
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        EXPECT_EQ(document.Open(file, SBitFlags(0), saveType, nullptr, nullptr), SProjectData::kErrNoEmbeddedProject)
            << file.GetNativePath();
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone);
        EXPECT_EQ(Utf8(document.GetAdditionalInfo1()), "kept");
    }
    // Saving is refused as well when the target is not a real sound file, and the text in it
    // stays.
    EXPECT_EQ(SProjectData().SaveEmbeddedProj(text, nullptr, nullptr), SProjectData::kErrWriteFile);
    EXPECT_EQ(Read(text), "RIFF but not really");
}

TEST_F(SProjectDataEmbeddedTest, ASoundInUseByAnotherHolderAnswersMinus45WithReason12)
{
    const SFileSpec sound = Sound("held.wav", AudioFileKind::Wav);
    // The claim is taken through a separate SFileSpec that lives to the end of the test, so both
    // the save and the open below meet a sound in use.
    SFileSpec holder(sound);
    ASSERT_TRUE(holder.SetExclusiveUse());
    const std::string bytes = Read(sound);

    SProjectData project;
    SResult result;
    SRunModeInfo silent;
    silent.m_bSilent = true;
    // The return value gives the general failure and the result object the reason; both are filled
    // in although the silent run shows no box.
    EXPECT_EQ(project.SaveEmbeddedProj(sound, &silent, &result), -45);
    EXPECT_EQ(result.m_lErrorCode, 12);
    EXPECT_TRUE(m_Boxes.empty()) << "a silent run shows nothing";
    EXPECT_EQ(Read(sound), bytes);

    SResult openResult;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
    // Called directly rather than through Open, and without a silent run mode. The box count of
    // one below relies on the silent save having added none.
    EXPECT_EQ(project.OpenEmbeddedProj(sound, saveType, nullptr, &openResult), -45);
    EXPECT_EQ(openResult.m_lErrorCode, 12);
    EXPECT_EQ(saveType, SProjectData::eSaveTypeNone);
    EXPECT_EQ(m_Boxes.size(), 1u) << "shown (pdO2) when boxes are allowed";
}
} // namespace
} // namespace projectdoc
