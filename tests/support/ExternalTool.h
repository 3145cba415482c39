#pragma once
// Runs the command-line readers that tests check written files with (ffprobe, sox, exiftool).

#include <string>
#include <vector>

#include "JuceHeader.h"
#include "platform/process/Process.h"

/** Where a program of this name lies in a folder of PATH; empty when in none. */
inline juce::File FindTool(const juce::String& name)
{
    if (juce::File::isAbsolutePath(name))
        return juce::File(name);
    const juce::StringArray folders =
        juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", "");
    for (const juce::String& folder : folders)
        if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile(name).existsAsFile())
            return juce::File(folder).getChildFile(name);
    return {};
}

/** Whether a program of this name lies in a folder of PATH. */
inline bool HaveTool(const char* name)
{
    return FindTool(name) != juce::File();
}

/**
    The trimmed standard output of a command that ended well; empty otherwise. The command is
    started with posix_spawn, which does nothing in the child between its fork and its exec: a
    forked child of this threaded test program that allocated memory there could wait for ever
    on a lock another thread held at the fork.
*/
inline juce::String RunTool(const juce::StringArray& command)
{
    if (command.isEmpty())
        return {};
    const juce::File program = FindTool(command[0]);
    if (program == juce::File())
        return {};
    std::vector<std::string> args;
    for (int i = 1; i < command.size(); ++i)
        args.push_back(command[i].toStdString());
    std::string output, errors;
    int status = -1;
    if (!platform::RunProgram(program.getFullPathName().toStdString(), args, &output, &errors, &status) || status != 0)
        return {};
    return juce::String::fromUTF8(output.data(), static_cast<int>(output.size())).trim();
}
