// The stand-in store: an HTTPS server on 127.0.0.1 that answers the store client's pages as
// the web store does, for tests. It takes one connection at a time, one request per
// connection, and stops by itself after --max-requests requests or --max-seconds seconds.
//
//   store_server --cert FILE --key FILE --port-file FILE [--max-requests N] [--max-seconds S] [--files DIR]
//                [--other-host URL]
//
// It listens on an ephemeral port, writes the port to the port file, and serves:
//   the login (users below), cart, add, remove ("?sku=<cue id>"), pending installs, completed install, owned music
//   pages, each checking the session cookie; build status pages "/dl/<code>" and generated
//   packages "/files/<code>.twdl" (with --files, "/files/<path>" is the file DIR/<path> when it
//   exists: the built packages and the files their user information names; "/updatesystem5.zip", the
//   back end's update list, is DIR/updatesystem5.zip, else a list of one news file, served at
//   "/updates/stand-in-store-news.xml", so that a program whose back end is this store sees the
//   updater work); "/__inject?next=<mode>" makes the next request fail
//   (500, reset, hang, nonjson, big, offhost, redirect: a redirect to the address of "&to=<URL>";
//   hold: answered as usual once the file "&until=<path>" exists;
//   with "&at=<path>" the next request for a path that
//   begins so, whatever the web view asks for meanwhile) and "/__inject?pending=<list|empty|nonjson|failed>"
//   scripts the pending list; "/__log" lists the requests served. For the store window: a checkout
//   page whose form posts to the store's absolute address (with "?submit" it posts itself), with
//   a link to the --other-host address; "/store/qvr/go?to=URL&how=link|open", a page that goes on
//   by itself; "/store/qvr/frames", a page with a frame and a script's request;
//   "/store/qvr/rightclick", a page that, once it had a right-click, goes on to the cart page
//   with "?contextmenu=1"; "/store/qvr/leftover", a page that asks "leftover/seen?found=..."
//   which marks of an earlier page it finds (a script variable, session and local storage, a
//   cookie set by a script), then leaves those marks itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/transport/SStoreProtocol.h"

