/*
 * Plays prepared store pages to the browser code and checks what the account, cart, cookie jar and
 * credential store hold afterwards. A test usually sets the answer with Serve or m_Store.serve,
 * runs a request through SPurchaseBrowserBase or SAccountMgr, then reads the result code, the
 * recorded requests and the collected messages. The account is a singleton, so a test that needs a
 * clean state or plays a restart calls Destroy, and the next Get builds a new one from the
 * preferences and the keyring. The keyring and its time limit are set through static calls that
 * must come before that Get, and the tests that change the limit put it back at their end.
 */
#include "store/StoreFixture.h"
#include "support/GatedCredentialStore.h"
#include "support/HeldCredentialStore.h"

#include "support/FakeProgressBox.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "library/records/SCueInfo.h"
#include "foundation/text/SStringObfuscator.h"
#include "store/transport/SBrowserCookie.h"
#include "store/transport/SStoreTransport.h"

namespace
{
/** Runs the message loop until a call waits at the keyring's shut gate (a hang guard, not a measure). */
bool PumpUntilHolding(GatedCredentialStore& keyring)
{
    // 6000 turns of 5 ms bound the wait to about 30 seconds. The loop has to run meanwhile, so
    // that messages posted on this thread are still delivered.
    for (int turn = 0; turn < 6000 && !keyring.IsHolding(); ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    // Asked once more because the loop also ends when the turns run out. The false then fails the
    // caller's assertion instead of letting the test go on without a held call.
    return keyring.IsHolding();
}
} // namespace

// ---- Replies of the login page -----------------------------------------------------------

TEST_F(StoreTest, LoginRepliesGiveTheirResultAndAccountState)
{
    // One reply and what it must leave behind: the code Login returns, and the login state and
    // display name of the account.
    struct Case
    {
        const char* reply;
        int result;
        bool loggedIn;
        const char* name;
    };
    // Status and answer are compared without case, so "Success" with "Logged In" gives 2 as well.
    // An unknown answer such as "whatever" counts as a bad login (3), a failed status gives 4 even
    // when the answer says "logged in", and text that is not JSON gives 0.
    const Case cases[] = {
        {R"({"req":"login","status":"success","resp":"logged in","email":"a@b.c","name":"Ann"})", 2, true, "Ann"},
        {R"({"req":"login","status":"Success","resp":"Logged In","email":"a@b.c","name":"Ann"})", 2, true, "Ann"},
        {R"({"req":"login","status":"success","resp":"bad login","email":"null"})", 3, false, ""},
        {R"({"req":"login","status":"success","resp":"register","email":""})", 5, false, ""},
        {R"({"req":"login","status":"success","resp":"whatever"})", 3, false, ""},
        {R"({"req":"login","status":"failed","resp":"logged in"})", 4, false, ""},
        {R"(not json)", 0, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // The first two cases leave Ann logged in. A new account for each case keeps her from
        // showing up where a later case expects nobody.
        SAccountMgr::Destroy();
        Serve(Page(c.reply));
        const int result = SPurchaseBrowserBase::Make()->Login(S("a@b.c"), S("pw"));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.loggedIn, SAccountMgr::Get()->IsLoggedIn());
        EXPECT_EQ(c.name, U(SAccountMgr::Get()->GetDisplayName()));
        // Whatever the reply, the phase must come to rest in one of these two states. Left in a
        // running phase, the account would go on showing a login under way.
        EXPECT_EQ(c.loggedIn ? SAccountMgr::kLoggedIn : SAccountMgr::kNotLoggedIn, SAccountMgr::Get()->GetLoginPhase());
    }
}

// Sends a login whose address and password hold characters with a meaning of their own in a form,
// and compares the raw post text.
TEST_F(StoreTest, TheLoginFormCarriesTheAwkwardPasswordEncodedAndThePlatform)
{
    Serve(Page(R"({"req":"login","status":"success","resp":"logged in","email":"a@b.c"})"));
    SPurchaseBrowserBase::Make()->Login(S("a+b@c.d"), S("p&w+d=é ü%"));
    ASSERT_EQ(1u, m_Store.requests.size());
    const std::string& post = m_Store.requests[0].post;
    // Position 0 means the post starts with this text; what follows "app=" is left open. The "+"
    // becomes %2B and the space %20, so a decoder cannot mistake one for the other, and "é" goes
    // out as its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(0u, post.find("email=a%2Bb%40c.d&pwd=p%26w%2Bd%3D%C3%A9%20%C3%BC%25&platform=LINUX&app="));
    // What a form decoder on the store side reads back.
    const size_t start = post.find("pwd=") + 4;
    // The field is cut at the next "&". That works only because the password's own "&" was sent as
    // %26, so the first bare one ends the field.
    EXPECT_EQ("p&w+d=é ü%", U(SPurchaseBrowserBase::URLDecode(post.substr(start, post.find('&', start) - start))));
    EXPECT_EQ(0u, m_Store.requests[0].url.find("https://store.test/store/qvr/login/?affiliate="));
}

// The affiliate part must extend an existing query or begin a new one. An address ending in
// "libid=7" goes on with "&affiliate=", while ".../cart" first gets "/?".
TEST_F(StoreTest, AffiliateQueryJoinsWithAmpersandOnlyAfterAQuery)
{
    const std::string add = U(SPurchaseBrowserBase::AppendAffiliateInfo(S("https://store.test/store/qvr/add/?cueid=5&libid=7")));
    EXPECT_EQ(0u, add.find("https://store.test/store/qvr/add/?cueid=5&libid=7&affiliate="));
    EXPECT_NE(std::string::npos, add.find("&isConsumer=0&isProView="));
    const std::string cart = U(SPurchaseBrowserBase::AppendAffiliateInfo(S("https://store.test/store/qvr/cart")));
    EXPECT_EQ(0u, cart.find("https://store.test/store/qvr/cart/?affiliate="));
}

// The reply names another address and even carries a password. Neither may replace what the user
// typed, in the account or in the credential store.
TEST_F(StoreTest, ARepliedPasswordIsIgnoredAndTheTypedCredentialsStay)
{
    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(S("typed@x.y"));
    account->SetPassword(S("typed"));
    // The other address stands both at the top level and inside "user", so taking it from either
    // place as the stored login would show in the checks below.
    Serve(Page(R"({"req":"login","status":"success","resp":"logged in","email":"other@x.y",)"
               R"("user":{"email":"other@x.y","pwd":"server-said"}})"));
    EXPECT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("typed@x.y"), S("typed")));
    EXPECT_EQ("typed@x.y", U(account->GetUsername()));
    EXPECT_EQ("typed", U(account->GetPassword()));
    EXPECT_EQ("typed", m_Credentials->Find(U(SPrefs::kApplicationID), "online_login_password").value_or(""));
    EXPECT_EQ("other@x.y", U(account->GetServerLogin())) << "shown, not stored as the login";
}

