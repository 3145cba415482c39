#include "engine/device/CJackServerProbe.h"

#include <dlfcn.h>
#include <jack/jack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <tuple>

namespace
{
/** One socket as it was found: a server that starts again makes a new file of the same name. */
struct SocketFile
{
    std::string path;
    dev_t device;
    ino_t inode;
    long changedSeconds;
    long changedNanoseconds;

    bool operator==(const SocketFile& other) const
    {
        return std::tie(path, device, inode, changedSeconds, changedNanoseconds) ==
               std::tie(other.path, other.device, other.inode, other.changedSeconds, other.changedNanoseconds);
    }
};

struct KeptAnswer
{
    std::vector<SocketFile> sockets;
    bool answers = false;
};

std::optional<KeptAnswer> s_kept;
std::function<bool()> s_connector;

/** The variable's value, or the fallback when it is unset or (unless `keepEmpty`) empty. */
std::string Variable(const char* name, const char* fallback, bool keepEmpty = false)
{
    const char* value = std::getenv(name);
    return value != nullptr && (keepEmpty || *value != '\0') ? std::string(value) : std::string(fallback);
}

std::vector<SocketFile> SocketsThere()
{
    std::vector<SocketFile> found;
    for (const std::string& path : CJackServerProbe::socketPaths())
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            found.push_back({path, status.st_dev, status.st_ino, static_cast<long>(status.st_ctim.tv_sec),
                             static_cast<long>(status.st_ctim.tv_nsec)});
    }
    return found;
}

/** Opens a client of the server through libjack, loaded the way the toolkit loads it, and closes it. */
bool LibjackConnects()
{
    // The library stays loaded: the toolkit's JACK devices use the same one.
    static void* const library = [] {
        void* handle = ::dlopen("libjack.so.0", RTLD_LAZY);
        return handle != nullptr ? handle : ::dlopen("libjack.so", RTLD_LAZY);
    }();
    if (library == nullptr)
        return false;
    const auto open = reinterpret_cast<decltype(&jack_client_open)>(::dlsym(library, "jack_client_open"));
    const auto close = reinterpret_cast<decltype(&jack_client_close)>(::dlsym(library, "jack_client_close"));
    if (open == nullptr || close == nullptr)
        return false;
    jack_status_t status{};
    jack_client_t* client = open("TunewrightProbe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    close(client);
    return true;
}
} // namespace

std::vector<std::string> CJackServerProbe::socketPaths()
{
    // As libjack takes it: only an unset name is the default one.
    const std::string server = Variable("JACK_DEFAULT_SERVER", "default", true);
    const std::string user = std::to_string(::geteuid());
    std::vector<std::string> paths;
    if (std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr)
        paths.push_back("/dev/shm/jack_" + server + "_0");
    else
        paths.push_back("/dev/shm/jack_" + server + "_" + user + "_0");
    paths.push_back("/dev/shm/jack-" + user + "/" + server + "/jack_0");

    const std::string remote = Variable("PIPEWIRE_REMOTE", "pipewire-0");
    const std::string runtime = Variable("XDG_RUNTIME_DIR", "");
    const std::string folder = Variable("PIPEWIRE_RUNTIME_DIR", runtime.c_str());
    if (remote.front() == '/')
        paths.push_back(remote);
    else if (!folder.empty())
        paths.push_back(folder + "/" + remote);
    return paths;
}

bool CJackServerProbe::serverAnswers()
{
    std::vector<SocketFile> sockets = SocketsThere();
    if (s_kept.has_value() && s_kept->sockets == sockets)
        return s_kept->answers;
    // No socket, no server: libjack is left alone.
    const bool answers = !sockets.empty() && (s_connector ? s_connector() : LibjackConnects());
    s_kept = KeptAnswer{std::move(sockets), answers};
    return answers;
}

void CJackServerProbe::forget()
{
    s_kept.reset();
}

void CJackServerProbe::SetConnector(std::function<bool()> connector)
{
    s_connector = std::move(connector);
    forget();
}
