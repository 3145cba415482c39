#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JuceHeader.h"

/**
    The store window's pages come through this relay: a small HTTP server on 127.0.0.1, on a
    port of the system's choosing, that answers only under a random 128-bit path token and only
    while a store window is open. It forwards GET and POST (with their bodies) to the store host
    through the store's own transport (its cookie jar and certificates), never hands the store's
    cookies to the view, and rewrites the store's addresses inside the HTML it serves (links,
    sources, form actions) onto itself, so forms post to the relay directly.

    The web view then only ever sees relay addresses. The relay keeps the HTML of the one
    navigation the window approved as its main frame, so the window reads the page's reply tags
    from exactly that page; frames, scripts' requests and assets are forwarded but not kept.

    Answers: 404 for a wrong token or an unknown one-time address, 403 for a request naming
    another host (a Host header other than the relay's, or an absolute target), 413 for a body
    over 8 MiB, 405 for other methods, 408 for a request not whole by its deadline. When the store cannot be reached the connection is closed
    without an answer, so the view shows its own error page.

    Any local user can connect to the port, so a connection earns a thread of the relay only by
    a whole request under its token: one thread reads every new connection without blocking
    until its header block, and the body its length announces, have come, and judges it only
    then, comparing the whole token in constant time. A path that begins like the token's is
    thus told nothing sooner than one that does not: a finished request off the token is 404,
    and any request unfinished at kRequestDeadlineMillis after its connection gets 408, whatever
    it had shown. A connection that shows the token and then goes silent holds no serving
    thread. At most kMaxOpenConnections connections are open at a time: when full, the oldest
    one whose header block has not come whole makes room for a new one (never one under the
    token waiting for its body), so the view's own requests are served while strangers wait.
    A request with two Content-Length headers is refused (400).
*/
class SStorePageRelay
{
public:
    static constexpr size_t kMaxBodyBytes = 8u << 20;
    static constexpr size_t kMaxHeaderBytes = 64u << 10;
    /** How long a new connection has to send its whole request. */
    static constexpr int kRequestDeadlineMillis = 5000;
    /** Connections open at once, the ones being served and the ones still without their token. */
    static constexpr int kMaxOpenConnections = 64;

    /** The deadline is kRequestDeadlineMillis but in tests. */
    explicit SStorePageRelay(int requestDeadlineMillis = kRequestDeadlineMillis);
    ~SStorePageRelay();
    SStorePageRelay(const SStorePageRelay&) = delete;
    SStorePageRelay& operator=(const SStorePageRelay&) = delete;

    /** Starts listening; false when no port could be had. */
    bool Start();
    /** Stops listening and ends every connection; the port is closed at once. */
    void Stop();
    bool IsRunning() const { return m_Listener != nullptr; }

    int GetPort() const { return m_Port; }
    const std::string& GetToken() const { return m_Token; }
    /** How many requests are being forwarded to the store now. */
    int GetForwardsUnderWay() const { return m_Forwarding; }
    /** How many connections of the view (or of anyone) are open now. */
    int GetOpenConnections() const { return m_Open; }
    /** "http://127.0.0.1:PORT/TOKEN/". */
    std::string GetPrefix() const;
    /** The relay address of a store address (https on the store host); empty for any other. */
    std::string RelayAddressOf(const std::string& storeAddress) const;
    /** A one-time relay address that posts the body to the store address when the view loads it. */
    std::string PostAddressOf(const std::string& storeAddress, const std::string& body);

    /** The view is about to load this address, as its main frame or one of its frames (the view
        does not tell them apart; only the main frame is taken afterwards). */
    void ApproveMainFrame(const std::string& relayAddress);
    /** The main frame served at an approved address: the HTML as the store sent it, and the store
        address it came from. */
    struct MainFrame
    {
        std::string html;
        std::string storeAddress;
        /** The store's header fields of the page, "Name: value" (none reach the view). */
        std::vector<std::string> headers;
    };
    /** The main frame served at that address; none when that address was not served as one.
        The other pages kept (frames) are let go. */
    std::optional<MainFrame> TakeMainFrame(const std::string& relayAddress);
    /** The store's error for the main frame's address, when the store could not be reached. */
    std::optional<std::pair<long, std::string>> TakeMainFrameError(const std::string& relayAddress);

    /** The HTML with the store's addresses put onto the relay (the host's absolute and
        scheme-relative addresses, and root-relative links, sources and form actions). */
    static std::string RewriteHTML(const std::string& html, const std::string& storeHost, const std::string& prefix);
    /** A new random token: 32 lowercase hexadecimal digits from the system's random source. */
    static std::string NewToken();

private:
    class Listener;
    class Socket;
    class Connection;
    friend class Connection;

    struct Pending
    {
        std::string url;
        std::string body;
    };

    /** Accepts connections and reads each one's request until it has come whole or its
        deadline has passed (the listener's thread). */
    void Gate();
    /** Serves one whole request under the token. */
    void Serve(int socket, std::string data);
    /** Waits until the socket can be read (or written); false when it could not in time or the relay stops. */
    bool WaitReady(int socket, bool forWriting) const;
    /** Writes the whole text; false when the view stopped reading. */
    bool WriteAll(int socket, const std::string& data) const;
    /** Tells the listener's thread that a connection has ended, or that the relay stops. */
    void WakeListener() const;
    /** Forwards one request; false when the store could not be reached. */
    bool Forward(const std::string& relayAddress, const std::string& url, const std::string& body, long& status,
                 std::string& type, std::string& content, std::vector<std::string>& headers, long& errorCode,
                 std::string& errorText);

    int m_RequestDeadlineMillis;
    std::string m_Token;
    int m_Port = 0;
    int m_ListenSocket = -1;
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    std::unique_ptr<Listener> m_Listener;
    std::unique_ptr<juce::ThreadPool> m_Pool;
    std::mutex m_Mutex;
    std::map<std::string, Pending> m_OneTime;
    std::set<std::string> m_Approved;
    std::map<std::string, MainFrame> m_MainFrames;
    std::map<std::string, std::pair<long, std::string>> m_MainFrameErrors;
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_Forwarding{0};
    std::atomic<int> m_Open{0};
    unsigned m_NextPost = 0;
};
