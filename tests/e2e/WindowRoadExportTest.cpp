// The window road's export as the user meets it: File > Export Soundtrack/Video... on a
// document with the demo cue, the save panel answered, and then the render behind its progress
// box: the box shows the render's progress while the main window keeps painting, and Cancel
// ends the export without a file or a temporary left in the folder; a whole export through the
// sound engine writes exactly the frames of the export's range, as sox and ffprobe read them.

#include "e2e/WindowRoadFixture.h"

#include "e2e/ToneMarkedDemo.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

#include <unistd.h>

#include "app/commands/SQVRCommandController.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "engine/export/CExportSampleSource.h"
#include "engine/export/CSourceRenderer.h"
#include "engine/session/CEngineTemporaryFiles.h"
#include "engine/video/VideoFixture.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "project/export/SExportSettings.h"
#include "project/export/SExportVideo.h"
#include "project/exporter/SExportController.h"
#include "project/exporter/SExportEngine.h"
#include "project/exporter/SWriterExportEngine.h"
#include "support/ExternalTool.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SDialogWindow.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
/**
    A tone whose frames the render gets only as far as the test has let it: the render cannot
    get ahead of what the test looks at, nor end before it, however fast or busy the machine.
*/
class GatedTone : public CExportSampleSource
{
public:
    bool prepareToRender(const CExportRequest& request, int&) override
    {
        m_Rate = request.format.sampleRate;
        m_Total = static_cast<std::uint64_t>(
            std::llround(static_cast<double>(request.stopFrame - request.startFrame) * m_Rate / 48000.0));
        m_Next = 0;
        return true;
    }
    int getNumChannels() const override { return 2; }
    std::uint64_t getTotalFrames() const override { return m_Total; }
    int readFrames(juce::AudioBuffer<float>& buffer, int numFrames) override
    {
        juce::uint32 quietSince = juce::Time::getMillisecondCounter();
        int lastBeat = m_Heartbeat.load();
        while (m_Next >= Allowed())
        {
            if (juce::Thread::currentThreadShouldExit())
                return 0;
            m_More.wait(10);
            // A message loop that does not turn for so long while the render waits on it will
            // never let it on: the render is let go to its end, and the test fails, not hangs.
            if (const int beat = m_Heartbeat.load(); beat != lastBeat)
            {
                lastBeat = beat;
                quietSince = juce::Time::getMillisecondCounter();
            }
            else if (juce::Time::getMillisecondCounter() - quietSince > 30000)
            {
                m_GaveUp = true;
                m_GoOn = true;
            }
        }
        const int count = static_cast<int>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(numFrames), Allowed() - m_Next));
        for (int i = 0; i < count; ++i)
        {
            const auto value = static_cast<float>(
                0.25 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(m_Next + static_cast<std::uint64_t>(i)) / m_Rate));
            buffer.setSample(0, i, value);
            buffer.setSample(1, i, value);
        }
        m_Next += static_cast<std::uint64_t>(count);
        return count;
    }

    /** The message loop turned once more. */
    void Beat() { ++m_Heartbeat; }
    /** The render was let go because the message loop stood still. */
    bool GaveUp() const { return m_GaveUp.load(); }

    /** Lets the render have the given share (0 to 1) of its frames. */
    void Allow(double share)
    {
        m_Share = share;
        m_More.signal();
    }

private:
    double m_Rate = 48000.0;
    std::uint64_t m_Total = 0;
    std::uint64_t m_Next = 0;
    std::atomic<double> m_Share{0.0}; // set by the test before or during the render
    std::atomic<bool> m_GoOn{false};
    std::atomic<int> m_Heartbeat{0};
    std::atomic<bool> m_GaveUp{false};
    juce::WaitableEvent m_More;

    std::uint64_t Allowed() const
    {
        return m_GoOn.load() ? m_Total : static_cast<std::uint64_t>(m_Share.load() * static_cast<double>(m_Total));
    }
};

/** Export engines that render the gated tone through the engine's writers and file writer. */
class GatedEngines : public SExportEngineFactory
{
public:
    std::unique_ptr<SExportEngine> MakeEngine(const SExportEngineSetup& setup) override
    {
        auto renderer = std::make_shared<CSourceRenderer>(tone);
        return std::make_unique<SWriterExportEngine>(setup, renderer);
    }
    GatedTone tone;
};

