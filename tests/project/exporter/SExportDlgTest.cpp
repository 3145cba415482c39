// The export dialogs: opened through the toolkit's modal run (answered here as a user would
// answer them), their controls driven on the message thread, the export record read after
// they closed, and a picture of each as its window shows it.
#include <functional>

#include "project/export/SExportSettings.h"
#include "project/exporter/ExportFixture.h"
#include "project/exporter/SExportController.h"
#include "project/exporter/SExportCutVideoDlg.h"
#include "project/exporter/SExportDlg.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/look/SImage.h"

namespace exporttest
{
namespace
{
// False on a machine without a screen, where JUCE has no primary display. CheckWindow then skips
// the window's bounds and title, while the picture's size is checked either way.
bool HasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Selects the entry and runs the box's listeners before returning, so a test may read the record
// or the details text on the next line. With an asynchronous notification it would still see the
// old values.
void Pick(juce::ComboBox& box, int id)
{
    box.setSelectedId(id, juce::sendNotificationSync);
}

// Fixture for tests that open a dialog modally. A test first hands Answer a function, then shows
// the dialog; the function runs inside that call, checks and drives the controls, and the test
// reads the record and calls CheckWindow once the dialog has closed.
class SExportDlgTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The controller is built from the raw project pointer, so the base SetUp must have filled
        // m_pProject first.
        m_Controller = std::make_unique<SExportController>(m_pProject.get(), m_Engines);
    }
    // Undoes the set-up in reverse: the controller and the block are released while the project
    // they belong to still exists, and the base fixture goes last.
    void TearDown() override
    {
        // The installed answerer holds this fixture's address, so it must not outlive the test.
        SCrossPlatformDlg::SetAnswerer(nullptr);
        // Runs the message loop for 20 ms so that messages the dialogs left behind are delivered
        // while the controller and the block are still there.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        m_Controller.reset();
        m_Block.reset();
        SImage::Destroy();
        ExportTest::TearDown();
    }

    /** Answers the next dialog with the function, after noting its window and taking its picture. */
    template <typename Dialog> void Answer(std::function<int(Dialog&)> answer)
    {
        // The function is captured by value because it runs after Answer has returned. What the
        // tests capture by reference in it must live until the dialog closes, which holds as they
        // show the dialog in the same scope.
        SCrossPlatformDlg::SetAnswerer([this, answer](juce::Component& content) {
            auto* dialog = dynamic_cast<Dialog*>(&content);
            EXPECT_NE(dialog, nullptr);
            // EXPECT_NE only records the failure and carries on, so this return guards the
            // dereference below. A dialog of the wrong type is not counted either, and CheckWindow
            // then fails on m_Opened.
            if (dialog == nullptr)
                return 0;
            ++m_Opened;
            // The window's name and bounds can be read only while the dialog is open. Without a
            // DialogWindow around the content both members keep their former values.
            if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
            {
                m_Window = window->getLocalBounds();
                m_Title = window->getName().toStdString();
            }
            return answer(*dialog);
        });
    }

    // Puts one block on the timeline from a 4 s file, ending at 3 s, which is where the length
    // (00:03:00) in the details text comes from.
    void OneBlock(bool selected)
    {
        m_Block = Place(UserSound("take.wav", 4.0), 1.0, 3.0);
        m_Block->SetSelected(selected);
        Flush();
    }

    void CheckWindow(int width, int height, const char* title)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_EQ(m_Opened, 1);
        EXPECT_EQ(m_Picture.getWidth(), width);
        EXPECT_EQ(m_Picture.getHeight(), height);
        if (HasDisplay())
        {
            EXPECT_EQ(m_Window, juce::Rectangle<int>(0, 0, width, height)) << "the window's inside is the layout";
            EXPECT_EQ(m_Title, title);
        }
    }

    std::unique_ptr<SExportController> m_Controller;
    SElementPtr m_Block;
    int m_Opened = 0;
    std::string m_Title;
    juce::Rectangle<int> m_Window;
    // Filled by each test's own function, which thereby chooses the moment shown: before it
    // changes any control.
    juce::Image m_Picture;
};

