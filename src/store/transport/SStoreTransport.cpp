/*
 * Fetches store pages through a libcurl multi handle that the caller drives, and picks meta tags
 * out of the HTML. Start keeps the body to post and calls Begin, which sets up one transfer. Step
 * moves it on and, once nothing runs, calls Finish, which merges the cookies, copies the results
 * out and either begins the next redirect or settles the outcome. During a transfer libcurl writes
 * through raw pointers into the object's body and header members, so the object must stay in place
 * until the handles are released.
 */
#include "store/transport/SStoreTransport.h"

#include <curl/curl.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/log/SLogFile.h"
#include "foundation/net/SCurlLibrary.h"
#include "foundation/text/FileText.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"

namespace
{
bool StoreTransportEqualsNoCase(const std::string& a, const std::string& b)
{
    // The size check must come first: this form of std::equal reads as far into b as a is long.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The header fields of each response; a status line starts a response (a redirect's are let go).
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* headers = static_cast<std::vector<std::string>*>(user);
    const size_t length = size * count;
    // libcurl's header data is not zero-terminated, so the length has to be given.
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // After "HTTP/1.1 100 Continue" and then "HTTP/1.1 200 OK", only the fields of the second
    // response remain. The blank line that ends a header block is empty after trimming and is
    // skipped.
    if (line.rfind("HTTP/", 0) == 0)
        headers->clear();
    else if (!line.empty() && headers->size() < 200)
        headers->push_back(line);
    // The full length is returned even for a field that was dropped, because any other number
    // makes libcurl abort the transfer.
    return length;
}

// The cookies curl holds for a transfer, as jar lines.
std::vector<std::string> CookieLines(CURL* curl)
{
    std::vector<std::string> lines;
    struct curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK)
    {
        for (struct curl_slist* c = cookies; c != nullptr; c = c->next)
            lines.emplace_back(c->data);
        // The list is allocated for the caller, so it is freed here once its lines are copied.
        curl_slist_free_all(cookies);
    }
    return lines;
}

// What a user is told of a failed transfer: what went wrong in words, never the network
// library's own text (which names socket calls and numbers); that goes to the log.
std::string FailureText(CURLcode result)
{
    switch (result)
    {
    case CURLE_COULDNT_RESOLVE_HOST: return "The store's address could not be found.";
    case CURLE_COULDNT_CONNECT: return "The store could not be reached.";
    case CURLE_OPERATION_TIMEDOUT: return "The store did not answer in time.";
    // OnData causes this error by refusing data past the size limit.
    case CURLE_WRITE_ERROR: return "The store's page was too large.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return "The connection to the store broke off before its page arrived.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return "A secure connection to the store could not be made.";
    default: return "There was a problem connecting.";
    }
}

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const size_t length = size * count;
    // Checked before appending, so the body never grows past the limit; exactly 8 MiB still fits.
    // Returning 0 for a non-empty block makes libcurl stop with CURLE_WRITE_ERROR.
    if (body->size() + length > SStoreTransport::kMaxPageBytes)
        return 0;
    body->append(data, length);
    return length;
}
} // namespace

// Owns the two libcurl handles of one transfer, together with the error buffer libcurl writes to,
// so that the buffer lives as long as they do.
struct SStoreTransport::Handles
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    ~Handles() { Release(); }
    void Release()
    {
        // The easy handle must leave the multi handle before either is cleaned up.
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
        // Clearing the pointers lets Release run again, as it does from the destructor after
        // Finish or Cancel, without freeing anything twice.
        easy = nullptr;
        multi = nullptr;
    }
};

SStoreTransport::SStoreTransport() = default;
// Defined here because the unique_ptr needs the complete Handles type, which the header only
// declares.
SStoreTransport::~SStoreTransport() = default;

void SStoreTransport::ApplyCertificateSettings(void* curlHandle)
{
    CURL* curl = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty variable counts as unset, which leaves libcurl's own default in place.
    if (const char* caFile = std::getenv("TW_CA_FILE"); caFile != nullptr && *caFile != '\0')
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
}

