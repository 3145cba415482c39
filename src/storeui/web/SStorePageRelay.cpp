#include "storeui/web/SStorePageRelay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "store/SStoreTransport.h"

namespace
{
constexpr int kRelayPoolThreads = 4;
constexpr int kRelayReadTimeoutMillis = 30000;
constexpr int kRelayReadSliceMillis = 100;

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

bool WriteAll(juce::StreamingSocket& socket, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        const int n = socket.write(data.data() + done, static_cast<int>(std::min<size_t>(data.size() - done, 1 << 16)));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void Answer(juce::StreamingSocket& socket, int status, const char* reason, const std::string& type = "text/plain",
            const std::string& body = std::string())
{
    const std::string text = body.empty() ? std::string(reason) + "\n" : body;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + std::to_string(text.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    WriteAll(socket, head + text);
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
            if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            request.contentLength = static_cast<size_t>(std::stoull(value));
            request.hasLength = true;
        }
        else if (name == "transfer-encoding")
            request.chunked = LowerText(value).find("chunked") != std::string::npos;
    }
    return true;
}
} // namespace

/** Accepts connections on the relay's port and hands each to the pool. */
class SStorePageRelay::Listener : public juce::Thread
{
public:
    Listener(SStorePageRelay& relay, std::unique_ptr<juce::StreamingSocket> socket)
        : juce::Thread("Store page relay"), m_Relay(relay), m_Socket(std::move(socket))
    {
    }
    ~Listener() override
    {
        signalThreadShouldExit();
        m_Socket->close();
        stopThread(5000);
    }

    void run() override;

private:
    SStorePageRelay& m_Relay;
    std::unique_ptr<juce::StreamingSocket> m_Socket;
};

/** One connection of the view: one request, one answer. */
class SStorePageRelay::Connection : public juce::ThreadPoolJob
{
public:
    Connection(SStorePageRelay& relay, std::unique_ptr<juce::StreamingSocket> socket)
        : juce::ThreadPoolJob("Store page relay connection"), m_Relay(relay), m_Socket(std::move(socket))
    {
    }

    JobStatus runJob() override
    {
        if (!m_Relay.m_bStopping)
            m_Relay.Serve(*m_Socket);
        m_Socket->close();
        return jobHasFinished;
    }

private:
    SStorePageRelay& m_Relay;
    std::unique_ptr<juce::StreamingSocket> m_Socket;
};

void SStorePageRelay::Listener::run()
{
    while (!threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> connection(m_Socket->waitForNextConnection());
        if (connection == nullptr || threadShouldExit())
            break;
        m_Relay.m_Pool->addJob(new Connection(m_Relay, std::move(connection)), true);
    }
}

SStorePageRelay::SStorePageRelay() = default;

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
    auto socket = std::make_unique<juce::StreamingSocket>();
    if (!socket->createListener(0, "127.0.0.1"))
        return false;
    m_Port = socket->getBoundPort();
    m_bStopping = false;
    m_Pool = std::make_unique<juce::ThreadPool>(kRelayPoolThreads);
    m_Listener = std::make_unique<Listener>(*this, std::move(socket));
    m_Listener->startThread();
    return true;
}

void SStorePageRelay::Stop()
{
    if (!m_Listener)
        return;
    m_bStopping = true;
    m_Listener.reset();
    if (m_Pool)
        m_Pool->removeAllJobs(true, 10000);
    m_Pool.reset();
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

bool SStorePageRelay::WaitForData(juce::StreamingSocket& socket) const
{
    // In short slices, so that stopping the relay never waits for a quiet connection.
    for (int waited = 0; waited < kRelayReadTimeoutMillis; waited += kRelayReadSliceMillis)
    {
        if (m_bStopping)
            return false;
        const int ready = socket.waitUntilReady(true, kRelayReadSliceMillis);
        if (ready != 0)
            return ready == 1;
    }
    return false;
}

void SStorePageRelay::Serve(juce::StreamingSocket& socket)
{
    // The header block.
    std::string data;
    size_t headEnd = std::string::npos;
    char buffer[8192];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        if (data.size() > kMaxHeaderBytes)
        {
            Answer(socket, 431, "Request Header Fields Too Large");
            return;
        }
        if (!WaitForData(socket))
            return;
        const int n = socket.read(buffer, sizeof buffer, false);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<size_t>(n));
    }
    RelayRequest request;
    if (!ParseRequestHead(data.substr(0, headEnd), request))
    {
        Answer(socket, 400, "Bad Request");
        return;
    }
    const std::string self = "127.0.0.1:" + std::to_string(m_Port);
    if (request.target.empty() || request.target[0] != '/' || request.host != self)
    {
        Answer(socket, 403, "Forbidden");
        return;
    }
    const std::string tokenPath = "/" + m_Token + "/";
    if (request.target.compare(0, tokenPath.size(), tokenPath) != 0)
    {
        Answer(socket, 404, "Not Found");
        return;
    }
    if (request.method != "GET" && request.method != "POST" && request.method != "HEAD")
    {
        Answer(socket, 405, "Method Not Allowed");
        return;
    }
    if (request.chunked)
    {
        Answer(socket, 411, "Length Required");
        return;
    }
    if (request.contentLength > kMaxBodyBytes)
    {
        Answer(socket, 413, "Payload Too Large");
        return;
    }
    std::string body = data.substr(headEnd + 4);
    while (body.size() < request.contentLength)
    {
        if (!WaitForData(socket))
            return;
        const int n = socket.read(buffer, sizeof buffer, false);
        if (n <= 0)
            return;
        body.append(buffer, static_cast<size_t>(n));
    }
    body.resize(request.contentLength);

    const std::string rest = request.target.substr(tokenPath.size());
    const std::string relayAddress = "http://" + self + request.target;
    std::string upstream;
    if (rest.rfind("_post/", 0) == 0)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        const auto it = m_OneTime.find(rest);
        if (it == m_OneTime.end())
        {
            Answer(socket, 404, "Not Found");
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
