// The receiving half of the store protocol: a page's reply and data tags turned into the
// browser's result and into the account's state.
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/json/SJSONParser.h"
#include "foundation/log/SLogFile.h"
#include "foundation/text/FileText.h"
#include "foundation/time/STimer.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"

namespace
{
// The request names of replies and their codes, searched in this order.
const std::pair<const char*, int> gOpCodes[] = {
    {"login", SPurchaseBrowserBase::kReqLogin},
    {"add", SPurchaseBrowserBase::kReqAdd},
    {"remove", SPurchaseBrowserBase::kReqRemove},
    {"save", SPurchaseBrowserBase::kReqSave},
    {"cart", SPurchaseBrowserBase::kReqCart},
    {"checkout", SPurchaseBrowserBase::kReqCheckout},
    {"checkoutReview", SPurchaseBrowserBase::kReqCheckoutReview},
    {"checkoutProcess", SPurchaseBrowserBase::kReqCheckoutProcess},
    {"twdl", SPurchaseBrowserBase::kReqBuildStatus},
    {"pendingInstalls", SPurchaseBrowserBase::kReqPendingInstalls},
    {"completedInstall", SPurchaseBrowserBase::kReqCompletedInstall},
    {"password", SPurchaseBrowserBase::kReqPassword},
    {"musicowned", SPurchaseBrowserBase::kReqMusicOwned},
    {"close", SPurchaseBrowserBase::kReqClose},
};

// The length test compares bytes and comes first; it also rejects a text with an embedded zero,
// which the conversion from c_str would cut short.
bool EqualsNoCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && juce::String::fromUTF8(a.c_str()).equalsIgnoreCase(juce::String::fromUTF8(b));
}

// A reply number: the member as a number, -1 when the member is missing.
long CountOrMissing(SJSONParser& reply, const char* name)
{
    return reply.GetChildNamed(name) == nullptr ? -1 : reply.GetChildNamedAsLong(name);
}

bool IsJSON(const std::string& text)
{
    return SJSONParser::ParseJSON(text.c_str()) != nullptr;
}
} // namespace

// Matches the whole name with its case, unlike the status and text comparisons: "Login" gives
// kReqOther, for which OperationLogic does nothing.
int SPurchaseBrowserBase::RequestCode(const std::string& req)
{
    for (const auto& [name, code] : gOpCodes)
        if (req == name)
            return code;
    return kReqOther;
}

// True means that the page was a readable reply, even if the store reported a failure or the
// request name is unknown. HandlePageLoad relies on this to tell an answer from a failed page.
bool SPurchaseBrowserBase::ProcessServerPage(const char* reply)
{
    if (reply == nullptr || SJSONParser::ParseJSON(reply) == nullptr)
        return false;
    SJSONParser parser(reply);
    // These three members must be set before OperationLogic, whose handlers read them instead of
    // the parser.
    m_ReplyRequest = RequestCode(parser.GetChildNamedAsString("req"));
    m_bReplySuccess = EqualsNoCase(parser.GetChildNamedAsString("status"), "success");
    m_ReplyText = parser.GetChildNamedAsString("resp");
    const long items = CountOrMissing(parser, "itemcount");
    const long saved = CountOrMissing(parser, "savedcount");
    // One count is enough: an itemcount of 3 without a savedcount stores 3 and 0. With neither,
    // the account keeps its numbers.
    if (items >= 0 || saved >= 0)
        SAccountMgr::Get()->SetNumItemsInCart(static_cast<unsigned long>(items < 0 ? 0 : items),
                                               static_cast<unsigned long>(saved < 0 ? 0 : saved), false);
    ExtractUserInfo(parser);
    // Comes before OperationLogic so that the store's own message is set first and the
    // SetErrorMaybe calls of the build status leave it alone.
    CheckForServerErrorString(parser);
    OperationLogic();
    return true;
}

