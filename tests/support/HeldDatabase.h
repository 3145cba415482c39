#pragma once
// Another program that holds a SQLite database: the `sqlite3` shell in a process of its own,
// inside "BEGIN EXCLUSIVE" until released, as a user's own tool or a second copy of a program
// may hold a catalogue. No connection of this process can read the file meanwhile.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/ExternalTool.h"

extern char** environ;

class HeldDatabase
{
public:
    /** Starts `sqlite3` on the file and waits (up to 30 s) until it holds the file; see IsHeld. */
    explicit HeldDatabase(const std::string& path)
    {
        const juce::File program = FindTool("sqlite3");
        if (program == juce::File())
            return;
        // A program that ended early must not end this one when it is written to.
        ::signal(SIGPIPE, SIG_IGN);
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        if (::pipe2(output, O_CLOEXEC) != 0)
        {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string name = program.getFullPathName().toStdString();
        char* argv[] = {const_cast<char*>(name.c_str()), const_cast<char*>("-batch"), const_cast<char*>(path.c_str()),
                        nullptr};
        const bool started = ::posix_spawn(&m_pid, name.c_str(), &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        m_in = input[1];
        m_out = output[0];
        if (!started)
        {
            m_pid = -1;
            return;
        }
        m_held = Say("BEGIN EXCLUSIVE;\nSELECT 'held';\n", "held");
    }

    ~HeldDatabase()
    {
        Release();
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    /** Whether the other program holds the file (false when `sqlite3` is missing or failed). */
    bool IsHeld() const { return m_held; }

    /** Ends the other program's transaction and the program; the file is free after it. */
    void Release()
    {
        if (!m_held)
            return;
        m_held = false;
        Say("COMMIT;\nSELECT 'free';\n", "free");
        ::close(m_in);
        m_in = -1;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    /** Sends the text and reads the program's output until it holds `answer`. */
    bool Say(const std::string& text, const std::string& answer)
    {
        if (::write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return false;
        std::string heard;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (heard.find(answer) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd ready{m_out, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[256];
            const ssize_t got = ::read(m_out, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            heard.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_held = false;
};
