/*
 * Runs an external tool on a worker thread and brings the files it wrote into the library
 * location, all of them or none. The constructor makes the temporary folder and starts the worker,
 * which fills in the output, the status and any start error and then sets the finished flag.
 * Complete joins the worker before it reads those plain members, so they need no lock; the
 * configured tool is shared by all builds and has a mutex. Complete and the destructor both remove
 * the temporary folder.
 */
#include "app/shell/firstrun/SDemoLibraryBuild.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "JuceHeader.h"
#include "platform/process/Process.h"

namespace
{
std::mutex& DemoToolMutex()
{
    static std::mutex mutex;
    return mutex;
}

SDemoLibraryBuild::Tool& ConfiguredDemoTool()
{
    static SDemoLibraryBuild::Tool tool;
    return tool;
}

/** The last lines of a tool's error output, for a box. */
std::string DemoErrorTail(const std::string& text)
{
    // Counted in bytes: of 1000 bytes the first 400 are dropped and an ellipsis marks the cut.
    constexpr size_t kMost = 600;
    std::string tail = text.size() > kMost ? "…" + text.substr(text.size() - kMost) : text;
    // Output of nothing but newlines and spaces becomes empty here, which makes Complete report
    // the exit status instead.
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == ' '))
        tail.pop_back();
    return tail;
}
} // namespace

void SDemoLibraryBuild::SetTool(Tool tool)
{
    std::lock_guard<std::mutex> guard(DemoToolMutex());
    ConfiguredDemoTool() = std::move(tool);
}

SDemoLibraryBuild::Tool SDemoLibraryBuild::GetTool()
{
    {
        std::lock_guard<std::mutex> guard(DemoToolMutex());
        // Returns a copy made under the lock. With an empty path the configured options are
        // ignored too, and the fallback below runs without options.
        if (!ConfiguredDemoTool().path.empty())
            return ConfiguredDemoTool();
    }
    const juce::File program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    return Tool{program.getSiblingFile("make_demo_library").getFullPathName().toStdString(), {}};
}

SDemoLibraryBuild::SDemoLibraryBuild(std::filesystem::path location) : m_Location(std::move(location))
{
    std::error_code failed;
    // An existing folder is no error, so the error code is tested rather than the return value.
    std::filesystem::create_directories(m_Location, failed);
    std::string pattern = (m_Location / ".demo-library-XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer itself, so afterwards pattern holds the
    // real folder name.
    if (!failed && ::mkdtemp(pattern.data()) != nullptr)
        m_Temporary = pattern;
    else
        m_StartError = "the folder " + m_Location.string() + " cannot be written";
    if (m_Temporary.empty())
    {
        // No worker is started, yet the build counts as finished, so the owner's next poll calls
        // Complete and gets m_StartError.
        m_bFinished = true;
        return;
    }
    // GetTool runs here on the constructing thread; a later SetTool does not change a build
    // already started.
    m_Worker = std::thread([this, tool = GetTool()] { Run(tool); });
}

SDemoLibraryBuild::~SDemoLibraryBuild()
{
    // The join comes first: the tool could still be writing into the folder, and destroying a
    // joinable std::thread ends the program.
    if (m_Worker.joinable())
        m_Worker.join();
    RemoveTemporary();
}

void SDemoLibraryBuild::Run(Tool tool)
{
    std::vector<std::string> args = tool.options;
    // By convention "--" ends the options, so what follows is taken as the folder: options x and y
    // give "x y -- folder".
    args.push_back("--");
    args.push_back(m_Temporary.string());
    if (!platform::RunProgram(tool.path, args, &m_Output, &m_ErrorOutput, &m_iStatus))
        m_StartError = "the program " + tool.path + " cannot be started";
    // Set last, after all results are stored, since the main thread acts on it.
    m_bFinished = true;
}

bool SDemoLibraryBuild::Complete(std::string& error)
{
    if (m_Worker.joinable())
        m_Worker.join();
    bool added = false;
    // Tested before the status, which is still at its initial -1 when no worker ran.
    if (!m_StartError.empty())
        error = m_StartError;
    else if (m_iStatus != 0)
    {
        error = DemoErrorTail(m_ErrorOutput);
        if (error.empty())
            error = "make_demo_library ended with status " + std::to_string(m_iStatus);
    }
    else
        added = MoveIn(error);
    // Needed after success too: only files are moved, so the tool's emptied folders are still
    // there.
    RemoveTemporary();
    return added;
}

bool SDemoLibraryBuild::MoveIn(std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // Every file first: one that would replace a file already there stops the whole move.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(m_Temporary, failed); !failed && it != fs::end(it);
         it.increment(failed))
    {
        if (it->is_directory(failed))
            continue;
        const fs::path relative = fs::relative(it->path(), m_Temporary, failed);
        struct stat st {};
        // rename would silently replace an existing file. lstat does not follow links, so even a
        // dangling link counts as taken.
        if (::lstat((m_Location / relative).c_str(), &st) == 0)
        {
            error = "the library location already holds " + (m_Location / relative).string();
            return false;
        }
        files.push_back(relative);
    }
    if (failed)
    {
        error = "the demo's files cannot be read: " + failed.message();
        return false;
    }

    // Moved one by one (one volume, so each is a rename); a failure moves them all back.
    std::vector<fs::path> made, moved;
    for (const fs::path& relative : files)
    {
        const fs::path target = m_Location / relative;
        // Notes the missing parents before they are created, as afterwards they look like any
        // other folder. For a/b/x in an empty location this records a/b, then a; a following a/b/y
        // adds nothing.
        for (fs::path folder = target.parent_path(); folder != m_Location && !fs::exists(folder, failed);
             folder = folder.parent_path())
            made.push_back(folder);
        fs::create_directories(target.parent_path(), failed);
        // Skipped when the folder could not be made, since rename would overwrite that error.
        if (!failed)
            fs::rename(m_Temporary / relative, target, failed);
        if (failed)
        {
            error = "the demo could not be moved into " + m_Location.string() + ": " + failed.message();
            for (auto back = moved.rbegin(); back != moved.rend(); ++back)
            {
                std::error_code ignored;
                fs::rename(m_Location / *back, m_Temporary / *back, ignored);
            }
            // The folders the move made, deepest first, and only while they are empty.
            std::sort(made.begin(), made.end(), [](const fs::path& a, const fs::path& b) {
                // A folder's path is longer than its parent's, so sorting by length puts a/b
                // before a, and a is empty when its turn comes.
                return a.string().size() > b.string().size();
            });
            for (const fs::path& folder : made)
            {
                std::error_code ignored;
                fs::remove(folder, ignored);
            }
            return false;
        }
        // Recorded only after its rename succeeded, so the way back touches no file that never
        // left the temporary folder.
        moved.push_back(relative);
    }
    return true;
}

void SDemoLibraryBuild::RemoveTemporary()
{
    if (m_Temporary.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_Temporary, ignored);
    // The cleared path makes a later call return at once, as when the destructor follows Complete.
    m_Temporary.clear();
}
