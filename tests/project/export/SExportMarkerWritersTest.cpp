/*
 * Checks the ways of handing markers to other programs: XMP data and cue chunks inside a sound
 * file, and FCPX documents and Avid lists beside it. Most tests write the same set of markers
 * through one writer and read the result back, with the chunk reader, libxml2, the audio toolkit,
 * or exiftool and ffprobe where they are installed. Others cover empty sets, files that are no
 * sound, and names already taken by a file of the user. The expected numbers differ between
 * formats, since each turns seconds into samples or frames in its own way.
 */
#include "project/export/SExportMarkerWriters.h"

#include <unistd.h>

#include <filesystem>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "foundation/chunks/SChunkFile.h"
#include "foundation/types/SDataBlock.h"
#include "project/ProjectFixture.h"
#include "project/export/SExportSettings.h"
#include "support/AudioFixture.h"
#include "support/ExternalTool.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace export_marker_writers_test
{
using namespace SExportMarkerNames;

// Gives the tests sound files in a temporary folder, one common marker set and export settings.
// Files made by one test are found again by name through m_Tree.
class SExportMarkerWritersTest : public ProjectFixture
{
protected:
    // One second of quiet stereo sound.
    SFileSpec Sound(const std::string& name, AudioFileKind kind)
    {
        const std::string path = m_Tree.Path(name);
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(WriteAudioFile(path, kind, 48000, 2, 48000, [](long, int) { return 0.0f; }));
        return SFileSpec::FromNativePath(path);
    }

    // The markers of every kind; a downbeat and a beat fall on fractions of a sample.
    static SExportMarkerSet AllKinds()
    {
        // At 48000 samples per second the downbeat falls on 2.0000104 * 48000 = 96000.4992, which
        // shows whether a writer rounds up (96001) or not (96000). The cue edge appears twice, so
        // names may repeat within a set.
        return {{0.0, eCueEdge}, {0.5, eSection}, {1.25, eBlock}, {2.0000104, eDownbeat}, {2.5, eBeat}, {3.75, eCueEdge}};
    }

    // Each test runs on a new fixture object, so a test may change these settings without
    // affecting another.
    SExportSettings m_Settings;
};

TEST_F(SExportMarkerWritersTest, XmpMarkersReadBackInExiftool)
{
    const SFileSpec aiff = Sound("x.aiff", AudioFileKind::Aiff);
    // The AIFF half needs no outside tool and therefore comes before the skip below. In an AIFF
    // the XMP data sits in an APPL chunk that begins with the four characters "XMP ".
    ASSERT_TRUE(SExportMarkerWriters::EmbedXMPMarkers(aiff, AllKinds(), m_Settings));
    SChunkFile chunks;
    ASSERT_TRUE(chunks.Open(kFilePermRead, aiff));
    SDataBlock appl;
    ASSERT_TRUE(chunks.ReadChunk(SString(u"APPL"), appl));
    EXPECT_EQ(std::string(static_cast<const char*>(appl.GetPtr()), 4), "XMP ");

    if (!HaveTool("exiftool"))
        GTEST_SKIP() << "exiftool is not installed";
    const SFileSpec wav = Sound("x.wav", AudioFileKind::Wav);
    m_Settings.m_eQuality = SExportSettings::eQuality44k; // the marker rate follows the quality
    ASSERT_TRUE(SExportMarkerWriters::EmbedXMPMarkers(wav, AllKinds(), m_Settings));
    const juce::var json = juce::JSON::parse(RunTool({"exiftool", "-j", "-struct", "-XMP-xmpDM:Tracks", wav.GetNativePath()}));
    const juce::var track = json[0]["Tracks"][0];
    EXPECT_EQ(track["FrameRate"].toString(), "f44100");
    const juce::Array<juce::var>* markers = track["Markers"].getArray();
    ASSERT_NE(markers, nullptr);
    // An ASSERT, as the loop below reads six entries.
    ASSERT_EQ(markers->size(), 6);
    const char* names[] = {"Cue", "Section", "Block", "Downbeat", "Beat", "Cue"};
    // Counted at 44100 per second although the sound file has 48000: 0.5 s gives 22050 and 3.75 s
    // gives 165375. The downbeat at 88200.46 becomes 88200, so it is not rounded up here.
    const int frames[] = {0, 22050, 55125, 88200, 110250, 165375};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ((*markers)[i]["Name"].toString(), names[i]) << i;
        EXPECT_EQ(static_cast<int>((*markers)[i]["StartTime"]), frames[i]) << i;
    }
}

