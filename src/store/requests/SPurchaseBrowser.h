#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/messaging/SMessageListener.h"
#include "foundation/text/SString.h"
#include "foundation/time/STimer.h"
#include "store/transport/SStoreProtocol.h"

namespace juce
{
class Component;
}

class SCueInfo;
class SJSONParser;
class SProgressBoxBase;
class SPurchaseBrowserBase;

/** Which store operation a store browser runs. */
enum EBrowserType : int
{
    kBrowserNone = 0,
    kBrowserStartupAsyncCartCheck = 1,
    kBrowserAsyncLogin = 2,
    kBrowserAsyncCartCheck = 3,
    kBrowserAsyncPendingInstalls = 4,
    kBrowserLogin = 5,
    kBrowserAddCue = 6,
    kBrowserUpgradeCue = 7,
    kBrowserHiddenCartCheck = 8,
    kBrowserViewCart = 9,
    kBrowserBuildDownload = 10,
    kBrowserPendingInstallsList = 12,
    kBrowserInstallCompleteRemove = 13,
    kBrowserForgotPassword = 17,
    kBrowserDisplayWebpage = 19,
    kBrowserQueryAllLicenses = 20
};

/** The result code of a store request: 255 running, below 128 success, 128 and above failure. */
struct SOnlineResult
{
    enum : int
    {
        kFinished = 0,
        kLoggedIn = 2,
        kBadLogin = 3,
        kLoginFailed = 4,
        kRegister = 5,
        kBuilding = 6,
        kBuilt = 7,
        kBuildFailed = 8,
        kPendingListRead = 11,
        kPageFailed = 128,
        kPendingListUnusable = 130,
        kStoreWindowBusy = 131,
        kRunning = 255
    };
    int m_Code = kRunning;
};

/** Whether a page finished loading or failed. */
enum EBrowser_Error : int
{
    kPageLoaded = 0,
    kPageLoadFailed = 1
};

/** What the completion of an asynchronous request needs of it once it is gone. */
struct SSaveFields
{
    EBrowserType m_Type = kBrowserNone;
    SOnlineResult m_Result;
    bool m_bCancelled = false;
};

/** How a run loop ended. */
enum ELoopContinue : int
{
    kLoopContinue = 0
};

/**
    The running asynchronous store request, at most one at a time; it completes the request
    when message 37 arrives for it.
*/
class SAsyncListener : public SMessageListener
{
public:
    SAsyncListener() = default;
    ~SAsyncListener() override;

    /** Holds the request; refused (false) while one is held. */
    bool AddBrowser(std::unique_ptr<SPurchaseBrowserBase> browser);
    bool CanStartNewAsync() const { return m_Browser == nullptr; }
    /** Deletes the request and forgets it when it is the held one. */
    void AbortRemoveBrowser(SPurchaseBrowserBase* browser);
    /** True while the held request is part of the start-up check (types 1, 2, 4). */
    bool StartupCheckRunning() const;
    /** Cancels the held request. */
    void CancelInstances();
    /** Message 37 carries the finished request as its first parameter. */
    bool OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2) override;
    /** Completes the held request when it is the given one; true (delivery goes on). */
    bool OnAsyncBrowserCompleted(SPurchaseBrowserBase* browser);

    SPurchaseBrowserBase* GetHeld() const { return m_Browser.get(); }

private:
    std::unique_ptr<SPurchaseBrowserBase> m_Browser;
};

/**
    One store request: loads one store page, visibly, hidden or hidden and asynchronously, and
    turns the page's reply (a JSON object in the "tw-resp" meta tag) into its result and into
    the account's state. The platform half (SPurchaseBrowser) loads the page; the base runs the
    request, the operations and the reply processing.

    Replies, and the data tags beside them, count only from https pages of the configured store
    host: a page that was redirected elsewhere is handled as a page without reply.
*/
class SPurchaseBrowserBase
{
public:
    static constexpr const char* kCookieName = StoreProtocol::kCookieName;
    static constexpr const char* kMetaResponse = StoreProtocol::kMetaResponse;
    static constexpr const char* kPendingComplete = "completed";
    static constexpr const char* kPendingRemoved = "removed";
    static constexpr const char* kCartMetadata = StoreProtocol::kCartMetadata;
    static constexpr const char* kPurchaseInfo = StoreProtocol::kPurchaseInfo;
    static constexpr const char* kPendingInfo = StoreProtocol::kPendingInfo;
    static constexpr const char* kMusicLicenseInfo = StoreProtocol::kMusicLicenseInfo;
    /** The platform tag sent with a login. */
    static constexpr const char* kPlatformTag = StoreProtocol::kPlatformTag;
    /** The reply request codes. */
    enum : int
    {
        kReqLogin = 1,
        kReqAdd = 2,
        kReqRemove = 3,
        kReqSave = 4,
        kReqCart = 5,
        kReqCheckout = 6,
        kReqCheckoutReview = 7,
        kReqCheckoutProcess = 8,
        kReqBuildStatus = 9,
        kReqPendingInstalls = 11,
        kReqCompletedInstall = 12,
        kReqPassword = 13,
        kReqMusicOwned = 17,
        kReqClose = 18,
        kReqOther = 20
    };