namespace
{
using Clock = std::chrono::steady_clock;

struct User
{
    const char* email;
    const char* password;
    const char* name;
};
// The awkward password has "&", "+", a blank and characters outside ASCII.
const User kUsers[] = {
    {"ann@example.test", "p&ss+w\xC3\xB6rd \xC3\xA9", "Ann"},
    {"bob@example.test", "bob", "Bob"},
};

std::string Encode(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string FormDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0)
        {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

std::map<std::string, std::string> Form(const std::string& text)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty())
            fields[FormDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : FormDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return fields;
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Request
{
    std::string method;
    std::string path;  // without the query
    std::string query;
    std::string cookie; // the session cookie's value, empty when none
    std::string body;
};

struct Store
{
    std::string self; // "https://127.0.0.1:PORT"
    std::string other; // --other-host: the address of a second instance, standing for another host
    std::map<std::string, std::string> sessions; // session id -> e-mail
    std::map<std::string, std::vector<long>> carts;
    std::map<std::string, int> buildPolls;
    std::vector<std::string> log;
    std::string nextFailure;
    std::string nextFailureAt; // the path the failure waits for; empty for any
    std::string redirectTo;    // where the "redirect" failure sends the client
    std::string holdUntil;     // the file whose making lets a "hold" request be answered
    std::string pendingMode = "list";
    std::set<std::string> completed;
    std::string filesFolder; // --files: what "/files/" serves, empty for generated packages
};

/** A file of the served folder for a "/files/" path of plain components; empty when there is none. */
std::string ServedFile(const Store& store, const std::string& path)
{
    if (store.filesFolder.empty() || path.find("..") != std::string::npos || path.find("//") != std::string::npos)
        return {};
    for (const char c : path)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && std::strchr("/-._~", c) == nullptr)
            return {};
    std::ifstream in(store.filesFolder + "/" + path, std::ios::binary);
    if (!in)
        return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/** Appends a little-endian number of `bytes` bytes. */
void PutNumber(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t Crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data)
    {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** A zip archive holding one file, stored as it is. */
std::string StoredZip(const std::string& name, const std::string& content)
{
    const uint32_t crc = Crc32(content);
    const auto size = static_cast<uint32_t>(content.size());
    std::string zip;
    PutNumber(zip, 0x04034b50, 4); // local file header
    PutNumber(zip, 20, 2);         // version needed
    PutNumber(zip, 0, 2);          // flags
    PutNumber(zip, 0, 2);          // stored
    PutNumber(zip, 0x00210000, 4); // 1 January 1980, midnight
    PutNumber(zip, crc, 4);
    PutNumber(zip, size, 4);
    PutNumber(zip, size, 4);
    PutNumber(zip, static_cast<uint32_t>(name.size()), 2);
    PutNumber(zip, 0, 2);
    zip += name + content;
    const auto directoryAt = static_cast<uint32_t>(zip.size());
    PutNumber(zip, 0x02014b50, 4); // central directory entry
    PutNumber(zip, 20, 2);
    PutNumber(zip, 20, 2);
    PutNumber(zip, 0, 2);
    PutNumber(zip, 0, 2);
    PutNumber(zip, 0x00210000, 4);
    PutNumber(zip, crc, 4);
    PutNumber(zip, size, 4);
    PutNumber(zip, size, 4);
    PutNumber(zip, static_cast<uint32_t>(name.size()), 2);
    PutNumber(zip, 0, 2); // extra
    PutNumber(zip, 0, 2); // comment
    PutNumber(zip, 0, 2); // disk
    PutNumber(zip, 0, 2); // internal attributes
    PutNumber(zip, 0, 4); // external attributes
    PutNumber(zip, 0, 4); // offset of the local header
    zip += name;
    const auto directorySize = static_cast<uint32_t>(zip.size()) - directoryAt;
    PutNumber(zip, 0x06054b50, 4); // end of central directory
    PutNumber(zip, 0, 4);
    PutNumber(zip, 1, 2);
    PutNumber(zip, 1, 2);
    PutNumber(zip, directorySize, 4);
    PutNumber(zip, directoryAt, 4);
    PutNumber(zip, 0, 2);
    return zip;
}

/** The news file of the stand-in's own update list: version 1, which its entry installs. */
const char* const kStandInNews = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<News><Version>1</Version><Text>News from the stand-in store: the updater fetched its "
                                 "list and installed this file.</Text></News>\n";

/** The back end's update list when the served folder holds none: one news file, which the
    updater installs into its news folder; once it is there, at the version the entry gives, the
    next check finds nothing new. */
std::string StandInUpdateList(const Store& store)
{
    return StoredZip("updatesystem.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Updates>\n"
                     "  <Update>\n"
                     "    <Message lang=\"en\" title=\"News from the stand-in store\">The stand-in store's list of updates "
                     "holds this one news file. Once it is installed, the next check finds nothing new.</Message>\n"
                     "    <File type=\"XML\" location=\"News\" mode=\"Add\">stand-in-store-news.xml</File>\n"
                     "    <Source>" + store.self + "/updates/stand-in-store-news.xml</Source>\n"
                     "    <NewVersion>1</NewVersion>\n"
                     "  </Update>\n"
                     "</Updates>\n");
}

std::string NewSession()
{
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    std::string id;
    char hex[3];
    for (unsigned char b : bytes)
    {
        std::snprintf(hex, sizeof hex, "%02x", b);
        id += hex;
    }
    return id;
}

std::string Page(const std::string& reply, const std::map<std::string, std::string>& data = {})
{
    std::string html = "<!DOCTYPE html><html><head><title>Store</title>\n<meta name=\"" +
                       std::string(StoreProtocol::kMetaResponse) + "\" content=\"" + Encode(reply) + "\">\n";
    for (const auto& [name, content] : data)
        html += "<meta name=\"" + name + "\" content=\"" + Encode(content) + "\">\n";
    return html + "</head><body>store</body></html>\n";
}

struct Response
{
    int status = 200;
    std::string body;
    std::string headers;
};

std::string UserReply(const std::string& req, const std::string& status, const std::string& resp, const std::string& email,
                      const std::string& name, size_t items, const std::string& extra = "")
{
    return "{\"req\":" + JsonText(req) + ",\"status\":" + JsonText(status) + ",\"resp\":" + JsonText(resp) +
           ",\"email\":" + JsonText(email.empty() ? "null" : email) + ",\"name\":" + JsonText(name) +
           ",\"itemcount\":" + std::to_string(items) + ",\"savedcount\":0" + extra + "}";
}

std::string NameOf(const std::string& email)
{
    for (const User& user : kUsers)
        if (email == user.email)
            return user.name;
    return "";
}

std::string CartJson(const std::vector<long>& cues)
{
    std::string json = "[";
    for (size_t i = 0; i < cues.size(); ++i)
        json += std::string(i ? "," : "") + "{\"product\":{\"type\":\"single\",\"name\":\"Cue " + std::to_string(cues[i]) +
                "\",\"cueid\":" + std::to_string(cues[i]) + "}}";
    return json + "]";
}

Response Serve(Store& store, const Request& request)
{
    Response response;
    const auto session = store.sessions.find(request.cookie);
    const std::string email = session != store.sessions.end() ? session->second : "";
    std::string note = request.method + " " + request.path + (request.cookie.empty() ? " cookie=none" : email.empty() ? " cookie=bad" : " cookie=ok");
    const std::string& path = request.path;
    std::vector<long>& cart = store.carts[email];

    if (path == "/__log")
    {
        for (const std::string& line : store.log)
            response.body += line + "\n";
        return response;
    }
    if (path == "/__inject")
    {
        const auto fields = Form(request.query);
        if (fields.count("next"))
        {
            store.nextFailure = fields.at("next");
            store.nextFailureAt = fields.count("at") ? fields.at("at") : "";
            store.redirectTo = fields.count("to") ? fields.at("to") : "";
            store.holdUntil = fields.count("until") ? fields.at("until") : "";
        }
        if (fields.count("pending"))
            store.pendingMode = fields.at("pending");
        response.body = Page("{\"req\":\"inject\",\"status\":\"success\"}");
        store.log.push_back(note);
        return response;
    }
    if (path == StoreProtocol::kLoginPath || path == std::string(StoreProtocol::kLoginPath) + "/")
    {
        const auto form = Form(request.body);
        const std::string login = form.count("email") ? form.at("email") : "";
        const std::string password = form.count("pwd") ? form.at("pwd") : "";
        note += " login=" + login + " platform=" + (form.count("platform") ? form.at("platform") : "");
        std::string reply;
        if (login == "fail@example.test")
            reply = UserReply("login", "failed", "error", "", "", 0);
        else if (login == "register@example.test")
            reply = UserReply("login", "success", "register", "", "", 0);
        else if (login == "msg@example.test")
            reply = UserReply("login", "success", "bad login", "", "", 0, ",\"user\":{\"show_message\":\"Your account is locked.\"}");
        else
        {
            bool match = false;
            for (const User& user : kUsers)
                match = match || (login == user.email && password == user.password);
            note += match ? " pwd=match" : " pwd=mismatch";
            if (match)
            {
                const std::string id = NewSession();
                store.sessions[id] = login;
                response.headers += "Set-Cookie: " + std::string(StoreProtocol::kCookieName) + "=" + id + "; Path=/; Secure; HttpOnly\r\n";
                reply = UserReply("login", "success", "logged in", login, NameOf(login), store.carts[login].size(),
                                  ",\"user\":{\"email\":" + JsonText(login) + ",\"pwd\":\"not-your-password\"}");
                response.body = Page(reply, {{StoreProtocol::kCartMetadata, CartJson(store.carts[login])}});
                store.log.push_back(note);
                return response;
            }
            reply = UserReply("login", "success", "bad login", "", "", 0);
        }
        response.body = Page(reply);
    }
    else if (path == StoreProtocol::kCartPath || path == std::string(StoreProtocol::kCartPath) + "/")
    {
        response.body = Page(UserReply("cart", "success", "", email, NameOf(email), cart.size()),
                             {{StoreProtocol::kCartMetadata, CartJson(cart)}});
        // What a person sees of the cart: its items and the way to the checkout.
        std::string items = "<h1>Your cart</h1><ul>";
        for (const long cue : cart)
            items += "<li>Cue " + std::to_string(cue) + "</li>";
        items += cart.empty() ? "<li>The cart is empty.</li></ul>" : "</ul><p><a href=\"/store/qvr/checkout\">Check out</a></p>";
        response.body.replace(response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
                              "<body>" + items + "</body>");
    }
    else if (path == StoreProtocol::kAddPath)
    {
        const auto fields = Form(request.query);
        if (!email.empty() && fields.count("cueid"))
            cart.push_back(std::atol(fields.at("cueid").c_str()));
        response.body = Page(UserReply("add", "success", email.empty() ? "not logged in" : "added", email, NameOf(email), cart.size()),
                             {{StoreProtocol::kCartMetadata, CartJson(cart)}});
    }
    else if (path == "/store/qvr/remove/")
    {
        // The developer's test window removes an item by its cue id ("sku").
        const auto fields = Form(request.query);
        if (!email.empty() && fields.count("sku"))
        {
            const long cue = std::atol(fields.at("sku").c_str());
            for (auto it = cart.begin(); it != cart.end(); ++it)
                if (*it == cue)
                {
                    cart.erase(it);
                    break;
                }
        }
        response.body = Page(UserReply("remove", "success", email.empty() ? "not logged in" : "removed", email, NameOf(email), cart.size()),
                             {{StoreProtocol::kCartMetadata, CartJson(cart)}});
    }
    else if (path == StoreProtocol::kPendingInstallsPath)
    {
        std::string list = "[";
        for (const auto& [code, item] : std::map<std::string, std::string>{
                 {"b2", "{\"name\":\"Cue 5\",\"url\":\"/dl/b2\",\"cueid\":5}"},
                 {"l8", "{\"name\":\"Library 8\",\"url\":\"/dl/l8\",\"libid\":8}"}})
            if (!store.completed.count(code))
                list += std::string(list.size() > 1 ? "," : "") + item;
        list += "]";
        const std::string mode = email.empty() ? "failed" : store.pendingMode;
        std::map<std::string, std::string> data;
        if (mode == "list")
            data[StoreProtocol::kPendingInfo] = list;
        else if (mode == "empty")
            data[StoreProtocol::kPendingInfo] = "";
        else if (mode == "nonjson")
            data[StoreProtocol::kPendingInfo] = "{broken";
        response.body = Page(UserReply("pendingInstalls", mode == "failed" ? "failed" : "success", "", email, NameOf(email), cart.size()), data);
    }
    else if (path.rfind(StoreProtocol::kCompletedInstallPath, 0) == 0)
    {
        std::string code = path.substr(std::strlen(StoreProtocol::kCompletedInstallPath));
        if (!code.empty() && code.back() == '/')
            code.pop_back(); // the affiliate query follows as "/?"
        const auto form = Form(request.body);
        note += " code=" + code + " reason=" + (form.count("reason") ? form.at("reason") : "");
        if (!email.empty())
            store.completed.insert(code);
        response.body = Page(UserReply("completedInstall", email.empty() ? "failed" : "success", "", email, NameOf(email), cart.size()));
    }
    else if (path == StoreProtocol::kMusicOwnedPath)
    {
        std::map<std::string, std::string> data;
        if (!email.empty())
            data[StoreProtocol::kMusicLicenseInfo] = "[{\"cueid\":5,\"license\":\"b\"},{\"cueid\":6,\"license\":\"w\"},{\"license\":\"x\"}]";
        response.body = Page(UserReply("musicowned", email.empty() ? "failed" : "success", "", email, NameOf(email), cart.size()), data);
    }
    else if (path == "/store/qvr/checkout")
    {
        // The checkout form posts to the store's absolute address, as the real store's does.
        response.body = Page(UserReply("checkout", "success", "", email, NameOf(email), cart.size()));
        const std::string form = "<form method=\"post\" action=\"" + store.self + "/store/qvr/checkout/process\">"
                                 "<input type=\"hidden\" name=\"card\" value=\"4111\"><input type=\"hidden\" name=\"items\" value=\"" +
                                 std::to_string(cart.size()) + "\"><input type=\"submit\" value=\"Buy\"></form>";
        const std::string elsewhere = store.other.empty() ? "" : "<p><a id=\"elsewhere\" href=\"" + store.other + "/pay\">Pay elsewhere</a></p>";
        const bool submit = Form(request.query).count("submit") != 0;
        response.body.replace(response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
                              std::string("<body") + (submit ? " onload=\"document.forms[0].submit()\"" : "") +
                                  "><h1>Checkout</h1>" + form + elsewhere + "</body>");
    }
    else if (path == "/store/qvr/checkout/process")
    {
        note += " body=" + request.body;
        std::map<std::string, std::string> data;
        if (!email.empty() && request.method == "POST")
        {
            std::string list = "[";
            for (size_t i = 0; i < cart.size(); ++i)
                list += std::string(i ? "," : "") + "{\"name\":\"Cue " + std::to_string(cart[i]) + "\",\"url\":\"/dl/c" +
                        std::to_string(cart[i]) + "\",\"cueid\":" + std::to_string(cart[i]) + "}";
            data[StoreProtocol::kPurchaseInfo] = list + "]";
            cart.clear();
        }
        response.body = Page(UserReply("checkoutProcess", email.empty() ? "failed" : "success", "", email, NameOf(email), cart.size()), data);
    }
    else if (path == "/store/qvr/go")
    {
        // A page that goes elsewhere once loaded: by a link followed ("how=link") or a new
        // window ("how=open"); for the store window's navigation tests.
        const auto fields = Form(request.query);
        const std::string to = fields.count("to") ? fields.at("to") : "about:blank";
        const std::string how = fields.count("how") ? fields.at("how") : "link";
        response.body = Page(UserReply("other", "success", "", email, NameOf(email), cart.size()));
        const std::string script = how == "open" ? "window.open(" + JsonText(to) + ")" : "location.href=" + JsonText(to);
        response.body.replace(response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
                              "<body><p>going</p><script>window.onload=function(){" + script + "}</script></body>");
    }
    else if (path == "/store/qvr/frames")
    {
        // A page with a frame and a script's request to the store: only the page is the main frame.
        response.body = Page(UserReply("cart", "success", "", email, NameOf(email), cart.size()),
                             {{StoreProtocol::kCartMetadata, CartJson(cart)}});
        response.body.replace(response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
                              "<body><iframe src=\"/store/qvr/musicowned\"></iframe>"
                              "<script>fetch('pendingInstalls').then(function(r){return r.text();})"
                              ".then(function(){document.title='fetched';});</script></body>");
    }
    else if (path == "/store/qvr/rightclick")
    {
        // A page that tells of a right-click by going on to the cart: the page's own event
        // comes first, whatever the window makes of the click.
        response.body = Page(UserReply("cart", "success", "", email, NameOf(email), cart.size()));
        response.body.replace(response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
                              "<body style=\"margin:0\"><div style=\"width:100vw;height:100vh\">Right-click here</div>"
                              "<script>document.addEventListener('contextmenu',function(){setTimeout(function(){"
                              "location.href='cart?contextmenu=1';},0);});</script></body>");
    }
    else if (path == "/store/qvr/leftover")
    {
        // What a page finds of the one before it in the same view, told in the next request's log.
        response.body = Page(UserReply("cart", "success", "", email, NameOf(email), cart.size()));
        response.body.replace(
            response.body.find("<body>store</body>"), std::strlen("<body>store</body>"),
            "<body><p>leftover</p><script>"
            "var found=[];"
            "if(window.twLeftover)found.push('global');"
            "try{if(sessionStorage.getItem('twLeftover'))found.push('session');}catch(e){}"
            "try{if(localStorage.getItem('twLeftover'))found.push('local');}catch(e){}"
            "if(document.cookie.indexOf('twLeftover=1')>=0)found.push('cookie');"
            "window.twLeftover=1;"
            "try{sessionStorage.setItem('twLeftover','1');localStorage.setItem('twLeftover','1');}catch(e){}"
            "document.cookie='twLeftover=1; path=/; max-age=3600';"
            "fetch('leftover/seen?found='+(found.length?found.join('+'):'nothing'))"
            ".then(function(){document.title='told';});"
            "</script></body>");
    }
    else if (path == "/store/qvr/leftover/seen")
    {
        note += " " + request.query;
        response.body = "seen\n";
    }
    else if (path == "/pay")
    {
        response.body = "<html><body>another host</body></html>";
    }
    else if (path.rfind("/dl/", 0) == 0)
    {
        // "b<N>": building for N polls, then built; "fail": failed; "odd": an unknown state;
        // any other code is built at once.
        const std::string code = path.substr(4);
        const int polls = ++store.buildPolls[code];
        std::string status = "built";
        std::string extra = ",\"url\":\"/files/" + code + ".twdl\"";
        if (code.size() > 1 && code[0] == 'b' && polls <= std::atoi(code.c_str() + 1))
            status = "building", extra.clear();
        else if (code == "fail")
            status = "failed", extra = ",\"content\":\"out of disk\"";
        else if (code == "odd")
            status = "paused", extra.clear();
        std::map<std::string, std::string> data;
        data[StoreProtocol::kPurchaseInfo] = "{\"dlstatus\":{\"status\":\"" + status + "\"" + extra + "}}";
        response.body = Page(UserReply("twdl", email.empty() ? "failed" : "success", "", email, NameOf(email), cart.size()), data);
    }
    else if (path == "/updatesystem5.zip")
    {
        // The back end's update list, no session needed.
        response.body = ServedFile(store, "updatesystem5.zip");
        if (response.body.empty())
            response.body = StandInUpdateList(store);
    }
    else if (path == "/updates/stand-in-store-news.xml")
        response.body = kStandInNews;
    else if (path.rfind("/files/", 0) == 0)
    {
        const std::string served = ServedFile(store, path.substr(7));
        if (email.empty())
            response.status = 403, response.body = "forbidden\n";
        else if (!served.empty())
            response.body = served;
        else
            response.body = "TWDL package " + path.substr(7) + "\n";
    }
    else
    {
        response.status = 404;
        response.body = "not found\n";
    }
    store.log.push_back(note);
    return response;
}

bool ReadRequest(SSL* ssl, Request& request)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0 || data.size() > 65536)
            return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headerEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t space1 = line.find(' ');
    const size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.method = line.substr(0, space1);
    const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
    const size_t question = target.find('?');
    request.path = target.substr(0, question);
    request.query = question == std::string::npos ? "" : target.substr(question + 1);
    size_t length = 0;
    size_t at = lineEnd;
    while (at != std::string::npos && at < head.size())
    {
        const size_t next = head.find("\r\n", at + 2);
        const std::string header = head.substr(at + 2, (next == std::string::npos ? head.size() : next) - at - 2);
        const size_t colon = header.find(':');
        std::string name = header.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string value = colon == std::string::npos ? "" : header.substr(colon + 1 + (header[colon + 1] == ' ' ? 1 : 0));
        if (name == "content-length")
            length = std::min<size_t>(std::strtoul(value.c_str(), nullptr, 10), 65536);
        if (name == "cookie")
        {
            const std::string key = std::string(StoreProtocol::kCookieName) + "=";
            const size_t found = value.find(key);
            if (found != std::string::npos)
                request.cookie = value.substr(found + key.size(), value.find(';', found) - found - key.size());
        }
        at = next;
    }
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length)
    {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    request.body.resize(std::min(request.body.size(), length));
    return true;
}

void Send(SSL* ssl, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const int n = SSL_write(ssl, text.data() + done, static_cast<int>(text.size() - done));
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

const char* StatusText(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Internal Server Error";
    }
}
} // namespace

