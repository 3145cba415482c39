/*
 * Lets store code run without network, windows or real accounts. StoreTest installs a factory, so
 * a browser created by the code under test is a FakeBrowser, which finds the script through
 * CurrentFakeStore. OpenURL records the request and fetches the scripted page; a synchronous page
 * is delivered on the first Loop turn, an asynchronous one waits in the pending list until
 * DeliverAsync. Delivery hands the reply to HandlePageLoad, and messages broadcast as a result are
 * counted through the recorder. The singletons involved are shared by the process, so the
 * constructor and destructor both reset them.
 */
#pragma once
// The store client's tests: per-user preferences, the common folder and the store host in a
// temporary tree, an in-memory credential store, test obfuscator keys, recording dialogs and
// updater, and a store browser that serves scripted pages instead of the network.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "foundation/text/SStringObfuscator.h"
#include "foundation/time/STimer.h"
#include "platform/credentials/CredentialStore.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/services/SStoreCollaborators.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

/** One scripted store page: where it ended up, its decoded meta tags, and whether it failed. */
struct FakePage
{
    // Left empty, it is filled with the requested address when the page is opened; set it to play
    // a redirect.
    std::string url;
    std::map<std::string, std::string> meta;
    bool fail = false;
};

/** The scripted store: answers each request, records it, and holds asynchronous pages until delivered. */
struct FakeStore
{
    struct Request
    {
        std::string url;
        std::string post;
    };
    // May stay unset: a request then gets a blank page that loads without a reply tag.
    std::function<FakePage(const std::string& url, const std::string& post)> serve;
    std::vector<Request> requests;
    // Pointers without ownership. A browser takes itself off the list when it is cancelled or
    // destroyed.
    std::vector<class FakeBrowser*> pending;
    // The time in seconds that StoreTest feeds to the timers. It moves only when something adds to
    // it, so waiting costs no real time.
    double clock = 1000.0;
};

// The factory creates browsers without arguments, so they reach the script through this one
// pointer. Being a static in an inline function, it is the same object in every source file. It is
// null outside the life of a StoreTest.
inline FakeStore*& CurrentFakeStore()
{
    static FakeStore* store = nullptr;
    return store;
}

class FakeBrowser : public SPurchaseBrowserBase
{
public:
    // Without this, DeliverAsync could call a browser that no longer exists.
    ~FakeBrowser() override { Forget(); }

    bool InitBrowser(juce::Component*) override { return true; }
    bool Show() override { return true; }
    bool OpenURL(const SString& url, const SString& post) override
    {
        FakeStore& store = *CurrentFakeStore();
        // Recorded before the page is asked for, so a serve function already finds its own request
        // at the end of the list.
        store.requests.push_back({FileText::ToUTF8(url), FileText::ToUTF8(post)});
        m_Page = store.serve ? store.serve(FileText::ToUTF8(url), FileText::ToUTF8(post)) : FakePage{};
        if (m_Page.url.empty())
            m_Page.url = FileText::ToUTF8(url);
        // One browser may open several pages, and each needs a first turn that delivers it.
        m_Turns = 0;
        if (IsAsynchronous())
            store.pending.push_back(this);
        // A page scripted to fail still opens; its failure is reported later, on delivery.
        return true;
    }
    int LoopSetup() override { return 0; }
    int Loop() override
    {
        // The first turn loads the page; a visible window is closed by the user on the next.
        if (m_Turns++ == 0)
        {
            Deliver();
            return 0;
        }
        return 1;
    }
    void LoopTeardown(ELoopContinue, bool) override {}
    bool Close(ELoopContinue, bool) override { return true; }
    // Reports a failed load only if the page was still held. Forget is true just once per held
    // page, so a second cancel, or one after delivery, reports nothing.
    void PlatformCancel() override
    {
        if (Forget())
            HandlePageLoad(SString(), kPageLoadFailed);
    }
    SString GetPageMetaTag(const SString& name, bool& found) override
    {
        const auto it = m_Page.meta.find(FileText::ToUTF8(name));
        found = it != m_Page.meta.end();
        return found ? FileText::FromUTF8(it->second) : SString();
    }
    void DelayWhileHandlingEvents(double seconds) override { CurrentFakeStore()->clock += seconds; }
    SString GetPageURL() const override { return FileText::FromUTF8(m_Page.url); }

