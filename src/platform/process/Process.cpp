/*
 * Starts child processes with posix_spawn in two ways. RunProgram blocks: it makes two pipes,
 * spawns, closes its own writing ends, drains both streams and only then collects the exit status.
 * StartProgram and StartProgramThen return once the child is spawned and leave the waiting to a
 * detached thread, so that each child is still reaped.
 */
#include "platform/process/Process.h"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform
{
namespace
{
/** Closes a descriptor when it goes out of scope. */
struct Descriptor
{
    // Negative means nothing is held. Copying is deleted because two owners would close the same
    // number twice, and by then it could belong to another file.
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// The pointers borrow the strings' storage, so program and args must stay alive and unchanged
// until the spawn call returns. Program "/bin/ls" with the argument "-l" gives three entries, the
// last being the null that ends the list.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

/** Waits for the child's end: its exit code, or 128 plus the signal that ended it. */
int WaitForExit(pid_t child)
{
    int status = 0;
    // A signal handled by this thread can interrupt the wait, which is then simply repeated; any
    // other error gives -1.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A child ended by SIGKILL, signal 9, gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

/** Reaps the child on a thread of its own: the caller does not wait for the exit status,
    and no zombie process is left behind. */
void ReapLater(pid_t child)
{
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}

/** Reads both pipes until both have ended. */
void Drain(int outFd, int errFd, std::string& out, std::string& err)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    char buffer[8192];
    while (open > 0)
    {
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            // A hang-up can be reported while data is still buffered, so the stream counts as
            // ended only when read returns 0 or fails for a reason other than an interruption.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
            {
                // poll skips negative descriptors, so the ended stream no longer wakes the loop.
                // The descriptor itself stays open here; the caller closes it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}
} // namespace

bool RunProgram(const std::string& path, const std::vector<std::string>& args, std::string* output,
                std::string* errorOutput, int* exitStatus)
{
    if (path.empty() || ::access(path.c_str(), X_OK) != 0)
        return false;
    Descriptor outPipe[2], errPipe[2];
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of started programs. The copies made by dup2
    // lack the flag, so the child keeps just its standard streams.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    outPipe[0].fd = fds[0];
    outPipe[1].fd = fds[1];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    errPipe[0].fd = fds[0];
    errPipe[1].fd = fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1].fd, 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1].fd, 2);
    std::vector<char*> argv = ArgumentVector(path, args);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0)
        return false;

    // Only the child keeps the writing ends, so the streams end when it closes them.
    outPipe[1].Close();
    errPipe[1].Close();
    std::string out, err;
    Drain(outPipe[0].fd, errPipe[0].fd, out, err);
    // Waiting before draining could hang: a child blocked on a full pipe never exits.
    const int status = WaitForExit(child);
    if (exitStatus != nullptr)
        *exitStatus = status;
    if (output != nullptr)
        *output = std::move(out);
    if (errorOutput != nullptr)
        *errorOutput = std::move(err);
    return true;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    return StartProgramThen(program, args, nullptr);
}

bool StartProgramThen(const std::string& program, const std::vector<std::string>& args,
                      std::function<void(int exitStatus)> ended)
{
    if (program.empty())
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = ArgumentVector(program, args);
    pid_t child = 0;
    // Unlike RunProgram, this variant searches PATH when the name has no slash.
    const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    if (!ended)
    {
        ReapLater(child);
        return true;
    }
    // The callback moves into the thread, so whatever it refers to must last until the child ends.
    std::thread([child, ended = std::move(ended)] { ended(WaitForExit(child)); }).detach();
    return true;
}
} // namespace platform