    /** Makes the store browsers of requests; tests install a platform half of their own. */
    using Factory = std::function<std::unique_ptr<SPurchaseBrowserBase>()>;
    static void SetFactory(Factory factory);
    /** A new store browser of the installed platform half. */
    static std::unique_ptr<SPurchaseBrowserBase> Make();

    SPurchaseBrowserBase();
    virtual ~SPurchaseBrowserBase();
    SPurchaseBrowserBase(const SPurchaseBrowserBase&) = delete;
    SPurchaseBrowserBase& operator=(const SPurchaseBrowserBase&) = delete;

    // The platform half.
    virtual bool InitBrowser(juce::Component* parent) = 0;
    virtual bool Show() = 0;
    virtual bool OpenURL(const SString& url, const SString& post) = 0;
    virtual int LoopSetup() = 0;
    virtual int Loop() = 0;
    virtual void LoopTeardown(ELoopContinue how, bool visible) = 0;
    virtual bool Close(ELoopContinue how, bool visible) = 0;
    virtual void PlatformCancel() = 0;
    /** The decoded content of the loaded page's meta tag of that name. */
    virtual SString GetPageMetaTag(const SString& name, bool& found) = 0;
    virtual void DelayWhileHandlingEvents(double seconds) = 0;
    /** The address of the page that was loaded last, after redirects. */
    virtual SString GetPageURL() const = 0;

    /** The run of one synchronous request. */
    virtual void RunBrowserInternal(bool visible, juce::Component* parent, const SString& url, const SString& post);

    // Operations.
    int Login(const SString& name, const SString& password);
    static bool AsyncLogin(const SString& name, const SString& password);
    int AddCueToCart(const SCueInfo& cue, juce::Component* parent);
    int UpgradeCue(const SCueInfo& cue, juce::Component* parent);
    int ViewCart(juce::Component* parent);
    static bool AsyncCartCheck(bool startup);
    int ListPendingInstalls();
    static bool AsyncListPendingInstalls();
    int RemoveFromPendingList(const SString& code, const SString& reason);
    int OpenForgotPasswordPage(juce::Component* parent);
    int GetAllMusicLicenses();
    /** Polls the listing address until the item is built, fails, the box is cancelled or the limit passes. */
    int PrepareDownload(const SString& url, SProgressBoxBase* box);

    static SAsyncListener* GetListener();
    /** Whether a request made asynchronously is held; makes no listener. */
    static bool IsAsyncRequestHeld();
    /** Deletes the listener and its request (at quit, and between tests). */
    static void DestroyListener();
    static bool IsStartupCheckRunning();
    static void CancelAsyncInstances();
    static bool IsVisibleWindowOpen() { return s_bVisible; }

    void Cancel();
    /** A page finished loading (error 0) or failed (1), with its decoded reply (empty when none). */
    bool HandlePageLoad(const SString& reply, EBrowser_Error error);
    void GetSaveFields(SSaveFields& fields) const;
    static void AsyncCallback(const SSaveFields& fields);
    void UpdateBuildTimeString(SProgressBoxBase* box, double startTime) const;
    void SetErrorMaybe(long code, const SString& text);
    /** Whether a failed request tells the user itself (the default); off for a caller that tells of it in its own words. */
    void SetTellsFailure(bool tells) { m_bTellsFailure = tells; }
    /** The HTTP status of the last page that arrived (0: none arrived). */
    long GetPageStatus() const { return m_PageStatus; }
    void SetPageStatus(long status) { m_PageStatus = status; }

    // Reply processing.
    bool ProcessServerPage(const char* reply);