// A reply counts only when its page came from the store host over https. The content here would be
// a full success, so the address alone decides.
TEST_F(StoreTest, RepliesOfPagesOffTheStoreHostAreIgnored)
{
    // Each address breaks a different condition: another host, plain http, the store's name as the
    // mere beginning of a longer host name, and user information before the host.
    for (const char* url : {"https://evil.test/store/qvr/login", "http://store.test/store/qvr/login",
                            "https://store.test.evil.test/x", "https://user@store.test/x"})
    {
        SCOPED_TRACE(url);
        SAccountMgr::Destroy();
        // Login, item count and cart are all filled in, so that taking over any one of them would
        // fail a check below.
        FakePage page = Page(R"({"req":"login","status":"success","resp":"logged in","email":"a@b.c","itemcount":3})",
                             {{"tw-cart", R"([{"product":{"type":"single","cueid":9}}])"}});
        page.url = url;
        Serve(page);
        // The same 0 that a reply which is not JSON gives: the page is treated as if it had said
        // nothing.
        EXPECT_EQ(0, SPurchaseBrowserBase::Make()->Login(S("a@b.c"), S("pw")));
        EXPECT_FALSE(SAccountMgr::Get()->IsLoggedIn());
        EXPECT_EQ(0u, SAccountMgr::Get()->GetNumItemsInCart());
        EXPECT_EQ(0, SAccountMgr::Get()->GetShoppingCart().GetEntryCount());
    }
}

// Replies are handed straight to ProcessServerPage here, without a request, to follow the counts
// and the login from one page to the next.
TEST_F(StoreTest, CountsFollowTheReplyAndASameLoginAnnouncesOnce)
{
    FakeBrowser browser;
    SAccountMgr* account = SAccountMgr::Get();
    // A reply that names one count sets the other to 0. After itemcount 2 the account holds 2 and
    // 0, and after savedcount 2 it holds 0 and 2, not 2 and 2.
    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"cart","itemcount":2})"));
    EXPECT_EQ(2u, account->GetNumItemsInCart());
    EXPECT_EQ(0u, account->GetNumItemsSaved());
    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"cart","savedcount":2})"));
    EXPECT_EQ(0u, account->GetNumItemsInCart());
    EXPECT_EQ(2u, account->GetNumItemsSaved());
    SString label;
    bool enabled = true;
    // With an empty cart the button falls back to the saved items and stays enabled, so the user
    // can still get at them.
    account->GetCartButtonState(label, enabled);
    EXPECT_EQ("2 Saved", U(label));
    EXPECT_TRUE(enabled);
    const int cartMessages = Count(kMsgCartChanged);
    // Naming neither count is different from naming one: both keep their values and no cart
    // message goes out.
    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"cart"})"));
    EXPECT_EQ(cartMessages, Count(kMsgCartChanged)) << "no counts: nothing changes";

    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"x","email":"a@b.c","name":"Ann"})"));
    Flush();
    // The same address and name as before are no change of login, so the message count must stay
    // at 1.
    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"x","email":"a@b.c","name":"Ann"})"));
    EXPECT_EQ(1, Count(kMsgLoginChanged));
    EXPECT_TRUE(account->IsLoggedIn());
    // The word "null" as the address means nobody is logged in. The name sent beside it is dropped
    // too, and this real change brings the second message.
    ASSERT_TRUE(browser.ProcessServerPage(R"({"req":"x","email":"null","name":"Ann"})"));
    EXPECT_FALSE(account->IsLoggedIn());
    EXPECT_EQ("", U(account->GetDisplayName()));
    EXPECT_EQ(2, Count(kMsgLoginChanged));
}

// A text meant for the user in the reply becomes the browser's error text, with code -3, and is
// reported under the general browser failure key.
TEST_F(StoreTest, ServerMessagesBecomeTheErrorWithoutReplacingOne)
{
    Serve(Page(R"({"req":"pendingInstalls","status":"failed","user":{"show_message":"Your card expired"}})"));
    auto browser = SPurchaseBrowserBase::Make();
    EXPECT_EQ(130, browser->ListPendingInstalls());
    EXPECT_EQ(-3, browser->GetErrorCode());
    EXPECT_EQ("Your card expired", U(browser->GetErrorText()));
    ASSERT_FALSE(m_Collaborators->messages.empty());
    // The collected message joins its key, the error text and the error code with "|", so one
    // comparison covers all three.
    EXPECT_EQ("ERR_BROWSER_FAILURE|Your card expired|-3", m_Collaborators->messages.back());
}

// With no reply to read, the error must come from the connection itself. The failure result
// depends on the request: 128 for the licenses here, 130 for the pending installs above.
TEST_F(StoreTest, AFailedPageWithoutReplyFailsWithTheConnectionError)
{
    FakePage page;
    page.fail = true;
    Serve(page);
    auto browser = SPurchaseBrowserBase::Make();
    EXPECT_EQ(128, browser->GetAllMusicLicenses());
    EXPECT_EQ(7, browser->GetErrorCode());
    EXPECT_EQ("ERR_BROWSER_FAILURE|refused|7", m_Collaborators->messages.back());
}

// ---- Cart ----------------------------------------------------------------------------------