    // The error is set before HandlePageLoad so that it is in place when the load is handled. A
    // page without a reply tag passes an empty string.
    void Deliver()
    {
        const auto reply = m_Page.meta.find(kMetaResponse);
        if (m_Page.fail)
            SetErrorMaybe(7, SString(u"refused"));
        HandlePageLoad(reply == m_Page.meta.end() ? SString() : FileText::FromUTF8(reply->second),
                       m_Page.fail ? kPageLoadFailed : kPageLoaded);
    }

private:
    // Tells whether this browser was waiting, which PlatformCancel relies on. The null check
    // covers a browser destroyed after the fixture has withdrawn its store.
    bool Forget()
    {
        if (CurrentFakeStore() == nullptr)
            return false;
        auto& pending = CurrentFakeStore()->pending;
        const auto it = std::find(pending.begin(), pending.end(), this);
        if (it == pending.end())
            return false;
        pending.erase(it);
        return true;
    }

    FakePage m_Page;
    int m_Turns = 0;
};

/** Dialogs and updater that answer as a test says and record what they were asked. */
class RecordingCollaborators : public SStoreCollaborators
{
public:
    bool ShowLoginDialog(const SString& user, const SString& password, bool, bool closeOnSuccess, bool fetch) override
    {
        loginDialogs.push_back({FileText::ToUTF8(user), FileText::ToUTF8(password), closeOnSuccess, fetch});
        // With no answer scripted, the login dialog reports false.
        return loginAnswer ? loginAnswer() : false;
    }
    // Setting storeConnect does two things: it makes the dialog wanted and supplies what happens
    // when it is shown.
    bool ShouldShowStoreConnect() override { return storeConnect != nullptr; }
    void ShowStoreConnect(juce::Component*) override
    {
        if (storeConnect)
            storeConnect();
    }
    bool InstallFromURL(const SString& url) override
    {
        installs.push_back(FileText::ToUTF8(url));
        return installAnswer;
    }
    void AfterInstallScan() override { ++scans; }
    int DisplayPendingList(const std::vector<SPurchaseItemInfo>& items, juce::Component*) override
    {
        // Keeps the number of items offered, not the items themselves.
        offered.push_back(items.size());
        return pendingChoice;
    }
    bool IsHostPluginActive() override { return hostActive; }
    void ShowMessage(const char* key, const SString& a, const SString& b) override
    {
        // Joins key and arguments with bars and leaves out empty ones: "key", "a" and "b" give
        // "key|a|b", while an empty first argument gives "key|b".
        messages.push_back(std::string(key) + (a.IsEmpty() ? "" : "|" + FileText::ToUTF8(a)) +
                           (b.IsEmpty() ? "" : "|" + FileText::ToUTF8(b)));
    }
    bool AskDownloadPurchases() override { return false; }

    struct LoginDialog
    {
        std::string user;
        std::string password;
        bool closeOnSuccess;
        bool fetch;
    };
    std::vector<LoginDialog> loginDialogs;
    std::function<bool()> loginAnswer;
    std::function<void()> storeConnect;
    std::vector<std::string> installs;
    bool installAnswer = true;
    int scans = 0;
    std::vector<size_t> offered;
    int pendingChoice = 0;
    bool hostActive = false;
    std::vector<std::string> messages;
};

// Base of the store tests. The constructor puts every replacement in place before a test body
// runs, and the destructor withdraws them.
class StoreTest : public testing::Test
{
protected:
    static constexpr const char* kHost = "store.test";

    StoreTest()
    {
        // Copied into a string at once, because the setenv call that follows may invalidate the
        // pointer getenv returned.
        if (const char* saved = std::getenv("XDG_CONFIG_HOME"))
            m_SavedConfig = saved;
        ::setenv("XDG_CONFIG_HOME", m_Tree.Folder("config").c_str(), 1);
        m_Environment.Set("TW_COMMON_FOLDER", m_Tree.Folder("common"));
        m_Environment.Set("XDG_DATA_HOME", m_Tree.Folder("data"));
        // Comes after the environment is redirected and drops singletons left from before, so
        // those created from here on see the temporary folders.
        Reset();
        SLocation::Destroy();
        SLocation::Get()->SetFolder(eCommonFolder, SFileSpec(FileText::FromUTF8(m_Tree.Folder("common")), true));
        SWebHosts hosts;
        hosts.shipping = SString(u"store.test");
        SLocation::Get()->SetWebHosts(hosts);
        SStringObfuscator::Configure(TestKeys());
        SAccountMgr::SetCredentialStore(m_Credentials);
        m_Collaborators = std::make_shared<RecordingCollaborators>();
        SStoreCollaborators::Set(m_Collaborators);
        CurrentFakeStore() = &m_Store;
        SPurchaseBrowserBase::SetFactory([] { return std::make_unique<FakeBrowser>(); });
        m_Clock.emplace([this] { return m_Store.clock; });
        // Made after Reset, which destroys the broadcaster. For the same reason the destructor
        // lets the recorder go before it resets.
        m_Recorder = std::make_unique<RecordingListener>();
    }