void SPurchaseBrowserBase::ExtractUserInfo(SJSONParser& reply)
{
    // A reply without the member says nothing about the user, so the login state stays as it is.
    if (reply.GetChildNamed("email") == nullptr)
        return;
    std::string email = reply.GetChildNamedAsString("email");
    std::string name = reply.GetChildNamedAsString("name");
    // The text "null" is how the store says nobody is logged in; the name is emptied with it so
    // that no stale one remains.
    if (email == "null")
    {
        email.clear();
        name.clear();
    }
    SAccountMgr* account = SAccountMgr::Get();
    account->UpdateServerLogin(FileText::FromUTF8(email), FileText::FromUTF8(name));
    // The "user" object's e-mail is for display only, and a password in a reply is never
    // taken: the account keeps what the user typed.
}

// Sets the text but not the result code, so RunBrowserPost shows it only when the run also ends in
// a failure. An error already present is kept.
void SPurchaseBrowserBase::CheckForServerErrorString(SJSONParser& reply)
{
    if (!GetErrorText().IsEmpty())
        return;
    JSONNode* user = reply.GetChildNamed("user");
    if (user == nullptr || !user->IsObject())
        return;
    const std::string message = reply.GetChildNamedAsString("show_message", user);
    if (!message.empty())
        SetError(-3, FileText::FromUTF8(message));
}

// Chooses by the request named in the reply, not by the operation that opened the browser, so a
// login or checkout inside a visible cart window updates the account too.
void SPurchaseBrowserBase::OperationLogic()
{
    switch (m_ReplyRequest)
    {
    case kReqLogin:
        if (CheckLoginResults())
            UpdateCartContents();
        break;
    case kReqAdd:
        if (EqualsNoCase(m_ReplyText, "added"))
            UpdateCartContents();
        break;
    case kReqRemove:
    case kReqSave:
    case kReqCart: UpdateCartContents(); break;
    case kReqCheckoutProcess: GetPurchaseInfo(); break;
    case kReqBuildStatus: ReadBuildStatus(); break;
    case kReqPendingInstalls: ReadPendingInstalls(); break;
    case kReqMusicOwned: ExtractMusicLicenses(); break;
    case kReqClose: EndLoop(); break;
    default: break;
    }
}

// A status other than success gives kLoginFailed. With success the text decides: "logged in",
// "register", or anything else as kBadLogin.
bool SPurchaseBrowserBase::CheckLoginResults()
{
    int result = SOnlineResult::kLoginFailed;
    if (m_bReplySuccess)
    {
        if (EqualsNoCase(m_ReplyText, "logged in"))
            result = SOnlineResult::kLoggedIn;
        else if (EqualsNoCase(m_ReplyText, "register"))
            result = SOnlineResult::kRegister;
        else
            result = SOnlineResult::kBadLogin;
    }
    // Recorded only when logging in was the purpose of the run; a login made inside another window
    // must not change that run's result.
    if (m_Operation == kBrowserLogin || m_Operation == kBrowserAsyncLogin)
        m_Result.m_Code = result;
    return result == SOnlineResult::kLoggedIn;
}

bool SPurchaseBrowserBase::UpdateCartContents()
{
    bool found = false;
    const SString cart = MetaTag(kCartMetadata, found);
    // A page without the tag leaves the saved cart untouched.
    if (!found)
        return false;
    return SAccountMgr::Get()->SaveCartContents(FileText::ToUTF8(cart).c_str());
}

bool SPurchaseBrowserBase::GetPurchaseInfo()
{
    bool found = false;
    const std::string content = FileText::ToUTF8(MetaTag(kPurchaseInfo, found));
    bool done = false;
    // An empty tag is a valid answer with nothing to download, so no purchase is marked as
    // waiting.
    if (found && content.empty())
        done = true;
    else if (found && IsJSON(content))
    {
        SJSONParser list(content.c_str());
        SAccountMgr::Get()->SavePurchasedLinks(list);
        // Picked up by ServicePurchase on the loop's next pass.
        m_bPurchaseWaiting = true;
        done = true;
    }
    // Called on its own line because placing it after "done ||" would skip the licences whenever
    // the purchase was read.
    const bool owned = ExtractMusicLicenses();
    return done || owned;
}

