/*
 * Checks how changes in the catalogue reach the list of cues shown to the user. A change only sets
 * flags and pending cue ids; the work is done when the broadcaster delivers its waiting messages,
 * where the manager reloads single cues or the whole list and listeners receive the flags. The
 * tests therefore change something, look at the list, call Deliver and look again. Some rows are
 * changed directly in the database, so that a reload can be told from a list that was up to date
 * already.
 */
#include <gtest/gtest.h>

#include "library/SyntheticCatalogue.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SMessageListener.h"
#include "library/manager/SLibraryMgr.h"
#include "library/manager/SStoreServices.h"
#include "library/records/SUICueLibrary.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace library_mgr_change_test
{
using namespace fixture;

namespace {

/** Records the flags of every message 12. */
class LibraryListener : public SMessageListener
{
public:
    LibraryListener() { SBroadcast::Get()->AddListener(this); }
    ~LibraryListener() override { SBroadcast::Get()->RemoveListener(this); }
    bool OnLibrariesChanged(const SBitFlags& flags) override
    {
        // The general "changed" bit is taken out, so the tests compare only the bits that say what
        // changed.
        m_Flags.push_back(flags.m_Flags & ~SChanges::kChangedBit);
        return true;
    }
    std::vector<unsigned long> m_Flags;
};

struct CartStore : SStoreServices
{
    void GetCartCueIDs(std::list<long>& cueIds) const override { cueIds.insert(cueIds.end(), cart.begin(), cart.end()); }
    std::list<long> cart;
};

class LibraryChangeTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        // The broadcaster is replaced before the listener registers. The other way round, the
        // listener would sit in the destroyed one and hear nothing.
        SBroadcast::Destroy();
        m_Listener = std::make_unique<LibraryListener>();
        CatalogueTest::SetUp();
        SetStoreServices(m_Store);
        ASSERT_EQ(0, Manager().CreateUILibrary());
        // No scan runs, and none that an earlier test started reports its end here.
        Manager().StopLibMgrThread();
        // Cleared only after the thread has stopped, since a scan still running could set it
        // again.
        SLibraryMgr::s_bThreadWorkComplete = false;
    }
    void TearDown() override
    {
        SetStoreServices(nullptr);
        CatalogueTest::TearDown();
        // The listener's destructor removes it from the broadcaster, so it has to go before the
        // broadcaster is destroyed.
        m_Listener.reset();
        SBroadcast::Destroy();
    }

    static SLibraryMgr& Manager() { return *SLibraryMgr::Get(); }
    // Looks the row up anew at each call, so the tests see the list as it is at that moment. The
    // cue must be in the list, because the result is dereferenced unchecked.
    static SUICueInfo& Row(long cueId) { return *Manager().GetLibrary()->GetCue(cueId); }
    static void Deliver() { SBroadcast::Get()->BroadcastAllWaiting(); }
    /** Changes the catalogue behind the list's back, so only a reload shows it. */
    static void SetOnline(long cueId, long locationId)
    {
        ASSERT_EQ(0, Manager().GetDatabase().ExecuteCallback(
                         ("UPDATE UserCueInfo SET LocationID = " + std::to_string(locationId) +
                          " WHERE CueID = " + std::to_string(cueId))
                             .c_str()));
    }

    std::shared_ptr<CartStore> m_Store = std::make_shared<CartStore>();
    std::unique_ptr<LibraryListener> m_Listener;
};

} // namespace