TEST_F(SExportMarkerWritersTest, AnEmptySetLeavesTheFileAloneAndAFileThatIsNoSoundFails)
{
    const SFileSpec wav = Sound("e.wav", AudioFileKind::Wav);
    const std::string before = TempTree::Read(wav.GetNativePath());
    // With no markers the three writers report success and do nothing: the bytes of the sound stay
    // the same and no Avid list appears beside it.
    EXPECT_TRUE(SExportMarkerWriters::EmbedXMPMarkers(wav, {}, m_Settings));
    EXPECT_TRUE(SExportMarkerWriters::EmbedChunkMarkers(wav, {}, m_Settings));
    EXPECT_TRUE(SExportMarkerWriters::ExportMarkersToAvid(wav, {}, m_Settings));
    EXPECT_EQ(TempTree::Read(wav.GetNativePath()), before);
    EXPECT_FALSE(SExportMarkerWriters::AvidFileFor(wav).Exists());

    // The extension says WAVE but the contents do not. Both writers have to notice this before
    // they change anything, so the text is compared after the failures.
    const SFileSpec text = SFileSpec::FromNativePath(m_Tree.Write("t.wav", "not a sound file"));
    EXPECT_FALSE(SExportMarkerWriters::EmbedXMPMarkers(text, AllKinds(), m_Settings));
    EXPECT_FALSE(SExportMarkerWriters::EmbedChunkMarkers(text, AllKinds(), m_Settings));
    EXPECT_EQ(TempTree::Read(text.GetNativePath()), "not a sound file");
}

// The cue points and labels of a file, read with our chunk reader.
std::vector<std::pair<uint32_t, std::string>> ReadCues(const SFileSpec& file)
{
    SChunkFile chunks;
    SDataBlock cue, list;
    // A file that cannot be opened or lacks one of the two chunks gives an empty list, which the
    // caller's comparison then reports.
    if (!chunks.Open(kFilePermRead, file) || !chunks.ReadChunk(SString(u"cue "), cue) || !chunks.ReadChunk(SString(u"LIST"), list))
        return {};
    // Reads a 32-bit little-endian number byte by byte, so neither alignment nor the byte order of
    // the machine matters. It does not check the size: the caller must keep at + 4 within the
    // block.
    auto word = [](const SDataBlock& block, std::size_t at) {
        const auto* b = static_cast<const unsigned char*>(block.GetPtr()) + at;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    };
    std::vector<std::pair<uint32_t, std::string>> cues;
    // The chunk starts with the number of cues, followed by records of 24 bytes whose last four
    // hold the sample position. For the second record that is byte 4 + 24 + 20 = 48.
    for (uint32_t i = 0; i < word(cue, 0); ++i)
        cues.emplace_back(word(cue, 4 + 24 * i + 20), std::string());
    // The first four bytes name the type of the list and are stepped over. Each entry then has a
    // name, a size, the id of its cue and the text, and the condition keeps the first three within
    // the block.
    for (std::size_t at = 4; at + 12 <= list.GetSize();)
    {
        const uint32_t size = word(list, at + 4);
        const uint32_t id = word(list, at + 8);
        // Cue ids count from 1, so id 1 labels the first cue. An id outside the list is passed
        // over instead of writing beyond the vector.
        if (id >= 1 && id <= cues.size())
            cues[id - 1].second = std::string(static_cast<const char*>(list.GetPtr()) + at + 12);
        // Entries are padded to an even length. "Beat" with its closing zero and the id takes 9
        // bytes, so the next entry starts 8 + 9 + 1 = 18 bytes further on.
        at += 8 + size + (size & 1);
    }
    return cues;
}