bool SPurchaseBrowserBase::ReadBuildStatus()
{
    bool found = false;
    const std::string content = FileText::ToUTF8(MetaTag(kPurchaseInfo, found));
    bool answer = false;
    // Failure is the starting point: a missing tag, unreadable JSON or an unknown state leaves it
    // in place, and just "built" and "building" replace it.
    m_Result.m_Code = SOnlineResult::kBuildFailed;
    if (m_bReplySuccess && found && IsJSON(content))
    {
        SJSONParser parser(content.c_str());
        JSONNode* status = parser.GetChildNamed("dlstatus");
        if (status != nullptr && parser.IsValid(status) && status->IsObject())
        {
            const std::string state = parser.GetChildNamedAsString("status", status);
            const std::string detail = parser.GetChildNamedAsString("content", status);
            if (EqualsNoCase(state, "built"))
            {
                m_Result.m_Code = SOnlineResult::kBuilt;
                // Makes the status object the current node, from which SaveDownloadInfo is to
                // read.
                parser.SetCurrentNode(status);
                SAccountMgr::Get()->SaveDownloadInfo(parser);
                answer = true;
            }
            else if (EqualsNoCase(state, "building"))
            {
                // This code makes PrepareDownload wait and ask again; the others end its polling.
                m_Result.m_Code = SOnlineResult::kBuilding;
            }
            else if (EqualsNoCase(state, "failed"))
            {
                if (!detail.empty())
                    SetErrorMaybe(-3, FileText::FromUTF8("Error building your purchase: " + detail +
                                                         ". Please contact customer support."));
            }
            else
            {
                // For a state "queued" with detail "x" the user reads: Error: unknown build status
                // 'queued' detail 'x', followed by the support sentence.
                std::string text = "Error: unknown build status '" + state + "'";
                if (!detail.empty())
                    text += " detail '" + detail + "'";
                SetErrorMaybe(-4, FileText::FromUTF8(text + ". Please contact customer support."));
            }
        }
    }
    EndLoop();
    return answer;
}

bool SPurchaseBrowserBase::ReadPendingInstalls()
{
    bool found = false;
    const std::string content = FileText::ToUTF8(MetaTag(kPendingInfo, found));
    // An empty tag means an empty list, which counts as read. The operations cleared the saved
    // entries before asking, so nothing old remains.
    if (m_bReplySuccess && found && content.empty())
    {
        m_Result.m_Code = SOnlineResult::kPendingListRead;
        return true;
    }
    if (m_bReplySuccess && found && IsJSON(content))
    {
        SJSONParser list(content.c_str());
        // Saved as after a checkout, but without marking a purchase as waiting: the callers filter
        // the items and AsyncCallback goes on to process them.
        SAccountMgr::Get()->SavePurchasedLinks(list);
        m_Result.m_Code = SOnlineResult::kPendingListRead;
        return true;
    }
    m_Result.m_Code = SOnlineResult::kPendingListUnusable;
    return false;
}

// True means that the tag was present; the outcome of the parsing is not reported. The time taken
// goes to the log.
bool SPurchaseBrowserBase::ExtractMusicLicenses()
{
    bool found = false;
    const SString content = MetaTag(kMusicLicenseInfo, found);
    if (!found)
        return false;
    STimer clock;
    const double start = clock.GetTime();
    SAccountMgr::Get()->ProcessMusicLicenses(FileText::ToUTF8(content).c_str());
    SString line;
    line.Format(SString(u"  License parse time: %0.2f sec"), clock.GetTime() - start, 0.0, 0.0, 0.0, 0.0);
    SLogFile::Get()->Log(line);
    return true;
}