// Cue 201 is put online in the database and cue 202 in the cart, but neither is pending. After the
// delivery both rows must look as before, while 102 shows its new state and the cart's icon.
TEST_F(LibraryChangeTest, APathChangeReloadsThatCueAtTheNextDelivery)
{
    EXPECT_EQ(8, Row(102).GetIcon());
    ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(102, 1, SFileSpec::FromNativePath("/a/Night Drive.sds"),
                                                             false));
    EXPECT_EQ(std::set<long>{102}, Manager().GetPendingCueIds());
    EXPECT_EQ(8, Row(102).GetIcon()) << "nothing happens before the delivery";
    SetOnline(201, 1);
    m_Store->cart = {102, 202};
    Deliver();
    EXPECT_EQ(1u, m_Listener->m_Flags.size());
    EXPECT_EQ(SLibraryMgr::kLibChangeReloadCues, m_Listener->m_Flags.at(0));
    EXPECT_TRUE(Manager().GetPendingCueIds().empty());
    EXPECT_TRUE(Row(102).IsOnline());
    EXPECT_EQ(2, Row(102).GetIcon()) << "in the cart";
    EXPECT_FALSE(Row(201).IsOnline()) << "only the pending cue is reloaded";
    EXPECT_EQ(8, Row(202).GetIcon()) << "the cart state of other rows is left alone";

    // Resetting ownership also announces that cue paths changed.
    ASSERT_TRUE(Manager().UpdateUserInfoForLocationIdAndPath(102, 0, SFileSpec(), true));
    Deliver();
    ASSERT_EQ(2u, m_Listener->m_Flags.size());
    EXPECT_EQ(SLibraryMgr::kLibChangeReloadCues | SLibraryMgr::kLibChangeCuePaths, m_Listener->m_Flags.at(1));
    EXPECT_FALSE(Row(102).IsOnline());
}

// Both requests end up in one message that carries both flags. The full reload then covers every
// row, so 201 changes too, but it does not empty the pending set: 103 is still in it.
TEST_F(LibraryChangeTest, AFullReloadWinsAndKeepsThePendingIds)
{
    Manager().RequestLoadUIObject(103);
    Manager().Changed(SLibraryMgr::kLibChangeReloadAll, true);
    SetOnline(103, 1);
    SetOnline(201, 1);
    m_Store->cart = {101, 201};
    Deliver();
    ASSERT_EQ(1u, m_Listener->m_Flags.size());
    EXPECT_EQ(SLibraryMgr::kLibChangeReloadAll | SLibraryMgr::kLibChangeReloadCues, m_Listener->m_Flags.at(0));
    EXPECT_TRUE(Row(103).IsOnline());
    EXPECT_TRUE(Row(201).IsOnline());
    // Cues 101 and 201 are both in the cart, yet only 201 gets icon 2, so being in the cart does
    // not settle the icon by itself.
    EXPECT_EQ(1, Row(101).GetIcon());
    EXPECT_EQ(2, Row(201).GetIcon()) << "the cart's icon even for an online cue";
    EXPECT_EQ(std::set<long>{103}, Manager().GetPendingCueIds());

    // The next partial reload empties the pending set.
    Manager().RequestLoadUIObject(104);
    Deliver();
    EXPECT_TRUE(Manager().GetPendingCueIds().empty());
}

TEST_F(LibraryChangeTest, AFinishedScanBecomesAFullReloadAtTheNextTick)
{
    // With no finished scan to report, a tick must send nothing.
    Manager().OnPeriodicalAction();
    Deliver();
    EXPECT_TRUE(m_Listener->m_Flags.empty());
    SetOnline(101, 1);
    {
        // The flag is shared with the scan thread, so it is written under the same mutex. The tick
        // below turns it into a message and resets it, so one scan is reported once.
        std::lock_guard<std::mutex> lock(SLibraryMgr::WriteMutex);
        SLibraryMgr::s_bThreadWorkComplete = true;
    }
    Manager().OnPeriodicalAction();
    EXPECT_FALSE(SLibraryMgr::s_bThreadWorkComplete);
    Deliver();
    ASSERT_EQ(1u, m_Listener->m_Flags.size());
    EXPECT_EQ(SLibraryMgr::kLibChangeReloadAll | SLibraryMgr::kLibChangeCuePaths, m_Listener->m_Flags.at(0));
    EXPECT_TRUE(Row(101).IsOnline());
}

TEST_F(LibraryChangeTest, WithoutAListChangesReloadNothing)
{
    // The new manager opens the database but never gets a list from CreateUILibrary. The message
    // is still delivered; only the reloading and the pending ids fall away.
    SLibraryMgr::Destroy();
    SLibraryMgr& fresh = Manager();
    ASSERT_TRUE(fresh.OpenDatabase(false));
    fresh.RequestLoadUIObject(101);
    EXPECT_TRUE(fresh.GetPendingCueIds().empty()) << "no list: no pending ids";
    Deliver();
    ASSERT_EQ(1u, m_Listener->m_Flags.size());
    EXPECT_EQ(nullptr, fresh.GetLibrary());
}

} // namespace library_mgr_change_test