TEST_F(SExportMarkerWritersTest, CuePointsAndLabelsReadBack)
{
    // The cue points round up: the downbeat at 96000.4992 lands on 96001. Its label ends with a
    // space, which belongs to the expected text.
    const std::vector<std::pair<uint32_t, std::string>> expected{
        {0, "Cue"}, {24000, "Section"}, {60000, "Block"}, {96001, "Downbeat "}, {120000, "Beat"}, {180000, "Cue"}};
    for (const auto& [name, kind] : {std::pair{"c.wav", AudioFileKind::Wav}, std::pair{"c.aiff", AudioFileKind::Aiff}})
    {
        const SFileSpec sound = Sound(name, kind);
        ASSERT_TRUE(SExportMarkerWriters::EmbedChunkMarkers(sound, AllKinds(), m_Settings)) << name;
        // The WAVE and the AIFF are read by the same code and must give the same list, so the
        // chunks have the same layout and byte order in both.
        EXPECT_EQ(ReadCues(sound), expected) << name;
    }

    // Other readers: the toolkit reads the AIFF's own marker chunk, ffprobe the WAVE cue list.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> aiff(formats.createReaderFor(juce::File(m_Tree.Path("c.aiff"))));
    ASSERT_NE(aiff, nullptr);
    // Adding chunks must not touch the sound: the one second at 48000 samples is still there in
    // full.
    EXPECT_EQ(aiff->lengthInSamples, 48000) << "the sound is unchanged";
    EXPECT_EQ(aiff->metadataValues["NumCuePoints"], "6");
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(aiff->metadataValues["Cue" + juce::String(i) + "Offset"], juce::String(expected[i].first)) << i;
        // The expected label is trimmed because the text of the downbeat comes back from this
        // reader without its closing space.
        EXPECT_EQ(aiff->metadataValues["CueLabel" + juce::String(i) + "Text"], juce::String(expected[i].second).trimEnd()) << i;
    }
    if (!HaveTool("ffprobe"))
        GTEST_SKIP() << "ffprobe is not installed";
    // ffprobe prints one chapter per line as start and title, for example "24000,Section". The
    // start is expected to equal the sample position.
    const juce::StringArray chapters = juce::StringArray::fromLines(RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "chapter=start:chapter_tags=title", "-of", "csv=p=0", m_Tree.Path("c.wav")}));
    ASSERT_EQ(chapters.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(chapters[i], juce::String(expected[i].first) + "," + juce::String(expected[i].second)) << i;
}

TEST_F(SExportMarkerWritersTest, TheFcpxDocumentHasTheStructureFinalCutReads)
{
    // Folder and file name hold a space, #, ü, % and brackets, to test the escaping in the address
    // of the asset. The sound itself is never written; the export needs only its path.
    const SFileSpec sound = SFileSpec::FromNativePath(m_Tree.Folder("Spot #1 ü") + "/Mix 50% [v2].wav");
    SExportMarkerWriters::FCPXDocumentInfo info;
    info.libraryLocation = SString(u"/home/me/Tunewright Music.fcpbundle");
    info.eventName = SString(u"2024-05-06 07.08.09");
    ASSERT_TRUE(SExportMarkerWriters::ExportMarkersToFCPXXML(sound, AllKinds(), m_Settings, info));
    const std::string text = TempTree::Read(SExportMarkerWriters::FCPXFileFor(sound).GetNativePath());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.4\">", 0), 0u) << text;

    // Blank text between elements is dropped, which the checks below rely on where they step with
    // `next` from one element to its neighbour. The parser is also kept from loading anything over
    // the network.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    ASSERT_NE(doc, nullptr);
    // xmlGetProp() returns a copy that has to be freed here. A missing attribute reads as
    // "(none)", so it cannot be mistaken for an empty one.
    auto attr = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "(none)";
        xmlFree(value);
        return out;
    };
    // Lists the child elements in document order, so the comparisons check the order as well as
    // the names.
    auto names = [](xmlNodePtr parent) {
        std::vector<std::string> out;
        for (xmlNodePtr c = parent->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                out.emplace_back(reinterpret_cast<const char*>(c->name));
        return out;
    };
    xmlNodePtr root = xmlDocGetRootElement(doc);
    EXPECT_EQ(names(root), (std::vector<std::string>{"import-options", "resources", "library"}));
    xmlNodePtr option = xmlFirstElementChild(xmlFirstElementChild(root));
    EXPECT_EQ(attr(option, "key"), "library location");
    EXPECT_EQ(attr(option, "value"), "/home/me/Tunewright Music.fcpbundle");
    // The element after import-options is resources, and its last child is the asset.
    xmlNodePtr asset = xmlLastElementChild(xmlFirstElementChild(root)->next);
    EXPECT_EQ(attr(asset, "name"), "Mix 50% [v2]");
    // Each reserved character becomes a percent code: the space %20, # %23, % itself %25. The ü is
    // written as its two UTF-8 bytes, %C3%BC.
    EXPECT_EQ(attr(asset, "src"), "file://" + m_Tree.Root().string() + "/Spot%20%231%20%C3%BC/Mix%2050%25%20%5Bv2%5D.wav");
    // The last marker lies at 3.75 s: 180000 samples exactly, not one more.
    EXPECT_EQ(attr(asset, "duration"), "180000/48000s");
    EXPECT_EQ(attr(asset, "audioRate"), "48000");
    xmlNodePtr event = xmlFirstElementChild(xmlLastElementChild(root));
    EXPECT_EQ(attr(event, "name"), "2024-05-06 07.08.09");
    xmlNodePtr clip = xmlFirstElementChild(event);
    EXPECT_EQ(names(clip), (std::vector<std::string>{"audio", "keyword", "marker", "marker", "marker", "marker", "marker", "marker"}));
    std::vector<std::string> starts, values;
    // The first two children are the audio and the keyword; two steps lead past them to the first
    // marker.
    for (xmlNodePtr m = xmlFirstElementChild(clip)->next->next; m != nullptr; m = xmlNextElementSibling(m))
    {
        starts.push_back(attr(m, "start"));
        values.push_back(attr(m, "value"));
        EXPECT_EQ(attr(m, "duration"), "1/48000s");
    }
    // Starts are not rounded up: the downbeat at 96000.4992 stays at 96000 here, while the cue
    // chunks place it at 96001.
    EXPECT_EQ(starts, (std::vector<std::string>{"0/48000s", "24000/48000s", "60000/48000s", "96000/48000s", "120000/48000s", "180000/48000s"}));
    EXPECT_EQ(values, (std::vector<std::string>{"Cue", "Section", "Block", "Downbeat", "Beat", "Cue"}));
    xmlFreeDoc(doc);
}