// The combo ids are the record's values plus one: type 1 shows as id 2, and picking id 5 stores
// type 4. The dialog corrects the record as it opens, so the fallback from 3 to 1 is already
// visible when the answer function starts.
TEST_F(SExportDlgTest, WithoutVideoSelectionOrMarkersRowTheDialogFallsBackAndWritesTheRecord)
{
    ProgramLook look;
    OneBlock(false);
    SExportSettings settings;
    settings.m_lExportType = 3;                       // current selection, but nothing is selected
    settings.m_eQuality = SExportSettings::eQuality22k; // not offered by the dialog
    settings.m_bExportMarkers = true;
    std::string details;
    Answer<SExportDlg>([&](SExportDlg& dialog) {
        EXPECT_EQ(dialog.GetExportTypeCombo().getSelectedId(), 2) << "the complete soundtrack stands in";
        EXPECT_EQ(settings.m_lExportType, 1);
        EXPECT_FALSE(dialog.GetExportTypeCombo().isItemEnabled(3)) << "no video";
        EXPECT_FALSE(dialog.GetExportTypeCombo().isItemEnabled(4)) << "no selection";
        EXPECT_FALSE(dialog.GetExportTypeCombo().isItemEnabled(7)) << "no selection";
        EXPECT_TRUE(dialog.GetExportTypeCombo().isItemEnabled(5));
        // A JUCE combo box reports id 0 when no entry is selected.
        EXPECT_EQ(dialog.GetSoundFormatCombo().getSelectedId(), 0) << "22 kHz is not offered: nothing shows";
        EXPECT_FALSE(dialog.GetMarkersCheckbox().isVisible());
        EXPECT_FALSE(settings.m_bExportMarkers) << "without the markers row no markers are written";
        EXPECT_EQ(dialog.GetFileTypeCombo().getSelectedId(), 2) << "AIFF";
        EXPECT_NE(dialog.GetDetails().getText().indexOf("one file"), -1) << dialog.GetDetails().getText();
        m_Picture = Snapshot(dialog);

        Pick(dialog.GetExportTypeCombo(), 5);
        // Copied right after the type changes, so the text belongs to "each track" and not to the
        // later format picks.
        details = dialog.GetDetails().getText().toStdString();
        Pick(dialog.GetSoundFormatCombo(), 4);
        Pick(dialog.GetFileTypeCombo(), 1);
        dialog.buttonClicked(&dialog.GetExportButton());
        // The button has already decided the result: Show gives 1 after Export and 0 after Cancel,
        // though the function returns -1 both times.
        return -1;
    });
    SExportDlg dialog;
    dialog.SetExportController(m_Controller.get());
    dialog.SetExportSettings(&settings);
    dialog.SetProjectData(m_pProject.get());
    dialog.SetShowMarkersUI(false);
    EXPECT_EQ(dialog.Show(), 1);
    // The markers row accounts for 30 pixels: 241 high without it, 271 with it. The Export button
    // moves down by the same amount, from y 206 to 236, and keeps 10 pixels below it.
    CheckWindow(500, 241, "Export Soundtrack");
    Save(m_Picture, "project-export-dialog.png");

    EXPECT_EQ(settings.m_lExportType, 4) << "each track";
    EXPECT_EQ(settings.m_eQuality, SExportSettings::eQuality48k);
    EXPECT_EQ(settings.m_eFileType, SExportSettings::eFileWAV);
    EXPECT_NE(details.find("One file"), std::string::npos) << details;
    EXPECT_NE(details.find("(00:03:00)"), std::string::npos) << "the track's file, 0 s to its end at 3 s: " << details;

    EXPECT_GT(Drawn(m_Picture, {80, 10, 300, 22}), 1000);  // the export type
    EXPECT_GT(Drawn(m_Picture, {20, 70, 460, 110}), 10000); // the details
    EXPECT_GT(Drawn(m_Picture, {390, 206, 100, 25}), 1000); // Export, from the bottom
    // The strip from y 236 to 240 lies under the button, which ends at 231, and must stay empty.
    EXPECT_EQ(Drawn(m_Picture, {0, 236, 500, 5}), 0);
}

