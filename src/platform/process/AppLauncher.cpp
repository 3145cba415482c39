/*
 * Finds the program configured for an application identifier and starts it with a document,
 * without waiting for it to end. A lookup goes from the environment to the configuration file's
 * path, then through that file line by line; Open passes the result to StartProgram. A
 * process-wide slot, filled on first use, holds the launcher. Replacing it destroys the previous
 * one, so a reference from GetAppLauncher must not be kept across SetAppLauncher.
 */
#include "platform/process/AppLauncher.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/process/Process.h"

namespace platform
{
namespace
{
std::unique_ptr<AppLauncher>& Installed()
{
    static std::unique_ptr<AppLauncher> launcher = std::make_unique<ConfiguredAppLauncher>();
    return launcher;
}

std::string ConfigurationFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative or empty value counts as unset, so HOME is tried next.
    if (config != nullptr && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        folder = std::string(home) + "/.config";
    else
        return {};
    return folder + "/Tunewright/applications.txt";
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}
} // namespace

std::string ConfiguredAppLauncher::ProgramFor(const std::string& appId)
{
    if (appId.empty())
        return {};
    const std::string path = ConfigurationFile();
    if (path.empty())
        return {};
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The first "=" splits the line, so "a.b = /opt/x=y" gives "a.b" and "/opt/x=y".
        const auto equals = line.find('=');
        if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != appId)
            continue;
        // The first line with the identifier decides: when its program is unusable, later
        // duplicates are not tried.
        const std::string program = Trimmed(line.substr(equals + 1));
        // Only an absolute path: a bare name would be looked up on the search path.
        if (program.empty() || program[0] != '/' || ::access(program.c_str(), X_OK) != 0)
            return {};
        return program;
    }
    return {};
}

bool ConfiguredAppLauncher::Open(const std::string& appId, const std::string& documentPath)
{
    const std::string program = ProgramFor(appId);
    return !program.empty() && !documentPath.empty() && StartProgram(program, {documentPath});
}

AppLauncher& GetAppLauncher()
{
    return *Installed();
}

void SetAppLauncher(std::unique_ptr<AppLauncher> launcher)
{
    Installed() = launcher ? std::move(launcher) : std::make_unique<ConfiguredAppLauncher>();
}
} // namespace platform
