// The record of audio drivers that take the program down while they are probed, as the program
// meets it: the engines of the running window probe through it, a driver whose probe never
// comes back stays recorded in the library database with the all-users mark set, the next
// start's engines skip it, and the start-up notice names it in its box once.

#include "mainwindow/MasterWindowFixture.h"

#include "app/shell/start/SShellSteps.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/prefs/SAppPrefs.h"
#include "library/manager/SLibraryMgr.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "support/ScopedEnvironment.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** What leaves a probe that takes the program down: the probe never returns. */
struct DriverTookTheProgramDown
{
};

class DriverBlacklistStartTest : public MasterWindowTest
{
protected:
    DriverBlacklistStartTest()
    {
        m_Devices.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::setDevices({Device("Works")});
    }

    void TearDown() override
    {
        SMessageDialog::SetAnswerer(nullptr);
        MasterWindowTest::TearDown();
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }

    static CVirtualDeviceConfig Device(const char* name)
    {
        CVirtualDeviceConfig device;
        device.name = name;
        return device;
    }

    static bool Recorded(const char16_t* name) { return SLibraryMgr::Get()->BlacklistDriverExists(SString(name)); }
    static bool Marked() { return SAppPrefs::Get()->GetBlacklistedDriver(); }

    /** The names the engine's device manager listed. */
    static std::vector<std::string> Listed(SJuceSoundEngine& engine)
    {
        std::vector<std::string> names;
        for (const auto& device : engine.GetMixer().deviceManager().devices())
            names.push_back(device->name().toStdString());
        return names;
    }

    ScopedEnvironment m_Devices;
};
} // namespace

TEST_F(DriverBlacklistStartTest, ADriverThatCrashesInItsProbeIsRecordedSkippedAtTheNextStartAndNamedOnce)
{
    Start();
    ASSERT_GE(CVirtualAudioIODeviceType::timesCreated("Works"), 1) << "the window's engines probed the driver";
    EXPECT_FALSE(Recorded(u"Works")) << "a probe that came back is forgotten";
    EXPECT_FALSE(Marked());

    // A driver installed since takes the program down while an engine probes it.
    bool recordedInProbe = false;
    bool markedInProbe = false;
    CVirtualDeviceConfig crashes = Device("Crashes");
    crashes.whileMade = [&] {
        recordedInProbe = Recorded(u"Crashes");
        markedInProbe = Marked();
        throw DriverTookTheProgramDown();
    };
    CVirtualAudioIODeviceType::setDevices({crashes, Device("Works")});
    EXPECT_THROW(SJuceSoundEngine(static_cast<SSeqTrack*>(nullptr)), DriverTookTheProgramDown);
    EXPECT_TRUE(recordedInProbe) << "recorded before its probe";
    EXPECT_TRUE(markedInProbe);
    EXPECT_TRUE(Recorded(u"Crashes")) << "the record outlives the probe that never came back";
    EXPECT_TRUE(Marked());
    const int probes = CVirtualAudioIODeviceType::timesCreated("Crashes");

    // The next start: its engines probe before the notice; the driver is not probed again and
    // the working driver's probe leaves the mark the crash left.
    std::vector<juce::String> boxes;
    AnswerBoxes();
    SMessageDialog::SetAnswerer([&boxes](SMessageDialog& box) {
        boxes.push_back(box.GetMessageText());
        return 1;
    });
    const SRunModeInfo runMode;
    const SString product(u"Cuesmith Pro 6");
    const std::string notice = "The following audio device driver failed to load properly:\n\nCrashes\n\n"
                               "This driver will be disabled in Cuesmith Pro 6.";
    struct Start
    {
        const char* what;
        std::vector<std::string> boxes;
    };
    const Start starts[] = {{"the start after the crash", {notice}}, {"the start after that", {}}};
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.what);
        boxes.clear();
        {
            SJuceSoundEngine engine(static_cast<SSeqTrack*>(nullptr));
            EXPECT_EQ(Listed(engine), std::vector<std::string>{"Works"});
        }
        EXPECT_EQ(CVirtualAudioIODeviceType::timesCreated("Crashes"), probes) << "not probed again";
        EXPECT_TRUE(Recorded(u"Crashes"));
        SShellStepsReal().ShowDriverNotice(runMode, product);
        std::vector<std::string> shown;
        for (const juce::String& text : boxes)
            shown.push_back(text.toStdString());
        EXPECT_EQ(shown, start.boxes);
        EXPECT_FALSE(Marked()) << "the notice clears the mark";
    }
}