TEST_F(SExportMarkerWritersTest, FcpxDurationsRoundUpAndAnEmptySetStillWritesTheDocument)
{
    const SFileSpec sound = m_Tree.Spec("m.wav");
    struct Case { SExportMarkerSet markers; const char* duration; };
    const Case cases[] = {
        {{}, "0/48000s"},
        {{{2.0000104, eDownbeat}}, "96001/48000s"}, // 96000.5 samples: the last half sample counts
        {{{0.1, eBeat}}, "4800/48000s"},            // a product a rounding error above 4800
    };
    for (const Case& c : cases)
    {
        // The sound need not exist for this. Only its name is used, and "m.wav" gives the clip
        // name "m".
        const std::string text = SExportMarkerWriters::MakeFCPXDocument(sound, c.markers, m_Settings, {});
        EXPECT_NE(text.find(std::string("<clip name=\"m\" duration=\"") + c.duration + "\""), std::string::npos) << text;
    }
    // Unlike the Avid export, which writes no file for an empty set, this one still writes a
    // document, only without marker elements.
    EXPECT_TRUE(SExportMarkerWriters::ExportMarkersToFCPXXML(sound, {}, m_Settings, {}));
    EXPECT_EQ(TempTree::Read(m_Tree.Path("m.fcpxml")).find("<marker"), std::string::npos);
}

