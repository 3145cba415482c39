/*
 * Exercises the listing, opening, switching and remembering of audio devices against virtual ones,
 * so no sound hardware is needed. A typical test sets the virtual device list, builds a manager on
 * a recording mixer, calls init, and then looks at the manager, the mixer's record and the
 * toolkit's open device. The toolkit's manager, the settings and the creation counts outlive one
 * CDeviceManager, so a test that plays a new start has to reset those it does not want carried
 * over. Mixer and blacklist write their calls down as strings, which lets a test compare whole
 * sequences. The channel tests work on plain bit sets and need no device.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/session/CEngineTypes.h"
#include "engine/DeviceFixture.h"
#include "engine/device/CJackServerProbe.h"
#include "engine/device/CMixerBase.h"
#include "engine/device/SBlacklistDriverBase.h"

namespace
{
/** Writes down what the device manager asks of the mixer. */
class RecordingMixer : public CMixerBase
{
public:
    juce::int64 getPosition() override { return 0; }
    juce::int64 getEndPosition() override { return 0; }
    int bufferSizeMultiplier() const override { return multiplier; }
    // Records the request without changing multiplier, so bufferSizeMultiplier() goes on returning
    // what the test put there.
    void setMixerBufferSizeMultiplier(int m) override { calls.push_back("multiplier " + std::to_string(m)); }
    // The flag shows in the record: true gives "clear all", false gives "clear threads". The tests
    // expect "clear all" when a device is switched.
    void clearEngine(bool deleteRenderThread) override
    {
        calls.push_back(std::string("clear ") + (deleteRenderThread ? "all" : "threads"));
    }
    // The test picks the result through reinitResult, which shows whether the manager passes a
    // failed rebuild on to its caller. The argument is not recorded.
    bool reinit(bool) override
    {
        calls.push_back("reinit");
        return reinitResult;
    }

    int multiplier = 6;
    bool reinitResult = true;
    std::vector<std::string> calls;
};

/** A blacklist in memory that writes down every call. */
class MemoryBlacklist : public SBlacklistDriverBase
{
public:
    // Changes names as well as calls, so a test can check both the order of the calls and what is
    // left in the list at the end.
    bool AddDriver(const juce::String& name) override
    {
        calls.push_back("add " + name.toStdString());
        names.insert(name.toStdString());
        return true;
    }
    bool RemoveDriver(const juce::String& name) override
    {
        calls.push_back("remove " + name.toStdString());
        names.erase(name.toStdString());
        return true;
    }
    // A lookup leaves no entry in calls, so the expected sequences hold adds and removes only.
    bool DriverExists(const juce::String& name) override { return names.count(name.toStdString()) != 0; }

    std::set<std::string> names;
    std::vector<std::string> calls;
};

// Keeps the manager's order, which the tests rely on when they pick a device by its index.
std::vector<std::string> Names(const CDeviceManager& manager)
{
    std::vector<std::string> names;
    for (const auto& device : manager.devices())
        names.push_back(device->name().toStdString());
    return names;
}

// Binary digits with the highest channel first and no leading zeros: outputs 2 and 3 on gives
// "1100".
std::string OutputBits(const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return setup.outputChannels.toString(2).toStdString();
}

// Asks the toolkit's shared manager which types really were made, whereas deviceTypeNames() gives
// the names asked for. The order is the one the toolkit holds them in.
std::vector<std::string> TypeNames()
{
    std::vector<std::string> names;
    for (const juce::AudioIODeviceType* type : CDeviceManager::audioDeviceManager().getAvailableDeviceTypes())
        names.push_back(type->getTypeName().toStdString());
    return names;
}

class DeviceManagerTest : public DeviceTest
{
protected:
    /** Two stereo devices, "First" and "Second". */
    void TwoDevices()
    {
        CVirtualAudioIODeviceType::setDevices({VirtualDevice("First"), VirtualDevice("Second")});
    }

    // A fixture member, because each manager is given its address and must not outlive it; the
    // managers are locals of the test bodies and go first.
    RecordingMixer m_Mixer;
};
} // namespace

