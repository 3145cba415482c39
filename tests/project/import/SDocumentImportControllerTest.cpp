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
} // namespace
} // namespace importing
