#pragma once
// Runs the command-line readers that tests check written files with (ffprobe, sox, exiftool).

#include "JuceHeader.h"

/** The trimmed standard output of a command that ended well; empty otherwise. */
inline juce::String RunTool(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    const juce::String output = process.readAllProcessOutput();
    return process.waitForProcessToFinish(30000) && process.getExitCode() == 0 ? output.trim() : juce::String();
}

/** Whether a program of this name lies in a folder of PATH. */
inline bool HaveTool(const char* name)
{
    const juce::StringArray folders =
        juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", "");
    for (const juce::String& folder : folders)
        if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile(name).existsAsFile())
            return true;
    return false;
}