TEST_F(DeviceManagerTest, ListsTheDevicesWithWhatThePreferencesShowAndOpensTheFirst)
{
    CVirtualDeviceConfig surround = VirtualDevice("Surround");
    // An odd number of outputs leaves the last pair half empty, hence the name "C & " expected
    // below.
    surround.outputChannelNames = {"L", "R", "C"};
    surround.sampleRates = {44100.0, 48000.0};
    surround.bufferSizes = {256, 512, 1024};
    // Differs from the 512 samples that the first start opens with, so the checks can tell the
    // device's own default from the size in use.
    surround.defaultBufferSize = 1024;
    CVirtualAudioIODeviceType::setDevices({surround, VirtualDevice("Stereo")});

    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(CEngine::noError, err);
    ASSERT_EQ((std::vector<std::string>{"Surround", "Stereo"}), Names(manager));

    const CDevice& device = *manager.devices()[0];
    EXPECT_EQ("Virtual", device.type().toStdString());
    ASSERT_EQ(2u, device.outputPairNames().size());
    EXPECT_EQ("L & R", device.outputPairNames()[0].toStdString());
    EXPECT_EQ("C & ", device.outputPairNames()[1].toStdString());
    EXPECT_EQ((std::vector<int>{44100, 48000}), device.sampleRates());
    EXPECT_EQ((std::vector<int>{256, 512, 1024}), device.bufferSizes());
    EXPECT_EQ(1024, device.defaultBufferSize());
    EXPECT_EQ(6, device.bufferSizeMultiplier()) << "the mixer's";
    EXPECT_EQ(512, device.bufferSize());

    // The first start: the default device, two outputs, 512-sample buffers.
    ASSERT_EQ(manager.devices()[0].get(), manager.currentDevice());
    CVirtualAudioIODevice* open = OpenDevice();
    ASSERT_NE(nullptr, open);
    EXPECT_EQ(512, open->getCurrentBufferSizeSamples());
    EXPECT_EQ(512, device.currentBufferSize());
    // 3 is binary 11: outputs 0 and 1 are on, and the third output, "C", stays off.
    EXPECT_EQ(3, open->getActiveOutputChannels().toInteger());
}

// Having no usable device is not a failure of init: it still returns true, and the caller learns
// of it from err and the null current device.
TEST_F(DeviceManagerTest, NoDeviceThatOpensGivesErrorFive)
{
    struct Case
    {
        const char* what;
        std::vector<CVirtualDeviceConfig> devices;
    };
    CVirtualDeviceConfig broken = VirtualDevice("Broken");
    broken.failOpen = true;
    const Case cases[] = {{"no device", {}}, {"a device that fails to open", {broken}}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        CVirtualAudioIODeviceType::setDevices(test.devices);
        // Drops the toolkit's shared manager, so that each case starts with no device or type left
        // over from the one before.
        CDeviceManager::Destroy();
        CDeviceManager manager(&m_Mixer);
        int err = -1;
        EXPECT_TRUE(manager.init(err));
        EXPECT_EQ(CEngine::noDevice, err);
        EXPECT_EQ(nullptr, manager.currentDevice());
        EXPECT_EQ(nullptr, CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    }
}

TEST_F(DeviceManagerTest, ABlacklistedDriverIsNeitherProbedNorListedAndTheOthersAreRecordedAroundTheirProbe)
{
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("Crashes"), VirtualDevice("Works")});
    MemoryBlacklist blacklist;
    blacklist.names.insert("Crashes");
    CDeviceManager manager(&m_Mixer);
    // Has to come before init, which is where the drivers are probed.
    manager.setBlacklist(&blacklist);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(CEngine::noError, err);

    EXPECT_EQ((std::vector<std::string>{"Works"}), Names(manager));
    EXPECT_EQ(0, CVirtualAudioIODeviceType::timesCreated("Crashes")) << "not even as the default device";
    ASSERT_NE(nullptr, manager.currentDevice());
    EXPECT_EQ("Works", manager.currentDevice()->name().toStdString());
    // The name is added before the probe and removed after it. A driver that brings the process
    // down in between therefore leaves its name behind, which is the state that the preset
    // "Crashes" entry plays.
    EXPECT_EQ((std::vector<std::string>{"add Works", "remove Works"}), blacklist.calls);
    EXPECT_EQ((std::set<std::string>{"Crashes"}), blacklist.names);
}