/** Calls its tick every few milliseconds of the message loop, wherever the loop runs. */
struct Ticker : juce::Timer
{
    explicit Ticker(std::function<void()> tick) : m_Tick(std::move(tick)) { startTimer(5); }
    ~Ticker() override { stopTimer(); }
    void timerCallback() override { m_Tick(); }
    std::function<void()> m_Tick;
};

/** A speck of the main window that counts how often the window painted it. */
struct PaintCounter : juce::Component
{
    PaintCounter() { setOpaque(true); }
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::black);
    }
    int paints = 0;
};

/** The progress box's window on the desktop, when one is open. */
SDialogWindow* OpenProgressBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<SDialogWindow*>(desktop.getComponent(i)))
            if (window->isVisible() && dynamic_cast<SJuceProgressBox*>(window->getContentComponent()) != nullptr)
                return window;
    return nullptr;
}

/**
    How much of the bar the box's picture shows filled, 0 to 1: the share of the bar's columns,
    along a row above its text, that differ from the bar's empty end.
*/
double BarFilled(SDialogWindow& boxWindow)
{
    juce::ProgressBar* bar = nullptr;
    for (auto* child : boxWindow.getContentComponent()->getChildren())
        if (auto* found = dynamic_cast<juce::ProgressBar*>(child))
            bar = found;
    if (bar == nullptr)
        return 0.0;
    const juce::Image picture = Snapshot(boxWindow);
    const juce::Rectangle<int> area = boxWindow.getLocalArea(bar, bar->getLocalBounds());
    const int y = area.getY() + 2;
    const juce::Colour empty = picture.getPixelAt(area.getRight() - 3, y);
    int filled = 0;
    for (int x = area.getX() + 4; x < area.getRight() - 4; ++x)
        filled += picture.getPixelAt(x, y) != empty;
    return static_cast<double>(filled) / (area.getWidth() - 8);
}

/** The files of a folder, temporaries and hidden ones too. */
juce::StringArray FilesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.add(f.getFileName());
    for (const juce::File& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, ".*"))
        names.addIfNotAlreadyThere(f.getFileName());
    return names;
}

/**
    Calls its look on every turn of the message loop, wherever the loop runs (each update of a
    progress box turns it at least once), until it goes: nothing the export shows passes
    unseen, however fast or busy the machine. The loop polls a pipe that always has a byte to
    read and calls the look for it each time.
*/
class EveryTurn
{
public:
    explicit EveryTurn(std::function<void()> look) : m_Look(std::move(look))
    {
        if (::pipe(m_Pipe) != 0)
            return;
        const char byte = 1;
        if (::write(m_Pipe[1], &byte, 1) != 1)
            return;
        juce::LinuxEventLoop::registerFdCallback(m_Pipe[0], [this](int) { m_Look(); });
        m_bRegistered = true;
    }
    ~EveryTurn()
    {
        if (m_bRegistered)
            juce::LinuxEventLoop::unregisterFdCallback(m_Pipe[0]);
        for (const int fd : m_Pipe)
            if (fd >= 0)
                ::close(fd);
    }
    EveryTurn(const EveryTurn&) = delete;
    EveryTurn& operator=(const EveryTurn&) = delete;
    bool IsWatching() const { return m_bRegistered; }

private:
    std::function<void()> m_Look;
    int m_Pipe[2] = {-1, -1};
    bool m_bRegistered = false;
};

/** Runs an action when a window goes (the progress box's window closing). */
struct WhenWindowGoes : juce::ComponentListener
{
    explicit WhenWindowGoes(std::function<void()> action) : m_Action(std::move(action)) {}
    ~WhenWindowGoes() override
    {
        if (m_pWindow != nullptr)
            m_pWindow->removeComponentListener(this);
    }
    void Watch(juce::Component& window)
    {
        if (m_pWindow == &window)
            return;
        if (m_pWindow != nullptr)
            m_pWindow->removeComponentListener(this);
        m_pWindow = &window;
        window.addComponentListener(this);
    }
    void componentBeingDeleted(juce::Component& window) override
    {
        window.removeComponentListener(this);
        m_pWindow = nullptr;
        m_Action();
    }
    std::function<void()> m_Action;
    juce::Component::SafePointer<juce::Component> m_pWindow;
};

