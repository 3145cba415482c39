// The window road through the preferences: 25 fps chosen in General shows in the control bar's
// time display at once, as the display's screen shows it; an export template of "#SN" typed
// in Export names the files of an export of the selected blocks, as ls and ffprobe find them;
// a Virtual device that fails to open gives its message, and the cue still plays on the first.

#include "e2e/WindowRoadFixture.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/controllers/SQVRProjectController.h"
#include "e2e/ToneMarkedDemo.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/video/VideoFixture.h"
#include "foundation/time/STimeParser.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "prefs/SPrefsDialog.h"
#include "prefs/SPrefsExport.h"
#include "prefs/SPrefsGeneral.h"
#include "project/export/SExportFileSegmentNaming.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
constexpr double kPrefsRoadRate = 48000.0;

/**
    A component's picture as its window on the screen holds it: drawn again only where the
    component asked to be repainted, as the window's peer redraws it. Installed as the
    component's cached image, so every repaint of the component reaches it.
*/
class PrefsRoadScreenCopy : public juce::CachedComponentImage
{
public:
    explicit PrefsRoadScreenCopy(juce::Component& owner) : m_Owner(owner) {}

    void paint(juce::Graphics& g) override { g.drawImageAt(Picture(), 0, 0); }
    bool invalidateAll() override
    {
        m_Stale = juce::RectangleList<int>(m_Owner.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        m_Stale.add(area.getIntersection(m_Owner.getLocalBounds()));
        return true;
    }
    void releaseResources() override { m_Image = juce::Image(); }

    /** The picture now: what was asked to be repainted drawn again, the rest as it was. */
    const juce::Image& Picture()
    {
        if (!m_Image.isValid() || m_Image.getBounds() != m_Owner.getLocalBounds())
        {
            m_Image = juce::Image(juce::Image::ARGB, std::max(1, m_Owner.getWidth()), std::max(1, m_Owner.getHeight()), true);
            m_Stale = juce::RectangleList<int>(m_Owner.getLocalBounds());
        }
        if (!m_Stale.isEmpty())
        {
            for (const juce::Rectangle<int>& area : m_Stale)
                m_Image.clear(area);
            juce::Graphics g(m_Image);
            g.reduceClipRegion(m_Stale);
            m_Owner.paintEntireComponent(g, true);
            m_Stale.clear();
        }
        return m_Image;
    }

private:
    juce::Component& m_Owner;
    juce::Image m_Image;
    juce::RectangleList<int> m_Stale;
};

/** A new time display showing the time at the frame rate now, drawn whole. */
juce::Image PrefsRoadFreshDisplay(const STime& time, const juce::Rectangle<int>& size)
{
    STimeDisplayComponent fresh;
    fresh.setSize(size.getWidth(), size.getHeight());
    fresh.SetTime(time);
    juce::Image image(juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g(image);
    fresh.paintEntireComponent(g, true);
    return image;
}

/**
    How many pixels of the display's four digit fields differ between two pictures of it. A
    field's outermost pixels are left out: they blend with what the field's neighbours drew.
*/
long PrefsRoadDifferingDigits(const juce::Image& a, const juce::Image& b)
{
    long differing = 0;
    for (int f = 0; f < STimeDisplayComponent::kFieldCount; ++f)
    {
        const juce::Rectangle<int> field =
            STimeDisplayComponent::GetFieldRect(static_cast<STimeDisplayComponent::eField>(f)).reduced(1);
        for (int y = field.getY(); y < field.getBottom(); ++y)
            for (int x = field.getX(); x < field.getRight(); ++x)
                differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    }
    return differing;
}

/** The menu's item id with the text; 0 without one. */
int PrefsRoadItem(const juce::ComboBox& menu, const juce::String& text)
{
    for (int i = 0; i < menu.getNumItems(); ++i)
        if (menu.getItemText(i) == text)
            return menu.getItemId(i);
    return 0;
}

/** Restores the answerers the road sets, and the process's frame rate. */
struct PrefsRoadAnswerers
{
    eTimeParserConv rate = STimeParser::s_eFrameRate;
    ~PrefsRoadAnswerers()
    {
        STimeParser::s_eFrameRate = rate;
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        SExportController::SetExportDialog(nullptr);
    }
};
} // namespace

TEST_F(WindowRoadTest, PreferencesSetTheTimeCodeTheExportNamesAndLeaveAWorkingDevice)
{
    WindowRoadDevice device("Prefs Road Device", 512, 0);
    CVirtualDeviceConfig first;
    first.name = "Prefs Road Device";
    first.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    first.realTime = true;
    first.captureFrames = static_cast<int>(2.0 * kPrefsRoadRate);
    CVirtualDeviceConfig broken = first;
    broken.name = "Broken Road Device";
    broken.failOpen = true;
    CVirtualAudioIODeviceType::setDevices({first, broken});
    PrefsRoadAnswerers answerers;

    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    window.setSize(1400, 800);
    AnswerBoxes();
    std::vector<juce::String> boxes;
    SMessageDialog::SetAnswerer([&boxes](SMessageDialog& box) {
        boxes.push_back(box.GetMessageText());
        return 1;
    });
    juce::int64 clock = juce::Time::currentTimeMillis();
    // A real click through the peer of the window the component is in, the pointer moved there first.
    auto click = [&](juce::Component& target) {
        ASSERT_TRUE(target.isShowing()) << target.getName();
        juce::Component& top = *target.getTopLevelComponent();
        ASSERT_NE(top.getPeer(), nullptr);
        const juce::Point<float> at = top.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        top.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                                        juce::MouseInputSource::defaultPressure, 0.0f, clock += 500);
        juce::ModifierKeys::currentModifiers = down;
        top.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, down,
                                        juce::MouseInputSource::defaultPressure, 0.0f, clock += 40);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        top.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {},
                                        juce::MouseInputSource::defaultPressure, 0.0f, clock += 40);
        Flush();
    };

    // A new document with the demo cue, the playhead put at 00:00:01:14 with Go To.
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    SJuceTimelineView* placed = NewDocumentWithDemoCue(window);
    ASSERT_NE(placed, nullptr);
    SJuceTimelineView& tab = *placed;
    ASSERT_TRUE(PumpUntil([&] { return !tab.GetDocument().GetSelectedElements().empty(); }));
    SCrossPlatformDlg::SetAnswerer([](juce::Component& content) {
        auto* dialog = dynamic_cast<SGoToDlg*>(&content);
        if (dialog == nullptr)
            return 0;
        dialog->GetTimeEdit().setText("00:00:01:14", false);
        dialog->GetTimeEdit().CommitEdit(true);
        return -1;
    });
    ASSERT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress('g', juce::ModifierKeys::commandModifier, 0), &tab));
    ASSERT_TRUE(PumpUntil([&] { return tab.GetTime().GetSeconds() > 1.4; }));
    SCrossPlatformDlg::SetAnswerer(nullptr);
    SControlBar& bar = *window.GetControlBar();
    STimeDisplayComponent& display = bar.GetTimeDisplay();
    const STime playhead = tab.GetTime();
    ASSERT_TRUE(PumpUntil([&] { return display.GetFieldValue(STimeDisplayComponent::kSeconds) == 1; }));

    // The display's screen copy from now on; at first it shows the time at the old rate.
    auto copy = std::make_unique<PrefsRoadScreenCopy>(display);
    PrefsRoadScreenCopy& screen = *copy;
    display.setCachedComponentImage(copy.release());
    const juce::Image before = PrefsRoadFreshDisplay(playhead, display.getLocalBounds());
    EXPECT_EQ(PrefsRoadDifferingDigits(screen.Picture(), before), 0);

    // Preferences > General: 25 fps.
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kPreferences, false));
    SPrefsDialog& prefs = *window.GetPrefsDialog();
    ASSERT_TRUE(PumpUntil([&] { return prefs.GetDialogWindow() != nullptr && prefs.GetDialogWindow()->isShowing(); }));
    click(*prefs.GetPageButton(0));
    auto* general = dynamic_cast<SPrefsGeneral*>(prefs.GetCurrentPage());
    ASSERT_NE(general, nullptr);
    const int pal = PrefsRoadItem(general->GetFrameRateMenu(), "25 fps (PAL)");
    ASSERT_NE(pal, 0);
    general->GetFrameRateMenu().setSelectedId(pal, juce::sendNotificationSync);
    EXPECT_EQ(STimeParser::GetActualFrameRate(), 25);
    const juce::Image after = PrefsRoadFreshDisplay(playhead, display.getLocalBounds());
    ASSERT_GT(PrefsRoadDifferingDigits(before, after), 0) << "the time reads otherwise at 25 fps";
    const bool shown = PumpUntil([&] { return PrefsRoadDifferingDigits(screen.Picture(), after) == 0; });
    Save(after, "window_prefs_display_expected.png");
    EXPECT_TRUE(shown) << PrefsRoadDifferingDigits(screen.Picture(), after) << " pixels differ from the time at 25 fps";
    EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kFrames),
              static_cast<long>(std::floor((playhead.GetSeconds() - 1.0) * 25.0 + 1e-6)));
    Save(screen.Picture(), "window_prefs_display_25fps.png");
    EXPECT_EQ(tab.GetTime(), playhead) << "nothing moved the playhead";

    // The device that fails: its message, and the list, the preference and the open device back
    // on the first.
    const int brokenItem = PrefsRoadItem(general->GetDeviceMenu(), "Broken Road Device");
    ASSERT_NE(brokenItem, 0);
    ASSERT_EQ(general->GetDeviceMenu().getText(), "Prefs Road Device");
    boxes.clear();
    general->GetDeviceMenu().setSelectedId(brokenItem, juce::sendNotificationSync);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith("Error ") && boxes[0].contains("setting audio device.")) << boxes[0];
    EXPECT_EQ(general->GetDeviceMenu().getText(), "Prefs Road Device");
    ASSERT_NE(CDeviceManager::audioDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(CDeviceManager::audioDeviceManager().getCurrentAudioDevice()->getName(), "Prefs Road Device");

    // Export: the template "#SN" typed and Return.
    click(*prefs.GetPageButton(4));
    auto* exportPage = dynamic_cast<SPrefsExport*>(prefs.GetCurrentPage());
    ASSERT_NE(exportPage, nullptr);
    juce::TextEditor& field = exportPage->GetTemplateField();
    // The page shows the template in force (the default); what its showing queued is delivered
    // before the keys come, as a user's keys come after it.
    EXPECT_EQ(field.getText(), "#SN - #BN [#SM;#SS;#SF]");
    bool queuedDelivered = false;
    juce::MessageManager::callAsync([&queuedDelivered] { queuedDelivered = true; });
    ASSERT_TRUE(PumpUntil([&] { return queuedDelivered; }));
    field.selectAll();
    for (const juce::juce_wchar c : juce::String("#SN"))
        field.keyPressed(juce::KeyPress(c, juce::ModifierKeys(), c));
    // The page's sample follows the typed template; then Return stores it.
    const juce::String sample = SExportFileSegmentNaming(SString(u"#SN")).GetFormattedFilename(SString(), true).GetJuceString();
    EXPECT_TRUE(PumpUntil([&] { return exportPage->GetSampleLabel().getText() == sample; }))
        << exportPage->GetSampleLabel().getText();
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(PumpUntil([] { return Utf8(SUserPrefs::Get()->GetExportTemplateString()) == "#SN"; }))
        << Utf8(SUserPrefs::Get()->GetExportTemplateString());
    Save(Snapshot(*prefs.GetDialogWindow()), "window_prefs_export.png");
    prefs.GetDialogWindow()->closeButtonPressed();
    ASSERT_TRUE(PumpUntil([&] { return prefs.GetDialogWindow() == nullptr; }));

    // Every block selected and exported one file each: each file is named after its source, the
    // second and later of a source with "(2)", "(3)" ... so that none is written over.
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kSelectAll, false));
    Flush();
    std::map<std::string, int> blocksOf;
    for (const SElementPtr& element : tab.GetDocument().GetSelectedElements())
    {
        auto* track = dynamic_cast<SSeqTrack*>(element->GetTrack());
        if ((element->GetType() & SElementBase::eElementAudio) != 0 && element->GetSourceFile() != nullptr &&
            track != nullptr && track->GetUsage() != SSeqTrackBase::eUsageGroup)
            ++blocksOf[Utf8(element->GetSourceFile()->GetDisplayName())];
    }
    ASSERT_GE(blocksOf.size(), 2u) << "the cue's layers hold blocks";
    std::set<std::string> expected;
    for (const auto& [source, count] : blocksOf)
        for (int n = 1; n <= count; ++n)
            expected.insert(source + (n == 1 ? std::string() : "(" + std::to_string(n) + ")") + ".wav");
    const std::filesystem::path folder = m_Environment->Root() / "segments";
    std::filesystem::create_directories(folder);
    int dialogs = 0;
    SExportController::SetExportDialog([&dialogs](const SExportDialogRequest& request) {
        ++dialogs;
        request.settings->m_lExportType = 6;
        request.settings->m_eFileType = SExportSettings::eFileWAV;
        return true;
    });
    SFileChooser::SetAnswerer([&folder](const SFilePanelRequest&) {
        return juce::Array<juce::File>{juce::File(juce::String(folder.string()))};
    });
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kExport, false));
    std::set<std::string> written;
    EXPECT_TRUE(PumpUntil([&] {
        written.clear();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".wav" && entry.file_size() > 44)
                written.insert(entry.path().filename().string());
        return written.size() >= expected.size();
    }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(written, expected);
    for (const std::string& name : written)
        EXPECT_GT(ProbeNumber((folder / name).string(), "format=duration"), 0.5) << name;

    // Space plays the cue on the first device, which hears it.
    tab.PlayerFocused();
    ASSERT_TRUE(PumpUntil([&] { return window.GetFocusedPlayer() == &tab; }));
    SJuceSoundEngine* engine = tab.GetSoundEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &tab));
    ASSERT_TRUE(PumpUntil([&] { return engine->IsPlaying(); }));
    ASSERT_TRUE(PumpUntil([&] { return engine->GetTime().GetSeconds() >= playhead.GetSeconds() + 1.0 || !engine->IsPlaying(); }));
    auto* output = dynamic_cast<CVirtualAudioIODevice*>(CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->getName(), "Prefs Road Device");
    // One copy of what the device heard: it hears more while it plays.
    const juce::AudioBuffer<float> heard = output->capture();
    EXPECT_GT(heard.getMagnitude(0, heard.getNumSamples()), 0.01F) << "the cue sounds";
    ASSERT_TRUE(commands.getKeyMappings()->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &tab));
    ASSERT_TRUE(PumpUntil([&] { return !engine->IsPlaying(); }));

    display.setCachedComponentImage(nullptr);
    while (window.HaveDocuments())
        if (!window.CloseCurrentDocument(true))
            break;
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