TEST_F(DeviceManagerTest, EachDriverIsRecordedAroundItsFirstProbeSinceTheToolkitsManagerWasMadeOnly)
{
    // The start's engines each make a manager that probes every driver: only the first probe
    // writes the record, until the toolkit's manager goes.
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("Works")});
    struct Case
    {
        const char* what;
        bool destroyFirst;
        std::vector<std::string> calls;
    };
    // The cases build on each other, so their order matters: the second and third expect no record
    // because the first has already probed with the same toolkit manager.
    const Case cases[] = {{"the first engine", false, {"add Works", "remove Works"}},
                          {"a second engine", false, {}},
                          {"a third engine", false, {}},
                          {"after the toolkit's manager went", true, {"add Works", "remove Works"}}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        if (test.destroyFirst)
            CDeviceManager::Destroy();
        // The creation count runs on through the cases, so a probe shows as a rise above this
        // value and not as a fixed number.
        const int probesBefore = CVirtualAudioIODeviceType::timesCreated("Works");
        MemoryBlacklist blacklist;
        CDeviceManager manager(&m_Mixer);
        manager.setBlacklist(&blacklist);
        int err = -1;
        ASSERT_TRUE(manager.init(err));
        EXPECT_EQ(CEngine::noError, err);
        EXPECT_EQ((std::vector<std::string>{"Works"}), Names(manager));
        EXPECT_GT(CVirtualAudioIODeviceType::timesCreated("Works"), probesBefore) << "still probed";
        EXPECT_EQ(test.calls, blacklist.calls);
        EXPECT_TRUE(blacklist.names.empty());
    }
}

TEST_F(DeviceManagerTest, ASavedDeviceThatWasSetAsideSinceIsNotOpenedAgain)
{
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("Works"), VirtualDevice("Crashes")});
    {
        // The first start: choosing "Crashes" saves it as the device to open next time. The inner
        // scope ends this manager before the toolkit's manager is destroyed.
        CDeviceManager manager(&m_Mixer);
        int err = -1;
        ASSERT_TRUE(manager.init(err));
        juce::String message;
        ASSERT_TRUE(manager.setCurrentDevice(manager.devices()[1].get(), err, message)) << message;
    }
    // The settings are left alone here, so the saved choice is still there for the second manager
    // to find and turn down.
    CDeviceManager::Destroy();
    CVirtualAudioIODeviceType::resetDevices(); // the counts start again
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("Works"), VirtualDevice("Crashes")});

    MemoryBlacklist blacklist;
    blacklist.names.insert("Crashes");
    CDeviceManager manager(&m_Mixer);
    manager.setBlacklist(&blacklist);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(CEngine::noError, err);
    EXPECT_EQ("Works", manager.currentDevice()->name().toStdString());
    EXPECT_EQ(0, CVirtualAudioIODeviceType::timesCreated("Crashes"));
}

// Covers the fallback too: with the sole driver blacklisted, init must not open it as the default
// device either, and reports noDevice as if none were there.
TEST_F(DeviceManagerTest, WhenEveryDeviceIsSetAsideNoneIsOpened)
{
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("Crashes")});
    MemoryBlacklist blacklist;
    blacklist.names.insert("Crashes");
    CDeviceManager manager(&m_Mixer);
    manager.setBlacklist(&blacklist);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(CEngine::noDevice, err);
    EXPECT_EQ(nullptr, CDeviceManager::audioDeviceManager().getCurrentAudioDevice());
    EXPECT_EQ(0, CVirtualAudioIODeviceType::timesCreated("Crashes"));
}