int main(int argc, char** argv)
{
    // A client that goes away in the middle of a reply (a request cancelled at the client's quit)
    // makes the write fail; it must not end the store, which serves the next client.
    ::signal(SIGPIPE, SIG_IGN);
    std::string certFile, keyFile, portFile, filesFolder, otherHost;
    long maxRequests = 200;
    long maxSeconds = 60;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--cert")
            certFile = argv[i + 1];
        else if (option == "--key")
            keyFile = argv[i + 1];
        else if (option == "--port-file")
            portFile = argv[i + 1];
        else if (option == "--max-requests")
            maxRequests = std::min(std::atol(argv[i + 1]), 10000L);
        else if (option == "--max-seconds")
            maxSeconds = std::min(std::atol(argv[i + 1]), 600L);
        else if (option == "--other-host")
            otherHost = argv[i + 1];
        else if (option == "--files")
            filesFolder = argv[i + 1];
    }
    if (certFile.empty() || keyFile.empty() || portFile.empty())
    {
        std::fprintf(stderr, "usage: store_server --cert FILE --key FILE --port-file FILE [--max-requests N] [--max-seconds S] [--files DIR] [--other-host URL]\n");
        return 2;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    {
        std::perror("store_server");
        return 1;
    }
    {
        const std::string temporary = portFile + ".new";
        std::ofstream(temporary) << ntohs(address.sin_port) << "\n";
        std::rename(temporary.c_str(), portFile.c_str());
        std::printf("port %d\n", ntohs(address.sin_port));
        std::fflush(stdout);
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(maxSeconds);
    Store store;
    store.filesFolder = filesFolder;
    store.other = otherHost;
    store.self = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    for (long served = 0; served < maxRequests && Clock::now() < deadline;)
    {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++served;
        timeval timeout{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, client);
        Request request;
        if (SSL_accept(ssl) == 1 && ReadRequest(ssl, request))
        {
            const bool control = request.path == "/__log" || request.path == "/__inject";
            const bool aimed = store.nextFailureAt.empty() || request.path.rfind(store.nextFailureAt, 0) == 0;
            const std::string failure = control || !aimed ? "" : store.nextFailure;
            if (!failure.empty())
            {
                store.nextFailure.clear();
                store.log.push_back(request.method + " " + request.path + " failure=" + failure);
            }
            // A held request is answered as usual once the client made the file it waits for
            // (a test holds the page until a window of its own is open).
            if (failure == "hold")
                while (!store.holdUntil.empty() && ::access(store.holdUntil.c_str(), F_OK) != 0 &&
                       Clock::now() < deadline)
                    ::poll(nullptr, 0, 10);
            Response response = failure.empty() || failure == "hold" ? Serve(store, request) : Response{};
            if (failure == "500")
                response.status = 500, response.body = Page("{\"req\":\"cart\",\"status\":\"failed\"}");
            else if (failure == "nonjson")
                response.body = Page("this is not json");
            else if (failure == "big")
                response.body = Page("{\"req\":\"cart\",\"status\":\"success\",\"itemcount\":1}",
                                     {{StoreProtocol::kCartMetadata, std::string(102401, 'x')}});
            else if (failure == "offhost")
                response.status = 302, response.headers = "Location: https://elsewhere.invalid/store/qvr/cart\r\n";
            else if (failure == "redirect")
                response.status = 302, response.headers = "Location: " + store.redirectTo + "\r\n";
            if (failure == "reset")
            {
                linger hard{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            else
            {
                const bool hang = failure == "hang";
                Send(ssl, "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) +
                              "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n" + response.headers +
                              (hang ? "Content-Length: 100000\r\n\r\n<html>" : "Content-Length: " + std::to_string(response.body.size()) +
                                                                                   "\r\n\r\n" + response.body));
                // A page that never ends: it waits until the client gives up or the server's time is over.
                while (hang && Clock::now() < deadline)
                {
                    pollfd peer{client, POLLIN | POLLRDHUP, 0};
                    if (::poll(&peer, 1, 100) > 0)
                        break;
                }
                SSL_shutdown(ssl);
            }
        }
        SSL_free(ssl);
        ::close(client);
    }
    ::close(listener);
    SSL_CTX_free(context);
    return 0;
}
