// The window road by the application's commands: a document with the demo cue saved with
// Ctrl+S through the window's peer, exported with Export Soundtrack/Video... with the export
// dialog answered, the exported WAV opened with File > Open, and the file then listed under
// File > Open Recent, carrying the saved project.

#include "e2e/WindowRoadFixture.h"

#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/ScopedEnvironment.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
long PlacedCues(SJuceTimelineView& tab)
{
    SSeqTrack::TrackList groups;
    tab.GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    long n = 0;
    for (const auto& group : groups)
        if (auto* track = dynamic_cast<SSeqTrack*>(group.get()))
            n += static_cast<long>(track->GetNumElements());
    return n;
}

/** The plain items of a menu and its submenus: id and text. */
std::vector<std::pair<int, juce::String>> PlainItems(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (!it.getItem().isSeparator && it.getItem().subMenu == nullptr && it.getItem().commandManager == nullptr)
            items.emplace_back(it.getItem().itemID, it.getItem().text);
    return items;
}
} // namespace

TEST_F(WindowRoadTest, SavedByKeyExportedByCommandAndTheWavOpenedAgainFromTheMenus)
{
    // Exports render through the sound engine on a device of their own that never waits.
    ScopedEnvironment environment;
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CVirtualDeviceConfig device;
    device.name = "Commands Road Device";
    device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    device.realTime = false;
    CVirtualAudioIODeviceType::setDevices({device});
    struct DeviceGoes
    {
        ~DeviceGoes()
        {
            SExportController::SetExportDialog(nullptr);
            CDeviceManager::Destroy();
            CSoundEngineUtil::closeApp();
            CVirtualAudioIODeviceType::resetDevices();
        }
    } deviceGoes;

    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    SJuceTimelineView* placed = NewDocumentWithDemoCue(window);
    ASSERT_NE(placed, nullptr);
    SJuceTimelineView& tab = *placed;
    ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == &tab; }));
    ASSERT_TRUE(PumpUntil([&] { return PlacedCues(tab) == 1; }));

    // Ctrl+S as the keyboard gives it to the window: the untitled project asks for its file.
    const juce::File project(juce::String((m_Environment->Root() / "commands-road.seq").string()));
    SFileChooser::SetAnswerer([project](const SFilePanelRequest&) { return juce::Array<juce::File>{project}; });
    tab.grabKeyboardFocus();
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0)));
    ASSERT_TRUE(PumpUntil([&] { return project.existsAsFile() && !tab.IsModified(); }));

    // Export Soundtrack/Video...: the dialog answered with a WAV carrying the project, the save panel with its file.
    juce::ApplicationCommandInfo exportInfo(SMasterCommandTable::kExport);
    window.getCommandInfo(SMasterCommandTable::kExport, exportInfo);
    ASSERT_EQ(exportInfo.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "a cue to export";
    const juce::File wav(juce::String((m_Environment->Root() / "commands-road.wav").string()));
    int dialogs = 0;
    SExportController::SetExportDialog([&dialogs](const SExportDialogRequest& request) {
        ++dialogs;
        request.settings->m_eFileType = SExportSettings::eFileWAV;
        request.settings->m_bEmbedProject = true;
        return true;
    });
    SFileChooser::SetAnswerer([wav](const SFilePanelRequest&) { return juce::Array<juce::File>{wav}; });
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kExport, false));
    // The export names the file with the cue's prefix in front of the name given.
    juce::File exported;
    ASSERT_TRUE(PumpUntil([&] {
        for (const juce::File& f : wav.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.wav"))
            if (f.getFileName().endsWith(wav.getFileName()) && f.getSize() > 44)
                exported = f;
        return exported != juce::File();
    }));
    EXPECT_EQ(dialogs, 1);

    // File > Open with the WAV: a second tab with the project the WAV carries.
    SFileChooser::SetAnswerer([exported](const SFilePanelRequest&) { return juce::Array<juce::File>{exported}; });
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kOpen, false));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 2; }));
    SJuceTimelineView& opened = *window.GetDocument(1);
    EXPECT_EQ(PlacedCues(opened), PlacedCues(tab));
    EXPECT_NEAR(opened.GetDocument().GetProjectLength().GetSeconds(), tab.GetDocument().GetProjectLength().GetSeconds(),
                1e-3);

    // File > Open Recent lists it by name, and it opens again from there.
    SMainMenuModel& model = *window.GetMenuModel();
    const auto recent = PlainItems(model.GetRecentFilesMenu());
    bool listed = false;
    int wavItem = 0;
    for (const auto& [id, text] : recent)
        if (text == exported.getFileName())
        {
            listed = true;
            wavItem = id;
        }
    EXPECT_TRUE(listed) << "the WAV under Open Recent";
    EXPECT_EQ(recent.back(), (std::pair<int, juce::String>{0x2007, "Clear Recent Files"}));
    ASSERT_TRUE(window.CloseDocument(1, true));
    model.menuItemSelected(wavItem, 0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 2; }));
    EXPECT_EQ(PlacedCues(*window.GetDocument(1)), 1);
}