// Edits go into the record as they are made and Cancel does not roll them back. Picking id 3 in
// both marker boxes therefore leaves 2 in the record, although the dialog reports false.
TEST_F(SExportDlgTest, TheMarkersRowEditsMarkerKindAndTargetAndCancelAnswersZero)
{
    ProgramLook look;
    OneBlock(true);
    m_pProject->SetRefVideo(SFileSpec::FromNativePath((Root() / "picture.mov").string()));
    SExportSettings settings;
    settings.m_bExportMarkers = true;
    settings.m_lExportType = 6;
    settings.m_lMarkerKind = 0;
    settings.m_lMarkerTarget = 1;
    Answer<SExportDlg>([&](SExportDlg& dialog) {
        EXPECT_TRUE(dialog.GetExportTypeCombo().isItemEnabled(3)) << "the project has a video";
        EXPECT_TRUE(dialog.GetExportTypeCombo().isItemEnabled(4));
        EXPECT_TRUE(dialog.GetExportTypeCombo().isItemEnabled(7));
        EXPECT_EQ(dialog.GetExportTypeCombo().getSelectedId(), 7);
        EXPECT_TRUE(dialog.GetMarkersCheckbox().isVisible());
        EXPECT_TRUE(dialog.GetMarkersCheckbox().getToggleState());
        EXPECT_EQ(dialog.GetMarkerKindCombo().getSelectedId(), 1);
        EXPECT_EQ(dialog.GetMarkerTargetCombo().getSelectedId(), 2);
        EXPECT_TRUE(dialog.GetMarkerKindCombo().isEnabled());
        m_Picture = Snapshot(dialog);

        Pick(dialog.GetMarkerKindCombo(), 3);
        Pick(dialog.GetMarkerTargetCombo(), 3);
        dialog.GetMarkersCheckbox().triggerClick();
        // triggerClick only posts the click, so the loop has to run before the row's new state can
        // be checked.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_FALSE(dialog.GetMarkerKindCombo().isEnabled());
        EXPECT_FALSE(dialog.GetForLabel().isEnabled());
        EXPECT_FALSE(dialog.GetMarkerTargetCombo().isEnabled());
        // The checkbox stays usable, or the row could not be switched on again.
        EXPECT_TRUE(dialog.GetMarkersCheckbox().isEnabled());
        dialog.buttonClicked(&dialog.GetCancelButton());
        return -1;
    });
    SExportDialogRequest request;
    request.controller = m_Controller.get();
    request.settings = &settings;
    request.project = m_pProject.get();
    request.hasVideo = true;
    request.showMarkerOptions = true;
    EXPECT_FALSE(SExportController::RunExportDialog(request));
    CheckWindow(500, 271, "Export Soundtrack");
    Save(m_Picture, "project-export-dialog-markers.png");

    EXPECT_FALSE(settings.m_bExportMarkers);
    EXPECT_EQ(settings.m_lMarkerKind, 2) << "kept while the row is off";
    EXPECT_EQ(settings.m_lMarkerTarget, 2);
    EXPECT_GT(Drawn(m_Picture, {156, 207, 120, 22}), 500); // the marker kind
    EXPECT_GT(Drawn(m_Picture, {390, 236, 100, 25}), 1000); // Export, below the row
}