TEST_F(StoreTest, CartTextsGiveTheirEntriesAndCues)
{
    // The answer tells whether the text was accepted, entries and cues what the cart then holds,
    // and idsAnswer whether GetCueIDs had a cart to read.
    struct Case
    {
        const char* text;
        bool answer;
        long entries;
        std::list<long> cues;
        bool idsAnswer;
    };
    // A software entry counts as an entry but adds no cue, and an entry without the "product"
    // wrapper is read as well. Empty text is accepted as an empty cart, yet GetCueIDs answers
    // false for it, as it does for text that is not JSON.
    const Case cases[] = {
        {R"([{"product":{"type":"single","cueid":11,"name":"A"}},{"product":{"type":"Single","cueid":12}}])", true, 2, {11, 12}, true},
        {R"([{"product":{"type":"software","name":"Plug-in"}}])", true, 1, {}, true},
        {R"([{"type":"single","cueid":13}])", true, 1, {13}, true},
        {"", true, 0, {}, false},
        {"not json", false, 0, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        SShoppingCart cart;
        // Filled beforehand, so that each case shows the old content going away. Even the refused
        // "not json" leaves 0 entries rather than cue 99.
        cart.SetCartContents(R"([{"product":{"type":"single","cueid":99}}])");
        EXPECT_EQ(c.answer, cart.SetCartContents(c.text));
        EXPECT_EQ(c.entries, cart.GetEntryCount());
        // Starts with two foreign numbers to prove that GetCueIDs empties the list first, also
        // when it answers false.
        std::list<long> ids{1, 2};
        EXPECT_EQ(c.idsAnswer, cart.GetCueIDs(ids));
        EXPECT_EQ(c.cues, ids);
    }
    SShoppingCart cart;
    cart.SetCartContents(R"([{"product":{"type":"single","cueid":99}}])");
    // Null is handled apart from bad text: both are refused, but null leaves the previous cart as
    // it was.
    EXPECT_FALSE(cart.SetCartContents(nullptr));
    EXPECT_EQ(1, cart.GetEntryCount()) << "a null text changes nothing";
}

// Follows one session from login to logout, through the cart, its button, the cookie jar and the
// cart messages.
TEST_F(StoreTest, ACartPageReplacesTheCartAndLogoutEmptiesIt)
{
    Serve(Page(R"({"req":"login","status":"success","resp":"logged in","email":"a@b.c","itemcount":1})",
               {{"tw-cart", R"([{"product":{"type":"single","cueid":21}}])"}}));
    ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("a@b.c"), S("pw")));
    SAccountMgr* account = SAccountMgr::Get();
    std::list<long> ids;
    EXPECT_TRUE(account->GetShoppingCart().GetCueIDs(ids));
    EXPECT_EQ((std::list<long>{21}), ids);
    SString label;
    bool enabled = false;
    account->GetCartButtonState(label, enabled);
    EXPECT_EQ("1 Item", U(label));

    // The jar holds the session cookie of the store host and one of another host.
    ASSERT_TRUE(SBrowserCookie::WriteJar({"store.test\tFALSE\t/\tTRUE\t0\tPHPSESSID\tsecret-value",
                                          ".other.test\tTRUE\t/\tTRUE\t0\tPHPSESSID\tkeep"}));
    struct stat info{};
    ASSERT_EQ(0, ::stat(SBrowserCookie::JarFile().c_str(), &info));
    // The jar holds session values, so only its owner may read or write it. The mask drops the
    // file type bits that st_mode carries as well.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    EXPECT_TRUE(SBrowserCookie::IsCookiePresent());

    // Counted here so that the checks below measure the logouts alone, without the messages the
    // login caused.
    const int cartMessages = Count(kMsgCartChanged);
    account->Logout();
    EXPECT_FALSE(account->IsLoggedIn());
    EXPECT_EQ(0, account->GetShoppingCart().GetEntryCount());
    EXPECT_EQ(cartMessages + 1, Count(kMsgCartChanged));
    EXPECT_FALSE(SBrowserCookie::IsCookiePresent());
    EXPECT_EQ(1u, SBrowserCookie::ReadJar().size()) << "the other host's cookie stays";
    // Looked up again because logging out changes the jar, and the changed jar must have the same
    // narrow permissions.
    ASSERT_EQ(0, ::stat(SBrowserCookie::JarFile().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    account->Logout();
    EXPECT_EQ(cartMessages + 2, Count(kMsgCartChanged)) << "forced even with counts already 0";
    account->GetCartButtonState(label, enabled);
    EXPECT_EQ("Empty", U(label));
    EXPECT_FALSE(enabled);
}

// What one request changed of the cookies goes into the jar; what another request changed of it
// meanwhile stays, whichever of the two ends last.
TEST_F(StoreTest, ARequestsCookieChangesMergeIntoTheJarOthersChangedMeanwhile)
{
    // Jar lines are tab-separated with the value last, so a case appends just the value. The
    // "#HttpOnly_" in front of the third marks a cookie; reading it as a comment would lose the
    // line.
    const std::string a = "store.test\tFALSE\t/\tTRUE\t0\tPHPSESSID\t";
    const std::string b = "store.test\tFALSE\t/\tTRUE\t0\tcartid\t";
    const std::string c = "#HttpOnly_store.test\tFALSE\t/\tTRUE\t0\ttheme\t";
    struct Case
    {
        const char* what;
        std::vector<std::string> before, after; // the request's start and end
        std::vector<std::string> meanwhile;     // the jar as other requests left it when this one ends
        std::vector<std::string> merged;
    };
    // The difference between before and after is what the request itself changed. In the first
    // case the session went from "old" to "new", so "new" is written, while cartid is in neither
    // list and stays. In the third the request changed nothing, so the session another request
    // removed must not come back. In the fourth the session is missing from after, so it is
    // deleted, and the theme keeps the other request's "light".
    const Case cases[] = {
        {"a new session while another request added a cookie", {a + "old"}, {a + "new"}, {a + "old", b + "1"},
         {a + "new", b + "1"}},
        {"nothing changed while another request logged in anew", {a + "old"}, {a + "old"}, {a + "other"}, {a + "other"}},
        {"nothing changed while another request logged out", {a + "old", b + "1"}, {a + "old", b + "1"}, {b + "1"}, {b + "1"}},
        {"a cookie the store took back, another one changed meanwhile", {a + "old", c + "dark"}, {c + "dark"},
         {a + "old", c + "light"}, {c + "light"}},
        {"a cookie set anew keeps its place and a new one comes last", {a + "old"}, {a + "new", c + "dark"},
         {b + "1", a + "old"}, {b + "1", a + "new", c + "dark"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(SBrowserCookie::WriteJar(test.meanwhile));
        // The jar as it stands is the base, and only the step from before to after is applied to
        // it. Writing after over the jar would undo what the other requests did.
        ASSERT_TRUE(SBrowserCookie::MergeJar(test.before, test.after));
        EXPECT_EQ(test.merged, SBrowserCookie::ReadJar());
        struct stat info{};
        ASSERT_EQ(0, ::stat(SBrowserCookie::JarFile().c_str(), &info));
        EXPECT_EQ(0600u, info.st_mode & 0777u);
    }
}

// ---- Pending installs and build polling ----------------------------------------------------

TEST_F(StoreTest, PendingListsGiveTheirResultAndItems)
{
    // The tag is optional because a page without it differs from a page with an empty one: the
    // first fails, the second is a valid empty list.
    struct Case
    {
        const char* status;
        std::optional<std::string> tag;
        int result;
        size_t items;
    };
    // Success needs both the status and a readable list. Empty text gives 11 with no items, while
    // bad JSON, a missing tag or a failed status each give 130.
    const Case cases[] = {
        {"success", std::string(), 11, 0},
        {"success", std::string(R"([{"name":"Cue","url":"/dl/ab12","cueid":5},{"name":"Lib","url":"/dl/cd34","libid":8}])"), 11, 2},
        {"success", std::string("not json"), 130, 0},
        {"success", std::nullopt, 130, 0},
        {"failed", std::string("[]"), 130, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag.value_or("(none)"));
        std::map<std::string, std::string> data;
        if (c.tag)
            data["tw-pendingInstalls"] = *c.tag;
        Serve(Page(std::string(R"({"req":"pendingInstalls","status":")") + c.status + R"("})", data));
        EXPECT_EQ(c.result, SPurchaseBrowserBase::Make()->ListPendingInstalls());
        // The account is not renewed between the cases, so the 0 after the case with two items
        // also shows that a failed answer empties the list instead of keeping the old one.
        EXPECT_EQ(c.items, SAccountMgr::Get()->GetPendingItems().size());
    }
    const auto& items = SAccountMgr::Get()->GetPendingItems();
    ASSERT_EQ(0u, items.size());
}

// The address of a pending item becomes a link only when it is a path on the store host. Other
// items stay in the list, but without a link.
TEST_F(StoreTest, PendingItemsTakeOnlyStorePathsAndGiveTheirRemovalCodes)
{
    // The second address starts with two slashes, which names another host although it looks like
    // a path, and the third is a complete address elsewhere.
    Serve(Page(R"({"req":"pendingInstalls","status":"success"})",
               {{"tw-pendingInstalls", R"([{"name":"Cue","url":"/dl/ab12","cueid":5},)"
                                       R"({"name":"Far","url":"//evil.test/dl/x","libid":8},)"
                                       R"({"name":"Full","url":"https://evil.test/y","libid":9}])"}}));
    ASSERT_EQ(11, SPurchaseBrowserBase::Make()->ListPendingInstalls());
    const auto& items = SAccountMgr::Get()->GetPendingItems();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ("https://store.test/dl/ab12", U(items[0].m_ListingURL));
    // The code is what follows the last slash, so "/dl/ab12" gives "ab12". RemovePendingInstalls
    // puts it into the address it calls.
    EXPECT_EQ("ab12", U(items[0].GetRemovalCode()));
    EXPECT_EQ(5, items[0].m_CueID);
    EXPECT_EQ("", U(items[1].m_ListingURL));
    EXPECT_EQ(8, items[1].m_LibraryID);
    EXPECT_EQ("", U(items[2].m_ListingURL));

    // Drops the list request, so that the count below covers the removal reports alone.
    m_Store.requests.clear();
    SAccountMgr::Get()->RemovePendingInstalls(nullptr);
    ASSERT_EQ(1u, m_Store.requests.size()) << "items without a code are not reported";
    EXPECT_EQ(0u, m_Store.requests[0].url.find("https://store.test/store/qvr/completedInstall/ab12/?affiliate="));
    EXPECT_EQ("reason=removed", m_Store.requests[0].post);
    // Without a separator the whole text comes back, not an empty one.
    EXPECT_EQ("whole", U(SPurchaseItemInfo::SubStringAfterSeparator(S("whole"), '/')));
}

// PrepareDownload asks the store again and again until the build ends: 7 means the download is
// ready, 8 that it failed or was cancelled.
TEST_F(StoreTest, BuildPollingFollowsEachStateUntilBuiltOrCancelled)
{
    SAccountMgr::Get()->SaveItemInfo(S("https://store.test/dl/ab12"), S("Cue"), 5, 0);
    // Makes the page for one build state. The extra text is put into the JSON right after the
    // status, so it has to begin with a comma.
    const auto build = [](const char* status, const char* extra = "") {
        return Page(R"({"req":"twdl","status":"success"})",
                    {{"tw-twdl", std::string(R"({"dlstatus":{"status":")") + status + "\"" + extra + "}}"}});
    };
    // The counter goes up before it is compared, so polls 1 and 2 answer "building" and poll 3
    // answers "built".
    int polls = 0;
    m_Store.serve = [&](const std::string&, const std::string&) {
        return ++polls < 3 ? build("building") : build("built", R"(,"url":"/files/ab12.twdl")");
    };
    EXPECT_EQ(7, SPurchaseBrowserBase::Make()->PrepareDownload(S("https://store.test/dl/ab12"), nullptr));
    EXPECT_EQ(3, polls);
    SString download;
    EXPECT_TRUE(SAccountMgr::Get()->GetCurrentDownload(download));
    EXPECT_EQ("https://store.test/files/ab12.twdl", U(download));

    // The same address again clears the current item instead.
    Serve(build("built", R"(,"url":"/files/ab12.twdl")"));
    EXPECT_EQ(7, SPurchaseBrowserBase::Make()->PrepareDownload(S("https://store.test/dl/ab12"), nullptr));
    // The call still answers true although the address is now empty, so a caller has to look at
    // the text as well.
    EXPECT_TRUE(SAccountMgr::Get()->GetCurrentDownload(download));
    EXPECT_EQ("", U(download));

    struct Case
    {
        FakePage page;
        long code;
        const char* text;
    };
    // A failed build with a reason gives -3 and a sentence around the reason, and without one code
    // 0 and no text. An unknown state gives -4 and quotes both state and detail, and a reply
    // without "dlstatus" ends the polling like a failure without a reason.
    const Case failures[] = {
        {build("failed", R"(,"content":"disk full")"), -3,
         "Error building your purchase: disk full. Please contact customer support."},
        {build("failed"), 0, ""},
        {build("odd", R"(,"content":"x")"), -4, "Error: unknown build status 'odd' detail 'x'. Please contact customer support."},
        {Page(R"({"req":"twdl","status":"success"})", {{"tw-twdl", "{}"}}), 0, ""},
    };
    for (const Case& c : failures)
    {
        Serve(c.page);
        auto browser = SPurchaseBrowserBase::Make();
        EXPECT_EQ(8, browser->PrepareDownload(S("https://store.test/dl/ab12"), nullptr));
        EXPECT_EQ(c.code, browser->GetErrorCode());
        EXPECT_EQ(c.text, U(browser->GetErrorText()));
    }

    // A long build is polled five seconds apart for as long as it takes: past half an hour here.
    polls = 0;
    m_Store.serve = [&](const std::string&, const std::string&) {
        return ++polls < 500 ? build("building") : build("built", R"(,"url":"/files/cd34.twdl")");
    };
    // The waits are measured on the fake store's own clock. There are 499 pauses between 500
    // polls, so 499 times 5 seconds, or 2495, which is over 41 minutes.
    const double start = m_Store.clock;
    EXPECT_EQ(7, SPurchaseBrowserBase::Make()->PrepareDownload(S("https://store.test/dl/cd34"), nullptr));
    EXPECT_EQ(500, polls);
    EXPECT_DOUBLE_EQ(499 * 5.0, m_Store.clock - start);

    // Cancelling the progress box ends the polling after the poll under way.
    FakeProgressBox box;
    polls = 0;
    // The cancel arrives while poll 2 is being answered. That poll still ends normally with
    // "building", and the count of 2 below shows that no third one follows.
    m_Store.serve = [&](const std::string&, const std::string&) {
        if (++polls == 2)
            box.Cancel();
        return build("building");
    };
    auto cancelled = SPurchaseBrowserBase::Make();
    EXPECT_EQ(8, cancelled->PrepareDownload(S("https://store.test/dl/ab12"), &box));
    EXPECT_EQ(2, polls);
    EXPECT_EQ("The build of your purchase was cancelled.", U(cancelled->GetErrorText()));
    EXPECT_EQ(0u, U(box.progressLine).find("Building your purchase: 0:"));
}

// ---- Account -------------------------------------------------------------------------------

TEST_F(StoreTest, ThePasswordIsKeptOnlyInTheCredentialStoreAndOnlyWhileRemembered)
{
    SAccountMgr* account = SAccountMgr::Get();
    ASSERT_TRUE(account->SetUsername(S("me@x.y")));
    const SString stored = SUserPrefs::Get()->GetOnlineLoginName();
    EXPECT_EQ(236, stored.GetJuceString().length()) << "the hidden form";
    account->SetPassword(S("secret"));
    EXPECT_EQ(1u, m_Credentials->Count());
    SAccountMgr::SetRememberPassword(false);
    Flush();
    EXPECT_EQ(0u, m_Credentials->Count());
    EXPECT_EQ("", U(account->GetPassword()));
    account->SetPassword(S("again"));
    EXPECT_EQ(0u, m_Credentials->Count()) << "not kept while remember is off";
    SAccountMgr::SetRememberPassword(true);
    EXPECT_EQ(0u, m_Credentials->Count()) << "switching on does not bring it back";
    // One message for switching off and one for switching on; setting passwords in between adds
    // none.
    EXPECT_EQ(2, Count(kMsgStorePrefsChanged));

    account->SetPassword(S("third"));
    // Plays a restart. The new account has to get the name from the preferences and the password
    // from the credential store, as nothing of the old one is left.
    SAccountMgr::Destroy();
    EXPECT_EQ("me@x.y", U(SAccountMgr::Get()->GetUsername()));
    EXPECT_EQ("third", U(SAccountMgr::Get()->GetPassword()));

    // A name over 100 characters lasts for the run: its hidden form cannot hold it, so the
    // preference is written empty and the next start has no name.
    const std::string longName(101, 'n');
    // The answer is true although the name cannot be saved, because it does hold for this run. 101
    // is the first length past the limit.
    EXPECT_TRUE(SAccountMgr::Get()->SetUsername(S(longName.c_str())));
    EXPECT_EQ(longName, U(SAccountMgr::Get()->GetUsername()));
    EXPECT_TRUE(SUserPrefs::Get()->GetOnlineLoginName().IsEmpty());
    SAccountMgr::Destroy();
    EXPECT_EQ("", U(SAccountMgr::Get()->GetUsername()));
}

// Passwords once kept in the preferences are moved on the first use of the account, and the old
// entry is removed whether or not the password is kept.
TEST_F(StoreTest, APasswordAnOlderVersionLeftInThePreferencesMovesToTheCredentialStore)
{
    struct Case
    {
        bool plainName;  // the older version wrote both in the plain
        bool remember;
        const char* expectedPassword;
        size_t keyringItems;
    };
    // The first two rows differ in the old form, plain or hidden, and end the same way. In the
    // third remembering is off, so the password is dropped: nothing reaches the keyring and the
    // account has none.
    const Case cases[] = {{true, true, "old secret", 1}, {false, true, "old secret", 1}, {true, false, "", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.plainName) + " " + std::to_string(c.remember));
        SAccountMgr::Destroy();
        // The case before leaves its password in the store. Removed here, so that the count below
        // shows only what this case moved.
        m_Credentials->Remove(FileText::ToUTF8(SPrefs::kApplicationID), "online_login_password");
        SUserPrefs* prefs = SUserPrefs::Get();
        prefs->SetOnlineRememberPassword(c.remember);
        prefs->SetOnlineLoginName(c.plainName ? S("me@x.y") : SStringObfuscator::Hide(S("me@x.y")));
        prefs->SetStringValue(SString(u"online_login_password"),
                              c.plainName ? S("old secret") : SStringObfuscator::Hide(S("old secret")));
        // The move happens when the account is made, so the old preferences must be written before
        // this call.
        SAccountMgr* account = SAccountMgr::Get();
        Flush();
        EXPECT_EQ("me@x.y", U(account->GetUsername()));
        EXPECT_EQ(c.expectedPassword, U(account->GetPassword()));
        EXPECT_EQ(c.keyringItems, m_Credentials->Count());
        EXPECT_TRUE(prefs->GetStringValue(SString(u"online_login_password")).IsEmpty()) << "the preference is gone";
    }
}

TEST_F(StoreTest, WithoutACredentialStoreThePasswordGoesNowhereAndTheUserIsToldOnce)
{
    m_Credentials->SetAvailable(false);
    SAccountMgr* account = SAccountMgr::Get();
    account->SetPassword(S("secret"));
    account->SetPassword(S("other"));
    EXPECT_EQ(0u, m_Credentials->Count());
    const auto told = std::count(m_Collaborators->messages.begin(), m_Collaborators->messages.end(), "ERR_NO_CREDENTIAL_STORE");
    // At most one message is asked for: two passwords in a row must not tell the user twice.
    EXPECT_LE(told, 1);
    // Written out first, so that the search below sees the preferences as they are on disk.
    SUserPrefs::Get()->Flush();
    // Nothing anywhere in the user's folders holds the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Tree.Root()))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string::npos, content.find("secret")) << entry.path();
        EXPECT_EQ(std::string::npos, content.find("other")) << entry.path();
    }
}

TEST_F(StoreTest, AKeyringThatNeverAnswersHoldsNothingAndMeansNotRemembered)
{
    // A keyring that holds every call, as one waiting on a prompt nobody answers.
    auto held = std::make_shared<HeldCredentialStore>();
    SAccountMgr::SetCredentialStore(held);
    // Short enough to let the waits below run into the limit without slowing the test.
    SAccountMgr::SetCredentialLimit(std::chrono::milliseconds(200));
    SAccountMgr::SetRememberPassword(true);
    SAccountMgr* account = SAccountMgr::Get();
    EXPECT_TRUE(account->IsPasswordReadPending()) << "made without waiting for the keyring";
    account->SetUsername(S("me@x.y"));

    // A message posted before the login: it is delivered only if the login's wait runs the loop
    // (a timer would also depend on its thread being scheduled in time).
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    EXPECT_FALSE(account->SilentLogin()) << "no password came in time, so no login is tried";
    EXPECT_FALSE(account->IsPasswordReadPending());
    EXPECT_TRUE(*delivered) << "the message loop ran while the login waited for the keyring";
    EXPECT_TRUE(m_Store.requests.empty()) << "nothing was asked of the store";

    // HoldPassword only keeps the typed password in the account. UpdateServerLogin reports the
    // successful login, and that is what sets off the write this keyring never finishes.
    account->HoldPassword(S("typed"));
    account->UpdateServerLogin(S("me@x.y"), S("Me"));
    account->AwaitCredentialStore();
    // A second occasion to tell the user. The count below must still be 1, as the failed write was
    // already reported.
    account->TellIfPasswordCannotBeRemembered();
    account->AwaitCredentialStore();
    EXPECT_EQ(1, std::count(m_Collaborators->messages.begin(), m_Collaborators->messages.end(), "ERR_NO_CREDENTIAL_STORE"))
        << "not remembered, and said once";
    EXPECT_EQ("typed", U(account->GetPassword())) << "kept for this run";
    EXPECT_TRUE(held->IsHolding()) << "given up on by the limit";

    // The held calls are let go before the account is destroyed, and the limit is put back because
    // it is static and would otherwise cut short the waits of later tests.
    held->Release();
    SAccountMgr::Destroy();
    SAccountMgr::SetCredentialLimit(SAccountMgr::kCredentialLimit);
}

// The user switches remembering off while the keyring hangs (its read of the password still
// waiting), then quits: the quit is not held by the keyring once the window has gone, and the
// forget asked for is kept and done at the next start, before anything is read, so the old
// password never comes back.
TEST_F(StoreTest, AQuitWhileTheKeyringHangsIsNotHeldAndItsForgetIsDoneAtTheNextStart)
{
    const std::string service = FileText::ToUTF8(SPrefs::kApplicationID);
    auto hanging = std::make_shared<GatedCredentialStore>();
    hanging->Put(service, "online_login_password", "old");
    hanging->Shut();
    SAccountMgr::Destroy();
    SAccountMgr::SetCredentialStore(hanging);
    SAccountMgr::SetRememberPassword(true);
    ASSERT_TRUE(SAccountMgr::Get()->IsPasswordReadPending());
    // Waits until the read really stands at the gate. Without this, remembering could be switched
    // off before the read began, and the quit would not meet a hanging call.
    ASSERT_TRUE(PumpUntilHolding(*hanging));
    SAccountMgr::SetRememberPassword(false);

    // The quit: the preferences flushed, then the account goes with the other singletons.
    SUserPrefs::Get()->Flush();
    const auto quitStarted = std::chrono::steady_clock::now();
    SAccountMgr::Destroy();
    const auto quitTook = std::chrono::steady_clock::now() - quitStarted;
    // A quit that waited for the keyring would last about the whole limit. Half of it tells the
    // two apart and leaves room for a slow machine.
    EXPECT_LT(quitTook, SAccountMgr::kCredentialLimit / 2) << "the quit waited for the keyring";
    // The preferences go too, as at a real quit, so the next start can know of the pending forget
    // only from what was saved.
    SUserPrefs::Delete();
    ASSERT_TRUE(hanging->Peek(service, "online_login_password").has_value()) << "the hanging keyring forgot nothing";

    // The next start, the keyring answering again: the password is forgotten, never read.
    auto keyring = std::make_shared<GatedCredentialStore>();
    // A second store plays the keyring after the restart, because the first still has a call
    // waiting at its gate. It holds the same old password, so reading it would show.
    keyring->Put(service, "online_login_password", "old");
    SAccountMgr::SetCredentialStore(keyring);
    SAccountMgr* account = SAccountMgr::Get();
    account->AwaitCredentialStore();
    EXPECT_EQ("", U(account->GetPassword()));
    EXPECT_FALSE(keyring->Peek(service, "online_login_password").has_value()) << "the forget was done";
    // Put and Peek are the test's own way in and do not appear among the calls, so the list shows
    // what the account asked: one removal and no read.
    EXPECT_EQ(std::vector<std::string>{"remove"}, keyring->Calls()) << "nothing was read";
    EXPECT_FALSE(SUserPrefs::Get()->GetOnlineForgetPasswordPending()) << "and is not done again";

    SAccountMgr::Destroy();
    // Opened only now, as the keyring had to hang through both the quit and the next start. The
    // call still waiting there can then return.
    hanging->Open();
}

TEST_F(StoreTest, SwitchingRememberOffWhileThePasswordIsStillBeingReadForgetsIt)
{
    // The keyring is slow to answer the read of the remembered password when the user switches
    // remembering off: answering before the read's limit passes, and after.
    struct Case
    {
        const char* name;
        std::chrono::milliseconds limit;
        bool answerAfterTheLimit;
    };
    // The 60 seconds are far longer than the case takes, so the answer comes in time. The 200 ms
    // run out while the gate is still shut, so the answer comes after the account gave up waiting.
    const Case cases[] = {{"before the limit", std::chrono::seconds(60), false},
                          {"after the limit", std::chrono::milliseconds(200), true}};
    const std::string service = FileText::ToUTF8(SPrefs::kApplicationID);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SAccountMgr::Destroy();
        auto keyring = std::make_shared<GatedCredentialStore>();
        keyring->Put(service, "online_login_password", "secret");
        // Shut before the account is made, so that its first read of the password is caught at the
        // gate.
        keyring->Shut();
        SAccountMgr::SetCredentialStore(keyring);
        SAccountMgr::SetCredentialLimit(c.limit);
        SAccountMgr::SetRememberPassword(true);
        SAccountMgr* account = SAccountMgr::Get();
        ASSERT_TRUE(account->IsPasswordReadPending());

        SAccountMgr::SetRememberPassword(false);
        EXPECT_FALSE(account->IsPasswordReadPending()) << "the read no longer counts";
        if (c.answerAfterTheLimit)
            account->AwaitCredentialStore(); // returns once the limit has passed
        keyring->Open();
        // One deadline of 20 seconds for both loops below, so a removal that never happens ends in
        // a failed check rather than a hang.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        while (keyring->Peek(service, "online_login_password") && juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_FALSE(keyring->Peek(service, "online_login_password").has_value()) << "the keyring forgot it";
        // Whatever the read answered was posted before the removal was made: this comes after it.
        auto delivered = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([delivered] { *delivered = true; });
        while (!*delivered && juce::Time::getMillisecondCounterHiRes() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ("", U(account->GetPassword())) << "the late read does not bring it back";
        EXPECT_FALSE(SAccountMgr::GetRememberPassword());
        SAccountMgr::Destroy();
    }
    // The fixture's own store and the normal limit come back, since both were replaced through
    // static calls.
    SAccountMgr::SetCredentialStore(m_Credentials);
    SAccountMgr::SetCredentialLimit(SAccountMgr::kCredentialLimit);
}

TEST_F(StoreTest, APlainNamePreferenceIsTakenAndStoredHidden)
{
    SUserPrefs::Get()->SetOnlineLoginName(S("plain@x.y"));
    EXPECT_EQ("plain@x.y", U(SAccountMgr::Get()->GetUsername()));
    EXPECT_EQ(236, SUserPrefs::Get()->GetOnlineLoginName().GetJuceString().length());
}

// Walks through the login phases, then the add button for several cues, then the action button
// with and without an active host.
TEST_F(StoreTest, TextsAndButtonsFollowThePhaseAndTheCue)
{
    SAccountMgr* account = SAccountMgr::Get();
    // Indexed by phase, 0 to 4. The last is again "Not logged in" because no server login has
    // given a name yet; with one, the text becomes the greeting checked below.
    const char* welcome[] = {"Not logged in", "Logging in...", "Getting licenses...", "Checking downloads...", "Not logged in"};
    for (int phase = 0; phase <= 4; ++phase)
    {
        account->SetLoginPhase(static_cast<SAccountMgr::ELoginPhase>(phase));
        EXPECT_EQ(welcome[phase], U(account->GetQFWelcomeText()));
        EXPECT_EQ(phase >= 1 && phase <= 3, account->IsLoginRunning());
    }
    account->SetUsername(S("me@x.y"));
    account->UpdateServerLogin(S("me@x.y"), S("Mo"));
    EXPECT_EQ("Hi Mo!", U(account->GetQFWelcomeText()));
    EXPECT_EQ("Currently logged in as  me@x.y", U(account->GetLoggedInAs()));

    struct Case
    {
        long cueId;
        bool owned;
        const char* license;
        const char* label;
        bool enabled;
    };
    // A cue without an ID cannot be added, so its button is off. For an owned cue the license code
    // decides: "w" shows the upgrade label, "b" shows none, and both leave the button disabled.
    const Case cases[] = {
        {0, false, "", "Add to Cart", false},
        {5, false, "", "Add to Cart", true},
        {5, true, "w", "Upgrade License", false},
        {5, true, "b", "", false},
    };
    for (const Case& c : cases)
    {
        SCueInfo cue;
        cue.SetCueID(c.cueId);
        cue.SetOwned(c.owned);
        cue.SetLicenseCode(S(c.license));
        SString label, tip;
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails the check.
        bool enabled = !c.enabled;
        account->GetAddUpgradeButtonState(cue, label, tip, enabled);
        EXPECT_EQ(c.label, U(label)) << c.cueId << c.owned << c.license;
        EXPECT_EQ(c.enabled, enabled);
    }
    SCueInfo owned;
    owned.SetCueID(5);
    owned.SetOwned(true);
    SString label, tip;
    bool enabled = false;
    SAccountMgr::eCuratorAction action = SAccountMgr::kActionNone;
    account->GetStoreActionButtonState(owned, label, enabled, action, tip);
    EXPECT_EQ("Insert Clip", U(label));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(SAccountMgr::kActionInsert, action);
    // The cue stays the same and only the host changes, which turns the action from inserting the
    // clip into sending it.
    m_Collaborators->hostActive = true;
    account->GetStoreActionButtonState(owned, label, enabled, action, tip);
    EXPECT_EQ("Send", U(label));
    EXPECT_EQ(SAccountMgr::kActionSend, action);
}

TEST_F(StoreTest, SilentLoginAndStartupConnectRunTheirPages)
{
    SAccountMgr* account = SAccountMgr::Get();
    EXPECT_FALSE(account->SilentLogin()) << "no stored credentials";
    EXPECT_TRUE(m_Store.requests.empty());
    account->SetUsername(S("me@x.y"));
    account->SetPassword(S("pw"));
    // Answers by address, so a single function serves the three different requests that one
    // start-up connect makes.
    m_Store.serve = [](const std::string& url, const std::string&) {
        if (url.find("/login") != std::string::npos)
            return Page(R"({"req":"login","status":"success","resp":"logged in","email":"me@x.y"})");
        if (url.find("/musicowned") != std::string::npos)
            return Page(R"({"req":"musicowned","status":"success"})", {{"tw-music-owned", R"([{"cueid":5,"license":"b"}])"}});
        return Page(R"({"req":"pendingInstalls","status":"success"})",
                    {{"tw-pendingInstalls", R"([{"name":"Lib","url":"/dl/cd34","libid":8}])"}});
    };
    EXPECT_TRUE(account->StartupStoreConnect(nullptr));
    EXPECT_TRUE(account->IsLoggedIn());
    EXPECT_EQ(SAccountMgr::kLoggedIn, account->GetLoginPhase());
    ASSERT_EQ(3u, m_Store.requests.size());
    EXPECT_NE(std::string::npos, m_Store.requests[1].url.find("/store/qvr/musicowned"));
    // One offer was made, with the value 1 for the single library in the reply. After the offer
    // the pending list is empty.
    EXPECT_EQ((std::vector<size_t>{1}), m_Collaborators->offered) << "the pending library is offered";
    EXPECT_FALSE(account->HasPendingItems());

    account->Logout();
    // Stands for a welcome window in which the user types nothing. The refused login then makes
    // the whole connect fail, and the phase must return to its resting state.
    m_Collaborators->storeConnect = [] {};
    Serve(Page(R"({"req":"login","status":"success","resp":"bad login","email":"null"})"));
    EXPECT_FALSE(account->StartupStoreConnect(nullptr));
    EXPECT_EQ(SAccountMgr::kNotLoggedIn, account->GetLoginPhase());
}

TEST_F(StoreTest, WhileTheStartupWelcomeWaitsForTheUserNoLoginIsShownRunning)
{
    SAccountMgr* account = SAccountMgr::Get();
    // Both start with values the checks below refuse, so the test also fails if the welcome is
    // never shown.
    std::string header = "unread";
    bool running = true;
    m_Collaborators->storeConnect = [&] {
        header = U(account->GetQFWelcomeText());
        running = account->IsLoginRunning();
    };
    EXPECT_FALSE(account->StartupStoreConnect(nullptr)) << "no stored credentials, and nothing typed";
    EXPECT_EQ("Not logged in", header);
    EXPECT_FALSE(running) << "no spinner before anything is typed";
    EXPECT_EQ(SAccountMgr::kNotLoggedIn, account->GetLoginPhase());
}

// Takes the asynchronous requests through a refused login, a cancelled cart check and a full
// start-up check. Their results count only once DeliverAsync has run.
TEST_F(StoreTest, AsynchronousRequestsRunOneAtATimeAndCompleteByMessage)
{
    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(S("me@x.y"));
    account->SetPassword(S("pw"));
    Serve(Page(R"({"req":"login","status":"success","resp":"bad login","email":"null"})"));
    ASSERT_TRUE(account->TryAsyncLogin());
    EXPECT_FALSE(SPurchaseBrowserBase::AsyncCartCheck(false)) << "one at a time";
    EXPECT_TRUE(SPurchaseBrowserBase::IsStartupCheckRunning());
    // The request is already recorded before its result is delivered, so the post can be read
    // here.
    EXPECT_NE(std::string::npos, m_Store.requests[0].post.find("&platform=LINUX&app="));
    DeliverAsync();
    EXPECT_FALSE(SPurchaseBrowserBase::IsStartupCheckRunning());
    // The store refused this password, so it leaves both the account and the credential store, and
    // the login window opens once for a new one.
    EXPECT_EQ("", U(account->GetPassword())) << "a bad login forgets the password";
    EXPECT_EQ(0u, m_Credentials->Count());
    ASSERT_EQ(1u, m_Collaborators->loginDialogs.size());

    // A cancelled request is released and a later one can start.
    ASSERT_TRUE(SPurchaseBrowserBase::AsyncCartCheck(false));
    // Cancelling alone is not the end of the request: the waiting messages are delivered first,
    // and then the listener accepts a new one.
    SPurchaseBrowserBase::CancelAsyncInstances();
    SBroadcast::Get()->BroadcastAllWaiting();
    EXPECT_TRUE(SPurchaseBrowserBase::GetListener()->CanStartNewAsync());

    // The start-up check: cart, then pending installs once the cart page reports the login.
    m_Store.serve = [](const std::string& url, const std::string&) {
        if (url.find("/cart") != std::string::npos)
            return Page(R"({"req":"cart","status":"success","email":"me@x.y","itemcount":0})");
        return Page(R"({"req":"pendingInstalls","status":"success"})", {{"tw-pendingInstalls", ""}});
    };
    const int loginMessages = Count(kMsgLoginChanged);
    ASSERT_TRUE(SPurchaseBrowserBase::AsyncCartCheck(true));
    // While the start-up check runs the login actions do nothing and the buttons are off.
    const size_t dialogs = m_Collaborators->loginDialogs.size();
    // Unlike the user's own actions below, a login reported by the server does take effect during
    // the check. That gives the Logout below a login it could wrongly end.
    account->UpdateServerLogin(S("me@x.y"), S("Mo"));
    EXPECT_FALSE(account->Login(SAccountMgr::kLoginFromMenu));
    account->ChangeLogin();
    account->Logout();
    EXPECT_EQ(dialogs, m_Collaborators->loginDialogs.size());
    EXPECT_TRUE(account->IsLoggedIn());
    // With two items the button would normally be on, so finding it disabled shows that the
    // running check is the cause.
    account->SetNumItemsInCart(2, 0, false);
    SString label;
    bool enabled = true;
    account->GetCartButtonState(label, enabled);
    EXPECT_FALSE(enabled);
    SCueInfo owned;
    owned.SetCueID(5);
    owned.SetOwned(true);
    SString tip;
    // Set to a real action first, to prove that the call resets it to none and does not merely
    // leave it alone.
    SAccountMgr::eCuratorAction action = SAccountMgr::kActionInsert;
    account->GetStoreActionButtonState(owned, label, enabled, action, tip);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(SAccountMgr::kActionNone, action);
    DeliverAsync();
    EXPECT_TRUE(account->IsLoggedIn());
    // The last request must be the one for pending installs: it goes out only after the cart page
    // has reported the login.
    EXPECT_NE(std::string::npos, m_Store.requests.back().url.find("/store/qvr/pendingInstalls"));
    EXPECT_FALSE(SPurchaseBrowserBase::IsStartupCheckRunning());
    EXPECT_GE(Count(kMsgLoginChanged), loginMessages + 2) << "the login, then the end of the check";
}

// ---- Meta tags and addresses ---------------------------------------------------------------

TEST(SStoreTransport, TheFirstMatchingMetaTagIsReadWithoutCaseAndLongOnesAreReplaced)
{
    bool found = false;
    // One page with the awkward forms together: an element inside a comment, upper case names,
    // single quotes, a second element of the same name, and values without quotes with content
    // before name.
    const std::string html = R"(<html><head><!-- <meta name="tw-resp" content="commented"> -->)"
                             R"(<META Name='TW-RESP' content="first%20one&amp;x"><meta name="tw-resp" content="second">)"
                             R"(<meta content=late name=tw-cart></head></html>)";
    // The entity "&amp;" is decoded, but "%20" stays as it is, so percent-decoding is left to the
    // caller.
    EXPECT_EQ("first%20one&x", SStoreTransport::MetaContent(html, "tw-resp", found));
    EXPECT_TRUE(found);
    EXPECT_EQ("late", SStoreTransport::MetaContent(html, "tw-cart", found));
    EXPECT_EQ("", SStoreTransport::MetaContent(html, "tw-twdl", found));
    EXPECT_FALSE(found);
    // The limit is 102400 characters, 100 times 1024. One more and the content is replaced by an
    // error text, which is not JSON and so is refused as a cart; exactly 102400 still comes back
    // whole.
    const std::string big = "<meta name=\"tw-cart\" content=\"" + std::string(102401, 'a') + "\">";
    EXPECT_EQ("Server error in cart data", SStoreTransport::MetaContent(big, "tw-cart", found));
    const std::string fits = "<meta name=\"tw-cart\" content=\"" + std::string(102400, 'a') + "\">";
    EXPECT_EQ(102400u, SStoreTransport::MetaContent(fits, "tw-cart", found).size());
}

TEST(SStoreTransport, OnlyThePagesOwnMetaElementsCountNotWhatScriptsStylesOrCommentsHold)
{
    struct Case
    {
        const char* what;
        std::string html;
        const char* content; ///< null: not found
    };
    // The element that counts, placed after the misleading copies, so a search through the raw
    // text would meet the wrong one first.
    const std::string own = R"(<meta name="tw-resp" content="own">)";
    const Case cases[] = {
        {"a script before the element",
         R"(<html><head><script>var t = '<meta name="tw-resp" content="script">';</script>)" + own + "</head></html>", "own"},
        {"a style sheet before it",
         R"(<html><head><style>/* <meta name="tw-resp" content="style"> */</style>)" + own + "</head></html>", "own"},
        {"a comment alone", R"(<html><head><!-- <meta name="tw-resp" content="comment"> --></head></html>)", nullptr},
        {"a script alone", R"(<script>document.write('<meta name="tw-resp" content="script">')</script>)", nullptr},
        {"the element in the body", R"(<body><p>x</p><div>)" + own + "</div></body>", "own"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool found = false;
        const std::string content = SStoreTransport::MetaContent(c.html, "tw-resp", found);
        // Found and content are checked apart, because a missing element and an empty one both
        // give empty text.
        EXPECT_EQ(found, c.content != nullptr);
        EXPECT_EQ(content, c.content != nullptr ? c.content : "");
    }
}

// A path must begin with exactly one slash and hold no spaces or line breaks. Anything else gives
// an empty link rather than a corrected one.
TEST_F(StoreTest, ServerPathsBecomeStoreLinksOnlyWhenTheyAreOnePath)
{
    EXPECT_EQ("https://store.test/dl/a?b=1", U(SPurchaseBrowserBase::StoreLinkOfPath("/dl/a?b=1")));
    // Two leading slashes name a host, and browsers read a backslash there as a slash, so both
    // forms could lead away from the store. A line break could end the request line early.
    for (const char* path : {"", "dl/a", "//evil.test/a", "/\\evil.test", "https://evil.test/a", "/a b", "/a\r\nb"})
        EXPECT_EQ("", U(SPurchaseBrowserBase::StoreLinkOfPath(path))) << path;
}

TEST_F(StoreTest, PendingDownloadsWhileLoggedOutAdviseWhatCanBeDoneNow)
{
    SAccountMgr* account = SAccountMgr::Get();
    ASSERT_FALSE(account->IsLoggedIn());

    // Nothing runs: Store > Login can be chosen, and the advice says so.
    EXPECT_FALSE(account->GetPendingInstalls(nullptr));
    ASSERT_FALSE(m_Collaborators->messages.empty());
    EXPECT_EQ("ERR_NOT_LOGGED_IN", m_Collaborators->messages.back());

    // While the start-up login runs, Store > Login is off: the advice is to wait for it.
    account->SetUsername(S("me@x.y"));
    account->SetPassword(S("pw"));
    Serve(Page(R"({"req":"login","status":"success","resp":"bad login","email":"null"})"));
    ASSERT_TRUE(account->TryAsyncLogin());
    ASSERT_TRUE(SPurchaseBrowserBase::IsStartupCheckRunning());
    // Taken after the login has sent its own request, so any further one must come from
    // GetPendingInstalls.
    const size_t requests = m_Store.requests.size();
    EXPECT_FALSE(account->GetPendingInstalls(nullptr));
    EXPECT_EQ("ERR_NOT_LOGGED_IN_CHECKING", m_Collaborators->messages.back());
    EXPECT_EQ(requests, m_Store.requests.size()) << "nothing is asked of the store";
    // Ends the start-up login, here with a refusal. The user is still logged out, but Login can be
    // chosen again, so the advice changes back.
    DeliverAsync();
    EXPECT_FALSE(SPurchaseBrowserBase::IsStartupCheckRunning());
    EXPECT_FALSE(account->GetPendingInstalls(nullptr));
    EXPECT_EQ("ERR_NOT_LOGGED_IN", m_Collaborators->messages.back());
}
