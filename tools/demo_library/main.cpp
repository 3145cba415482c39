// make_demo_library [--small] <folder>: writes the full demo (its music libraries and hit files),
// or with --small the small one the tests use, into a folder, in the layout of a library
// location ("Libraries", "Sound Files", "Encoding", ...).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "demo_library/SDemoLibrary.h"

namespace
{
// The text goes to stdout when asked for and to stderr after a bad command line. Its exit statuses
// are the three constants below, so the two change together.
const char* const kUsage =
    "Usage: make_demo_library [--small] [--] FOLDER\n"
    "Writes the full demo library into FOLDER, in the layout of a library location: its music\n"
    "libraries (catalogue databases, blocking files, stereo sound files) and a set of hit files,\n"
    "about 245 MB. FOLDER is made when missing; the files of an earlier run are replaced.\n"
    "Options:\n"
    "  -h, --help   prints this and ends\n"
    "  --small      writes the small demo the tests use instead (three libraries of short cues)\n"
    "  --           ends the options: a FOLDER that begins with \"-\" follows\n"
    "Exit status: 0 written, 1 something could not be written, 2 bad command line.\n";

constexpr int kWritten = 0;
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// Prints the problem and then the whole usage to stderr. It returns the status, so main can report
// and leave in one statement.
int BadCommandLine(const std::string& problem)
{
    std::fprintf(stderr, "make_demo_library: %s\n%s", problem.c_str(), kUsage);
    return kBadCommandLine;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> folders;
    // True until "--" is met; after that each word is a folder, even "--small". So "-- -demo"
    // names the folder "-demo", while "-demo" alone is an unknown option. A lone "-" counts as a
    // folder either way.
    bool options = true;
    bool small = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        if (options && word == "--")
            options = false;
        else if (options && (word == "--help" || word == "-h"))
        {
            // Help ends the run as soon as it is reached, so a bad option before it is still
            // reported as an error, and one after it is not.
            std::fputs(kUsage, stdout);
            return kWritten;
        }
        else if (options && word == "--small")
            small = true;
        else if (options && word.size() > 1 && word[0] == '-')
            return BadCommandLine("unknown option " + word);
        else
            folders.push_back(word);
    }
    if (folders.empty())
        return BadCommandLine("no folder given");
    if (folders.size() > 1)
        return BadCommandLine("one folder only");
    // An empty argument, such as a quoted shell variable that is unset, is still one entry in the
    // list, so the two size checks let it through.
    if (folders.front().empty())
        return BadCommandLine("the folder's name is empty");

    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(folders.front(), ignored);

    SString error;
    SDemoLibrarySummary summary;
    // Progress lines go to stdout as they come. The error text is used only on failure and the
    // summary only on success.
    const bool made = SDemoLibrary::Make(SFileSpec::FromNativePath(folder.string(), true), error, &summary,
                                         [](const SString& line) { std::printf("%s\n", Utf8(line).c_str()); },
                                         small ? eDemoSet::kSmall : eDemoSet::kFull);
    if (!made)
    {
        std::fprintf(stderr, "make_demo_library: %s\n", Utf8(error).c_str());
        return kFailed;
    }
    // Megabytes are decimal here: 245300000 bytes print as 245.3 MB.
    std::printf("%ld libraries, %ld cues, %ld sound files, %ld hit files, %.1f MB in %s\n", summary.libraries,
                summary.cues, summary.soundFiles, summary.hitFiles, static_cast<double>(summary.bytes) / 1e6,
                folder.string().c_str());
    return kWritten;
}