// Two dialogs share one record. The first is cancelled with nothing selected, the second exported
// with the block selected, so the second starts from the values the first left behind.
TEST_F(SExportDlgTest, TheCutVideoDialogFollowsTheTargetAndTheSelection)
{
    ProgramLook look;
    OneBlock(false);
    SExportSettings settings;
    settings.m_lExportType = 3;
    settings.m_lMarkerTarget = 0;
    Answer<SExportCutVideoDlg>([&](SExportCutVideoDlg& dialog) {
        EXPECT_FALSE(dialog.GetOnlySelectedCheckbox().isEnabled()) << "nothing is selected";
        EXPECT_FALSE(dialog.GetOnlySelectedCheckbox().getToggleState());
        EXPECT_EQ(settings.m_lExportType, 1);
        EXPECT_TRUE(dialog.GetSoundFormatCombo().isEnabled());
        m_Picture = Snapshot(dialog);
        Pick(dialog.GetMarkerTargetCombo(), 3);
        EXPECT_FALSE(dialog.GetSoundFormatCombo().isEnabled()) << "Avid takes no audio file";
        EXPECT_FALSE(dialog.GetFileTypeCombo().isEnabled());
        // Going from id 3 back to id 2 shows that the audio boxes are enabled again, not just
        // switched off once.
        Pick(dialog.GetMarkerTargetCombo(), 2);
        EXPECT_TRUE(dialog.GetSoundFormatCombo().isEnabled());
        EXPECT_TRUE(dialog.GetFileTypeCombo().isEnabled());
        Pick(dialog.GetMarkerKindCombo(), 1);
        Pick(dialog.GetSoundFormatCombo(), 3);
        Pick(dialog.GetFileTypeCombo(), 1);
        dialog.buttonClicked(&dialog.GetCancelButton());
        return -1;
    });
    SExportCutVideoDlg dialog;
    dialog.SetExportController(m_Controller.get());
    dialog.SetExportSettings(&settings);
    dialog.SetProjectData(m_pProject.get());
    EXPECT_EQ(dialog.Show(), 0);
    CheckWindow(500, 205, "Cut-Video-To-Music");
    Save(m_Picture, "project-cut-video-dialog.png");
    EXPECT_FALSE(settings.m_bExportMarkers) << "Cancel leaves the marker flag";
    EXPECT_EQ(settings.m_lMarkerTarget, 1);
    EXPECT_EQ(settings.m_lMarkerKind, 0);
    EXPECT_EQ(settings.m_eQuality, SExportSettings::eQuality44k);
    EXPECT_EQ(settings.m_eFileType, SExportSettings::eFileWAV);
    EXPECT_GT(Drawn(m_Picture, {140, 15, 120, 22}), 500);
    EXPECT_GT(Drawn(m_Picture, {380, 165, 100, 25}), 1000);

    // With a selection the box is offered; ticking it asks for the selection, Export for markers.
    m_Block->SetSelected(true);
    Flush();
    m_Opened = 0;
    Answer<SExportCutVideoDlg>([&](SExportCutVideoDlg& dialog) {
        EXPECT_TRUE(dialog.GetOnlySelectedCheckbox().isEnabled());
        // The first dialog turned type 3 into 1 for lack of a selection, and that value stayed. A
        // selection alone does not tick the box.
        EXPECT_FALSE(dialog.GetOnlySelectedCheckbox().getToggleState()) << "the record asked for the whole";
        dialog.GetOnlySelectedCheckbox().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(settings.m_lExportType, 3);
        dialog.buttonClicked(&dialog.GetExportButton());
        return -1;
    });
    // No controller is set this time: the dialog has to open and accept Export with only the
    // record and the project.
    SExportCutVideoDlg again;
    again.SetExportSettings(&settings);
    again.SetProjectData(m_pProject.get());
    EXPECT_EQ(again.Show(), 1);
    // The flag was still false after the first dialog, so it is the Export button that sets it.
    EXPECT_TRUE(settings.m_bExportMarkers) << "Export always writes markers";
    EXPECT_EQ(settings.m_lExportType, 3);
}
} // namespace
} // namespace exporttest
