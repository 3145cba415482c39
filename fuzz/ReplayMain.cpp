// The plain driver of the fuzz targets: runs the target its first argument names once over every
// file of the folders (or the files) it is given next, in name order, so that the normal build
// replays the corpus and every input that once failed. Every target is linked into this one
// program with its entry points renamed after it (fuzz/CMakeLists.txt lists them in
// replay_targets.inc). A folder that does not exist is skipped (a target may have no regressions
// yet); no input at all, or a target that is not linked in, is an error. In a sanitised build a
// single allocation beyond the fuzzer's memory limit (tools/fuzz.sh: 512 MB) ends the replay as it
// ends a fuzzing run, so an input that once blew the memory up stays mended too.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// A target's entry points: the input's test, its one-time start and its own end of the replay,
// after the last input (the toolkit shut down, say); the last two only where the target has them.
#define TW_REPLAY_TARGET(name)                                                                 \
    extern "C" int TwFuzzOneInput_##name(const uint8_t* data, std::size_t size);               \
    extern "C" __attribute__((weak)) int TwFuzzInitialize_##name(int* argc, char*** argv);     \
    extern "C" __attribute__((weak)) void TwFuzzFinished_##name();
#include "replay_targets.inc"
#undef TW_REPLAY_TARGET

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace
{
struct ReplayTarget
{
    const char* name;
    int (*testOneInput)(const uint8_t*, std::size_t);
    int (*initialize)(int*, char***);
    void (*finished)();
};

#define TW_REPLAY_TARGET(name) {#name, &TwFuzzOneInput_##name, &TwFuzzInitialize_##name, &TwFuzzFinished_##name},
const ReplayTarget kReplayTargets[] = {
#include "replay_targets.inc"
};
#undef TW_REPLAY_TARGET

/** The fuzzer's limit of one allocation: its memory limit. */
constexpr std::size_t kMallocLimit = std::size_t(512) << 20;

void OnMalloc(const volatile void*, std::size_t size)
{
    if (size <= kMallocLimit)
        return;
    std::fprintf(stderr, "replay: an allocation of %zu bytes, beyond the fuzzer's limit of %zu\n", size, kMallocLimit);
    std::abort();
}

void OnFree(const volatile void*) {}

const ReplayTarget* TargetNamed(const char* name)
{
    for (const ReplayTarget& target : kReplayTargets)
        if (std::strcmp(target.name, name) == 0)
            return &target;
    return nullptr;
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& place)
{
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error))
        inputs.push_back(place);
    else if (std::filesystem::is_directory(place, error))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(place, error))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}
} // namespace

int main(int argc, char** argv)
{
    const ReplayTarget* target = argc > 1 ? TargetNamed(argv[1]) : nullptr;
    if (target == nullptr)
    {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\ntargets:", argv[0]);
        for (const ReplayTarget& known : kReplayTargets)
            std::fprintf(stderr, " %s", known.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    // The target sees the command line it would have as a program of its own.
    argv[1] = argv[0];
    int targetArgc = argc - 1;
    char** targetArgv = argv + 1;
    if (target->initialize != nullptr)
        target->initialize(&targetArgc, &targetArgv);
    std::size_t count = 0;
    for (int i = 1; i < targetArgc; ++i)
    {
        for (const auto& input : InputsOf(targetArgv[i]))
        {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "replay: %s %s (%zu bytes)\n", target->name, input.c_str(), bytes.size());
            std::vector<uint8_t> copy(bytes.begin(), bytes.end());
            target->testOneInput(copy.data(), copy.size());
            ++count;
        }
    }
    std::fprintf(stderr, "replay: %s, %zu inputs\n", target->name, count);
    if (target->finished != nullptr)
        target->finished();
    return count == 0 ? 1 : 0;
}