bool SStoreTransport::Start(const std::string& url, const std::string& post)
{
    m_Post = post;
    // Reset here and not in Begin, which runs again for each redirect and would otherwise restart
    // the count.
    m_Redirects = 0;
    return Begin(url, !post.empty());
}

bool SStoreTransport::Begin(const std::string& url, bool post)
{
    // Assigning new handles releases those of an earlier transfer before the buffers it writes
    // into are cleared below.
    m_Handles = std::make_unique<Handles>();
    m_Body.clear();
    m_PageURL = url;
    m_ErrorText.clear();
    m_ErrorCode = 0;
    m_Status = 0;
    m_ContentType.clear();
    m_Headers.clear();
    m_Succeeded = false;
    m_Done = false;
    const bool storeAddress = SPurchaseBrowserBase::IsStoreAddress(FileText::FromUTF8(url));
    // Without libcurl no address can even be read: the reason is the library's.
    if (const std::string problem = SCurlLibrary::Problem(); !problem.empty())
    {
        m_ErrorCode = -1;
        m_ErrorText = problem;
        m_Done = true;
        return false;
    }
    if (!storeAddress)
    {
        // The code -1 marks failures that have no libcurl code; those from libcurl are positive,
        // and Cancel uses -999.
        m_ErrorCode = -1;
        m_ErrorText = "The store address is not configured or is not a secure store page.";
        m_Done = true;
        return false;
    }
    m_Handles->easy = curl_easy_init();
    m_Handles->multi = curl_multi_init();
    CURL* curl = m_Handles->easy;
    if (curl == nullptr || m_Handles->multi == nullptr)
    {
        // The library is asked again, and a general text is used when it has no reason to give.
        const std::string problem = SCurlLibrary::Problem();
        m_ErrorCode = -1;
        m_ErrorText = problem.empty() ? std::string("The network library could not start.") : problem;
        m_Done = true;
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // libcurl must not follow redirects itself, so that Finish can check each target against the
    // store host first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // The limit holds for one transfer, so each redirect starts its own 60 seconds.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    // Keeps libcurl from using signals for timeouts, which do not work well with pages loaded on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_Handles->errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_Body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &m_Headers);
    ApplyCertificateSettings(curl);
    if (post)
    {
        // The size must be set before the body: libcurl copies that many bytes, where it would
        // otherwise stop at the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_Post.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, m_Post.c_str());
    }
    // The cookie engine with the jar's cookies; curl sends each only to its own host.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    for (const std::string& line : SBrowserCookie::ReadJar())
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
    // What the page starts with, as curl lists it, so that only the page's own changes go back.
    m_JarBaseline = CookieLines(curl);
    // Nothing is sent yet; the transfer first moves when Step is called.
    curl_multi_add_handle(m_Handles->multi, curl);
    return true;
}

bool SStoreTransport::IsRunning() const
{
    return !m_Done;
}

bool SStoreTransport::Step(int waitMillis)
{
    if (m_Done || m_Handles == nullptr)
        return false;
    int running = 0;
    // A failing multi handle is treated as ended. Finish then finds no completion message and
    // reports a failure.
    if (curl_multi_perform(m_Handles->multi, &running) != CURLM_OK)
        running = 0;
    if (running > 0)
    {
        // Waits until a socket is ready or the time is up; the second perform then handles what
        // arrived within this same step.
        curl_multi_poll(m_Handles->multi, nullptr, 0, waitMillis, nullptr);
        curl_multi_perform(m_Handles->multi, &running);
    }
    if (running == 0)
        Finish();
    // Still true after Finish has begun a redirect, since Begin clears m_Done, so the caller
    // simply keeps stepping.
    return !m_Done;
}

void SStoreTransport::Finish()
{
    // Stands as the result if no completion message is found, so a transfer that never completed
    // cannot pass as a success.
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Handles->multi, &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    CURL* curl = m_Handles->easy;
    // What the page changed of the cookies goes back to the jar, whatever the page was; what
    // other requests changed meanwhile stays.
    SBrowserCookie::MergeJar(m_JarBaseline, CookieLines(curl));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    m_Status = status;
    char* contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    // This text and the redirect address belong to the easy handle, so both are copied before it
    // is released.
    m_ContentType = contentType != nullptr ? contentType : "";
    char* redirect = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect);
    const std::string next = redirect != nullptr ? redirect : "";
    // libcurl's detailed message is preferred; when the buffer is empty, the general text for the
    // code is used. It is copied now because the buffer is cleared away with the handles.
    const std::string errorText = m_Handles->errorText[0] != '\0' ? m_Handles->errorText : curl_easy_strerror(result);
    m_Handles->Release();
    // A 3xx answer without a target is not a redirect to follow; it ends below as a page that
    // arrived.
    if (result == CURLE_OK && status >= 300 && status < 400 && !next.empty())
    {
        // The counter goes up before the comparison, so ten redirects pass and the eleventh is
        // refused.
        if (++m_Redirects > 10 || !SPurchaseBrowserBase::IsStoreAddress(FileText::FromUTF8(next)))
        {
            m_ErrorCode = -1;
            m_ErrorText = "The store redirected the page away from the store.";
            m_Done = true;
            return;
        }
        // The next page is fetched without a body, even when the first request was a POST. If
        // Begin fails, it has already set the error.
        if (Begin(next, false))
            return;
        m_Done = true;
        return;
    }
    m_Done = true;
    if (result != CURLE_OK)
    {
        m_ErrorCode = static_cast<long>(result);
        m_ErrorText = FailureText(result);
        SLogFile::Get()->LogDate(SString(u"Store page failed: ") + FileText::FromUTF8(errorText) + SString(u" (") +
                                 SString(static_cast<long>(result)) + SString(u")"));
        return;
    }
    m_Succeeded = true;
}

