#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

/**
    The demo library written into a library location by the installed "make_demo_library"
    (found next to the running program), run directly with an argument vector, on a thread of
    its own so the window keeps answering. The tool writes into a new temporary folder inside
    the location; only when it ends with status 0 are its files moved into the location, and
    only when none of them would replace a file already there. A build that fails, or a move
    that cannot finish, leaves the location as it was and the temporary folder gone.
*/
class SDemoLibraryBuild
{
public:
    /** The program that writes the demo and the options put before its folder. */
    struct Tool
    {
        std::string path;
        std::vector<std::string> options;
    };
    /** The tool used from now on; an empty path puts back the one next to the program. */
    static void SetTool(Tool tool);
    /** The tool a build runs. */
    static Tool GetTool();

    /** Starts the tool writing into a temporary folder inside `location` (made when missing). */
    explicit SDemoLibraryBuild(std::filesystem::path location);
    /** Waits for the tool's end; what it wrote and was not moved in goes. */
    ~SDemoLibraryBuild();
    SDemoLibraryBuild(const SDemoLibraryBuild&) = delete;
    SDemoLibraryBuild& operator=(const SDemoLibraryBuild&) = delete;

    /** Whether the tool has ended (or could not start). */
    bool IsFinished() const { return m_bFinished.load(); }
    /**
        Waits for the tool's end (the main thread calls it once IsFinished), then moves the
        demo's files into the location. False with the reason in `error` (the tool's own error
        output when it failed) when nothing was added.
    */
    bool Complete(std::string& error);

private:
    void Run(Tool tool);
    bool MoveIn(std::string& error);
    void RemoveTemporary();

    std::filesystem::path m_Location;
    std::filesystem::path m_Temporary;
    std::string m_StartError;
    int m_iStatus = -1;
    std::string m_Output;
    std::string m_ErrorOutput;
    std::atomic<bool> m_bFinished{false};
    std::thread m_Worker;
};
