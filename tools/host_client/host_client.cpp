// host_client: talks to the running program over the session bus as a host editor's plug-in
// does. It posts notifications to the program (object "QVRCommApp") and prints the ones the
// program posts (object "QVRCommPlugin"), one line each, for tests and for scripting an
// editor's side of the link.

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/bus/DBusNotificationChannel.h"

namespace
{
// The default name and the 30 seconds given here are set in CommandLine, and the exit statuses in
// ExitStatus; a change there needs one here.
const char* const kUsage =
    "Usage: host_client [--name BUS-NAME] [--timeout SECONDS] COMMAND ...\n"
    "Commands:\n"
    "  send NAME [KEY=VALUE ...] [--wait REPLY ...]\n"
    "      posts the notification NAME to the program; with --wait, prints what the program\n"
    "      posts from then on until a notification named REPLY arrives\n"
    "  wait REPLY ...\n"
    "      prints what the program posts until one of the named notifications arrives\n"
    "  listen [--count N]\n"
    "      prints what the program posts until N notifications arrived, or until the timeout\n"
    "Options:\n"
    "  --name BUS-NAME    the program's name on the session bus (default com.tunewright.CuesmithPro)\n"
    "  --timeout SECONDS  how long wait, listen and send --wait wait for the program's\n"
    "                     notifications (default 30 s)\n"
    "  -h, --help         prints this and ends\n"
    "Each notification is printed on one line: its name, then a tab and KEY=VALUE for each\n"
    "entry in key order; a backslash, tab or line feed inside is written \\\\, \\t or \\n.\n"
    "Exit status: 0 done, 1 timed out, 2 bad command line, 3 no session bus, 4 the program is\n"
    "not running, 5 the notification was refused (by the program, or as too long) or not\n"
    "answered.\n";

// Scripts see these numbers as the process's exit status, so the values must stay as the usage
// lists them.
enum ExitStatus
{
    kDone = 0,
    kTimedOut = 1,
    kBadCommandLine = 2,
    kNoSessionBus = 3,
    kNotRunning = 4,
    kNotDelivered = 5
};

// What Parse reads and main acts on. The member initialisers are the defaults for options that are
// not given.
struct CommandLine
{
    std::string busName = platform::DBusNotificationChannel::kServiceName;
    /** How long wait, listen and send --wait wait; the usage names it. */
    double timeoutSeconds = 30.0;
    std::string command;
    platform::Notification notification;
    // The arrival of any one of these names ends the wait. Both --wait and the words after "wait"
    // add to it.
    std::set<std::string> waitFor;
    // A negative value means no limit. ReadNumber refuses negative input, so the command line
    // cannot produce one.
    long count = -1;
};

/** A number of the command line, or false. */
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text: "5" and "2.5" pass, while "5s", an empty text and
    // "-1" do not.
    return !text.empty() && end != nullptr && *end == 0 && value >= 0;
}

// Works in two passes: the first takes out the options and gathers the other words, the second
// reads those by command. Options may therefore stand before or after the command. The caller must
// pass an empty problem, because the wait and listen branches return whether it is still empty.
bool Parse(int argc, char** argv, CommandLine& line, std::string& problem)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // Takes the word after an option as its value, whatever it looks like. It moves the loop's
        // own index on, so that word is not read again as an option or operand.
        auto value = [&](std::string& out) {
            if (i + 1 >= words.size())
            {
                problem = word + " needs a value";
                return false;
            }
            out = words[++i];
            return true;
        };
        std::string text;
        if (word == "--name")
        {
            if (!value(line.busName))
                return false;
        }
        else if (word == "--timeout")
        {
            if (!value(text))
                return false;
            if (!ReadNumber(text, line.timeoutSeconds))
            {
                problem = "--timeout needs a number of seconds";
                return false;
            }
        }
        else if (word == "--wait")
        {
            if (!value(text))
                return false;
            line.waitFor.insert(text);
        }
        else if (word == "--count")
        {
            double count = 0;
            if (!value(text))
                return false;
            if (!ReadNumber(text, count))
            {
                problem = "--count needs a number";
                return false;
            }
            // A fraction is dropped, so "--count 2.9" counts to 2.
            line.count = static_cast<long>(count);
        }
        else if (word == "--help" || word == "-h")
        {
            // Not an error but a mark that main looks for, to print the usage on stdout and end
            // with status 0.
            problem = "help";
            return false;
        }
        else if (word.rfind("--", 0) == 0)
        {
            // Only a double dash is refused here; a word such as "-x" is kept as an operand.
            problem = "unknown option " + word;
            return false;
        }
        else
            operands.push_back(word);
    }
    if (operands.empty())
    {
        problem = "no command";
        return false;
    }
    line.command = operands.front();
    if (line.command == "send")
    {
        if (operands.size() < 2)
        {
            problem = "send needs a notification name";
            return false;
        }
        line.notification.name = operands[1];
        for (std::size_t i = 2; i < operands.size(); ++i)
        {
            // The first equals sign divides the word: "a=b=c" gives key "a" and value "b=c", and
            // "a=" gives an empty value. "=b" is refused for its empty key.
            const std::size_t equals = operands[i].find('=');
            if (equals == std::string::npos || equals == 0)
            {
                problem = "not KEY=VALUE: " + operands[i];
                return false;
            }
            // A key given twice keeps its last value.
            line.notification.userInfo[operands[i].substr(0, equals)] = operands[i].substr(equals + 1);
        }
        return true;
    }
    if (line.command == "wait")
    {
        line.waitFor.insert(operands.begin() + 1, operands.end());
        if (line.waitFor.empty())
            problem = "wait needs the name of a notification";
        return problem.empty();
    }
    if (line.command == "listen")
    {
        if (operands.size() > 1)
            problem = "listen takes no names";
        return problem.empty();
    }
    problem = "unknown command " + line.command;
    return false;
}

