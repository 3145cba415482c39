// The timeline document's project keeps its tracks' view settings through a project file; a
// plain project reads the same file without them.
#include "app/controllers/ControllerFixture.h"

#include "sequence/tracks/SViewExtras.h"

namespace
{
using DocumentDataTest = ControllerTest;
} // namespace

// Writes one file from a timeline document and reads it twice, as a timeline document and as a
// plain project, so that only the reading side differs.
TEST_F(DocumentDataTest, ViewSettingsTravelThroughTheProjectFileOfATimelineDocumentOnly)
{
    const SFileSpec file = m_Tree.Spec("view.seq");
    // Lives outside the blocks so that the text can be compared after the document that produced
    // it has been destroyed.
    std::string saved;
    {
        SDocumentData document;
        auto* root = dynamic_cast<SViewExtras*>(document.GetRootTrack()->GetViewExtras());
        ASSERT_NE(root, nullptr) << "a timeline document's tracks carry view settings";
        root->SetProjectZoom(60);
        root->SetProjectEnd(120.0);
        std::shared_ptr<SSeqTrack> track = AddTrack(document);
        auto* lane = dynamic_cast<SViewExtras*>(track->GetViewExtras());
        ASSERT_NE(lane, nullptr);
        lane->SetExpandTrack(SViewExtras::kExpandExpanded);
        lane->SetShowVolume(true);
        // Delivers the waiting messages before the save, so that the file and the text taken next
        // describe the same settled state.
        Flush();
        ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
        saved = Xml(document);
    }
    {
        SDocumentData reopened;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        ASSERT_EQ(reopened.Open(file, SBitFlags(0), type, nullptr, nullptr), 0);
        Flush();
        auto* root = dynamic_cast<SViewExtras*>(reopened.GetRootTrack()->GetViewExtras());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetProjectZoom(), 60u);
        EXPECT_DOUBLE_EQ(root->GetProjectEnd(), 120.0);
        // The added track was appended, so it is the last child after loading too.
        auto* lane = dynamic_cast<SViewExtras*>(reopened.GetRootTrack()->GetChildTrackList().back()->GetViewExtras());
        ASSERT_NE(lane, nullptr);
        EXPECT_EQ(lane->GetExpandTrack(), static_cast<std::uint32_t>(SViewExtras::kExpandExpanded));
        EXPECT_TRUE(lane->GetShowVolume());
        // Pan was not switched on before the save, unlike volume, so this catches a mix-up of the
        // two settings.
        EXPECT_FALSE(lane->GetShowPan());
        // Comparing the full text also covers what the single checks above leave out.
        EXPECT_EQ(Xml(reopened), saved) << "the whole file as it was saved";
    }
    // Opening must succeed here as well: the settings in the file are no error for a project
    // without view extras.
    SProjectData plain;
    SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
    ASSERT_EQ(plain.Open(file, SBitFlags(0), type, nullptr, nullptr), 0);
    Flush();
    EXPECT_EQ(plain.GetRootTrack()->GetViewExtras(), nullptr) << "a plain project skips the settings";
}