/** The temporary AAC files of the engine's temporary folder. */
int TemporaryAacFiles()
{
    return CEngineTemporaryFiles::folder().findChildFiles(juce::File::findFiles, false, "*.mp4").size();
}

class WindowRoadExport : public WindowRoadTest
{
protected:
    void TearDown() override
    {
        SExportEngineFactory::Install(nullptr);
        SExportController::SetExportDialog(nullptr);
        SMessageDialog::SetAnswerer(nullptr);
        WindowRoadTest::TearDown();
    }

    /**
        The shell on a Virtual device that never waits, with boxes shown, one document holding
        the demo cue placed over the range, and the export dialog answered with a WAV export of
        the whole soundtrack at 48 kHz; the save panel answers `target` and records its title.
    */
    ::testing::AssertionResult DocumentWithCue(const SRangeTime& range, const juce::File& target)
    {
        m_Variables.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CVirtualDeviceConfig device;
        device.name = "Export Road Device";
        device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});

        if (auto started = StartShell(); !started)
            return started;
        SMasterWindow& window = *m_pWindow;
        window.setSize(1400, 800);
        AnswerBoxes();
        juce::ApplicationCommandManager& commands = window.GetCommandManager();
        if (!commands.invokeDirectly(SMasterCommandTable::kNew, false) || !PumpUntil([&] { return window.GetNumDocuments() == 1; }))
            return ::testing::AssertionFailure() << "no document";
        m_pTab = window.GetDocument(0);
        if (!PumpUntil([&] { return commands.getFirstCommandTarget(0) == m_pTab; }))
            return ::testing::AssertionFailure() << "the document is not the command target";
        SCueInfo cue;
        if (auto ready = ReadyCue(road::kNightDriveId, cue); !ready)
            return ready;
        SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &cue, const_cast<SRangeTime*>(&range));
        Flush();
        if (!PumpUntil([&] { return !GroupTrackElements(m_pTab->GetDocument()).empty(); }))
            return ::testing::AssertionFailure() << "the cue was not placed";

        SExportController::SetExportDialog([](const SExportDialogRequest& request) {
            request.settings->m_lExportType = 1;
            request.settings->m_eFileType = SExportSettings::eFileWAV;
            request.settings->m_eQuality = SExportSettings::eQuality48k;
            request.settings->m_lBitDepth = 0;
            request.settings->m_bEmbedProject = false;
            request.settings->m_bExportMarkers = false;
            return true;
        });
        SFileChooser::SetAnswerer([this, target](const SFilePanelRequest& request) {
            m_PanelTitles.add(request.title);
            return juce::Array<juce::File>{target};
        });
        return ::testing::AssertionSuccess();
    }

    ScopedEnvironment m_Variables;
    struct DeviceGoes
    {
        ~DeviceGoes()
        {
            CDeviceManager::Destroy();
            CSoundEngineUtil::closeApp();
            CVirtualAudioIODeviceType::resetDevices();
        }
    } m_DeviceGoes;
    SJuceTimelineView* m_pTab = nullptr;
    juce::StringArray m_PanelTitles;
};
} // namespace

