// The plain driver of a fuzz target: runs the target once over every file of the folders (or
// the files) it is given, in name order, so that the normal build replays the corpus and every
// input that once failed. A folder that does not exist is skipped (a target may have no
// regressions yet); no input at all is an error. In a sanitised build a single allocation
// beyond the fuzzer's memory limit (tools/fuzz.sh: 512 MB) ends the replay as it ends a fuzzing
// run, so an input that once blew the memory up stays mended too.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
/** A target's own end of the replay, after the last input (the toolkit shut down, say). */
extern "C" __attribute__((weak)) void TwReplayFinished();
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));

namespace
{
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
    if (__sanitizer_install_malloc_and_free_hooks != nullptr)
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i)
    {
        for (const auto& input : InputsOf(argv[i]))
        {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
            std::vector<uint8_t> copy(bytes.begin(), bytes.end());
            LLVMFuzzerTestOneInput(copy.data(), copy.size());
            ++count;
        }
    }
    std::fprintf(stderr, "replay: %zu inputs\n", count);
    if (TwReplayFinished != nullptr)
        TwReplayFinished();
    return count == 0 ? 1 : 0;
}
