#include "storeui/web/SStorePageRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>

#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "store/transport/SStoreTransport.h"

namespace
{
constexpr int kRelayPoolThreads = 4;
constexpr int kRelayReadTimeoutMillis = 30000;
constexpr int kRelayReadSliceMillis = 100;
// The longest method name the relay waits for before the request line shows its path.
constexpr size_t kMaxMethodBytes = 16;

using Clock = std::chrono::steady_clock;

std::string LowerText(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string StoreHost()
{
    return LowerText(FileText::ToUTF8(SLocation::Get()->GetWebHost()));
}

std::string AnswerText(int status, const char* reason)
{
    const std::string text = std::string(reason) + "\n";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    head += "Content-Type: text/plain\r\n";
    head += "Content-Length: " + std::to_string(text.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return head + text;
}

/** Whether the target lies under the token path; every character of the token is looked at,
    whatever the first difference, so the time taken tells nothing of how much of it matched. */
bool IsUnderToken(const std::string& target, const std::string& tokenPath)
{
    unsigned char difference = target.size() < tokenPath.size() ? 1 : 0;
    for (size_t i = 0; i < tokenPath.size(); ++i)
        difference |= static_cast<unsigned char>((i < target.size() ? target[i] : '\0') ^ tokenPath[i]);
    return difference == 0;
}

const char* ReasonOf(long status)
{
    switch (status)
    {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Answer";
    }
}

// One HTTP request as the view sent it.
struct RelayRequest
{
    std::string method, target, host;
    size_t contentLength = 0;
    bool hasLength = false;
    bool chunked = false;
};

// The header block: the request line and the headers the relay reads.
bool ParseRequestHead(const std::string& head, RelayRequest& request)
{
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.rfind(' ');
    if (a == std::string::npos || b == a)
        return false;
    request.method = first.substr(0, a);
    request.target = first.substr(a + 1, b - a - 1);
    for (size_t at = lineEnd + 2; at < head.size();)
    {
        size_t end = head.find("\r\n", at);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = LowerText(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.erase(0, 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (name == "host")
            request.host = LowerText(value);
        else if (name == "content-length")
        {
            // Two lengths leave the body's end to whoever reads them: no request of the view has two.
            if (request.hasLength || value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            request.contentLength = static_cast<size_t>(std::stoull(value));
            request.hasLength = true;
        }
        else if (name == "transfer-encoding")
            request.chunked = LowerText(value).find("chunked") != std::string::npos;
    }
    return true;
}

/** What a connection's bytes show so far. */
enum class Verdict
{
    undecided, // its request is not all there yet
    token,     // a whole request under the token, for the serving threads
    badRequest,
    forbidden, // an absolute or empty target: another host
    notFound,  // a path that is not under the token
    tooLarge   // a header block over the limit
};

/**
    Judges a connection's request once its header block has come whole, and only then: until
    that, a path that begins like the token's and one that does not look the same. Only a
    request line without a method is refused earlier, on bytes that say nothing of the path.
    A request under the token is whole once its body (as its length says) is there too; a body
    the relay will not read (none announced, chunked or too big) is for the serving thread to
    refuse. `need` is then the length of the whole request.
*/
Verdict JudgeRequest(const std::string& data, size_t headEnd, const std::string& tokenPath, size_t& need)
{
    if (headEnd == std::string::npos)
    {
        const size_t space = data.find(' ');
        const size_t line = data.find_first_of("\r\n");
        const bool noMethod = space == std::string::npos ? data.size() > kMaxMethodBytes || line != std::string::npos
                                                         : space == 0 || space > kMaxMethodBytes || line < space;
        if (noMethod)
            return Verdict::badRequest;
        return data.size() > SStorePageRelay::kMaxHeaderBytes ? Verdict::tooLarge : Verdict::undecided;
    }
    if (headEnd > SStorePageRelay::kMaxHeaderBytes)
        return Verdict::tooLarge;
    RelayRequest request;
    if (!ParseRequestHead(data.substr(0, headEnd), request))
        return Verdict::badRequest;
    if (!IsUnderToken(request.target, tokenPath))
        return request.target.empty() || request.target[0] != '/' ? Verdict::forbidden : Verdict::notFound;
    need = headEnd + 4;
    if (request.hasLength && !request.chunked && request.contentLength <= SStorePageRelay::kMaxBodyBytes)
        need += request.contentLength;
    return data.size() >= need ? Verdict::token : Verdict::undecided;
}
} // namespace

/** One accepted connection: its descriptor, counted among the relay's open connections until it is closed. */
class SStorePageRelay::Socket
{
public:
    Socket(std::atomic<int>& open, int fd) : m_Open(&open), m_Fd(fd) { ++*m_Open; }
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : m_Open(other.m_Open), m_Fd(std::exchange(other.m_Fd, -1)) {}
    Socket& operator=(Socket&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            m_Open = other.m_Open;
            m_Fd = std::exchange(other.m_Fd, -1);
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Get() const { return m_Fd; }
    void Close()
    {
        if (m_Fd < 0)
            return;
        ::close(m_Fd);
        m_Fd = -1;
        --*m_Open;
    }

private:
    std::atomic<int>* m_Open;
    int m_Fd;
};

/** The thread that accepts connections and reads their request lines (SStorePageRelay::Gate). */
class SStorePageRelay::Listener : public juce::Thread
{
public:
    explicit Listener(SStorePageRelay& relay) : juce::Thread("Store page relay"), m_Relay(relay) {}
    ~Listener() override { stopThread(5000); }

    void run() override { m_Relay.Gate(); }

private:
    SStorePageRelay& m_Relay;
};

/** One connection of the view that has shown the token: one request, one answer. */
class SStorePageRelay::Connection : public juce::ThreadPoolJob
{
public:
    Connection(SStorePageRelay& relay, Socket socket, std::string data)
        : juce::ThreadPoolJob("Store page relay connection"), m_Relay(relay), m_Socket(std::move(socket)),
          m_Data(std::move(data))
    {
    }
    ~Connection() override
    {
        // Also for a job the pool drops unrun: the listener may take a new connection in its place.
        m_Socket.Close();
        m_Relay.WakeListener();
    }

    JobStatus runJob() override
    {
        if (!m_Relay.m_bStopping)
            m_Relay.Serve(m_Socket.Get(), std::move(m_Data));
        return jobHasFinished;
    }

private:
    SStorePageRelay& m_Relay;
    Socket m_Socket;
    std::string m_Data;
};

void SStorePageRelay::WakeListener() const
{
    if (m_WakeWrite < 0)
        return;
    const char byte = 1;
    // A full pipe already wakes the listener.
    [[maybe_unused]] const ssize_t written = ::write(m_WakeWrite, &byte, 1);
}

void SStorePageRelay::Gate()
{
    struct Waiting
    {
        Socket socket;
        std::string data;
        Clock::time_point deadline;
        size_t headEnd = std::string::npos;
        size_t need = 0; // the whole request's length, once its head shows it under the token
    };
    const std::string tokenPath = "/" + m_Token + "/";
    char buffer[4096];

    // Reads what the connection has sent so far. A whole request under the token goes to the
    // pool, a whole request that is not is refused, and a request still unfinished at its
    // deadline is refused too, whatever it has shown so far. True while it is still to wait.
    const auto examine = [&](Waiting& w, Clock::time_point now) {
        bool gone = false;
        Verdict verdict = Verdict::undecided;
        for (;;)
        {
            size_t wanted = sizeof buffer;
            if (w.need != 0)
                wanted = std::min(wanted, w.need - std::min(w.need, w.data.size()));
            if (wanted == 0)
                break;
            const ssize_t n = ::recv(w.socket.Get(), buffer, wanted, 0);
            if (n > 0)
            {
                const size_t from = w.data.size() < 3 ? 0 : w.data.size() - 3;
                w.data.append(buffer, static_cast<size_t>(n));
                if (w.headEnd == std::string::npos)
                    w.headEnd = w.data.find("\r\n\r\n", from);
                if (w.need == 0)
                {
                    verdict = JudgeRequest(w.data, w.headEnd, tokenPath, w.need);
                    if (verdict != Verdict::undecided)
                        break;
                }
                continue;
            }
            gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            break;
        }
        if (w.need != 0 && w.data.size() >= w.need)
            verdict = Verdict::token;
        if (verdict == Verdict::token)
        {
            m_Pool->addJob(new Connection(*this, std::move(w.socket), std::move(w.data)), true);
            return false;
        }
        if (gone)
            return false;
        if (verdict == Verdict::undecided && now < w.deadline)
            return true;
        // A short answer into an empty send buffer: it never waits on the peer.
        const std::string answer = verdict == Verdict::forbidden    ? AnswerText(403, "Forbidden")
                                   : verdict == Verdict::notFound   ? AnswerText(404, "Not Found")
                                   : verdict == Verdict::badRequest ? AnswerText(400, "Bad Request")
                                   : verdict == Verdict::tooLarge   ? AnswerText(431, "Request Header Fields Too Large")
                                                                    : AnswerText(408, "Request Timeout");
        [[maybe_unused]] const ssize_t sent = ::send(w.socket.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
        return false;
    };

    std::deque<Waiting> waiting;
    // Only a connection whose header block has not come whole may make room for a new one: one
    // under the token waiting for its body is the view's, which strangers must not push out.
    const auto evictable = [&] {
        return std::find_if(waiting.begin(), waiting.end(),
                            [](const Waiting& w) { return w.headEnd == std::string::npos; });
    };
    std::vector<pollfd> polled;
    Clock::time_point acceptAgain = Clock::now();
    while (!m_bStopping)
    {
        // The listening socket is asked only while a new connection has room: below the cap, or
        // in the place of the oldest one whose header block has not come whole.
        const auto now = Clock::now();
        const bool room = (m_Open < kMaxOpenConnections || evictable() != waiting.end()) && now >= acceptAgain;
        polled.clear();
        polled.push_back({m_WakeRead, POLLIN, 0});
        polled.push_back({room ? m_ListenSocket : -1, POLLIN, 0});
        std::optional<Clock::time_point> next;
        for (const Waiting& w : waiting)
        {
            polled.push_back({w.socket.Get(), POLLIN, 0});
            if (!next || w.deadline < *next)
                next = w.deadline;
        }
        if (now < acceptAgain && (!next || acceptAgain < *next))
            next = acceptAgain;
        const int timeout =
            next ? static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*next - now).count()))
                 : -1;
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            break;
        if (m_bStopping)
            break;
        if ((polled[0].revents & POLLIN) != 0)
            while (::read(m_WakeRead, buffer, sizeof buffer) > 0)
            {
            }

        // Every connection is looked at: the readable ones read, and the ones past their
        // deadline answered, all in the same way.
        std::deque<Waiting> still;
        const auto read = Clock::now();
        for (size_t i = 0; i < waiting.size(); ++i)
        {
            const bool readable = (polled[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            if ((readable || read >= waiting[i].deadline) && !examine(waiting[i], read))
                continue;
            still.push_back(std::move(waiting[i]));
        }
        waiting = std::move(still);

        // New connections, as many as have room; each is judged on what it sent with its
        // connection, so the view's request goes on at once, however many strangers come after it.
        if (room && (polled[1].revents & POLLIN) != 0)
        {
            while (m_Open < kMaxOpenConnections || evictable() != waiting.end())
            {
                const int fd = ::accept4(m_ListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                {
                    // Out of descriptors or another failure: ask again a little later rather
                    // than turning on a socket that stays readable.
                    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                        acceptAgain = Clock::now() + std::chrono::milliseconds(kRelayReadSliceMillis);
                    break;
                }
                if (m_Open >= kMaxOpenConnections)
                    waiting.erase(evictable()); // the oldest request without its whole head makes room
                Waiting w{Socket(m_Open, fd), std::string(), Clock::now() + std::chrono::milliseconds(m_RequestDeadlineMillis)};
                if (examine(w, Clock::now()))
                    waiting.push_back(std::move(w));
            }
        }
    }
}

SStorePageRelay::SStorePageRelay(int requestDeadlineMillis) : m_RequestDeadlineMillis(requestDeadlineMillis) {}

SStorePageRelay::~SStorePageRelay()
{
    Stop();
}

std::string SStorePageRelay::NewToken()
{
    unsigned char bytes[16] = {};
    bool read = false;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        read = ::read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
        ::close(fd);
    }
    if (!read)
        return {};
    static const char* const kHex = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes)
    {
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

bool SStorePageRelay::Start()
{
    if (m_Listener)
        return true;
    m_Token = NewToken();
    if (m_Token.empty())
        return false;
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int wake[2] = {-1, -1};
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, SOMAXCONN) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        ::close(listening);
        return false;
    }
    m_ListenSocket = listening;
    m_WakeRead = wake[0];
    m_WakeWrite = wake[1];
    m_Port = ntohs(address.sin_port);
    m_bStopping = false;
    m_Pool = std::make_unique<juce::ThreadPool>(kRelayPoolThreads);
    m_Listener = std::make_unique<Listener>(*this);
    m_Listener->startThread();
    return true;
}

void SStorePageRelay::Stop()
{
    if (!m_Listener)
        return;
    m_bStopping = true;
    // The listener first, so that it hands the pool nothing more; the connections it still
    // waited on close with it. The wake pipe stays open until the pool's jobs are gone.
    WakeListener();
    m_Listener.reset();
    ::close(m_ListenSocket);
    m_ListenSocket = -1;
    if (m_Pool)
        m_Pool->removeAllJobs(true, 10000);
    m_Pool.reset();
    ::close(m_WakeWrite);
    ::close(m_WakeRead);
    m_WakeWrite = m_WakeRead = -1;
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_OneTime.clear();
    m_MainFrames.clear();
    m_MainFrameErrors.clear();
    m_Approved.clear();
}

std::string SStorePageRelay::GetPrefix() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/" + m_Token + "/";
}

std::string SStorePageRelay::RelayAddressOf(const std::string& storeAddress) const
{
    const std::string base = "https://" + StoreHost();
    if (LowerText(storeAddress.substr(0, base.size())) != base)
        return {};
    const std::string rest = storeAddress.substr(base.size());
    if (!rest.empty() && rest[0] != '/' && rest[0] != '?')
        return {};
    std::string path = rest.empty() || rest[0] == '?' ? "/" + rest : rest;
    return GetPrefix() + path.substr(1);
}

std::string SStorePageRelay::PostAddressOf(const std::string& storeAddress, const std::string& body)
{
    if (RelayAddressOf(storeAddress).empty())
        return {};
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string id = "_post/" + std::to_string(++m_NextPost) + "-" + NewToken().substr(0, 8);
    m_OneTime[id] = {storeAddress, body};
    return GetPrefix() + id;
}

void SStorePageRelay::ApproveMainFrame(const std::string& relayAddress)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_Approved.insert(relayAddress);
    m_MainFrames.erase(relayAddress);
    m_MainFrameErrors.erase(relayAddress);
}

std::optional<SStorePageRelay::MainFrame> SStorePageRelay::TakeMainFrame(const std::string& relayAddress)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_MainFrames.find(relayAddress);
    if (it == m_MainFrames.end())
        return std::nullopt;
    MainFrame frame = std::move(it->second);
    m_MainFrames.clear();
    return frame;
}

std::optional<std::pair<long, std::string>> SStorePageRelay::TakeMainFrameError(const std::string& relayAddress)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_MainFrameErrors.find(relayAddress);
    if (it == m_MainFrameErrors.end())
        return std::nullopt;
    auto error = it->second;
    m_MainFrameErrors.erase(it);
    return error;
}

std::string SStorePageRelay::RewriteHTML(const std::string& html, const std::string& storeHost, const std::string& prefix)
{
    // prefix ends with "/"; the store's root maps onto it.
    const std::string root = prefix.substr(0, prefix.size() - 1);
    const std::string lower = LowerText(html);
    const std::string host = LowerText(storeHost);
    const auto endsAddress = [&](size_t at) {
        return at >= lower.size() || std::string("/\"'?#> \t\r\n").find(lower[at]) != std::string::npos;
    };
    const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; };
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    size_t copied = 0;
    for (size_t at = 0; at < lower.size(); ++at)
    {
        // The store host's absolute and scheme-relative addresses (the default port may be named).
        if (lower.compare(at, 2, "//") == 0 && lower.compare(at + 2, host.size(), host) == 0)
        {
            size_t end = at + 2 + host.size();
            if (lower.compare(end, 4, ":443") == 0 && endsAddress(end + 4))
                end += 4;
            if (endsAddress(end))
            {
                const bool secure = at >= 6 && lower.compare(at - 6, 6, "https:") == 0;
                const bool scheme = at >= 1 && lower[at - 1] == ':';
                if (secure || !scheme)
                {
                    const size_t from = secure ? at - 6 : at;
                    out.append(html, copied, from - copied);
                    out += root;
                    copied = end;
                    at = end - 1;
                    continue;
                }
            }
        }
        // Root-relative links, sources and form actions.
        for (const char* name : {"href", "src", "action", "formaction"})
        {
            const size_t length = std::strlen(name);
            if (lower.compare(at, length, name) != 0 || (at > 0 && isNameChar(lower[at - 1])))
                continue;
            size_t p = at + length;
            while (p < lower.size() && (lower[p] == ' ' || lower[p] == '\t'))
                ++p;
            if (p >= lower.size() || lower[p] != '=')
                continue;
            ++p;
            while (p < lower.size() && (lower[p] == ' ' || lower[p] == '\t'))
                ++p;
            if (p < lower.size() && (lower[p] == '"' || lower[p] == '\''))
                ++p;
            if (p < lower.size() && lower[p] == '/' && (p + 1 >= lower.size() || (lower[p + 1] != '/' && lower[p + 1] != '\\')))
            {
                out.append(html, copied, p - copied);
                out += prefix;
                copied = p + 1;
                at = p;
            }
            break;
        }
    }
    out.append(html, copied, std::string::npos);
    return out;
}