TEST_F(WindowRoadExport, TheRenderShowsItsProgressWhileTheWindowPaintsAndCancelLeavesNothing)
{
    const juce::File folder(juce::String((m_Environment->Root() / "exports").string()));
    ASSERT_TRUE(folder.createDirectory());
    const juce::File target = folder.getChildFile("cancelled.wav");
    ASSERT_TRUE(DocumentWithCue(SRangeTime(0.0, 12.0), target));
    SMasterWindow& window = *m_pWindow;
    auto engines = std::make_shared<GatedEngines>();
    SExportEngineFactory::Install(engines);
    int errorBoxes = 0;
    SMessageDialog::SetAnswerer([&errorBoxes](SMessageDialog&) {
        ++errorBoxes;
        return 1;
    });

    PaintCounter counter;
    juce::Component& content = *window.getContentComponent();
    content.addAndMakeVisible(counter);
    counter.setBounds(content.getLocalBounds().withSizeKeepingCentre(4, 4));

    // What the user sees while the export runs, step by step: the render is let on to a share
    // of its frames, and the next step waits until the box's bar has come that far and the
    // window has painted since, while the render waits there.
    struct Step
    {
        double share;     // what the render may have
        double shown;     // what the bar must show before the next step
    };
    const Step steps[] = {{0.4, 0.4}, {0.7, 0.7}};
    size_t step = 0;
    bool allowed = false;
    int paintsAtStep[2] = {-1, -1};
    int paintsAtRelease = 0;
    juce::String boxTitle, taskText;
    bool cancelShown = false;
    bool clicked = false;
    double barFilled = 0.0;
    int ticksWithBox = 0;
    std::vector<double> shownValues;
    Ticker ticker([&] {
        engines->tone.Beat();
        counter.repaint();
        SDialogWindow* boxWindow = OpenProgressBox();
        if (boxWindow == nullptr || clicked)
            return;
        ++ticksWithBox;
        auto& box = *dynamic_cast<SJuceProgressBox*>(boxWindow->getContentComponent());
        boxTitle = boxWindow->getName();
        taskText = box.GetTaskText();
        cancelShown = box.IsCancelShown();
        if (shownValues.empty() || shownValues.back() != box.GetCurrentValue())
            shownValues.push_back(box.GetCurrentValue());
        if (step < std::size(steps))
        {
            if (!allowed)
            {
                engines->tone.Allow(steps[step].share);
                allowed = true;
                paintsAtRelease = counter.paints;
            }
            else if (box.GetCurrentValue() >= steps[step].shown - 1e-9 && counter.paints > paintsAtRelease)
            {
                paintsAtStep[step] = counter.paints;
                ++step;
                allowed = false;
            }
            return;
        }
        // The bar on the screen has come to the render's share (it moves there at its own
        // pace): now Cancel, as a hand presses it, on the box's own window.
        barFilled = BarFilled(*boxWindow);
        if (barFilled < 0.6)
            return;
        Save(Snapshot(*boxWindow), "window_road_export_progress.png");
        juce::Button* cancel = nullptr;
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->isShowing())
                cancel = button;
        if (cancel == nullptr)
            return;
        clicked = true;
        juce::ComponentPeer* peer = boxWindow->getPeer();
        const juce::Point<float> at = boxWindow->getLocalPoint(cancel, cancel->getLocalBounds().getCentre()).toFloat();
        const juce::int64 time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                               juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, 0.0f, time + 40);
    });

    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kExport, false));

    EXPECT_FALSE(engines->tone.GaveUp()) << "the message loop stood still while the render ran";
    // The save panel goes on from the export dialog under its title (and the cue's name prefix).
    ASSERT_EQ(m_PanelTitles.size(), 1);
    EXPECT_TRUE(m_PanelTitles[0].startsWith("Export Soundtrack")) << m_PanelTitles[0];
    EXPECT_GT(ticksWithBox, 0) << "no progress box while the render ran";
    EXPECT_EQ(boxTitle, SAppInfo::Get()->GetProductName().GetJuceString());
    // The file the user named (with the cue's name before it), not the render's temporary one.
    EXPECT_TRUE(taskText.startsWith("Exporting \"") && taskText.endsWith(" cancelled.wav\"...")) << taskText;
    EXPECT_FALSE(taskText.contains("twpart")) << taskText;
    EXPECT_TRUE(cancelShown);
    ASSERT_EQ(step, std::size(steps)) << "the bar did not follow the render, or the window did not paint meanwhile";
    EXPECT_GT(paintsAtStep[0], 0);
    EXPECT_GT(paintsAtStep[1], paintsAtStep[0]) << "the window did not paint while the render ran";
    EXPECT_TRUE(clicked) << "the bar shows " << barFilled;
    // The bar only rose while the render ran (after the box's first 30 percent, which is before it).
    for (size_t i = 1; i < shownValues.size(); ++i)
    {
        if (shownValues[i - 1] != 0.3)
        {
            EXPECT_GE(shownValues[i], shownValues[i - 1]) << i;
        }
    }
    EXPECT_EQ(OpenProgressBox(), nullptr) << "the box closed with the export";
    EXPECT_EQ(errorBoxes, 0) << "a cancel is the user's own: no error box";
    EXPECT_EQ(FilesIn(folder), juce::StringArray()) << "a cancelled export leaves nothing in the folder";
    content.removeChildComponent(&counter);
}

