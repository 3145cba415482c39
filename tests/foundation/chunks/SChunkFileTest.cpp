/*
 * Checks that chunks can be added to WAVE and AIFF files without disturbing what they already
 * hold, and that cue points and labels are built in the byte layout those chunks need. Small files
 * are assembled byte by byte, written to a temporary tree, changed through SChunkFile and then
 * compared as raw bytes. SMarkerChunk only produces data blocks, which the caller passes to
 * WriteChunk under the matching ids. The last test does the whole round on real audio and lets
 * independent readers judge the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "JuceHeader.h"
#include "support/TempTree.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/chunks/SMarkerChunk.h"
#include "foundation/text/SString.h"

namespace
{
// Little-endian size or number as RIFF stores it: the char casts keep the low eight bits of each
// shift, so LE(36) is 24 00 00 00 in hex.
std::string LE(uint32_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// Big-endian counterpart for AIFF: BE(18) is 00 00 00 12 in hex.
std::string BE(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A 44-byte WAVE file: mono 16-bit at 44100 Hz with an empty "data" chunk.
std::string MinimalWave()
{
    // The RIFF size 36 counts what follows the size field: 4 for "WAVE", 24 for the "fmt " chunk
    // and 8 for the empty "data" header. 88200 is 44100 frames of 2 bytes. The strings with zero
    // bytes need their explicit length, or they would end at the first zero.
    return "RIFF" + LE(36) + "WAVE" + "fmt " + LE(16) + std::string("\x01\x00\x01\x00", 4) + LE(44100) + LE(88200)
           + std::string("\x02\x00\x10\x00", 4) + "data" + LE(0);
}

// An AIFF file with no sample frames: "COMM" (18 bytes, 44100 Hz as an 80-bit float) and an
// empty "SSND".
std::string MinimalAiff(const char* type = "AIFF")
{
    // Exponent 0x400e less the bias 16383 is 15, and the mantissa starts with 0xac44, which is
    // 44100; with its top bit worth 2 to the 15th, the value is exactly 44100.
    const std::string rate("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10);
    const std::string comm = "COMM" + BE(18) + std::string("\x00\x01", 2) + BE(0) + std::string("\x00\x10", 2) + rate;
    const std::string ssnd = "SSND" + BE(8) + BE(0) + BE(0);
    // The FORM size is 4 for the type, 26 for "COMM" and 16 for "SSND", so 46 in a file of 54
    // bytes.
    return "FORM" + BE(uint32_t(4 + comm.size() + ssnd.size())) + type + comm + ssnd;
}

// Gives an empty string for a file that can't be opened, so a missing file looks the same as an
// empty one.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Widens char by char, which suits ASCII ids only. The length is not checked, so tests can build
// ids of three or five characters.
SString Id(const char* text)
{
    return SString(std::u16string(text, text + std::strlen(text)));
}

// A literal passed here turns into a std::string first and so ends at its first zero byte.
SDataBlock Block(const std::string& bytes)
{
    return SDataBlock(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// Copies by size and not up to a terminator, so zero bytes inside chunk data take part in the
// comparison.
std::string Bytes(const SDataBlock& block)
{
    return std::string(static_cast<const char*>(block.GetPtr()), block.GetSize());
}

SFileSpec Spec(const std::string& path)
{
    return SFileSpec::FromNativePath(path);
}

TEST(SChunkFile, OpensOnlyWaveAndAiffFiles)
{
    TempTree tree;
    // "short" stops at 11 bytes, one less than the 12 that hold the form id, size and type.
    // "lowercase" shows that ids are matched by exact case, and "rifx" that the big-endian RIFF
    // variant is turned down.
    const struct { const char* name; std::string content; bool opens; SChunkFile::eKind kind; } cases[] = {
        {"wave", MinimalWave(), true, SChunkFile::kWave},
        {"aiff", MinimalAiff(), true, SChunkFile::kAiff},
        {"aifc", MinimalAiff("AIFC"), true, SChunkFile::kAiff},
        {"avi", "RIFF" + LE(4) + "AVI ", false, SChunkFile::kNotOpen},
        {"rifx", "RIFX" + BE(4) + "WAVE", false, SChunkFile::kNotOpen},
        {"lowercase", "riff" + LE(4) + "wave", false, SChunkFile::kNotOpen},
        {"short", MinimalWave().substr(0, 11), false, SChunkFile::kNotOpen},
        {"empty", "", false, SChunkFile::kNotOpen},
    };
    for (const auto& c : cases)
    {
        const std::string path = tree.Write(c.name, c.content);
        for (eFilePermission permission : {kFilePermRead, kFilePermWrite, kFilePermReadWrite})
        {
            SChunkFile file;
            EXPECT_EQ(file.Open(permission, Spec(path)), c.opens) << c.name;
            EXPECT_EQ(file.GetKind(), c.kind) << c.name;
            EXPECT_EQ(file.HasFileRef(), c.opens) << c.name;
        }
        // Opening and closing without a write must leave the bytes alone, whichever permission was
        // asked for.
        EXPECT_EQ(ReadAll(path), c.content) << c.name;
    }

    // A missing file is not created by trying to open it for writing.
    SChunkFile file;
    EXPECT_FALSE(file.Open(kFilePermReadWrite, Spec(tree.Path("missing.wav"))));
    EXPECT_FALSE(std::filesystem::exists(tree.Path("missing.wav")));
    // Close reports failure when no file is open.
    EXPECT_FALSE(file.Close());
}

TEST(SChunkFile, AppendsOnceAndWritesTheFormSizeBack)
{
    TempTree tree;
    const std::string wave = tree.Write("a.wav", MinimalWave());
    const std::string aiff = tree.Write("a.aif", MinimalAiff());
    const std::string data = "0123456789";
    for (const std::string& path : {wave, aiff})
    {
        const std::string before = ReadAll(path);
        const bool isWave = path == wave;
        {
            // Write-only permission works: opening widens it to read and write.
            SChunkFile file;
            ASSERT_TRUE(file.Open(kFilePermWrite, Spec(path)));
            EXPECT_TRUE(file.WriteChunk(Id("QVR4"), Block(data)));
            // An id already in the file is refused rather than replaced; the read below still
            // finds the first data.
            EXPECT_FALSE(file.WriteChunk(Id("QVR4"), Block("other")));
            EXPECT_TRUE(file.IsDirty());
            SDataBlock read;
            ASSERT_TRUE(file.ReadChunk(Id("QVR4"), read));
            EXPECT_EQ(Bytes(read), data);
            EXPECT_TRUE(file.Close());
            EXPECT_FALSE(file.Close());
        }
        const std::string after = ReadAll(path);
        // The form size leaves out its own 8-byte header and grows by 18: 8 for the new chunk's
        // header and 10 for its data. For the wave that is 44 - 8 + 18 = 54.
        const uint32_t formSize = uint32_t(before.size() - 8 + 18);
        EXPECT_EQ(after.substr(4, 4), isWave ? LE(formSize) : BE(formSize));
        EXPECT_EQ(after.size(), formSize + 8);
        EXPECT_EQ(after.substr(before.size()), "QVR4" + (isWave ? LE(10) : BE(10)) + data);
        // Apart from the size field, the original bytes stay as they were, form type included.
        EXPECT_EQ(after.substr(8, before.size() - 8), before.substr(8));
    }
    // The same size as a plain number, so a slip in the formula above can't hide.
    EXPECT_EQ(ReadAll(wave).substr(4, 4), LE(54));
}

TEST(SChunkFile, KeepsEveryChunkOnAnEvenOffset)
{
    TempTree tree;
    // A file whose last chunk lacks its pad byte: an odd-sized "note" chunk at the end.
    const std::string oddTail = MinimalWave() + "note" + LE(3) + "abc";
    std::string content = oddTail;
    // The 55 bytes give a form size of 47, which is odd because the pad byte is missing.
    content.replace(4, 4, LE(uint32_t(content.size() - 8)));
    const std::string path = tree.Write("odd.wav", content);
    {
        SChunkFile file;
        ASSERT_TRUE(file.Open(kFilePermReadWrite, Spec(path)));
        // Appending at offset 55 would put the chunk on an odd offset, so a zero byte has to go in
        // first. "odd1" then starts at 56 and, with its own pad byte, ends at 68, where "evn2"
        // starts.
        EXPECT_TRUE(file.WriteChunk(Id("odd1"), Block("xyz")));
        EXPECT_TRUE(file.WriteChunk(Id("evn2"), Block("1234")));
        SDataBlock read;
        ASSERT_TRUE(file.ReadChunk(Id("evn2"), read));
        EXPECT_EQ(Bytes(read), "1234");
        ASSERT_TRUE(file.ReadChunk(Id("note"), read));
        EXPECT_EQ(Bytes(read), "abc");
        // Checked while the file is still open, so the size in use must keep up with the writes
        // and not wait for the close.
        EXPECT_EQ(file.GetFormSize(), file.GetFileSize() - 8);
    }
    const std::string after = ReadAll(path);
    // Pad bytes are not counted in a chunk's own size, which stays 3 for "odd1", but they do count
    // in the form size: 80 bytes in all give 72.
    const std::string expected = oddTail + std::string(1, '\0') + "odd1" + LE(3) + "xyz" + std::string(1, '\0') + "evn2" + LE(4) + "1234";
    EXPECT_EQ(after.substr(8), expected.substr(8));
    EXPECT_EQ(after.substr(4, 4), LE(uint32_t(after.size() - 8)));
}

TEST(SChunkFile, RefusesWhatItMustNotWrite)
{
    TempTree tree;
    const std::string content = MinimalWave();
    const std::string path = tree.Write("a.wav", content);
    {
        SChunkFile file;
        ASSERT_TRUE(file.Open(kFilePermRead, Spec(path)));
        EXPECT_FALSE(file.WriteChunk(Id("QVR4"), Block("x")));
        EXPECT_FALSE(file.WriteXMPChunk(Block("<x/>")));
        SDataBlock read;
        EXPECT_TRUE(file.ReadChunk(Id("fmt "), read));
        EXPECT_EQ(read.GetSize(), 16u);
        EXPECT_FALSE(file.ReadChunk(Id("FMT "), read));
        EXPECT_TRUE(file.Close());
    }
    {
        SChunkFile file;
        ASSERT_TRUE(file.Open(kFilePermReadWrite, Spec(path)));
        // "fmt " is refused because the file already has one; the next two ids fail because an id
        // must be four characters long.
        EXPECT_FALSE(file.WriteChunk(Id("fmt "), Block("x")));
        EXPECT_FALSE(file.WriteChunk(Id("abc"), Block("x")));
        EXPECT_FALSE(file.WriteChunk(Id("abcde"), Block("x")));
        EXPECT_FALSE(file.IsDirty());
    }
    EXPECT_EQ(ReadAll(path), content);

    SChunkFile closed;
    SDataBlock read;
    EXPECT_FALSE(closed.ReadChunk(Id("fmt "), read));
    EXPECT_FALSE(closed.WriteChunk(Id("QVR4"), Block("x")));
}

TEST(SChunkFile, ChunkRunningPastTheEndIsNotFound)
{
    TempTree tree;
    // A "QVR4" chunk that claims far more data than the file holds.
    const std::string path = tree.Write("cut.wav", MinimalWave() + "QVR4" + LE(0x7fffffff) + "abcd");
    SChunkFile file;
    ASSERT_TRUE(file.Open(kFilePermReadWrite, Spec(path)));
    // Filled beforehand to show that a failed read empties the block instead of leaving old data
    // in it.
    SDataBlock read = Block("left over");
    EXPECT_FALSE(file.ReadChunk(Id("QVR4"), read));
    EXPECT_EQ(read.GetSize(), 0u);
    // The cut-off chunk doesn't count as present, so its id is still free to be written.
    EXPECT_TRUE(file.WriteChunk(Id("QVR4"), Block("new")));
}

TEST(SChunkFile, XmpChunkOfEachKind)
{
    TempTree tree;
    // The packet is 29 bytes long, an odd number, so both kinds of file need a pad byte after it.
    const std::string packet = "<?xpacket begin?><x:xmpmeta/>";
    const struct { const char* name; std::string content; std::string chunk; } cases[] = {
        {"a.wav", MinimalWave(), "_PMX" + LE(uint32_t(packet.size())) + packet + std::string(1, '\0')},
        {"a.aif", MinimalAiff(), "APPL" + BE(uint32_t(packet.size() + 4)) + "XMP " + packet + std::string(1, '\0')},
    };
    for (const auto& c : cases)
    {
        const std::string path = tree.Write(c.name, c.content);
        {
            SChunkFile file;
            ASSERT_TRUE(file.Open(kFilePermReadWrite, Spec(path)));
            EXPECT_TRUE(file.WriteXMPChunk(Block(packet)));
            EXPECT_FALSE(file.WriteXMPChunk(Block(packet)));
        }
        EXPECT_EQ(ReadAll(path).substr(c.content.size()), c.chunk) << c.name;
    }
}

TEST(SMarkerChunk, BuildsCuePointsAndLabels)
{
    SMarkerChunk markers;
    markers.AddMarker(0, Id("A"));
    markers.AddMarker(48000, Id("Bb"));
    EXPECT_EQ(SMarkerChunk::GetMarkerChunkId().GetStringRef(), u"cue ");
    EXPECT_EQ(SMarkerChunk::GetLabelChunkId().GetStringRef(), u"LIST");

    const std::string cue = Bytes(markers.GetFinalMarkerData());
    // A count, then 24 bytes for each marker: id, position, "data", two zeros and the sample
    // offset. Ids start at 1, and 4 + 2 * 24 makes the 52 bytes checked next.
    EXPECT_EQ(cue, LE(2) + LE(1) + LE(0) + "data" + LE(0) + LE(0) + LE(0) + LE(2) + LE(48000) + "data" + LE(0) + LE(0) + LE(48000));
    EXPECT_EQ(cue.size(), 52u);
    const std::string labels = Bytes(markers.GetFinalLabelData());
    // A label's size covers the 4-byte marker id, the name and its terminating zero: 6 for "A", 7
    // for "Bb". The odd one gets a pad byte that its size leaves out, so the total is 4 + 14 + 16
    // = 34.
    EXPECT_EQ(labels, "adtl" + ("labl" + LE(6) + LE(1) + std::string("A\0", 2)) + ("labl" + LE(7) + LE(2) + std::string("Bb\0\0", 4)));
    EXPECT_EQ(labels.size(), 34u);

    // A name without a Mac Roman form keeps its length as zero bytes; Mac Roman letters are kept.
    SMarkerChunk other;
    other.AddMarker(7, SString(std::u16string(u"\u65e5\u672c")));
    other.AddMarker(8, SString(std::u16string(u"\u00e9")));
    // The two Japanese characters become two zero bytes, followed by the terminator and a pad
    // byte; 0x8e is the Mac Roman code of the accented e.
    EXPECT_EQ(Bytes(other.GetFinalLabelData()).substr(4),
              "labl" + LE(7) + LE(1) + std::string(3, '\0') + std::string(1, '\0') + "labl" + LE(6) + LE(2) + std::string("\x8e\0", 2));
}

// Runs a tool and gives its output; empty when it cannot run or fails.
juce::String RunTool(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    // The output is read to its end before waiting, since a tool blocked on a full pipe would
    // never finish.
    const juce::String output = process.readAllProcessOutput();
    return process.waitForProcessToFinish(10000) && process.getExitCode() == 0 ? output.trim() : juce::String();
}

bool HaveTool(const char* name)
{
    const juce::StringArray folders = juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", "");
    // Relative PATH entries are passed over because juce::File expects an absolute path.
    for (const juce::String& folder : folders)
        if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile(name).existsAsFile())
            return true;
    return false;
}

// Writes one second of stereo 16-bit audio with the toolkit's writer for the format.
void WriteSound(juce::AudioFormat& format, const juce::File& file, int samples)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int i = 0; i < samples; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, 0.25f * std::sin(0.01f * float(i) + float(channel)));
    // The writer takes over the stream and completes the header when it is destroyed, so the file
    // is ready once this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 2, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, samples));
}

TEST(SChunkFile, ExportedFilesStillOpenInOtherAudioTools)
{
    TempTree tree;
    const int samples = 48000;
    const juce::File wave(tree.Path("export.wav"));
    const juce::File aiff(tree.Path("export.aif"));
    juce::WavAudioFormat waveFormat;
    juce::AiffAudioFormat aiffFormat;
    WriteSound(waveFormat, wave, samples);
    WriteSound(aiffFormat, aiff, samples);

    for (const juce::File& sound : {wave, aiff})
    {
        SChunkFile file;
        ASSERT_TRUE(file.Open(kFilePermReadWrite, Spec(sound.getFullPathName().toStdString())));
        EXPECT_TRUE(file.WriteChunk(Id("QVR4"), Block("<Project version=\"4\"/>")));
        EXPECT_TRUE(file.WriteXMPChunk(Block("<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/><?xpacket end=\"w\"?>")));
        // Markers go into the wave only, as "cue " and "LIST" are RIFF chunks.
        if (sound == wave)
        {
            SMarkerChunk markers;
            markers.AddMarker(0, Id("Intro"));
            markers.AddMarker(24000, Id("Hit"));
            ASSERT_TRUE(file.WriteChunk(SMarkerChunk::GetMarkerChunkId(), markers.GetFinalMarkerData()));
            ASSERT_TRUE(file.WriteChunk(SMarkerChunk::GetLabelChunkId(), markers.GetFinalLabelData()));
        }
        ASSERT_TRUE(file.Close());
        // An even length shows that the last chunk was padded where it needed to be.
        EXPECT_EQ(ReadAll(sound.getFullPathName().toStdString()).size() % 2, 0u);
    }

    // The toolkit's own reader sees the samples and the cue points with their labels.
    std::unique_ptr<juce::AudioFormatReader> reader(waveFormat.createReaderFor(new juce::FileInputStream(wave), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, samples);
    EXPECT_EQ(reader->metadataValues["NumCuePoints"], "2");
    // The reader numbers cues from zero, so Cue1 is the second marker, at 24000.
    EXPECT_EQ(reader->metadataValues["Cue1Offset"], "24000");
    EXPECT_EQ(reader->metadataValues["CueLabel0Text"], "Intro");
    EXPECT_EQ(reader->metadataValues["CueLabel1Text"], "Hit");
    std::unique_ptr<juce::AudioFormatReader> aiffReader(aiffFormat.createReaderFor(new juce::FileInputStream(aiff), true));
    ASSERT_NE(aiffReader, nullptr);
    EXPECT_EQ(aiffReader->lengthInSamples, samples);

    // Skipping here drops just the comparison with outside tools; the checks above have already
    // run.
    if (!HaveTool("sox") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "sox or ffprobe is not installed";
    for (const juce::File& sound : {wave, aiff})
    {
        const juce::String path = sound.getFullPathName();
        EXPECT_EQ(RunTool({"sox", "--i", "-s", path}), juce::String(samples)) << path;
        EXPECT_EQ(RunTool({"sox", "--i", "-r", path}), "48000") << path;
        // "csv=p=0" leaves out the section name, so the output is the bare rate and channel count.
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels", "-of", "csv=p=0", path}),
                  "48000,2") << path;
    }
}
} // namespace