bool SStorePageRelay::Forward(const std::string&, const std::string& url, const std::string& body, long& status,
                              std::string& type, std::string& content, std::vector<std::string>& headers,
                              long& errorCode, std::string& errorText)
{
    SStoreTransport transport;
    ++m_Forwarding;
    if (transport.Start(url, body))
    {
        while (transport.Step(50))
            if (m_bStopping)
                transport.Cancel();
    }
    --m_Forwarding;
    if (!transport.Succeeded())
    {
        errorCode = transport.GetErrorCode();
        errorText = transport.GetErrorText();
        return false;
    }
    status = transport.GetStatus();
    type = transport.GetContentType();
    content = transport.GetBody();
    headers = transport.GetHeaders();
    return true;
}

bool SStorePageRelay::WaitReady(int socket, bool forWriting) const
{
    // In short slices, so that stopping the relay never waits for a quiet connection.
    for (int waited = 0; waited < kRelayReadTimeoutMillis; waited += kRelayReadSliceMillis)
    {
        if (m_bStopping)
            return false;
        pollfd polled{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&polled, 1, kRelayReadSliceMillis);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0)
            return true;
    }
    return false;
}

bool SStorePageRelay::WriteAll(int socket, const std::string& data) const
{
    size_t done = 0;
    while (done < data.size())
    {
        const ssize_t n = ::send(socket, data.data() + done, std::min<size_t>(data.size() - done, 1 << 16), MSG_NOSIGNAL);
        if (n > 0)
        {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(socket, true))
            continue;
        return false;
    }
    return true;
}