TEST_F(DeviceManagerTest, ChoosingADeviceClearsTheEngineSavesTheStateAndRebuilds)
{
    TwoDevices();
    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    ASSERT_EQ("First", manager.currentDevice()->name().toStdString());

    CDevice* second = manager.devices()[1].get();
    // These values are only held by the CDevice at first. Making it current is what opens it with
    // 256 samples and hands the 2 to the mixer.
    second->setBufferSize(256);
    second->setBufferSizeMultiplier(2);
    juce::String message;
    // A failing rebuild separates the two results: the return value is the mixer's false, while
    // err stays noError because the device itself did open.
    m_Mixer.reinitResult = false;
    EXPECT_FALSE(manager.setCurrentDevice(second, err, message)) << "the rebuild's result";
    EXPECT_EQ(CEngine::noError, err);
    EXPECT_EQ("", message.toStdString());
    // The order is the point: the engine is cleared before anything else, and the new multiplier
    // reaches the mixer before the rebuild.
    EXPECT_EQ((std::vector<std::string>{"clear all", "multiplier 2", "reinit"}), m_Mixer.calls);
    EXPECT_EQ(second, manager.currentDevice());
    EXPECT_EQ(256, second->currentBufferSize());

    // Reads the file itself and not the settings in memory, so the test also shows that the choice
    // was written to disk by the time setCurrentDevice returned.
    const std::unique_ptr<juce::XmlElement> saved = juce::parseXML(juce::File(SettingsFile()));
    ASSERT_NE(nullptr, saved) << SettingsFile();
    // The toolkit's settings file stores a value that is itself XML as a child element, so the
    // state is found as an element below the named entry and not as text.
    const juce::XmlElement* state = saved->getChildByAttribute("name", "audioDeviceState");
    ASSERT_NE(nullptr, state);
    const juce::XmlElement* setup = state->getChildByName("DEVICESETUP");
    ASSERT_NE(nullptr, setup);
    EXPECT_EQ("Second", setup->getStringAttribute("audioOutputDeviceName").toStdString());
    EXPECT_EQ("Virtual", setup->getStringAttribute("deviceType").toStdString());

    m_Mixer.calls.clear();
    EXPECT_TRUE(manager.setCurrentDevice(nullptr, err, message));
    EXPECT_EQ((std::vector<std::string>{"clear all"}), m_Mixer.calls) << "a null device only clears";
}

TEST_F(DeviceManagerTest, TheSavedDeviceIsOpenedAgainAtTheNextStart)
{
    TwoDevices();
    {
        CDeviceManager manager(&m_Mixer);
        int err = -1;
        ASSERT_TRUE(manager.init(err));
        CDevice* second = manager.devices()[1].get();
        // Not the 512 samples of a first start, so the last check can tell that the size came from
        // the saved state.
        second->setBufferSize(1024);
        juce::String message;
        ASSERT_TRUE(manager.setCurrentDevice(second, err, message)) << message;
    }
    // A new process: the toolkit's manager and the settings start from the file.
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();

    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(CEngine::noError, err);
    ASSERT_NE(nullptr, manager.currentDevice());
    EXPECT_EQ("Second", manager.currentDevice()->name().toStdString());
    EXPECT_EQ(1024, OpenDevice()->getCurrentBufferSizeSamples());
}

TEST_F(DeviceManagerTest, ASavedStateThatOpensNothingGivesTheDefaultDevice)
{
    // In turn: XML that does not parse, an element that names no device, and a well-formed state
    // for a device that is not in the list.
    const char* const states[] = {
        "<DEVICESETUP deviceType=",
        "<DEVICESETUP/>",
        "<DEVICESETUP deviceType=\"Virtual\" audioOutputDeviceName=\"Gone\" audioDeviceBufferSize=\"1024\"/>",
    };
    for (const char* saved : states)
    {
        SCOPED_TRACE(saved);
        TwoDevices();
        CDeviceManager::Destroy();
        // Put in place before init, which reads it when it looks for the device to open.
        CSoundEngineUtil::getSettings().setValue(CSoundEngineUtil::kAudioDeviceStateKey, saved);
        CDeviceManager manager(&m_Mixer);
        int err = -1;
        ASSERT_TRUE(manager.init(err));
        EXPECT_EQ(CEngine::noError, err);
        ASSERT_NE(nullptr, manager.currentDevice());
        EXPECT_EQ("First", manager.currentDevice()->name().toStdString());
        // The third state asks for 1024 samples, so 512 shows that nothing of a state that failed
        // is carried over to the default device.
        EXPECT_EQ(512, OpenDevice()->getCurrentBufferSizeSamples());
    }
}

