#include "storeui/StoreWebFixture.h"

#include "storeui/web/SStorePageRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <thread>

namespace
{
// One raw HTTP exchange with the relay; the status line's code, or 0 when the connection was
// refused or closed without an answer.
int Exchange(int port, const std::string& request, std::string* answer = nullptr)
{
    juce::StreamingSocket socket;
    if (!socket.connect("127.0.0.1", port, 5000))
        return 0;
    socket.write(request.data(), static_cast<int>(request.size()));
    std::string data;
    char buffer[4096];
    while (socket.waitUntilReady(true, 20000) == 1)
    {
        const int n = socket.read(buffer, sizeof buffer, false);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    if (answer != nullptr)
        *answer = data;
    if (data.rfind("HTTP/1.1 ", 0) != 0)
        return 0;
    return std::stoi(data.substr(9, 3));
}

std::string Get(int, const std::string& target, const std::string& host)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

/** The descriptors this process has open. */
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

/** A local user's connection: it sends its first bytes, if any, and then nothing until told. */
class Stranger
{
public:
    Stranger(int port, const std::string& first) : m_Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        m_Connected = m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      (first.empty() || ::send(m_Fd, first.data(), first.size(), MSG_NOSIGNAL) ==
                                            static_cast<ssize_t>(first.size()));
    }
    ~Stranger()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;

    bool IsConnected() const { return m_Connected; }
    bool Send(const std::string& more) const
    {
        return ::send(m_Fd, more.data(), more.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(more.size());
    }
    /** What the relay has answered so far, without waiting. */
    std::string Answered()
    {
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::recv(m_Fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            m_Answer.append(buffer, static_cast<size_t>(n));
        return m_Answer;
    }
    /** The relay's whole answer, once it has closed its end (or after 20 s). */
    std::string AnswerToTheEnd()
    {
        char buffer[256];
        for (;;)
        {
            pollfd ready{m_Fd, POLLIN, 0};
            if (::poll(&ready, 1, 20000) <= 0)
                break;
            const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_Answer.append(buffer, static_cast<size_t>(n));
        }
        return m_Answer;
    }
    /** Whether the relay has closed its end (what it answered before is read and dropped). */
    bool IsLetGo()
    {
        char buffer[256];
        for (;;)
        {
            const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

private:
    int m_Fd;
    bool m_Connected = false;
    std::string m_Answer;
};

TEST(StorePageRelayRewriteTest, TheStoresAddressesInThePageGoThroughTheRelay)
{
    const std::string prefix = "http://127.0.0.1:9/tok/";
    struct Case
    {
        const char* html;
        const char* rewritten;
    };
    const Case cases[] = {
        {R"(<a href="https://store.test:8443/store/qvr/cart">)", R"(<a href="http://127.0.0.1:9/tok/store/qvr/cart">)"},
        {R"(<form action='https://STORE.test:8443/p' method=post>)", R"(<form action='http://127.0.0.1:9/tok/p' method=post>)"},
        {R"(<img src="//store.test:8443/i.png">)", R"(<img src="http://127.0.0.1:9/tok/i.png">)"},
        {R"(<a href="/store/qvr/add/?cueid=5">)", R"(<a href="http://127.0.0.1:9/tok/store/qvr/add/?cueid=5">)"},
        {R"(<script src=/s.js></script>)", R"(<script src=http://127.0.0.1:9/tok/s.js></script>)"},
        {R"(<a href="https://other.test/pay">)", R"(<a href="https://other.test/pay">)"},
        {R"(<a href="https://store.test:84430/x">)", R"(<a href="https://store.test:84430/x">)"},
        {R"(<a href="//other.test/x">)", R"(<a href="//other.test/x">)"},
        {R"(<a href="relative/x">)", R"(<a href="relative/x">)"},
        {R"(<p>/not a link</p>)", R"(<p>/not a link</p>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rewritten, SStorePageRelay::RewriteHTML(c.html, "store.test:8443", prefix)) << c.html;
    const std::string a = SStorePageRelay::NewToken(), b = SStorePageRelay::NewToken();
    EXPECT_EQ(32u, a.size());
    EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789abcdef"));
    EXPECT_NE(a, b);
}

using StorePageRelayTest = StoreWebTest;

TEST_F(StorePageRelayTest, ItAnswersOnlyUnderItsTokenForItsOwnHostAndForwardsBodies)
{
    LogIn();
    SStorePageRelay relay;
    ASSERT_TRUE(relay.Start());
    const int port = relay.GetPort();
    const std::string self = "127.0.0.1:" + std::to_string(port);
    const std::string token = relay.GetToken();

    // The cart page through the relay, as the store sends it, its cookie not handed on.
    std::string answer;
    EXPECT_EQ(200, Exchange(port, Get(port, "/" + token + "/store/qvr/cart", self), &answer));
    EXPECT_NE(std::string::npos, answer.find("tw-resp"));
    EXPECT_EQ(std::string::npos, answer.find("Set-Cookie"));
    EXPECT_NE(std::string::npos, ServerLog().find("GET /store/qvr/cart cookie=ok"));

    struct Case
    {
        const char* name;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"wrong token", Get(port, "/" + std::string(32, 'f') + "/store/qvr/cart", self), 404},
        {"no token", Get(port, "/store/qvr/cart", self), 404},
        {"token without its slash", Get(port, "/" + token + "store/qvr/cart", self), 404},
        {"another host", Get(port, "/" + token + "/store/qvr/cart", "store.test"), 403},
        {"another port", Get(port, "/" + token + "/store/qvr/cart", "127.0.0.1:1"), 403},
        {"absolute target", Get(port, "https://" + m_Other + "/pay", self), 403},
        {"too big a body", "POST /" + token + "/store/qvr/login HTTP/1.1\r\nHost: " + self +
                               "\r\nContent-Length: 8388609\r\n\r\n", 413},
        {"unknown one-time address", Get(port, "/" + token + "/_post/1-abcdefgh", self), 404},
        {"other method", "DELETE /" + token + "/store/qvr/cart HTTP/1.1\r\nHost: " + self + "\r\n\r\n", 405},
        {"two lengths", "POST /" + token + "/store/qvr/checkout/process HTTP/1.1\r\nHost: " + self +
                            "\r\nContent-Length: 5\r\nContent-Length: 0\r\n\r\nitems", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status, Exchange(port, c.request)) << c.name;

    // A form posted to the relay reaches the store with its body; a one-time address posts once.
    const std::string body = "card=4242&items=0";
    const std::string post = "POST /" + token + "/store/qvr/checkout/process HTTP/1.1\r\nHost: " + self +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_EQ(200, Exchange(port, post));
    const std::string once = relay.PostAddressOf("https://" + m_Host + "/store/qvr/checkout/process", "card=5555");
    ASSERT_EQ(0u, once.find(relay.GetPrefix() + "_post/"));
    const std::string target = once.substr(std::string("http://" + self).size());
    EXPECT_EQ(200, Exchange(port, Get(port, target, self)));
    EXPECT_EQ(404, Exchange(port, Get(port, target, self))) << "a one-time address is used up";
    EXPECT_TRUE(relay.PostAddressOf("https://" + m_Other + "/pay", "x").empty()) << "only the store's pages";
    const std::string log = ServerLog();
    EXPECT_NE(std::string::npos, log.find("POST /store/qvr/checkout/process cookie=ok body=card=4242&items=0"));
    EXPECT_NE(std::string::npos, log.find("POST /store/qvr/checkout/process cookie=ok body=card=5555"));

    // A page that never ends: the view's connection gets no answer, and stopping the relay (the
    // window closing) ends the forwarding at once instead of waiting for the store.
    ASSERT_EQ(std::string::npos, Fetch(m_Host, "/__inject?next=hang").find("not found"));
    int hungStatus = -1;
    std::thread view([&] { hungStatus = Exchange(port, Get(port, "/" + token + "/store/qvr/cart", self)); });
    ASSERT_TRUE(WaitFor([&] { return relay.GetForwardsUnderWay() == 1; }));
    relay.Stop();
    view.join();
    EXPECT_EQ(0, hungStatus) << "closed without an answer, so the view shows its own error page";

    // Once stopped, nothing answers on the port.
    relay.Stop();
    EXPECT_EQ(0, Exchange(port, Get(port, "/" + token + "/store/qvr/cart", self)));
    juce::StreamingSocket socket;
    EXPECT_FALSE(socket.connect("127.0.0.1", port, 1000));
}

TEST_F(StorePageRelayTest, StrangersWithoutTheTokenHoldNeitherItsThreadsNorItsDescriptors)
{
    LogIn();
    SStorePageRelay relay;
    ASSERT_TRUE(relay.Start());
    const int port = relay.GetPort();
    const std::string self = "127.0.0.1:" + std::to_string(port);
    const std::string token = relay.GetToken();
    const size_t descriptorsBefore = OpenDescriptors();

    // Far more strangers than the relay has threads or room for, each stopping at another
    // point short of a path: silent, a method, a path begun, half a token.
    const std::string firstBytes[] = {"", "GET", "GET /", "GET /" + token.substr(0, 16)};
    std::vector<std::unique_ptr<Stranger>> strangers;
    for (int i = 0; i < 3 * SStorePageRelay::kMaxOpenConnections; ++i)
    {
        strangers.push_back(std::make_unique<Stranger>(port, firstBytes[i % 4]));
        ASSERT_TRUE(strangers.back()->IsConnected()) << i;
    }

    // While they wait, the view's own request is served, and a wrong token still refused. A
    // stranger used to hold a thread for 30 s: the exchange gives up after 20.
    std::string answer;
    EXPECT_EQ(200, Exchange(port, Get(port, "/" + token + "/store/qvr/cart", self), &answer));
    EXPECT_NE(std::string::npos, answer.find("tw-resp"));
    EXPECT_EQ(404, Exchange(port, Get(port, "/" + std::string(32, 'f') + "/store/qvr/cart", self)));

    // The view's request came after every stranger, so each of them has been taken or let go.
    EXPECT_LE(relay.GetOpenConnections(), SStorePageRelay::kMaxOpenConnections);
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + strangers.size() + SStorePageRelay::kMaxOpenConnections + 16)
        << "the relay keeps a descriptor for at most its cap of connections";

    // None is kept past the token's deadline.
    EXPECT_TRUE(WaitFor([&] {
        return std::all_of(strangers.begin(), strangers.end(), [](const auto& s) { return s->IsLetGo(); });
    }));
    EXPECT_TRUE(WaitFor([&] { return relay.GetOpenConnections() == 0; }));
}

// The view posts a form whose body comes a moment after its head, while another local user
// keeps two hundred silent connections open: they push one another out, never the view's
// request, which the store answers once its body is there.
TEST_F(StorePageRelayTest, StrangersDoNotPushOutTheViewsRequestWaitingForItsBody)
{
    LogIn();
    SStorePageRelay relay(60000);
    ASSERT_TRUE(relay.Start());
    const int port = relay.GetPort();
    const std::string self = "127.0.0.1:" + std::to_string(port);
    const std::string token = relay.GetToken();
    const std::string wrong = Get(port, "/" + std::string(32, 'f') + "/store/qvr/cart", self);

    Stranger view(port, "POST /" + token + "/store/qvr/checkout/process HTTP/1.1\r\nHost: " + self +
                            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 5\r\n\r\n");
    ASSERT_TRUE(view.IsConnected());
    // Answered after the view's head was in, so the relay has read that head.
    EXPECT_EQ(404, Exchange(port, wrong));

    std::vector<std::unique_ptr<Stranger>> strangers;
    for (int i = 0; i < 200; ++i)
    {
        strangers.push_back(std::make_unique<Stranger>(port, ""));
        ASSERT_TRUE(strangers.back()->IsConnected()) << i;
    }
    // Answered after every stranger was taken in (or pushed out).
    EXPECT_EQ(404, Exchange(port, wrong));
    EXPECT_LE(relay.GetOpenConnections(), SStorePageRelay::kMaxOpenConnections);

    ASSERT_TRUE(view.Send("items"));
    const std::string answer = view.AnswerToTheEnd();
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 ")) << (answer.empty() ? "closed without an answer" : answer);
    EXPECT_NE(std::string::npos, ServerLog().find("POST /store/qvr/checkout/process cookie=ok body=items"));
}

TEST_F(StorePageRelayTest, APathThatBeginsLikeTheTokenIsToldNothingSoonerThanOneThatDoesNot)
{
    // A probe sends a path without its line's end: half the token, and the same half with its
    // last character wrong. A relay that answered the wrong one at once told a guesser each
    // right character in turn.
    const auto probes = [](const std::string& token) {
        const std::string half = token.substr(0, 16);
        std::string wrong = half;
        wrong.back() = wrong.back() == '0' ? '1' : '0';
        return std::pair<std::string, std::string>{"GET /" + half, "GET /" + wrong};
    };
    {
        SStorePageRelay relay;
        ASSERT_TRUE(relay.Start());
        const int port = relay.GetPort();
        const std::string self = "127.0.0.1:" + std::to_string(port);
        const auto [right, wrong] = probes(relay.GetToken());
        Stranger rightProbe(port, right), wrongProbe(port, wrong);
        ASSERT_TRUE(rightProbe.IsConnected() && wrongProbe.IsConnected());

        // A finished request that came after both is answered: by then both have been read.
        EXPECT_EQ(404, Exchange(port, Get(port, "/" + std::string(32, 'f') + "/store/qvr/cart", self)));
        EXPECT_EQ("", rightProbe.Answered());
        EXPECT_EQ("", wrongProbe.Answered()) << "a wrong character is told no sooner than a right one";

        // Once their lines end, both are paths off the token, and answered alike.
        const std::string end = " HTTP/1.1\r\nHost: " + self + "\r\n\r\n";
        EXPECT_TRUE(rightProbe.Send(end));
        EXPECT_TRUE(wrongProbe.Send(end));
        const std::string rightAnswer = rightProbe.AnswerToTheEnd();
        EXPECT_EQ(0u, rightAnswer.find("HTTP/1.1 404 ")) << rightAnswer;
        EXPECT_EQ(rightAnswer, wrongProbe.AnswerToTheEnd());
    }
    {
        // Probes that never end their lines get one and the same answer at their deadline.
        SStorePageRelay relay(200);
        ASSERT_TRUE(relay.Start());
        const auto [right, wrong] = probes(relay.GetToken());
        Stranger rightProbe(relay.GetPort(), right), wrongProbe(relay.GetPort(), wrong);
        const std::string rightAnswer = rightProbe.AnswerToTheEnd();
        EXPECT_EQ(0u, rightAnswer.find("HTTP/1.1 408 ")) << rightAnswer;
        EXPECT_EQ(rightAnswer, wrongProbe.AnswerToTheEnd());
    }
}

TEST_F(StorePageRelayTest, ConnectionsThatShowTheTokenAndGoSilentHoldNoThread)
{
    LogIn();
    // A long deadline: the silent connections are still there when the view's request is served.
    SStorePageRelay relay(60000);
    ASSERT_TRUE(relay.Start());
    const int port = relay.GetPort();
    const std::string self = "127.0.0.1:" + std::to_string(port);
    const std::string token = relay.GetToken();

    // Someone who has the token holds connections that stop short: in the request line, in
    // the header block, in the body. More of them than the relay has serving threads.
    const std::string silent[] = {
        "GET /" + token + "/store/qvr/cart",
        "GET /" + token + "/store/qvr/cart HTTP/1.1\r\nHost: " + self + "\r\n",
        "POST /" + token + "/store/qvr/login HTTP/1.1\r\nHost: " + self + "\r\nContent-Length: 100\r\n\r\nemail=",
    };
    std::vector<std::unique_ptr<Stranger>> holders;
    for (int i = 0; i < 12; ++i)
    {
        holders.push_back(std::make_unique<Stranger>(port, silent[i % 3]));
        ASSERT_TRUE(holders.back()->IsConnected()) << i;
    }

    // The view's own request is served at once (a held thread used to keep it for 30 s: the
    // exchange gives up after 20).
    std::string answer;
    EXPECT_EQ(200, Exchange(port, Get(port, "/" + token + "/store/qvr/cart", self), &answer));
    EXPECT_NE(std::string::npos, answer.find("tw-resp"));
    for (auto& holder : holders)
    {
        EXPECT_EQ("", holder->Answered());
        EXPECT_FALSE(holder->IsLetGo()) << "still waiting for the rest of its request";
    }
}
} // namespace
