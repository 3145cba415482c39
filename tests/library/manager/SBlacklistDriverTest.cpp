/*
 * Checks how audio drivers that never came back from a probe are remembered and skipped. A driver
 * is recorded in the library database before it is probed and removed once the probe returns, so a
 * record found at start-up means that the last probe did not end. The first test uses the record
 * alone, the second gives it to a device manager working on virtual devices.
 */
#include <gtest/gtest.h>

#include "engine/reading/CSoundEngineUtil.h"
#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "foundation/prefs/SAppPrefs.h"
#include "library/SyntheticCatalogue.h"
#include "library/manager/SBlacklistDriver.h"
#include "library/manager/SLibraryMgr.h"
#include "support/ScopedEnvironment.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace blacklist_driver_test
{
using namespace fixture;

namespace
{
class BlacklistDriverTest : public CatalogueTest
{
protected:
    // The engine and the devices are static state, so they are shut down here before the base
    // class takes the catalogue away.
    void TearDown() override
    {
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
        CatalogueTest::TearDown();
    }

    static bool Blacklisted() { return SAppPrefs::Get()->GetBlacklistedDriver(); }
};
} // namespace

// The record and the preference move together: adding the driver sets the mark and removing it
// clears the mark. A second add returns false.
TEST_F(BlacklistDriverTest, RecordsDriversInTheLibraryAndMarksThePreferenceMeanwhile)
{
    SBlacklistDriver blacklist;
    EXPECT_FALSE(blacklist.DriverExists("HDA Intel; Front"));

    EXPECT_TRUE(blacklist.AddDriver("HDA Intel; Front"));
    EXPECT_TRUE(blacklist.DriverExists("HDA Intel; Front"));
    EXPECT_TRUE(SLibraryMgr::Get()->BlacklistDriverExists(Text("HDA Intel; Front")));
    EXPECT_TRUE(Blacklisted());
    EXPECT_FALSE(blacklist.AddDriver("HDA Intel; Front")) << "already recorded";

    EXPECT_TRUE(blacklist.RemoveDriver("HDA Intel; Front"));
    EXPECT_FALSE(blacklist.DriverExists("HDA Intel; Front"));
    EXPECT_FALSE(Blacklisted());
}

TEST_F(BlacklistDriverTest, ADriverWhoseProbeNeverReturnedIsSkippedAtTheNextStart)
{
    ScopedEnvironment environment;
    environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CVirtualDeviceConfig crashes;
    crashes.name = "Crashes";
    CVirtualDeviceConfig works;
    works.name = "Works";
    CVirtualAudioIODeviceType::setDevices({crashes, works});

    // The last run died while it probed "Crashes": its record is still there.
    SBlacklistDriver blacklist;
    // An add without the matching remove leaves the same trace as a run that died during the
    // probe.
    ASSERT_TRUE(blacklist.AddDriver("Crashes"));

    CDeviceManager manager(nullptr);
    manager.setBlacklist(&blacklist);
    // Starts at -1, so the 0 below must have been written by init.
    int err = -1;
    ASSERT_TRUE(manager.init(err));
    EXPECT_EQ(0, err);
    ASSERT_EQ(1u, manager.devices().size());
    EXPECT_EQ("Works", manager.devices()[0]->name().toStdString());
    // Zero creations show that the driver was not even tried, which is more than being absent from
    // the device list.
    EXPECT_EQ(0, CVirtualAudioIODeviceType::timesCreated("Crashes"));
    EXPECT_TRUE(blacklist.DriverExists("Crashes"));
    EXPECT_FALSE(blacklist.DriverExists("Works")) << "a probe that came back is forgotten";
}

} // namespace blacklist_driver_test