void SStorePageRelay::Serve(int socket, std::string data)
{
    const auto answer = [&](int status, const char* reason) { WriteAll(socket, AnswerText(status, reason)); };
    // The listener hands on only a whole request: its header block and the body its length announces.
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos)
    {
        answer(400, "Bad Request");
        return;
    }
    RelayRequest request;
    if (!ParseRequestHead(data.substr(0, headEnd), request))
    {
        answer(400, "Bad Request");
        return;
    }
    const std::string self = "127.0.0.1:" + std::to_string(m_Port);
    if (request.target.empty() || request.target[0] != '/' || request.host != self)
    {
        answer(403, "Forbidden");
        return;
    }
    const std::string tokenPath = "/" + m_Token + "/";
    if (!IsUnderToken(request.target, tokenPath))
    {
        answer(404, "Not Found");
        return;
    }
    if (request.method != "GET" && request.method != "POST" && request.method != "HEAD")
    {
        answer(405, "Method Not Allowed");
        return;
    }
    if (request.chunked)
    {
        answer(411, "Length Required");
        return;
    }
    if (request.contentLength > kMaxBodyBytes)
    {
        answer(413, "Payload Too Large");
        return;
    }
    if (data.size() - (headEnd + 4) < request.contentLength)
    {
        answer(400, "Bad Request");
        return;
    }
    std::string body = data.substr(headEnd + 4, request.contentLength);
    data.clear();

    const std::string rest = request.target.substr(tokenPath.size());
    const std::string relayAddress = "http://" + self + request.target;
    std::string upstream;
    if (rest.rfind("_post/", 0) == 0)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_OneTime.find(rest);
        if (it == m_OneTime.end())
        {
            answer(404, "Not Found");
            return;
        }
        upstream = it->second.url;
        body = it->second.body;
        m_OneTime.erase(it);
    }
    else
        upstream = "https://" + StoreHost() + "/" + rest;
    if (request.method == "GET" && rest.rfind("_post/", 0) != 0)
        body.clear();

    long status = 0, errorCode = 0;
    std::string type, content, errorText;
    std::vector<std::string> headers;
    const bool reached = Forward(relayAddress, upstream, body, status, type, content, headers, errorCode, errorText);
    const bool mainFrame = [&] {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Approved.erase(relayAddress) == 0)
            return false;
        if (reached)
            m_MainFrames[relayAddress] = {content, upstream, headers};
        else
            m_MainFrameErrors[relayAddress] = {errorCode, errorText};
        return true;
    }();
    juce::ignoreUnused(mainFrame);
    if (!reached)
        return; // closed without an answer: the view shows its error page
    const bool html = LowerText(type).find("text/html") != std::string::npos;
    const std::string served = html ? RewriteHTML(content, StoreHost(), GetPrefix()) : content;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
    if (!type.empty() && type.find_first_of("\r\n") == std::string::npos)
        head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + std::to_string(served.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    WriteAll(socket, request.method == "HEAD" ? head : head + served);
}
