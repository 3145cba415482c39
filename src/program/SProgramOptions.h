#pragma once
// The program's own command-line options, taken before anything starts.

#include <string>
#include <vector>

/**
    What the command line asks of the program besides its files: "--help" (or "-h") prints the
    usage, "--version" the version, each ending the program with 0 before anything starts.
    "--" ends the options: every later argument is a file. Any other argument that starts with
    "--" is an unknown option. The debug builds' "--dev" is taken out before (SDeveloperTools).
*/
struct SProgramOptions
{
    bool help = false;
    bool version = false;
    /** Why the command line was refused ("unknown option --x"); empty when it was taken. */
    std::string error;

    /** Takes the options out of the arguments, leaving the files in order. */
    static SProgramOptions Take(std::vector<std::string>& arguments);

    /** The usage text printed by "--help" and after a refused option; ends with a newline. */
    static std::string Usage();
    /** The line printed by "--version", such as "tunewright (Cuesmith Pro 6) 6.0.8". */
    static std::string VersionLine();
};
