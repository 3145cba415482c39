#include "storeui/StoreWebFixture.h"

#include "storeui/web/SStorePageRelay.h"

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
} // namespace
