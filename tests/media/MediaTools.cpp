/*
 * Looks up and runs command-line programs through JUCE, merging a program's standard and error
 * output into one text.
 */
#include "media/MediaTools.h"

#include "JuceHeader.h"

bool HaveTool(const std::string& name)
{
    const juce::StringArray folders =
        juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin"), ":", "");
    // Relative entries of the path are skipped, because juce::File expects absolute ones.
    for (const juce::String& folder : folders)
        if (juce::File::isAbsolutePath(folder) && juce::File(folder).getChildFile(juce::String(name)).existsAsFile())
            return true;
    return false;
}

bool RunTool(const std::vector<std::string>& command, std::string* output)
{
    juce::StringArray arguments;
    for (const std::string& argument : command)
        arguments.add(juce::String::fromUTF8(argument.c_str()));
    juce::ChildProcess process;
    if (!process.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    // Reading comes before waiting: a program blocked on a full pipe would not finish. The output
    // is handed over even when the program fails.
    const juce::String text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text.toStdString();
    return process.waitForProcessToFinish(120000) && process.getExitCode() == 0;
}