// A failed switch does not go back to "First": the old device is already closed and the engine
// cleared, so the caller is left with no device, an error and a message. The missing "reinit" in
// the record shows that no rebuild was tried.
TEST_F(DeviceManagerTest, ADeviceThatFailsToOpenIsReportedAndLeavesNoDeviceOpen)
{
    CVirtualDeviceConfig broken = VirtualDevice("Broken");
    broken.failOpen = true;
    CVirtualAudioIODeviceType::setDevices({VirtualDevice("First"), broken});
    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    ASSERT_EQ(2u, manager.devices().size()) << "probing does not open";

    juce::String message;
    EXPECT_FALSE(manager.setCurrentDevice(manager.devices()[1].get(), err, message));
    EXPECT_EQ(CEngine::noDevice, err);
    EXPECT_NE("", message.toStdString());
    EXPECT_EQ(nullptr, manager.currentDevice());
    EXPECT_EQ((std::vector<std::string>{"clear all"}), m_Mixer.calls) << "the engine stays cleared";
}

TEST_F(DeviceManagerTest, TheEnvironmentOrTheSettingChoosesTheDeviceTypes)
{
    struct Case
    {
        const char* variable; // null: unset
        const char* setting;
        std::vector<std::string> types;
    };
    // The second case shows that names are trimmed, matched without regard to case, given in their
    // usual spelling and listed once. An empty variable counts as unset, so the setting decides. A
    // setting without a known name, like an empty one, gives the full list.
    const Case cases[] = {
        {"Virtual", "", {"Virtual"}},
        {" virtual , alsa,Virtual", "", {"Virtual", "ALSA"}},
        {nullptr, "JACK,Virtual", {"JACK", "Virtual"}},
        {"", "Virtual", {"Virtual"}},
        {nullptr, "CoreAudio", {"ALSA", "JACK", "Virtual"}},
        {nullptr, "", {"ALSA", "JACK", "Virtual"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << (test.variable ? test.variable : "(unset)") << " / " << test.setting);
        if (test.variable != nullptr)
            m_Environment.Set(CDeviceManager::kDeviceTypeVariable, test.variable);
        else
            m_Environment.Unset(CDeviceManager::kDeviceTypeVariable);
        // Written in each case, even when empty, because the value of the case before would
        // otherwise still be there.
        CSoundEngineUtil::getSettings().setValue(CDeviceManager::kDeviceTypeKey, test.setting);
        std::vector<std::string> types;
        for (const juce::String& name : CDeviceManager::deviceTypeNames())
            types.push_back(name.toStdString());
        EXPECT_EQ(test.types, types);
    }
}

namespace
{
/**
    Devices of the JACK and Virtual types, where a JACK server is reached only through a socket
    in a temporary folder, and the probe's client is opened by a stand-in that counts the opens.
*/
class JackDeviceTypeTest : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        DeviceManagerTest::SetUp();
        // Set after the base fixture's SetUp, so these values are the ones in force when the test
        // body runs.
        m_Environment.Set(CDeviceManager::kDeviceTypeVariable, "JACK,Virtual");
        // The process number makes a name that a JACK server running on the machine is not
        // expected to have, which keeps the test away from it.
        m_Environment.Set("JACK_DEFAULT_SERVER", "tw-test-" + std::to_string(::getpid()));
        m_Environment.Unset("JACK_PROMISCUOUS_SERVER");
        m_Environment.Unset("PIPEWIRE_REMOTE");
        m_Environment.Set("PIPEWIRE_RUNTIME_DIR", m_Tree.Path("runtime"));
        std::filesystem::create_directories(m_Tree.Path("runtime"));
        // Stands in for opening a real client. It captures this, so TearDown has to remove it
        // before the fixture object goes.
        CJackServerProbe::SetConnector([this] {
            ++m_Opens;
            return m_Answers;
        });
        CVirtualAudioIODeviceType::setDevices({VirtualDevice("Virtual Out")});
    }
    void TearDown() override
    {
        DeviceManagerTest::TearDown();
        CJackServerProbe::SetConnector({});
    }

    /** A server's socket, as a running server leaves it. */
    void StartServer()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = m_Tree.Path("runtime/pipewire-0");
        // Strictly less, because copy() adds no terminating zero: the zeroed structure supplies
        // it, and one byte must be left for it.
        ASSERT_LT(path.size(), sizeof(address.sun_path));
        path.copy(address.sun_path, path.size());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        // Binding creates the socket file, and closing the descriptor does not remove it. Nothing
        // listens on it, so whether a server "answers" is decided by m_Answers alone.
        EXPECT_EQ(0, ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        ::close(socket);
    }

    int m_Opens = 0;
    bool m_Answers = true;
};
} // namespace

