#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "project/import/FcpxDocuments.h"
#include "project/import/ImportFixture.h"

namespace importing
{
namespace
{
class SDocumentImportControllerTest : public ImportTest
{
protected:
    RecordingHostLinks m_Links;
};

TEST_F(SDocumentImportControllerTest, WithBothFlagsTheAvidOutcomeIsTheResult)
{
    // An FCPX document named .txt: the FCPX family imports it first, then the Avid list
    // reading of the same file finds no marker record.
    const SFileSpec file = Write("both.txt", fcpx::kVersion13);
    EXPECT_EQ(Import(file, SImporterBase::kFlagFCPX | SImporterBase::kFlagAvid), SDocumentImportController::kErrImportFailed);
    EXPECT_FALSE(m_Links.calls.empty()) << "the FCPX import ran first";
    // With 0x8 alone the same file imports.
    EXPECT_EQ(Import(file, SImporterBase::kFlagFCPX), 0);
    EXPECT_EQ(m_SaveType, SProjectData::eSaveTypeFCPX);
}

TEST_F(SDocumentImportControllerTest, AFileNoFamilyTakesIsNotRecognized)
{
    for (std::uint32_t flags : {0u, 0x1u, 0x4u, 0x5u})
        EXPECT_EQ(Import(Write("list.txt", "ed\t00:00:05:00\tV1\tred\tMarker\t1\n"), flags),
                  SDocumentImportController::kErrNotRecognized)
            << flags;
}

// The project file's open hands editor files to the controller and keeps its result.
TEST_F(SDocumentImportControllerTest, TheProjectOpenRoutesEditorFilesHere)
{
    SRunModeInfo silent;
    silent.m_bSilent = true;
    const struct
    {
        const char* name;
        std::string text;
        std::uint32_t flags;
        int code;
        SProjectData::eProjectSaveType saveType;
    } cases[] = {
        {"Harbour.fcpxml", fcpx::kVersion13, 0, 0, SProjectData::eSaveTypeFCPX},
        {"edit.xml", fcpx::kVersion13, 0, -8, SProjectData::eSaveTypeNone},
        {"edit.xml", fcpx::kVersion13, 0x8, 0, SProjectData::eSaveTypeFCPX},
        {"anything.seq", fcpx::kVersion13, 0x8, 0, SProjectData::eSaveTypeFCPX},
        {"v19.fcpxml", fcpx::LibraryDocument("1.9"), 0, -8, SProjectData::eSaveTypeNone},
        {"list.txt", "ed\t00:00:05:00\tV1\tred\tMarker\t1\n", 0x10, 0, SProjectData::eSaveTypeAvidMarkers},
        {"notes.txt", "no markers here\n", 0x10, -10, SProjectData::eSaveTypeNone},
        {"both.seq", "<Project version=\"101\"/>", 0x5, -8, SProjectData::eSaveTypeNone},
    };
    for (const auto& c : cases)
    {
        SProjectData document;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        EXPECT_EQ(document.Open(Write(c.name, c.text), SBitFlags(c.flags), saveType, &silent, nullptr), c.code) << c.name;
        EXPECT_EQ(saveType, c.saveType) << c.name;
        EXPECT_FALSE(document.GetProjectFile().IsValid()) << c.name << ": an import has no project file";
    }
}
/** The bytes this process has read through system calls so far (rchar of /proc/self/io). */
long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

/** An FCPX document of the given version with n placeholders on lanes 1 and 2. */
std::string PlaceholderDocument(const std::string& version, int n)
{
    std::ostringstream out;
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<fcpxml version=")" << version << R"(">
    <resources>
        <effect id="r2" name="Tunewright Music Placeholder" uid="placeholder.motn"/>
    </resources>
    <library><event name="Day 1"><project name="Many">
        <sequence duration="100000s"><spine><gap name="Gap" offset="0s" start="0s" duration="100000s">
)";
    for (int i = 0; i < n; ++i)
        out << "            <video ref=\"r2\" lane=\"" << (i % 2) + 1 << "\" offset=\"" << i * 10 << "s\" name=\"Cue "
            << i << "\" duration=\"8s\"/>\n";
    out << "        </gap></spine></sequence>\n    </project></event></library>\n</fcpxml>\n";
    return out.str();
}

// The version classes are tried in turn on one parse of the file: a 1.8 document, which the
// 1.3 and 1.4 classes refuse, is read from disk once.
TEST_F(SDocumentImportControllerTest, TheVersionClassesShareOneParse)
{
    const std::string text = PlaceholderDocument("1.8", 4000);
    ASSERT_GT(text.size(), 300000u);
    const SFileSpec file = Write("many.fcpxml", text);
    const long long before = BytesReadSoFar();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    ASSERT_EQ(Import(file, 0), 0);
    const long long read = BytesReadSoFar() - before;
    EXPECT_GE(read, static_cast<long long>(text.size()));
    EXPECT_LT(read, static_cast<long long>(text.size() + text.size() / 2)) << "the document was read more than once";
    EXPECT_EQ(Markers().size(), 8000u);
}

// An import changes thousands of elements: they announce nothing one by one. The queue holds a
// few messages afterwards, and delivering them tells the listeners once that the project changed.
TEST_F(SDocumentImportControllerTest, AnImportQueuesNoMessagePerElement)
{
    std::string list;
    for (int i = 0; i < 3000; ++i)
    {
        char line[64];
        std::snprintf(line, sizeof line, "ed\t00:%02d:%02d:%02d\tV1\tred\tM%d\t1\n", i / 1800, i / 30 % 60, i % 30, i);
        list += line;
    }
    const struct
    {
        const char* name;
        std::string text;
        std::uint32_t flags;
        size_t markers;
    } cases[] = {{"list.txt", list, SImporterBase::kFlagAvid, 3000},
                 {"many.fcpxml", PlaceholderDocument("1.5", 1500), 0, 3000}};
    for (const auto& c : cases)
    {
        SProjectData project;
        RecordingListener listener;
        Flush();
        listener.m_Seen.clear();
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        ASSERT_EQ(SDocumentImportController::Get()->Import(Write(c.name, c.text), SBitFlags(c.flags), project, saveType), 0)
            << c.name;
        EXPECT_LT(SBroadcast::Get()->GetQueueCount(), 10u) << c.name;
        EXPECT_EQ(Markers(project).size(), c.markers) << c.name;
        Flush();
        const auto changed = std::count_if(listener.m_Seen.begin(), listener.m_Seen.end(), [&](const SBroadcastMessage& m) {
            return m.m_Message == kMsgDocumentChanged && m.m_pParam1 == static_cast<SChanges*>(&project);
        });
        EXPECT_EQ(changed, 1) << c.name << ": the project announces its new content";
    }

    // The placeholders have their lengths at once, with no change handler left to finish them.
    SProjectData project;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    ASSERT_EQ(SDocumentImportController::Get()->Import(Write("two.fcpxml", PlaceholderDocument("1.6", 2)), SBitFlags(0),
                                                       project, saveType),
              0);
    const std::vector<std::pair<std::string, std::vector<Piece>>> tracks = {{"Track 2", {{"Cue 1", 10.0, 8.0}}},
                                                                            {"Track 1", {{"Cue 0", 0.0, 8.0}}}};
    EXPECT_EQ(AudioTracks(project), tracks);
    Flush();
    EXPECT_EQ(AudioTracks(project), tracks);
}

// What is no regular file is never opened: a FIFO would block the reader until a writer came.
TEST_F(SDocumentImportControllerTest, AFifoIsNeverOpened)
{
    for (const auto& [name, flags] : {std::pair<const char*, std::uint32_t>{"pipe.fcpxml", 0},
                                      std::pair<const char*, std::uint32_t>{"pipe.txt", SImporterBase::kFlagAvid}})
    {
        const std::string path = m_Tree.Folder("files") + "/" + name;
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        EXPECT_EQ(Import(SFileSpec::FromNativePath(path), flags), SDocumentImportController::kErrNotRecognized) << name;
    }
}
} // namespace
} // namespace importing
