#pragma once

#include <memory>
#include <string>
#include <vector>

/**
    Loads one store page over libcurl without blocking: Start, then Step until it is done. A
    non-empty body is sent as an urlencoded POST. Certificates are always verified (the CA
    file of TW_CA_FILE is used when set, for tests); redirects are followed by hand, only to
    https addresses of the store host, at most 10, and as GET. A page takes at most 60
    seconds and 8 MiB. Cookies come from the store's jar before the page, and what the page
    changed of them is merged back into it after; they are never logged.
*/
class SStoreTransport
{
public:
    static constexpr long kTimeoutSeconds = 60;
    static constexpr size_t kMaxPageBytes = 8u << 20;
    /** A meta content longer than this is replaced by kOversizedMeta. */
    static constexpr size_t kMaxMetaCharacters = 102400;
    static constexpr const char* kOversizedMeta = "Server error in cart data";

    SStoreTransport();
    ~SStoreTransport();
    SStoreTransport(const SStoreTransport&) = delete;
    SStoreTransport& operator=(const SStoreTransport&) = delete;

    /** Starts the page; false when it cannot be requested (the error says why). */
    bool Start(const std::string& url, const std::string& post);
    /** Moves the transfer on, waiting at most waitMillis for the network; true while it runs. */
    bool Step(int waitMillis);
    /** Stops the transfer; it ends failed. */
    void Cancel();

    bool IsRunning() const;
    /** True when the page arrived (any HTTP status). */
    bool Succeeded() const { return m_Succeeded; }
    long GetErrorCode() const { return m_ErrorCode; }
    const std::string& GetErrorText() const { return m_ErrorText; }
    /** The address of the page that answered. */
    const std::string& GetPageURL() const { return m_PageURL; }
    const std::string& GetBody() const { return m_Body; }
    /** The HTTP status and the content type of the page that answered (0 and empty before). */
    long GetStatus() const { return m_Status; }
    const std::string& GetContentType() const { return m_ContentType; }
    /** The header fields of the page that answered, "Name: value" in the order they came. */
    const std::vector<std::string>& GetHeaders() const { return m_Headers; }

    /** The raw content of the first meta tag whose name matches (without case); found tells
        whether there was one. A content over kMaxMetaCharacters gives kOversizedMeta. */
    static std::string MetaContent(const std::string& html, const std::string& name, bool& found);

    /** Applies the certificate settings every libcurl user shares (verification on, TW_CA_FILE). */
    static void ApplyCertificateSettings(void* curlHandle);

private:
    struct Handles;
    bool Begin(const std::string& url, bool post);
    void Finish();

    std::unique_ptr<Handles> m_Handles;
    std::string m_Post;
    std::string m_Body;
    std::string m_PageURL;
    std::string m_ErrorText;
    std::string m_ContentType;
    std::vector<std::string> m_Headers;
    std::vector<std::string> m_JarBaseline;
    long m_ErrorCode = 0;
    long m_Status = 0;
    int m_Redirects = 0;
    bool m_Succeeded = false;
    bool m_Done = true;
};
