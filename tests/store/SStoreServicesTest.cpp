/*
 * Installs the store's services over the base ones and asks the new object about account, cart,
 * purchase, install and start-up. The account manager is destroyed first, so the logged-in
 * question meets no account, then one is made and the same object must answer differently.
 */
#include <gtest/gtest.h>

#include "library/records/SCueInfo.h"
#include "library/manager/SStoreServices.h"
#include "store/services/SStoreInstaller.h"
#include "store/StoreFixture.h"

// The store's own platform half: no store window in this build, so purchase pages fail.
TEST_F(StoreTest, TheStoreAnswersNoAccountAnEmptyCartAndNotAvailable)
{
    SPurchaseBrowserBase::SetFactory(nullptr);
    const std::shared_ptr<SStoreServices> base = GetStoreServices();
    InstallStoreServices();
    const std::shared_ptr<SStoreServices> store = GetStoreServices();
    EXPECT_NE(base, store);
    SAccountMgr::Destroy();
    EXPECT_FALSE(store->IsAccountLoggedIn());
    // Seeded with 7, so that clearing the list fails the test as well as appending to it.
    std::list<long> cart{7};
    store->GetCartCueIDs(cart);
    EXPECT_EQ((std::list<long>{7}), cart) << "nothing appended";
    EXPECT_EQ(nullptr, SAccountMgr::GetExisting()) << "asking does not make the account (nor read the credential store)";
    // A made account answers for itself.
    SAccountMgr::Get()->UpdateServerLogin(S("a@b.c"), S("Ann"));
    EXPECT_TRUE(store->IsAccountLoggedIn());
    const SCueInfo cue;
    // The cast makes a negative result pass as well: -1 becomes the largest unsigned long.
    EXPECT_GE(static_cast<unsigned long>(store->AddCueToCart(cue, nullptr)), 128u);
    EXPECT_GE(static_cast<unsigned long>(store->UpgradeCue(cue, nullptr)), 128u);
    EXPECT_FALSE(store->InstallFile(SFileSpec(), 3, nullptr));
    EXPECT_EQ(0, store->PerformStartupUpdate());
    EXPECT_FALSE(store->IsLoginCookiePresent());
    SetStoreServices(nullptr);
}