    ~StoreTest() override
    {
        m_Recorder.reset();
        Reset();
        m_Clock.reset();
        // Withdrawn after Reset, so that browsers destroyed there can still take themselves off
        // the pending list.
        CurrentFakeStore() = nullptr;
        SStoreCollaborators::Set(nullptr);
        SAccountMgr::SetCredentialStore(nullptr);
        SPurchaseBrowserBase::SetFactory(nullptr);
        SStringObfuscator::Forget();
        SLocation::Destroy();
        // A variable that was not set before is removed again rather than left behind empty.
        if (m_SavedConfig)
            ::setenv("XDG_CONFIG_HOME", m_SavedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    static void Reset()
    {
        SPurchaseBrowserBase::DestroyListener();
        SAccountMgr::Destroy();
        SAppPrefs::Delete();
        SUserPrefs::Delete();
        SBroadcast::Destroy();
    }

    static SObfuscatorKeys TestKeys()
    {
        SObfuscatorKeys keys;
        // Fills the key with a repeatable pattern; the cast keeps the low eight bits, so i = 0
        // gives 105, and i = 5 gives 280, kept as 24.
        for (size_t i = 0; i < keys.key.size(); ++i)
            keys.key[i] = static_cast<unsigned char>(0x23 * (i + 3));
        const unsigned char positions[16] = {4, 9, 17, 23, 30, 36, 41, 47, 52, 58, 5, 12, 20, 28, 44, 55};
        std::copy(std::begin(positions), std::end(positions), keys.positions.begin());
        keys.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*";
        return keys;
    }

    /** A reply page of the store host. */
    static FakePage Page(const std::string& reply, std::map<std::string, std::string> data = {})
    {
        FakePage page;
        page.meta = std::move(data);
        // Set after the data is moved in, so the reply wins over a tw-resp entry in the data.
        page.meta["tw-resp"] = reply;
        return page;
    }

    /** Every request is answered with the same page. */
    void Serve(FakePage page)
    {
        // The lambda holds its own copy of the page, which therefore outlives this call.
        m_Store.serve = [page](const std::string&, const std::string&) { return page; };
    }

    /** Delivers the held asynchronous pages and the queued messages, until nothing is left. */
    void DeliverAsync()
    {
        // Handling a page can send a request or queue a message, hence the rounds. The limit of
        // ten stops a test whose pages keep asking for more.
        for (int round = 0; round < 10 && (!m_Store.pending.empty() || !SBroadcast::Get()->GetQueuedMessages().empty()); ++round)
        {
            // Works on a copy and empties the list first, because a delivery may open new pages
            // and add to the list during the loop. Those wait for the next round.
            std::vector<FakeBrowser*> pending = m_Store.pending;
            m_Store.pending.clear();
            for (FakeBrowser* browser : pending)
                browser->Deliver();
            SBroadcast::Get()->BroadcastAllWaiting();
        }
    }

    /** Delivers the queued messages. */
    static void Flush() { SBroadcast::Get()->BroadcastAllWaiting(); }

    /** How often the message reached listeners; queued ones are delivered first. */
    int Count(int message)
    {
        Flush();
        int n = 0;
        // Counts from the start of the test, not since the previous call.
        for (int number : m_Recorder->Numbers())
            n += number == message ? 1 : 0;
        return n;
    }

    static SString S(const char* utf8) { return FileText::FromUTF8(utf8); }
    static std::string U(const SString& text) { return FileText::ToUTF8(text); }

    // Declared first and so destroyed last: the folders outlast the other members.
    TempTree m_Tree;
    ScopedEnvironment m_Environment;
    std::optional<std::string> m_SavedConfig;
    std::shared_ptr<platform::InMemoryCredentialStore> m_Credentials = std::make_shared<platform::InMemoryCredentialStore>();
    std::shared_ptr<RecordingCollaborators> m_Collaborators;
    FakeStore m_Store;
    // Its function reads m_Store, so the destructor ends it explicitly while the store still
    // exists.
    std::optional<STimer::ScopedClock> m_Clock;
    std::unique_ptr<RecordingListener> m_Recorder;
};