TEST_F(WindowRoadExport, AWholeExportWritesTheFramesOfItsRange)
{
    const juce::File folder(juce::String((m_Environment->Root() / "exports").string()));
    ASSERT_TRUE(folder.createDirectory());
    const juce::File target = folder.getChildFile("whole.wav");
    ASSERT_TRUE(DocumentWithCue(SRangeTime(0.0, 12.0), target));
    SMasterWindow& window = *m_pWindow;
    SProjectData& project = m_pTab->GetDocument();
    const double start = project.GetLeftEdgeOffset().GetSeconds();
    const double end = project.GetLatestElementEnd().GetSeconds();
    const auto frames = static_cast<long long>(std::floor(48000.0 * (end - start) + 0.5));
    ASSERT_GT(frames, 0);

    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kExport, false));
    juce::File written;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false, "*.wav"))
        if (f.getFileName().endsWith("whole.wav"))
            written = f;
    ASSERT_TRUE(written.existsAsFile()) << FilesIn(folder).joinIntoString(", ");
    EXPECT_EQ(FilesIn(folder).size(), 1) << FilesIn(folder).joinIntoString(", ");

    // The outside readers' word on the file: its frames are the range's, at 48 kHz in stereo.
    const juce::String path = written.getFullPathName();
    if (HaveTool("soxi"))
    {
        EXPECT_EQ(RunTool({"soxi", "-s", path}), juce::String(frames)) << "range " << start << " to " << end;
    }
    if (HaveTool("ffprobe"))
    {
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts", "-of",
                           "csv=p=0", path}),
                  "48000,2," + juce::String(frames));
    }
}

