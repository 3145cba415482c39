#include "store/transport/SStoreHost.h"

#include <curl/curl.h>

#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"

namespace
{
// The name and port may be filled in while ok is false, as for an address with user information,
// so ok must be checked first.
struct Parsed
{
    std::string name;
    std::string port;
    bool ok = false;
};

std::string Part(CURLU* handle, CURLUPart part, unsigned int flags)
{
    char* value = nullptr;
    std::string text;
    // libcurl allocates the part, so it is copied and then freed; a missing part gives an empty
    // string.
    if (curl_url_get(handle, part, &value, flags) == CURLUE_OK && value != nullptr)
        text = value;
    curl_free(value);
    return text;
}

// Unlike tolower this does not depend on the locale, and bytes outside A to Z stay as they are.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The host and port of an https address as libcurl takes them; not ok for anything else.
Parsed Parse(const std::string& url)
{
    Parsed parsed;
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return parsed;
    // With flags 0 libcurl guesses no scheme, so "shop.test/x" fails here.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        AsciiLower(Part(handle, CURLUPART_SCHEME, 0)) == "https")
    {
        char* user = nullptr;
        char* password = nullptr;
        const bool userInfo = curl_url_get(handle, CURLUPART_USER, &user, 0) == CURLUE_OK ||
                              curl_url_get(handle, CURLUPART_PASSWORD, &password, 0) == CURLUE_OK;
        curl_free(user);
        curl_free(password);
        // The name libcurl resolves: an international name in its punycode form; a name that
        // has none is not taken.
        char* host = nullptr;
        const bool named = curl_url_get(handle, CURLUPART_HOST, &host, CURLU_PUNYCODE) == CURLUE_OK && host != nullptr;
        if (named)
            parsed.name = AsciiLower(host);
        curl_free(host);
        parsed.port = Part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        parsed.ok = !userInfo && named && !parsed.name.empty() && !parsed.port.empty();
    }
    curl_url_cleanup(handle);
    return parsed;
}
} // namespace

std::string SStoreHost::Authority(const std::string& url)
{
    const Parsed parsed = Parse(url);
    return parsed.ok ? parsed.name + ":" + parsed.port : std::string();
}

std::string SStoreHost::AuthorityOfHost(const SString& host)
{
    const std::string text = FileText::ToUTF8(host);
    // A host, not an address: nothing that would start a path, a query or user information.
    if (text.empty() || text.find_first_of("/?#@\\ ") != std::string::npos)
        return std::string();
    return Authority("https://" + text + "/");
}

std::string SStoreHost::NameOfHost(const SString& host)
{
    const std::string text = FileText::ToUTF8(host);
    if (text.empty() || text.find_first_of("/?#@\\ ") != std::string::npos)
        return std::string();
    const Parsed parsed = Parse("https://" + text + "/");
    // The port is dropped because cookies belong to a host whatever its port: "shop.test:8443"
    // gives "shop.test".
    return parsed.ok ? parsed.name : std::string();
}

bool SStoreHost::IsOnHost(const SString& url, const SString& host)
{
    const std::string configured = AuthorityOfHost(host);
    return !configured.empty() && Authority(FileText::ToUTF8(url)) == configured;
}

bool SStoreHost::IsStoreAddress(const SString& url)
{
    return IsOnHost(url, SLocation::Get()->GetWebHost());
}

bool SStoreHost::IsConfiguredAddress(const SString& url)
{
    const SWebHosts& hosts = SLocation::Get()->GetWebHosts();
    // A host that is not configured has an empty authority and so matches no address.
    for (const SString* host : {&hosts.shipping, &hosts.staging, &hosts.testing, &hosts.backend})
        if (IsOnHost(url, *host))
            return true;
    return false;
}
