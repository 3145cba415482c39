#include "foundation/jobs/SFileDownloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "JuceHeader.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/FileText.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/files/SRawFile.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/net/SCurlLibrary.h"

namespace
{
// The scheme of a URL libcurl accepts, lower-cased; "" when it cannot be requested.
std::string RequestableScheme(const std::string& url)
{
    CURLU* handle = curl_url();
    std::string scheme;
    char* part = nullptr;
    if (handle != nullptr && curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part != nullptr)
        scheme = part;
    curl_free(part);
    curl_url_cleanup(handle);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https" || scheme == "file" ? scheme : std::string();
}

// Lets the toolkit handle its events while the transfer runs on the message thread; false once
// a quit ends the transfer (nothing of it is kept then).
bool KeepInterfaceAlive(SNestedLoop* loop)
{
    return loop == nullptr || loop->Turn(1);
}
} // namespace

struct SFileDownloader::Transfer
{
    Transfer(SFileDownloader& o, SDecrypt* d, SRawFile& w) : owner(o), decrypt(d), writer(w) {}

    SFileDownloader& owner;
    SDecrypt* decrypt;
    SRawFile& writer;
    CURL* curl = nullptr;
    std::string saved;     // received bytes not yet deciphered (fewer than 16)
    int64_t received = 0;  // content bytes handed on
    int64_t expected = -1; // the announced length, -1 when none
    size_t heldPad = 0;    // deciphered 0xFE bytes held back: padding, unless more content follows
    bool started = false;
    bool cancelled = false;
    bool writeFailed = false;

    void Start()
    {
        if (started)
            return;
        started = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
            expected = static_cast<int64_t>(length);
        owner.StartProgress(static_cast<double>(expected));
    }

    bool Write(const unsigned char* data, size_t length)
    {
        if (length == 0)
            return true;
        SDataBlock block(data, static_cast<unsigned long>(length), 0);
        return writer.Write(block) == static_cast<long>(length);
    }

    // Hands on a piece of content: deciphered, with trailing padding held back until more
    // content shows it was not padding after all.
    bool HandOn(std::string piece)
    {
        received += static_cast<int64_t>(piece.size());
        if (decrypt == nullptr)
            return Write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        SDataBlock block(piece.data(), static_cast<unsigned long>(piece.size()), 0);
        if (!decrypt->Decrypt(block))
            return false;
        const auto* bytes = static_cast<const unsigned char*>(block.GetPtr());
        const size_t content = SCryptoBase::LengthWithoutPadding(bytes, piece.size());
        if (content == 0)
        {
            heldPad += piece.size();
            return true;
        }
        const std::string pad(heldPad, static_cast<char>(SCryptoBase::kPadByte));
        heldPad = piece.size() - content;
        return Write(reinterpret_cast<const unsigned char*>(pad.data()), pad.size()) && Write(bytes, content);
    }

    size_t OnData(const char* data, size_t length)
    {
        // A redirect's own page is not the content; the next address is fetched after it.
        if (owner.m_addressRule)
        {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 300 && status < 400)
                return length;
        }
        Start();
        saved.append(data, length);
        const size_t handOn = decrypt != nullptr ? saved.size() / 16 * 16 : saved.size();
        std::string piece = saved.substr(0, handOn);
        saved.erase(0, handOn);
        if (!piece.empty() && !HandOn(std::move(piece)))
        {
            writeFailed = true;
            return 0; // stops the transfer
        }
        if (!owner.UpdateProgress(static_cast<double>(received)))
        {
            cancelled = true;
            return 0;
        }
        return length;
    }

    static size_t OnDataCallback(char* data, size_t size, size_t count, void* user)
    {
        return static_cast<Transfer*>(user)->OnData(data, size * count);
    }

    static int OnProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* transfer = static_cast<Transfer*>(user);
        // A cancel is also noticed while no data arrives.
        if (transfer->owner.m_progress != nullptr && transfer->owner.m_progress->IsCancelled())
        {
            transfer->cancelled = true;
            return 1;
        }
        return 0;
    }
};

void SFileDownloader::SetCookieJar(const std::filesystem::path& jar, const std::string& host)
{
    m_cookieJar = jar;
    m_cookieHost = host;
}

std::vector<std::string> SFileDownloader::CookiesForHost(const std::filesystem::path& jar, const std::string& host)
{
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::string name = lower(host.substr(0, host.find(':')));
    std::vector<std::string> lines;
    std::ifstream in(jar);
    std::string line;
    while (!name.empty() && std::getline(in, line))
    {
        std::string domain = lower(line.substr(0, line.find('\t')));
        if (domain.rfind("#httponly_", 0) == 0)
            domain.erase(0, 10);
        else if (!domain.empty() && domain[0] == '#')
            continue;
        if (!domain.empty() && domain[0] == '.')
            domain.erase(0, 1);
        if (domain == name && std::count(line.begin(), line.end(), '\t') >= 6)
            lines.push_back(line);
    }
    return lines;
}

bool SFileDownloader::Open()
{
    const std::string scheme = RequestableScheme(FileText::ToUTF8(m_source.GetURL()));
    return m_source.IsValid() && !scheme.empty() && (m_cookieJar.empty() || scheme == "https");
}

