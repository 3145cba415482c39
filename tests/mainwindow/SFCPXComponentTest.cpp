// The FCPX import panel as a user meets it: an editor's project opened into the Curator, the
// panel shown in the main window's upper-right frame, its rows clicked (alone, with Shift and
// with Ctrl) through the window's peer, and the search length each selection hands on.

#include "mainwindow/MasterWindowFixture.h"
#include "mainwindow/PeerMouse.h"

#include <filesystem>
#include <fstream>

#include "curator/controller/SCuratorController.h"
#include "foundation/time/STimeParser.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "app/host/SPluginManager.h"

namespace
{
/**
    An editor's cut of 60 s: the placeholder "Theme" at 4 s for 30 s, ordinary markers "Title"
    (1 s), "in" (10 s), "In" (12 s), "out" (20 s) and "in" (50 s), chapter markers "Act Two"
    (25 s) and "Act Three" (40 s).
*/
std::string FCPXCut(const char* markers, const char* project = "Harbour Cut")
{
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.8">
    <resources>
        <format id="r1" name="FFVideoFormat1080p30" frameDuration="100/3000s" width="1920" height="1080"/>
        <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
    </resources>
    <library location="file:///Users/editor/Movies/Harbour.fcpbundle/">
        <event name="Day 1" uid="8B0C4B8E-6F3E-4D61-A1C2-7E9F5D3A2B14">
            <project name=")" + std::string(project) + R"(" uid="C1F0E2D3-4A5B-4C6D-8E7F-901A2B3C4D5E">
                <sequence format="r1" duration="60s" tcStart="0s" tcFormat="NDF">
                    <spine>
                        <gap name="Gap" offset="0s" start="0s" duration="60s">
)") + markers + R"(                        </gap>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";
}

constexpr const char* kFCPXMarkers = R"(                            <video ref="r2" lane="1" offset="4s" name="Theme" duration="30s"/>
                            <marker start="1s" value="Title"/>
                            <marker start="10s" value="in"/>
                            <marker start="12s" value="In"/>
                            <marker start="20s" value="out"/>
                            <chapter-marker start="25s" value="Act Two"/>
                            <chapter-marker start="40s" value="Act Three"/>
                            <marker start="50s" value="in"/>
)";

std::string FCPXRowTime(double seconds)
{
    return STimeParser::GetString(STime(seconds), eTimeParserConvActualFrameRate, false, false).GetJuceString().toStdString();
}

class FCPXPanelTest : public MasterWindowTest
{
protected:
    /** An editor's project into the Curator's scratch project. */
    static constexpr std::uint32_t kCuratorImport = 10;

    /** Writes the document and opens it into the Curator of the search panel, as the window's import does (flags 10). */
    ::testing::AssertionResult OpenIntoCurator(SMasterWindow& window, const std::string& document)
    {
        const std::filesystem::path path = m_Environment->Root() / "Harbour Cut.fcpxml";
        std::ofstream(path) << document;
        SResult result;
        if (!window.GetSearchPanel()->GetCurator().OpenDocument(SFileSpec::FromNativePath(path.string()), SBitFlags(kCuratorImport),
                                                                nullptr, &result))
            return ::testing::AssertionFailure() << "not opened, code " << result.m_lErrorCode;
        Flush();
        return ::testing::AssertionSuccess();
    }

    /** The point of the window at the row's name cell. */
    static juce::Point<int> RowPoint(SFCPXComponent& panel, int row)
    {
        const juce::Rectangle<int> r = panel.GetTable().getRowPosition(row, true);
        return {r.getX() + 40, r.getCentreY()};
    }
};

