/*
 * The constructor opens a listening socket and starts one thread, which accepts a connection,
 * reads the request head, looks its path up in the table of replies, sends the answer and closes.
 * Clients are served one at a time; others wait in the listen queue. The destructor stops the
 * thread and joins it.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

/**
    A small HTTP server on 127.0.0.1 for download tests. Each path has a reply: a status line,
    headers and a body sent in pieces of the given sizes with a short pause between them.
*/
class LoopbackServer
{
public:
    struct Reply
    {
        Reply(int status_ = 200, std::string body_ = "", bool announceLength_ = true,
              std::vector<size_t> pieces_ = {}, std::string extraHeaders_ = "", int pauseMillis_ = 2)
            : status(status_), body(std::move(body_)), announceLength(announceLength_), pieces(std::move(pieces_)),
              extraHeaders(std::move(extraHeaders_)), pauseMillis(pauseMillis_)
        {
        }
        int status;
        std::string body;
        // When false, no Content-Length is sent and the client learns the end of the body only
        // from the closed connection.
        bool announceLength;
        std::vector<size_t> pieces; // sizes of the pieces the body is sent in; empty: all at once
        // Goes into the head as it stands, so each header line in it must end with \r\n.
        std::string extraHeaders;
        int pauseMillis;
    };

    LoopbackServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so the system picks a free one; getsockname then reads it back
        // for URL.
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 8);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~LoopbackServer()
    {
        m_stop = true;
        // Wakes a thread blocked in accept, whose failure ends Serve; without it the join could
        // wait for ever.
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    // The serving thread reads this table without a lock, so add replies before the first request.
    // A second reply for a path replaces the first.
    void Add(const std::string& path, Reply reply) { m_replies[path] = std::move(reply); }

    std::string URL(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Serve()
    {
        while (!m_stop)
        {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            Answer(client);
            close(client);
        }
    }

    void Answer(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // For "GET /a HTTP/1.1" start is 4 and the path is "/a". A query string stays part of the
        // path and must match too.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto found = m_replies.find(path);
        const Reply reply = found != m_replies.end() ? found->second : Reply{404, "not here"};

        int one = 1;
        // Sends small pieces at once instead of letting the system gather them, so the client can
        // meet the body in parts.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n" + reply.extraHeaders;
        if (reply.announceLength)
            head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "\r\n";
        if (!SendAll(client, head))
            return;
        size_t sent = 0;
        for (size_t i = 0; sent < reply.body.size(); ++i)
        {
            // The sizes repeat until the body is sent: with pieces {3, 2} a body of 7 bytes goes
            // out as 3, 2 and 2. At least one size must be above 0, or the loop would never end.
            const size_t size = reply.pieces.empty() ? reply.body.size() : reply.pieces[i % reply.pieces.size()];
            const size_t count = std::min(size, reply.body.size() - sent);
            if (!SendAll(client, reply.body.substr(sent, count)))
                return;
            sent += count;
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMillis));
        }
    }

    static bool SendAll(int client, const std::string& data)
    {
        size_t done = 0;
        while (done < data.size())
        {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return, where SIGPIPE would end the test program.
            const ssize_t n = send(client, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::map<std::string, Reply> m_replies;
    std::thread m_thread;
};
