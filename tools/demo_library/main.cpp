// make_demo_library <folder>: writes the full demo (its music libraries and hit files) into a
// folder, in the layout of a library location ("Libraries", "Sound Files", "Encoding", ...).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "demo_library/SDemoLibrary.h"

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0')
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argc > 0 ? argv[0] : "make_demo_library");
        return 2;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], ignored);

    SString error;
    SDemoLibrarySummary summary;
    const bool made = SDemoLibrary::Make(SFileSpec::FromNativePath(folder.string(), true), error, &summary,
                                         [](const SString& line) { std::printf("%s\n", Utf8(line).c_str()); },
                                         eDemoSet::kFull);
    if (!made)
    {
        std::fprintf(stderr, "make_demo_library: %s\n", Utf8(error).c_str());
        return 1;
    }
    std::printf("%ld libraries, %ld cues, %ld sound files, %ld hit files, %.1f MB in %s\n", summary.libraries,
                summary.cues, summary.soundFiles, summary.hitFiles, static_cast<double>(summary.bytes) / 1e6,
                folder.string().c_str());
    return 0;
}