// Keeps a notification on one line and its fields apart at the tabs. Backslashes are doubled too,
// so a reader can tell a real tab, written \t, from a backslash followed by a t, written \\t. An
// equals sign is left as it is.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

void Print(const platform::Notification& notification)
{
    std::string line = Escaped(notification.name);
    for (const auto& [key, value] : notification.userInfo)
        line += "\t" + Escaped(key) + "=" + Escaped(value);
    // The flush of endl lets a script reading through a pipe see each notification at once, not
    // when a buffer fills.
    std::cout << line << std::endl;
}

/** The notifications the program posted, handed from the channel's thread to the main one. */
class Inbox
{
public:
    void Add(const platform::Notification& notification)
    {
        std::lock_guard lock(m_Mutex);
        m_Queue.push_back(notification);
        m_Arrived.notify_one();
    }

    /** The next notification, or false when none came before the deadline. */
    bool Next(std::chrono::steady_clock::time_point deadline, platform::Notification& next)
    {
        // A unique_lock is needed because the wait releases the mutex while it sleeps; otherwise
        // Add could never get in.
        std::unique_lock lock(m_Mutex);
        // The queue is checked before sleeping and again at the deadline. A wake-up without a
        // notification does not end the wait, and one already queued is still handed out after the
        // deadline has passed.
        if (!m_Arrived.wait_until(lock, deadline, [this] { return !m_Queue.empty(); }))
            return false;
        next = std::move(m_Queue.front());
        m_Queue.pop_front();
        return true;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::deque<platform::Notification> m_Queue;
};
} // namespace

int main(int argc, char** argv)
{
    CommandLine line;
    std::string problem;
    if (!Parse(argc, argv, line, problem))
    {
        if (problem == "help")
        {
            std::cout << kUsage;
            return kDone;
        }
        std::cerr << "host_client: " << problem << "\n" << kUsage;
        return kBadCommandLine;
    }

    platform::DBusNotificationChannel::Options options;
    options.serviceName = line.busName;
    std::string error;
    auto channel =
        platform::DBusNotificationChannel::Connect(platform::DBusNotificationChannel::Role::plugin, options, &error);
    if (!channel)
    {
        std::cerr << "host_client: no session bus: " << error << "\n";
        return kNoSessionBus;
    }
    // Refusals go to stderr, which leaves stdout with notification lines only, and they do not end
    // the wait.
    channel->SetRefusalObserver(
        [](const std::string& reason) { std::cerr << "host_client: refused a message: " << reason << "\n"; });

    // Listening starts before anything is sent, so a quick answer is not missed.
    Inbox inbox;
    // Only a send without --wait has nothing to listen for; it ends as soon as its notification is
    // posted.
    const bool listens = line.command != "send" || !line.waitFor.empty();
    if (listens && !channel->Observe(platform::kPluginObject,
                                     [&inbox](const platform::Notification& notification) { inbox.Add(notification); }))
    {
        std::cerr << "host_client: cannot listen to " << line.busName << "\n";
        return kNoSessionBus;
    }

    if (line.command == "send" && !channel->Post(platform::kApplicationObject, line.notification, &error))
    {
        std::cerr << "host_client: " << line.notification.name << " not delivered: " << error << "\n";
        // The channel's reason text is what separates status 4 from status 5, so the comparison
        // must use the channel's own constant.
        return error == platform::DBusNotificationChannel::kNotRunningReason ? kNotRunning : kNotDelivered;
    }
    if (!listens)
        return kDone;

    // One deadline for the whole wait, set after the post: notifications that arrive do not extend
    // it. A timeout of 1.5 gives 1500 ms.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(line.timeoutSeconds * 1000.0));
    long received = 0;
    platform::Notification next;
    while (inbox.Next(deadline, next))
    {
        Print(next);
        ++received;
        // Both conditions are tested whatever the command, so --count also limits wait and send
        // --wait, and --wait also ends a listen. The notification that ends the run has been
        // printed by then.
        if (line.waitFor.count(next.name) != 0 || (line.count >= 0 && received >= line.count))
            return kDone;
    }
    // Without a count, listening until the timeout is what was asked for, so it ends as done. A
    // listen that falls short of its count, or a reply that never came, is a timeout.
    if (line.command == "listen" && line.count < 0)
        return kDone;
    std::cerr << "host_client: timed out\n";
    return kTimedOut;
}