TEST_F(SExportMarkerWritersTest, AvidListsHoldOneRecordPerLine)
{
    const SFileSpec sound = m_Tree.Spec("a.wav");
    const SExportMarkerSet markers{{0.0, eCueEdge}, {61.5, eDownbeat}};
    ASSERT_TRUE(SExportMarkerWriters::ExportMarkersToAvid(sound, markers, m_Settings));
    // One record per line with tabs between its fields. The time counts 30 frames per second, so
    // 61.5 s becomes 1 minute, 1 second and 15 frames.
    EXPECT_EQ(TempTree::Read(m_Tree.Path("a.txt")),
              "user\t00:00:00:00\tV1\tred\tCue\t1\nuser\t00:01:01:15\tV1\tred\tDownbeat\t1\n");
    m_Settings.m_bMarkersFromZero = false; // the Curator's own export: one hour later
    ASSERT_TRUE(SExportMarkerWriters::ExportMarkersToAvid(sound, markers, m_Settings));
    EXPECT_EQ(TempTree::Read(m_Tree.Path("a.txt")),
              "user\t01:00:00:00\tV1\tred\tCue\t1\nuser\t01:01:01:15\tV1\tred\tDownbeat\t1\n");
    // Tabs separate fields and line ends separate records, so a name containing them would break
    // the list. Each becomes one space, and a CR LF pair counts as a single line end.
    EXPECT_EQ(Str(SExportMarkerWriters::AvidMarkerName(SString(u"a\tb\r\nc\nd\re"))), "a b c d e");
}
// A marker file beside the sound replaces only a file this program wrote: a file of that name
// that is the user's own (notes, another program's document, a link) stays as it was, and the
// markers take the first free name, or the first of those names that holds one of ours.
TEST_F(SExportMarkerWritersTest, AMarkerFileReplacesOnlyAFileThisProgramWrote)
{
    const SFileSpec sound = m_Tree.Spec("notes.wav");
    const SExportMarkerSet markers{{0.0, eCueEdge}, {61.5, eDownbeat}};
    // Exactly what the export writes for the markers above, so the same text serves as an existing
    // list of ours and as the expected result.
    const std::string ourList = "user\t00:00:00:00\tV1\tred\tCue\t1\nuser\t00:01:01:15\tV1\tred\tDownbeat\t1\n";
    // The file the link case points to. It is read again after every case to show that no export
    // wrote through the link.
    m_Tree.Write("elsewhere/secret", "the user's");
    struct Case
    {
        const char* what;
        const char* extension;
        std::string existing; // empty: a link to the user's file
        bool ours;
    };
    // The second row has the layout of our lists but a marker name and colour that our lists here
    // do not use, so the layout alone does not make a file ours. The last row holds only a beat,
    // so a "Downbeat" found afterwards proves that the document was replaced.
    const Case cases[] = {
        {"the user's notes", "txt", "Call the editor about reel 2.\n", false},
        {"a list of another program, with its own names", "txt", "user\t00:00:01:00\tV1\tblue\tDialogue\t1\n", false},
        {"a list this program wrote", "txt", ourList, true},
        {"a link", "txt", "", false},
        {"another program's FCPX document", "fcpxml", "<?xml version=\"1.0\"?>\n<fcpxml version=\"1.4\"><library/></fcpxml>\n", false},
        {"an FCPX document this program wrote", "fcpxml",
         SExportMarkerWriters::MakeFCPXDocument(sound, {{0.5, eBeat}}, m_Settings, {}), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string own = m_Tree.Path(std::string("notes.") + c.extension);
        const std::string second = m_Tree.Path(std::string("notes(2).") + c.extension);
        if (c.existing.empty())
            ASSERT_EQ(::symlink(m_Tree.Path("elsewhere/secret").c_str(), own.c_str()), 0);
        else
            m_Tree.Write(std::string("notes.") + c.extension, c.existing);
        const bool fcpx = std::string(c.extension) == "fcpxml";
        // The first round has to choose a name, the second meets the file written by the first. It
        // must replace that file and not move on to notes(3).
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(fcpx ? SExportMarkerWriters::ExportMarkersToFCPXXML(sound, markers, m_Settings, {})
                             : SExportMarkerWriters::ExportMarkersToAvid(sound, markers, m_Settings));
            // Our own file is replaced in place; beside a file of the user the markers go to
            // notes(2).
            const std::string written = TempTree::Read(c.ours ? own : second);
            EXPECT_TRUE(fcpx ? written.find("value=\"Downbeat\"") != std::string::npos : written == ourList) << written;
            if (!c.ours)
            {
                // For the link this reads the file it points to, whose text must also be
                // unchanged.
                EXPECT_EQ(TempTree::Read(own), c.existing.empty() ? "the user's" : c.existing) << "the user's file stays";
            }
            // The next export finds its own file under the new name and replaces it.
            EXPECT_FALSE(TempTree::Exists(m_Tree.Path(std::string("notes(3).") + c.extension)));
        }
        EXPECT_EQ(TempTree::Exists(second), !c.ours);
        EXPECT_EQ(TempTree::Read(m_Tree.Path("elsewhere/secret")), "the user's");
        // The cases share these names, so both are cleared for the next one. Removing a link
        // deletes the link itself and not the file it points to, and a name that does not exist is
        // no error.
        std::filesystem::remove(own);
        std::filesystem::remove(second);
    }
}
} // namespace

} // namespace export_marker_writers_test
