// Where the main window's file panels start: in the front document's folder until a panel has
// been used in this run (a start with a document given, say), then where the last one ended;
// the home folder with no saved document.

#include "mainwindow/CommandFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/commands/SMasterCommandTable.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
class WindowFilePanelsTest : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        SFileChooser::ForgetLastFolder();
        // A save panel gets m_SaveAs; every other panel is written down and cancelled.
        SFileChooser::SetAnswerer([this](const SFilePanelRequest& request) {
            juce::Array<juce::File> chosen;
            if (request.kind == SFilePanelRequest::kSaveFile)
                chosen.add(juce::File(juce::String(m_SaveAs.string())));
            else
                m_Opened.push_back(request.folder);
            return chosen;
        });
        SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerCancel); });
    }
    void TearDown() override
    {
        SMessageDialog::SetAnswerer(nullptr);
        SFileChooser::ForgetLastFolder();
        CommandFixture::TearDown();
    }

    /** A new document saved through Save As at the path. */
    SJuceTimelineView& SavedDocument(SMasterWindow& window, const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        SJuceTimelineView* view = window.AddDocumentView(nullptr);
        EXPECT_NE(view, nullptr);
        Flush();
        m_SaveAs = path;
        view->SaveAsDocument();
        Flush();
        EXPECT_TRUE(std::filesystem::exists(path));
        return *view;
    }

    /** The folder the File > Open panel opened in. */
    std::string OpenPanelFolder(SMasterWindow& window)
    {
        m_Opened.clear();
        EXPECT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kOpen, false));
        Flush();
        EXPECT_EQ(m_Opened.size(), 1u) << "one open panel";
        return m_Opened.empty() ? std::string() : m_Opened.front().getFullPathName().toStdString();
    }

    static std::string FolderOf(const std::filesystem::path& path)
    {
        return juce::File(juce::String(path.parent_path().string())).getFullPathName().toStdString();
    }

    std::filesystem::path m_SaveAs;
    std::vector<juce::File> m_Opened;
};

TEST_F(WindowFilePanelsTest, PanelsStartInTheFrontDocumentsFolderUntilOneIsUsed)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    const std::filesystem::path first = m_Environment->Root() / "films" / "first.seq";
    const std::filesystem::path second = m_Environment->Root() / "shows" / "second.seq";
    SavedDocument(window, first);
    SavedDocument(window, second);
    ASSERT_EQ(window.GetNumDocuments(), 2);
    // As at a start with the documents given: no panel has been used yet.
    SFileChooser::ForgetLastFolder();

    window.ShowDocument(0, false);
    Flush();
    EXPECT_EQ(OpenPanelFolder(window), FolderOf(first)) << "the first document in front";
    window.ShowDocument(1, false);
    Flush();
    EXPECT_EQ(OpenPanelFolder(window), FolderOf(second)) << "the panel follows the front document";

    // An untitled document in front has no folder: home.
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    EXPECT_EQ(OpenPanelFolder(window), juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString());

    // Once a panel has given an item, the next starts where it ended, whatever is in front.
    window.ShowDocument(0, false);
    Flush();
    const std::filesystem::path elsewhere = m_Environment->Root() / "elsewhere" / "third.seq";
    std::filesystem::create_directories(elsewhere.parent_path());
    m_SaveAs = elsewhere;
    window.GetDocument(0)->SaveAsDocument();
    Flush();
    ASSERT_TRUE(std::filesystem::exists(elsewhere));
    window.ShowDocument(1, false);
    Flush();
    EXPECT_EQ(OpenPanelFolder(window), FolderOf(elsewhere));
}
} // namespace
