#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform
{
/**
    Opens a document with the program that stands for an application identifier (a reverse-DNS
    name such as "com.apple.FinalCut"). The program is never found through a shell: it is a
    configured executable started directly with the document's path as its one argument.
*/
class AppLauncher
{
public:
    virtual ~AppLauncher() = default;
    /** True when a program is configured for the identifier and it started with the document. */
    virtual bool Open(const std::string& appId, const std::string& documentPath) = 0;
};

/**
    The launcher of this desktop: the program for an identifier is read from "applications.txt"
    in the per-user configuration folder ($XDG_CONFIG_HOME/Tunewright, else
    ~/.config/Tunewright), one "identifier=/absolute/path/of/program" line each ("#" starts a
    comment). Identifiers without a line, and programs that are not absolute paths of
    executable files, open nothing.
*/
class ConfiguredAppLauncher : public AppLauncher
{
public:
    bool Open(const std::string& appId, const std::string& documentPath) override;
    /** The configured program of the identifier; empty when none is usable. */
    static std::string ProgramFor(const std::string& appId);
};

/** Records what it is asked to open (tests). */
class MemoryAppLauncher : public AppLauncher
{
public:
    bool Open(const std::string& appId, const std::string& documentPath) override
    {
        opened.emplace_back(appId, documentPath);
        return accept;
    }
    std::vector<std::pair<std::string, std::string>> opened;
    bool accept = true;
};

/** The launcher in use: the configured one unless another was installed. */
AppLauncher& GetAppLauncher();
/** Installs a launcher; null restores the configured one. */
void SetAppLauncher(std::unique_ptr<AppLauncher> launcher);
} // namespace platform