void SStoreTransport::Cancel()
{
    // A page that has already ended keeps its result.
    if (m_Done)
        return;
    if (m_Handles)
        m_Handles->Release();
    m_Done = true;
    m_ErrorCode = -999;
    m_ErrorText = "The page was cancelled.";
}

std::string SStoreTransport::MetaContent(const std::string& html, const std::string& name, bool& found)
{
    found = false;
    // The parser takes the length as an int, so a larger page is refused before the cast.
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX))
        return std::string();
    // The page as a browser builds it: meta elements only, never what a script, a style sheet
    // or a comment holds. Names come lower-cased; the first of a repeated attribute counts.
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        &xmlFreeDoc);
    if (document == nullptr)
        return std::string();
    const auto property = [](xmlNode* node, const char* attribute, std::string& value) {
        xmlChar* text = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
        // Null means the attribute is missing; one that is present but empty still counts as
        // there. Otherwise xmlGetProp returns a copy that must be freed.
        if (text == nullptr)
            return false;
        value = reinterpret_cast<const char*>(text);
        xmlFree(text);
        return true;
    };
    // Depth first, in document order, without recursion: a page may nest deeply.
    xmlNode* node = xmlDocGetRootElement(document.get());
    while (node != nullptr)
    {
        if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("meta")) == 0)
        {
            std::string metaName;
            std::string content;
            // A tag with the right name but no content attribute is passed over, and the search
            // goes on.
            if (property(node, "name", metaName) && property(node, "content", content) && StoreTransportEqualsNoCase(metaName, name))
            {
                // Set before the length check, so an oversized tag still counts as found and gives
                // the replacement text.
                found = true;
                if (FileText::UTF16Length(content) > kMaxMetaCharacters)
                    return kOversizedMeta;
                return content;
            }
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
        {
            node = node->children;
            continue;
        }
        // Climbs until a node has a next sibling: from the last node in head it goes up to head
        // and on to body. The root's parent is the document and not an element, so climbing past
        // the root gives null and ends the walk.
        while (node != nullptr && node->next == nullptr)
            node = node->parent != nullptr && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
        if (node != nullptr)
            node = node->next;
    }
    return std::string();
}