TEST_F(JackDeviceTypeTest, TheJackTypeIsMadeOnlyWhenAServerAnswersAndItIsAskedOnce)
{
    struct Case
    {
        const char* what;
        bool socket;
        bool answers;
        std::vector<std::string> types;
        int opens;
    };
    // The first case would get a yes from the connector, yet expects no opens: the socket is
    // looked for before a client is tried. In the second, one open for three scans shows that a
    // refusal is remembered as well.
    const Case cases[] = {
        {"no server's socket: libjack is not asked", false, true, {"Virtual"}, 0},
        {"a socket nothing answers on", true, false, {"Virtual"}, 1},
        {"a server that answers", true, true, {"JACK", "Virtual"}, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        CDeviceManager::Destroy();
        // Binding fails on a path that already exists, so the socket of the case before has to go
        // before StartServer makes a new one.
        std::filesystem::remove(m_Tree.Path("runtime/pipewire-0"));
        if (test.socket)
            StartServer();
        // Drops the remembered answer; otherwise the third case would still get the refusal of the
        // second.
        CJackServerProbe::forget();
        m_Opens = 0;
        m_Answers = test.answers;
        // Every document's engine scans the devices: the server is asked once for them all.
        for (int scan = 0; scan < 3; ++scan)
        {
            CDeviceManager manager(&m_Mixer);
            int err = -1;
            ASSERT_TRUE(manager.init(err));
            EXPECT_EQ(CEngine::noError, err);
            ASSERT_EQ(std::vector<std::string>{"Virtual Out"}, Names(manager)) << "no JACK server runs here";
            EXPECT_EQ("Virtual Out", manager.currentDevice()->name().toStdString());
        }
        EXPECT_EQ(test.types, TypeNames());
        EXPECT_EQ(test.opens, m_Opens);
    }
}

TEST_F(JackDeviceTypeTest, AServerThatStartsLaterIsOfferedAtTheNextScan)
{
    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(std::vector<std::string>{"Virtual"}, TypeNames());

    StartServer();
    ASSERT_TRUE(manager.init(err));
    // JACK comes last although the variable names it first: the second scan adds the type to the
    // toolkit's existing list and does not build that list again.
    EXPECT_EQ((std::vector<std::string>{"Virtual", "JACK"}), TypeNames());
    // The first scan found no socket and opened nothing, so the one open belongs to the second
    // scan. A missing socket is not kept as a lasting no.
    EXPECT_EQ(1, m_Opens);
    EXPECT_EQ("Virtual Out", manager.currentDevice()->name().toStdString());
}

TEST(DeviceManagerChannels, TheChosenPairAloneIsOn)
{
    struct Case
    {
        const char* before; // output bits, highest first
        int pair;
        const char* after;
    };
    // Pair p stands for bits 2p and 2p + 1, so pair 1 gives "1100" and pair 2 gives "110000".
    // Whatever was on before goes off.
    const Case cases[] = {
        {"11", 1, "1100"},
        {"11", 0, "11"},
        {"1111", 0, "11"}, // toggling would have turned pair 0 off
        {"110011", 1, "1100"},
        {"0", 2, "110000"},
    };
    for (const Case& test : cases)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputChannels.parseString(test.before, 2);
        CDeviceManager::setChannels(test.pair, setup);
        // With the default flag left on, the toolkit would choose the outputs itself and pass over
        // the bits set here.
        EXPECT_FALSE(setup.useDefaultOutputChannels);
        EXPECT_EQ(test.after, OutputBits(setup)) << test.before << " pair " << test.pair;
    }
}