TEST_F(FCPXPanelTest, SelectedMarkersSetTheSearchLengthAndCloseHidesThePanel)
{
    SMasterWindow& window = Start();
    SUserPrefs::Get()->SetQFDefaultLength(17.0);
    ASSERT_TRUE(OpenIntoCurator(window, FCPXCut(kFCPXMarkers)));
    window.GetPanelLayout().Show(kPanelFCPX);
    Flush();
    ASSERT_TRUE(window.IsShowingFCPX());
    SFCPXComponent& panel = *window.GetFCPX();
    ASSERT_GT(panel.getHeight(), 250) << "the panel has room for its rows";
    EXPECT_EQ(panel.GetTitle().getText().toStdString(), "Final Cut Pro X Project: Harbour Cut");

    // The rows in time order: the placeholder's closing marker is not listed.
    struct Row
    {
        const char* name;
        const char* kind;
        double start;
        double duration;
    };
    const std::vector<Row> rows = {{"Title", "G", 1.0, 0.0},   {"Theme", "S", 4.0, 30.0},  {"in", "I", 10.0, 0.0},
                                   {"In", "G", 12.0, 0.0},     {"out", "O", 20.0, 0.0},    {"Act Two", "C", 25.0, 0.0},
                                   {"Act Three", "C", 40.0, 0.0}, {"in", "I", 50.0, 0.0}};
    ASSERT_EQ(panel.getNumRows(), static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    {
        const Row& row = rows[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(panel.GetCellText(i, SFCPXComponent::kColumnName).toStdString(), row.name);
        EXPECT_EQ(panel.GetCellText(i, SFCPXComponent::kColumnType).toStdString(), row.kind);
        EXPECT_EQ(panel.GetCellText(i, SFCPXComponent::kColumnStart).toStdString(), FCPXRowTime(row.start));
        EXPECT_EQ(panel.GetCellText(i, SFCPXComponent::kColumnDuration).toStdString(),
                  row.duration > 0.0 ? FCPXRowTime(row.duration) : "--:--:--");
    }
    EXPECT_EQ(FCPXRowTime(30.0), "00:30:00") << "minutes, seconds and frames without hours";

    // Through the window: "In" measures to the next "out" and the search panel takes it.
    PeerMouse mouse(window);
    juce::TableListBox& table = panel.GetTable();
    mouse.Click(table, RowPoint(panel, 3));
    EXPECT_DOUBLE_EQ(window.GetStoreLength().GetSeconds(), 8.0);

    // Every selection's length, as it reaches the hook (and from there the search panel).
    std::vector<double> lengths;
    panel.SetSearchLengthHook([&lengths, &window](const STime& length) {
        lengths.push_back(length.GetSeconds());
        window.SetStoreLength(length);
    });
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, juce::ModifierKeys>> clicks;
        double length;
    };
    const std::vector<Case> cases = {
        {"a placeholder: its duration", {{1, {}}}, 30.0},
        {"in: to the next out", {{2, {}}}, 10.0},
        {"In: to the next out as well", {{3, {}}}, 8.0},
        {"an ordinary marker: the default length", {{0, {}}}, 17.0},
        {"out alone: the default length", {{4, {}}}, 17.0},
        {"a chapter: to the next chapter", {{5, {}}}, 15.0},
        {"the last chapter: the default length", {{6, {}}}, 17.0},
        {"in without a later out: the default length", {{7, {}}}, 17.0},
        {"three rows: first start to the last's start", {{0, {}}, {2, shift}}, 9.0},
        {"two rows ending on the placeholder: to its end", {{0, {}}, {1, shift}}, 33.0},
        {"rows apart: first start to the last's start", {{0, {}}, {5, ctrl}}, 24.0},
        {"the placeholder to a later marker", {{1, {}}, {3, shift}}, 8.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        table.deselectAllRows();
        lengths.clear();
        for (const auto& [row, keys] : c.clicks)
            mouse.Click(table, RowPoint(panel, row), keys);
        ASSERT_EQ(lengths.size(), c.clicks.size()) << "one length for each change of the selection";
        EXPECT_NEAR(lengths.back(), c.length, 1e-6);
        EXPECT_NEAR(window.GetStoreLength().GetSeconds(), std::max(1.0, c.length), 1e-6);
    }
    Save(Snapshot(panel), "fcpx_panel.png");

    // Deselecting every row leaves the length as it is.
    table.deselectAllRows();
    lengths.clear();
    mouse.Click(table, RowPoint(panel, 5));
    mouse.Click(table, RowPoint(panel, 5), ctrl);
    EXPECT_EQ(table.getNumSelectedRows(), 0);
    EXPECT_EQ(lengths, std::vector<double>{15.0});

    // The Close button: no rows, no frame, and the right-hand state back to none.
    mouse.Click(panel.GetCloseButton(), panel.GetCloseButton().getLocalBounds().getCentre());
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_FALSE(window.IsShowingFCPX());
    EXPECT_EQ(window.GetUpperRightPanel(), nullptr);
    EXPECT_EQ(window.GetPanelLayout().GetRight(), kPanelNone);

    // A host link's HideFCPX leaves another panel in the frame.
    window.GetPanelLayout().Show(kPanelInspector);
    ASSERT_NE(window.GetUpperRightPanel(), nullptr);
    static_cast<SHostLinkMainWindow&>(window).HideFCPX();
    ASSERT_NE(window.GetUpperRightPanel(), nullptr);
    EXPECT_EQ(window.GetUpperRightPanel()->GetID(), kPanelInspector);

    // A cut without markers: an empty list, and nothing to measure.
    ASSERT_TRUE(OpenIntoCurator(window, FCPXCut("")));
    window.GetPanelLayout().Show(kPanelFCPX);
    Flush();
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_EQ(panel.GetTitle().getText().toStdString(), "Final Cut Pro X Project: Harbour Cut");
    EXPECT_EQ(SFCPXComponent::MeasureSelection(panel.GetRows(), juce::SparseSet<int>()).GetSeconds(), 0.0);
}
TEST_F(FCPXPanelTest, EachCutTheExtensionOpensWhileThePanelShowsReplacesItsRows)
{
    SMasterWindow& window = Start();
    SUserPrefs::Get()->SetQFDefaultLength(17.0);
    // The extension's link is open: each cut opened into the Curator shows the panel.
    SPluginManager& plugins = SPluginManager::Get();
    plugins.CreateCommunication(ePluginControllerFCPX);
    plugins.SetPluginType(ePlugInFCPX);
    ASSERT_EQ(plugins.ActivePlugin(), ePlugInFCPX);
    SFCPXComponent& panel = *window.GetFCPX();
    PeerMouse mouse(window);

    struct Cut
    {
        const char* project;
        const char* markers;
        std::vector<std::string> names;
        double firstRowLength; // what a click on the first row sets
    };
    const Cut cuts[] = {
        {"Harbour Cut", kFCPXMarkers, {"Title", "Theme", "in", "In", "out", "Act Two", "Act Three", "in"}, 17.0},
        {"Night Market",
         R"(                            <video ref="r2" lane="1" offset="2s" name="Chase" duration="12s"/>
                            <chapter-marker start="20s" value="Finale"/>
)",
         {"Chase", "Finale"},
         12.0},
        {"Empty Reel", "", {}, 0.0},
    };
    for (const Cut& cut : cuts)
    {
        SCOPED_TRACE(cut.project);
        ASSERT_TRUE(OpenIntoCurator(window, FCPXCut(cut.markers, cut.project)));
        ASSERT_TRUE(window.IsShowingFCPX());
        EXPECT_EQ(panel.GetTitle().getText().toStdString(), std::string("Final Cut Pro X Project: ") + cut.project);
        ASSERT_EQ(panel.getNumRows(), static_cast<int>(cut.names.size()));
        for (int i = 0; i < panel.getNumRows(); ++i)
            EXPECT_EQ(panel.GetCellText(i, SFCPXComponent::kColumnName).toStdString(), cut.names[static_cast<size_t>(i)]);
        // On screen: the panel is drawn as a fresh reading of the Curator's cut draws it.
        const juce::Image shown = Snapshot(panel);
        panel.Initialize();
        EXPECT_EQ(DifferingPixels(shown, Snapshot(panel)), 0) << "the rows of an earlier cut were drawn";
        if (!cut.names.empty())
        {
            juce::TableListBox& table = panel.GetTable();
            mouse.Click(table, RowPoint(panel, 0));
            EXPECT_NEAR(window.GetStoreLength().GetSeconds(), cut.firstRowLength, 1e-6);
            table.deselectAllRows();
        }
    }
    plugins.CloseConnection(ePluginControllerAny);
    plugins.SetPluginType(ePlugInNone);
}

TEST_F(FCPXPanelTest, WithTheSearchPanelFocusedTheWindowsImportOpensTheCutIntoTheCurator)
{
    SMasterWindow& window = Start();
    const int documents = window.GetNumDocuments();
    const std::filesystem::path path = m_Environment->Root() / "Harbour Cut.fcpxml";
    std::ofstream(path) << FCPXCut(kFCPXMarkers);
    window.PanelBecameActive(kPanelSearch);
    ASSERT_TRUE(window.IsStoreFocused());
    EXPECT_FALSE(window.GetWindowCommands().IsEnabledReport()) << "no cue in the Curator yet";

    EXPECT_TRUE(window.GetWindowCommands().OpenFCPXXMLFile(SFileSpec::FromNativePath(path.string())));
    Flush();
    EXPECT_EQ(window.GetSearchPanel()->GetCurator().GetExternalProjectName().GetJuceString().toStdString(), "Harbour Cut");
    EXPECT_EQ(window.GetNumDocuments(), documents) << "the cut is the Curator's, not a new document";
}

} // namespace