bool SFileDownloader::Process()
{
    m_lastError = SString();
    const std::string url = FileText::ToUTF8(m_source.GetURL());
    const std::string scheme = RequestableScheme(url);
    // Without libcurl no address can even be read: the reason is the library's.
    if (const std::string problem = SCurlLibrary::Problem(); !problem.empty())
    {
        m_lastError = FileText::FromUTF8(problem);
        return false;
    }
    if (!m_source.IsValid() || scheme.empty() || (!m_cookieJar.empty() && scheme != "https"))
    {
        m_lastError = FileText::FromUTF8("The address cannot be requested.");
        return false;
    }
    if (m_addressRule && !m_addressRule(url))
    {
        m_lastError = FileText::FromUTF8("The address is not one this download may be fetched from.");
        return false;
    }

    std::unique_ptr<SDecrypt> decrypt;
    if (m_decipher)
    {
        decrypt = std::make_unique<SDecrypt>(m_key.get());
        SDataBlock probe(16, 0);
        if (!decrypt->Decrypt(probe))
        {
            m_lastError = FileText::FromUTF8("No key is configured to decipher the download.");
            return false;
        }
    }

    SReplacementFile replacement(m_destination);
    SRawFile writer(replacement.GetTemporary(), kFilePermWrite);
    if (!replacement.GetTemporary().IsValid() || !writer.Open(true))
    {
        m_lastError = FileText::FromUTF8("The download cannot be written to its folder.");
        return false;
    }

    Transfer transfer(*this, decrypt.get(), writer);
    transfer.curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (transfer.curl == nullptr || multi == nullptr)
    {
        curl_easy_cleanup(transfer.curl);
        curl_multi_cleanup(multi);
        return false;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* curl = transfer.curl;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // With the store's cookies only https is allowed; curl sends each cookie only to its host.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, m_cookieJar.empty() ? "http,https,file" : "https");
    if (!m_cookieJar.empty())
    {
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        for (const std::string& cookie : CookiesForHost(m_cookieJar, m_cookieHost))
            curl_easy_setopt(curl, CURLOPT_COOKIELIST, cookie.c_str());
    }
    // Verification is never turned off; tests name their own certificate authority.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* caFile = std::getenv("TW_CA_FILE"); caFile != nullptr && *caFile != '\0')
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);
    // With an address rule every redirect is followed by hand, once the rule allowed its address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, m_addressRule ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnDataCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_multi_add_handle(multi, curl);

    CURLcode result = CURLE_OK;
    bool refused = false;
    // On the message thread the transfer is a loop of the program's own, which a quit cancels.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    std::unique_ptr<SNestedLoop> loop;
    if (manager != nullptr && manager->isThisTheMessageThread())
        loop = std::make_unique<SNestedLoop>();
    for (long hops = 0;; ++hops)
    {
        result = CURLE_OK;
        int running = 1;
        while (running > 0)
        {
            if (curl_multi_perform(multi, &running) != CURLM_OK)
            {
                result = CURLE_FAILED_INIT;
                break;
            }
            if (running > 0)
            {
                curl_multi_poll(multi, nullptr, 0, 20, nullptr);
                if (!KeepInterfaceAlive(loop.get()))
                {
                    transfer.cancelled = true;
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }
            }
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        if (!m_addressRule || result != CURLE_OK || transfer.cancelled || transfer.writeFailed)
            break;
        long status = 0;
        char* redirect = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect);
        if (status < 300 || status >= 400 || redirect == nullptr || *redirect == '\0')
            break;
        const std::string next = redirect;
        if (hops >= kMaxRedirects || RequestableScheme(next) != "https" || !m_addressRule(next))
        {
            refused = true;
            break;
        }
        curl_multi_remove_handle(multi, curl);
        curl_easy_setopt(curl, CURLOPT_URL, next.c_str());
        curl_multi_add_handle(multi, curl);
    }
    // A redirect that names no next address (or any other 3xx left as the last reply) brought
    // no content: its page is not the file.
    long lastStatus = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &lastStatus);
    const bool unfollowed = result == CURLE_OK && !refused && lastStatus >= 300 && lastStatus < 400;
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);

    transfer.Start(); // an empty reply still shows its progress
    StopProgress();
    // Fewer than 16 bytes left over at the end of enciphered content are no content, and the
    // held 0xFE bytes were its padding.
    const bool ok = result == CURLE_OK && !refused && !unfollowed && !transfer.cancelled && !transfer.writeFailed;
    const bool closed = writer.Close();
    if (ok && closed && replacement.Commit() == 0)
        return true;
    if (refused)
        m_lastError = FileText::FromUTF8("The download was redirected to an address it may not be fetched from.");
    else if (unfollowed)
        m_lastError = FileText::FromUTF8("The server redirected the download without naming where to; nothing was saved.");
    else if (transfer.cancelled)
        m_lastError = FileText::FromUTF8("The download was cancelled.");
    else if (transfer.writeFailed || !closed)
        m_lastError = FileText::FromUTF8("The download could not be written.");
    else
        m_lastError = FileText::FromUTF8(errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
    return false;
}