TEST(DeviceManagerChannels, FlipBitKeepsBetweenMinimumAndMaximumBitsOn)
{
    struct Case
    {
        const char* before;
        int index, minimum, maximum;
        const char* after;
    };
    // The index counts from the right of the string. In "101" with index 1 and at most 2 bits, the
    // set is full and its lowest bit, 0, lies below the index, so bit 0 goes off and bit 1 comes
    // on: "110". A minimum of 1 keeps the sole bit of "1" on.
    const Case cases[] = {
        {"1", 0, 1, 1, "1"},        // the last bit stays on
        {"11", 0, 1, 2, "10"},      // one of two goes off
        {"1", 1, 1, 1, "10"},       // the lowest makes room
        {"1000", 1, 0, 1, "10"},    // the lowest is above the index: the highest goes
        {"101", 1, 0, 2, "110"},    // the lowest is below the index
        {"0", 3, 0, 1, "1000"},     // nothing on: just on
        {"101", 1, 0, 3, "111"},    // room left: nothing goes off
    };
    for (const Case& test : cases)
    {
        juce::BigInteger bits;
        bits.parseString(test.before, 2);
        CDeviceManager::flipBit(bits, test.index, test.minimum, test.maximum);
        EXPECT_EQ(test.after, bits.toString(2).toStdString())
            << test.before << " index " << test.index << " min " << test.minimum << " max " << test.maximum;
    }
}

TEST_F(DeviceManagerTest, TheSettingsDialogShowsTheDevicesAndSavesWhatTheUserChose)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    TwoDevices();
    CDeviceManager manager(&m_Mixer);
    int err = -1;
    ASSERT_TRUE(manager.init(err));

    // These start as the opposite of what is expected, so the checks fail if the answerer does not
    // run or finds no dialog window.
    std::string title;
    bool resizable = true;
    bool black = false;
    bool closedByEscape = false;
    // Called with the dialog's content while ShowConfigureDialog is running, in place of a user.
    // It holds references to this test's locals, which is why it is taken out again straight after
    // the dialog.
    CDeviceManager::SetConfigureAnswerer([&](juce::Component& content) {
        // The user picks the second device in the dialog, then presses escape.
        juce::AudioDeviceManager::AudioDeviceSetup setup = CDeviceManager::audioDeviceManager().getAudioDeviceSetup();
        setup.outputDeviceName = "Second";
        // The true marks the device as the user's own choice. The toolkit puts only such choices
        // in the state it gives out for saving.
        CDeviceManager::audioDeviceManager().setAudioDeviceSetup(setup, true);
        auto* window = content.findParentComponentOfClass<juce::DialogWindow>();
        if (window == nullptr)
            return;
        title = window->getName().toStdString();
        resizable = window->isResizable();
        black = window->getBackgroundColour() == juce::Colours::black;
        static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        // Read right after the key press, so it shows that escape itself ended the modal state.
        closedByEscape = !window->isCurrentlyModal();
    });
    manager.ShowConfigureDialog();
    CDeviceManager::SetConfigureAnswerer({});

    EXPECT_EQ("Audio Settings", title);
    EXPECT_FALSE(resizable);
    EXPECT_TRUE(black);
    EXPECT_TRUE(closedByEscape);
    // Looked up after the dialog has returned: the answerer changed only the toolkit's manager, so
    // finding "Second" in the settings shows that ShowConfigureDialog saved it.
    const std::unique_ptr<juce::XmlElement> state =
        juce::parseXML(CSoundEngineUtil::getSettings().getValue(CSoundEngineUtil::kAudioDeviceStateKey));
    ASSERT_NE(nullptr, state);
    EXPECT_EQ("Second", state->getStringAttribute("audioOutputDeviceName").toStdString());
}
