/*
 * Sorts the command line into options and files and builds the texts printed for help and version.
 * Take goes through the arguments once, setting flags and collecting files, and leaves acting on
 * the result to the caller. Usage and VersionLine take the program's name from QVRApp, so both
 * show the same one.
 */
#include "program/SProgramOptions.h"

#include "app/shell/start/QVRApp.h"

SProgramOptions SProgramOptions::Take(std::vector<std::string>& arguments)
{
    SProgramOptions options;
    std::vector<std::string> files;
    bool filesOnly = false;
    for (std::string& argument : arguments)
    {
        // A single leading dash is enough to make an option, so "-x" is refused too, while "-"
        // alone counts as a file. For example, "a.seq --version -- -b.seq" sets version and leaves
        // a.seq and -b.seq.
        if (filesOnly || argument.rfind("-", 0) != 0 || argument == "-")
            files.push_back(std::move(argument));
        else if (argument == "--")
            filesOnly = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (options.error.empty())
            options.error = "unknown option " + argument;
    }
    // Replaced even when an option was refused. The scan runs on after an error, but error keeps
    // the first unknown option.
    arguments = std::move(files);
    return options;
}

std::string SProgramOptions::Usage()
{
    std::string usage = "Usage: tunewright [OPTION]... [FILE]...\n"
                        "Starts ";
    usage += QVRApp::kApplicationName;
    usage += " and opens each FILE: a project (.seq), a sound file carrying a project, or an\n"
             "editor's file to import. When the program runs already, this launch hands the files\n"
             "to it and ends.\n"
             "\n"
             "  -h, --help     print this help and exit\n"
             "      --version  print the version and exit\n"
             "      --         every later argument is a file\n";
#ifndef NDEBUG
    usage += "      --dev ACTION  (debug builds) purge-prefs resets the preferences before the start;\n"
             "                    test1 ... test5 run the active document's command tests;\n"
             "                    server-test opens the store-server test window\n";
#endif
    usage += "\n"
             "The program needs an X display (DISPLAY). Without one, tools/run.sh --xvfb runs it\n"
             "under a private X server.\n"
             "Environment: TW_COMMON_FOLDER (the common folder), TW_AUDIO_DEVICE (an audio device\n"
             "type, such as Virtual), TW_NO_MESSAGE_BOXES=1 (what a box would say goes to the log).\n";
    return usage;
}

std::string SProgramOptions::VersionLine()
{
    return std::string("tunewright (") + QVRApp::kApplicationName + ") " + QVRApp::kApplicationVersion;
}