// The movie export as the user meets it: one box from the render's start until the movie is
// there, naming the movie the user chose, with Cancel all along; while the movie is written the
// box says so and the window keeps its turn. Cancel while the movie is written leaves nothing
// in the folder; a whole export closes its box only once the movie is complete. (About 15 s in a
// sanitised build: two movie exports of the real render through the whole window.)
TEST_F(WindowRoadExport, TheMovieExportShowsItsMovieInOneBoxUntilTheMovieIsWritten)
{
    const juce::File folder(juce::String((m_Environment->Root() / "exports").string()));
    ASSERT_TRUE(folder.createDirectory());
    const juce::File target = folder.getChildFile("scene.mov");
    ASSERT_TRUE(DocumentWithCue(SRangeTime(0.0, 12.0), target));
    SMasterWindow& window = *m_pWindow;
    const juce::File video(juce::String((m_Environment->Root() / "picture.mov").string()));
    ASSERT_TRUE(juce::File(juce::String(VideoFiles::Get().mov)).copyFileTo(video));
    ASSERT_TRUE(m_pTab->GetCommandController()->SetReferenceVideo(SFileSpec::FromNativePath(video.getFullPathName().toStdString())));
    SExportController::SetExportDialog([](const SExportDialogRequest& request) {
        request.settings->m_lExportType = 2;
        request.settings->m_eQuality = SExportSettings::eQuality48k;
        request.settings->m_bExportMarkers = false;
        return true;
    });
    int errorBoxes = 0;
    SMessageDialog::SetAnswerer([&errorBoxes](SMessageDialog&) {
        ++errorBoxes;
        return 1;
    });
    const juce::String movieStep = "Prepare Sound for Video...";

    /** What one export showed, turn by turn of the message loop. */
    struct Seen
    {
        juce::StringArray tasks;
        bool movieStepShown = false;   // a turn with the box open while the movie was written
        bool cancelInMovieStep = false;
        int boxesClosed = 0;
        bool movieWhenClosed = false;  // the movie was in the folder when the box went
        double durationWhenClosed = 0.0;
        int filesAtCancel = -1;
    };
    const auto exportMovie = [&](bool cancelInMovieStep, Seen& seen) {
        bool clicked = false;
        WhenWindowGoes closed([&] {
            ++seen.boxesClosed;
            seen.movieWhenClosed = target.existsAsFile();
            if (seen.movieWhenClosed)
                seen.durationWhenClosed = ProbeNumber(target.getFullPathName().toStdString(), "format=duration");
        });
        EveryTurn look([&] {
            SDialogWindow* boxWindow = OpenProgressBox();
            if (boxWindow == nullptr || clicked)
                return;
            closed.Watch(*boxWindow);
            auto& box = *dynamic_cast<SJuceProgressBox*>(boxWindow->getContentComponent());
            seen.tasks.addIfNotAlreadyThere(box.GetTaskText());
            if (!box.IsProgressLineShown() || box.GetProgressText() != movieStep)
                return;
            if (!seen.movieStepShown)
                Save(Snapshot(*boxWindow), cancelInMovieStep ? "window_road_movie_export_cancel.png"
                                                             : "window_road_movie_export.png");
            seen.movieStepShown = true;
            seen.cancelInMovieStep = box.IsCancelShown();
            // Cancel once the picture is being copied into the movie (the last part of the bar).
            if (!cancelInMovieStep || box.GetCurrentValue() < 0.86 || !box.IsCancelShown())
                return;
            juce::Button* cancel = nullptr;
            for (auto* child : box.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->isShowing())
                    cancel = button;
            if (cancel == nullptr)
                return;
            clicked = true;
            seen.filesAtCancel = FilesIn(folder).size();
            juce::ComponentPeer* peer = boxWindow->getPeer();
            const juce::Point<float> at = boxWindow->getLocalPoint(cancel, cancel->getLocalBounds().getCentre()).toFloat();
            const juce::int64 time = juce::Time::currentTimeMillis();
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                   juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                   0.0f, time);
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure, 0.0f, time + 40);
        });
        ASSERT_TRUE(look.IsWatching());
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kExport, false));
        EXPECT_EQ(clicked, cancelInMovieStep);
    };

    {
        SCOPED_TRACE("cancelled while the movie is written");
        Seen seen;
        exportMovie(true, seen);
        EXPECT_EQ(seen.tasks, juce::StringArray("Exporting \"scene.mov\"...")) << seen.tasks.joinIntoString(" | ");
        EXPECT_TRUE(seen.movieStepShown) << "no box while the movie was written";
        EXPECT_TRUE(seen.cancelInMovieStep);
        EXPECT_GT(seen.filesAtCancel, 0) << "the movie was being written when Cancel came";
        EXPECT_EQ(seen.boxesClosed, 1) << "one box for the whole export";
        EXPECT_EQ(OpenProgressBox(), nullptr);
        EXPECT_EQ(errorBoxes, 0) << "a cancel is the user's own: no error box";
        EXPECT_EQ(FilesIn(folder), juce::StringArray()) << "a cancelled movie leaves nothing in the folder";
        EXPECT_EQ(TemporaryAacFiles(), 0);
        EXPECT_FALSE(SExportVideo::TemporarySoundtrack().Exists());
    }
    {
        SCOPED_TRACE("written whole");
        Seen seen;
        exportMovie(false, seen);
        EXPECT_EQ(seen.tasks, juce::StringArray("Exporting \"scene.mov\"...")) << seen.tasks.joinIntoString(" | ");
        EXPECT_TRUE(seen.movieStepShown) << "no box while the movie was written";
        EXPECT_TRUE(seen.cancelInMovieStep);
        EXPECT_EQ(seen.boxesClosed, 1) << "one box for the whole export";
        EXPECT_TRUE(seen.movieWhenClosed) << "the box closed before the movie was there";
        const std::string movie = target.getFullPathName().toStdString();
        EXPECT_NEAR(seen.durationWhenClosed, ProbeNumber(VideoFiles::Get().mov, "format=duration"), 0.05)
            << "the movie was complete when the box closed";
        EXPECT_EQ(CountStreams(movie, "v"), 1);
        EXPECT_EQ(CountStreams(movie, "a"), 1);
        EXPECT_EQ(errorBoxes, 0);
        EXPECT_EQ(FilesIn(folder), juce::StringArray("scene.mov"));
        EXPECT_EQ(TemporaryAacFiles(), 0);
    }
}