    // Reading.
    EBrowserType GetOperation() const { return m_Operation; }
    int GetResult() const { return m_Result.m_Code; }
    int GetReplyRequest() const { return m_ReplyRequest; }
    bool GetReplySuccess() const { return m_bReplySuccess; }
    const std::string& GetReplyText() const { return m_ReplyText; }
    long GetErrorCode() const { return m_ErrorCode; }
    const SString& GetErrorText() const { return m_ErrorText; }
    const std::string& GetTag() const { return m_Tag; }
    bool IsCancelled() const { return m_bCancelled; }
    bool IsAsynchronous() const { return m_bAsynchronous; }
    bool IsVisible() const { return m_bVisible; }
    bool IsPageDone() const { return m_bPageDone; }
    void SetPageDone() { m_bPageDone = true; }
    bool IsValidObject() const { return m_ValidityMark == kValidityMark; }

    /** The type's name as the tag uses it. */
    static const char* TypeName(EBrowserType type);
    /** The reply request code of a "req" text; 20 for an unknown one. */
    static int RequestCode(const std::string& req);
    /** Percent-encodes every byte of the UTF-8 text but ASCII letters, digits, "-", ".", "_" and "~". */
    static std::string URLEncode(const SString& text);
    /** "+" to blank, then every percent escape decoded; the UTF-8 text. */
    static SString URLDecode(const std::string& text);
    /** Appends the affiliate query with "&" when the address has a query, else with "/?". */
    static SString AppendAffiliateInfo(const SString& url);
    /** True for an https address on the configured store host (and port). */
    static bool IsStoreAddress(const SString& url);
    /** The secure store address of a server path: one path starting with a single "/", joined
        by a URL parser and its host checked; empty for anything else. */
    static SString StoreLinkOfPath(const std::string& path);

protected:
    void TagInstance(EBrowserType type);
    void SetError(long code, const SString& text)
    {
        m_ErrorCode = code;
        m_ErrorText = text;
    }
    void SetResult(int code) { m_Result.m_Code = code; }
    bool IsInLoop() const { return m_bInLoop; }

private:
    static constexpr unsigned kValidityMark = 0x53504252u;

    static bool AsyncBrowserStartup(const SString& url, const SString& post, EBrowserType type);
    bool AsyncBrowserInternal(const SString& url, const SString& post);
    void RunBrowserPre();
    void RunBrowserPost(bool setVisible);
    void ServicePurchase();
    void EndLoop()
    {
        if (m_bInLoop)
            m_bLoopContinues = false;
    }
    void PostCompletion();
    SString MetaTag(const char* name, bool& found);

    void ExtractUserInfo(SJSONParser& reply);
    void CheckForServerErrorString(SJSONParser& reply);
    void OperationLogic();
    bool CheckLoginResults();
    bool UpdateCartContents();
    bool GetPurchaseInfo();
    bool ReadBuildStatus();
    bool ReadPendingInstalls();
    bool ExtractMusicLicenses();

    bool m_bVisible = false;
    bool m_bAsynchronous = false;
    bool m_bInLoop = false;
    bool m_bLoopContinues = false;
    bool m_bPurchaseWaiting = false;
    bool m_bPageDone = false;
    EBrowserType m_Operation = kBrowserNone;
    SOnlineResult m_Result;
    int m_ReplyRequest = 0;
    bool m_bReplySuccess = false;
    std::string m_ReplyText;
    long m_ErrorCode = 0;
    SString m_ErrorText;
    bool m_bCancelled = false;
    bool m_bTellsFailure = true;
    long m_PageStatus = 0;
    std::string m_Tag;
    double m_StartTime = 0.0;
    unsigned m_ValidityMark = kValidityMark;
    /** The page handled now comes from the store host: its data tags count. */
    bool m_bTrustedPage = false;

    static bool s_bVisible;
    static std::unique_ptr<SAsyncListener> s_pListener;
    static int s_instanceCount;
    static bool s_bCookieWarningDisplayed;
};

/**
    The store browser of this platform: hidden pages through the store transport (libcurl,
    the store's cookie jar). A visible store window needs the web view, which this build
    does not have: visible requests fail with a clear error.
*/
class SPurchaseBrowser : public SPurchaseBrowserBase
{
public:
    SPurchaseBrowser();
    ~SPurchaseBrowser() override;

    bool InitBrowser(juce::Component* parent) override;
    bool Show() override { return true; }
    bool OpenURL(const SString& url, const SString& post) override;
    int LoopSetup() override;
    int Loop() override;
    void LoopTeardown(ELoopContinue, bool) override {}
    bool Close(ELoopContinue, bool) override;
    void PlatformCancel() override;
    SString GetPageMetaTag(const SString& name, bool& found) override;
    void DelayWhileHandlingEvents(double seconds) override;
    SString GetPageURL() const override;

private:
    struct Page;
    /** The page ended: its reply goes to the base. */
    void PageFinished();

    std::unique_ptr<Page> m_Page;
};
