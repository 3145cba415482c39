// make_demo_library [--small] <folder>: writes the full demo (its music libraries and hit files),
// or with --small the small one the tests use, into a folder, in the layout of a library
// location ("Libraries", "Sound Files", "Encoding", ...).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "demo_library/SDemoLibrary.h"

int main(int argc, char** argv)
{
    const bool small = argc == 3 && std::string(argv[1]) == "--small";
    const char* target = argc == 2 ? argv[1] : small ? argv[2] : nullptr;
    if (target == nullptr || target[0] == '\0')
    {
        std::fprintf(stderr, "usage: %s [--small] <folder>\n", argc > 0 ? argv[0] : "make_demo_library");
        return 2;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::absolute(target, ignored);

    SString error;
    SDemoLibrarySummary summary;
    const bool made = SDemoLibrary::Make(SFileSpec::FromNativePath(folder.string(), true), error, &summary,
                                         [](const SString& line) { std::printf("%s\n", Utf8(line).c_str()); },
                                         small ? eDemoSet::kSmall : eDemoSet::kFull);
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
