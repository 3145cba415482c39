/*
 * Tests the engine's start, close and saved settings against a temporary configuration folder. The
 * engine is state shared by the whole process, so the fixture closes it around each test and
 * redirects the folder before anything starts it. One test carries a value through a close and a
 * restart, the other checks what a start registers and raises.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "engine/reading/CSoundEngineUtil.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace
{
/** The engine settings in a temporary configuration folder. */
class SoundEngineUtilTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CSoundEngineUtil::closeApp();
        m_Environment.Set("XDG_CONFIG_HOME", m_Tree.Path("config"));
    }
    // Runs before the members are destroyed, so the engine closes while the fixture's folder and
    // environment objects still exist.
    void TearDown() override { CSoundEngineUtil::closeApp(); }

    std::string SettingsFile() const { return m_Tree.Path("config/Tunewright/TunewrightEngine.settings"); }

    TempTree m_Tree;
    ScopedEnvironment m_Environment;
};
} // namespace

TEST_F(SoundEngineUtilTest, TheSettingsLiveInTheUsersConfigurationFolderAndOutliveTheEngine)
{
    CSoundEngineUtil::startApp();
    ASSERT_TRUE(CSoundEngineUtil::isStarted());
    juce::PropertiesFile& settings = CSoundEngineUtil::getSettings();
    EXPECT_EQ(SettingsFile(), settings.getFile().getFullPathName().toStdString());
    // The second argument is the fallback, returned when the key is absent, as in a fresh folder.
    EXPECT_EQ("4", settings.getValue(CSoundEngineUtil::kMixerBufferSizeMultiplierKey, "4").toStdString());

    settings.setValue(CSoundEngineUtil::kMixerBufferSizeMultiplierKey, 8);
    ASSERT_TRUE(settings.saveIfNeeded());
    CSoundEngineUtil::closeApp();
    EXPECT_FALSE(CSoundEngineUtil::isStarted());
    EXPECT_TRUE(TempTree::Exists(SettingsFile()));
    EXPECT_NE(std::string::npos, TempTree::Read(SettingsFile()).find("<PROPERTIES>")) << "stored as XML";

    // No startApp() comes first: the 8 has to come from the saved file, since the fallback here
    // would be 0.
    EXPECT_EQ(8, CSoundEngineUtil::getSettings().getIntValue(CSoundEngineUtil::kMixerBufferSizeMultiplierKey));
    EXPECT_TRUE(CSoundEngineUtil::isStarted()) << "reading the settings starts the engine";
}

TEST_F(SoundEngineUtilTest, StartingRegistersTheBasicFormatsAndRaisesTheOpenFileLimit)
{
    CSoundEngineUtil::startApp();
    juce::AudioFormatManager& formats = CSoundEngineUtil::getFormatManager();
    EXPECT_NE(nullptr, formats.findFormatForFileExtension("wav"));
    EXPECT_NE(nullptr, formats.findFormatForFileExtension("aiff"));
    rlimit limit{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
    // The soft limit is compared only with a finite hard limit: with a hard limit of 4096, the
    // soft one must be 4096 too.
    if (limit.rlim_max != RLIM_INFINITY)
    {
            EXPECT_EQ(limit.rlim_max, limit.rlim_cur);
    }
}
