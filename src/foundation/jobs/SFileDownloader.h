#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/types/SDataBlock.h"
#include "foundation/jobs/SFileProcessor.h"
#include "foundation/text/SString.h"

/**
    The base of downloads: one URL (https, http or file) into one file, optionally deciphered
    with the content cipher while it arrives.
*/
class SFileDownloaderBase : public SFileProcessor
{
public:
    SFileDownloaderBase(const SFileSpec& url, const SFileSpec& file) : SFileProcessor(url, file) {}

    /** The text of the last failure, empty when there was none. */
    virtual SString GetLastError() const { return m_lastError; }

    /** Has the content deciphered while it arrives. */
    void SetDecipher(bool decipher) { m_decipher = decipher; }
    /** The AES key for deciphering; without one the content key is used. */
    void SetKey(const SDataBlock& key) { m_key = std::make_unique<SDataBlock>(key); }

protected:
    bool m_decipher = false;
    std::unique_ptr<SDataBlock> m_key;
    SString m_lastError;
};

/**
    Fetches a URL into a file with libcurl. Certificates are verified, redirects are followed
    only to https (and, with an address rule, only to the addresses it allows), a reply with an
    HTTP error status, or a redirect that names no next address, fails instead of being saved as
    content, and a transfer that stalls for 60 seconds fails. The content is written beside the
    destination and takes its place only when the transfer is complete, so a failed or
    cancelled download leaves the old file untouched.

    Process blocks its caller; on the toolkit's message thread it keeps the interface alive by
    running the message loop between network events. The progress box shows the bytes received
    as a share of the length the server announced, and cancelling it stops the transfer.
*/
class SFileDownloader : public SFileDownloaderBase
{
public:
    SFileDownloader(const SFileSpec& url, const SFileSpec& file) : SFileDownloaderBase(url, file) {}

    /** True when the URL can be requested; nothing is transferred. */
    bool Open() override;
    /** Transfers the URL into the file; true when it ran to its end. */
    bool Process() override;
    /** Nothing to do: the transfer closes its file itself. */
    void Close() override {}

    /** A transfer that receives nothing for this many seconds fails. */
    static constexpr long kTimeoutSeconds = 60;
    /** A download follows at most this many redirects. */
    static constexpr long kMaxRedirects = 10;

    /**
        Sends the cookies of a Netscape-format jar that belong to the host (a name, optionally
        with ":port"; its cookies only, never another host's), and then allows https only.
        The jar is read, never written.
    */
    void SetCookieJar(const std::filesystem::path& jar, const std::string& host);

    /** The cookie lines of the jar that belong to the host. */
    static std::vector<std::string> CookiesForHost(const std::filesystem::path& jar, const std::string& host);

    /**
        Lets the transfer go only to addresses the rule allows: the URL itself and every address
        a redirect names, each checked before it is requested. Redirects are then followed one
        by one (https only, at most 10); one to an address the rule refuses fails the download.
    */
    void SetAddressRule(std::function<bool(const std::string& url)> rule) { m_addressRule = std::move(rule); }

private:
    std::filesystem::path m_cookieJar;
    std::string m_cookieHost;
    std::function<bool(const std::string&)> m_addressRule;

    struct Transfer;
};
