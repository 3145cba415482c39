// Purchased files as they arrive enciphered (AES, each 16-byte block on its own, padded with
// 0xFE): deciphered while they download (SFileDownloader with its decipher option, here from a
// file: address) and as a whole file (SFileDecrypt), and the tagged file names they are
// delivered under (SCueInfo::DecryptFileName). The key is a fixed test key.
//
// Both ways of deciphering read the same bytes: when both succeed they must write the same file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/jobs/SCryptoBase.h"
#include "foundation/jobs/SFileDownloader.h"
#include "foundation/types/SDataBlock.h"
#include "library/records/SCueInfo.h"

namespace fs = std::filesystem;

namespace
{
const unsigned char kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

SFileSpec Spec(const fs::path& path)
{
    return SFileSpec(fuzz::Utf8(path.string()));
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Download(const fs::path& source, const fs::path& destination)
{
    SFileDownloader downloader(SFileSpec(fuzz::Utf8("file://" + source.string())), Spec(destination));
    downloader.SetDecipher(true);
    downloader.SetKey(SDataBlock(kKey, 16, 0));
    const bool done = downloader.Open() && downloader.Process();
    downloader.Close();
    return done;
}

bool DecryptFile(const fs::path& source, const fs::path& destination)
{
    SFileDecrypt job(Spec(source), Spec(destination), kKey, 16);
    const bool done = job.Open() && job.Process();
    job.Close();
    return done;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ClearScratchFolder();
    const fs::path source = fuzz::WriteScratchFile("purchase.enc", data, size);
    const fs::path downloaded = fuzz::ScratchFolder() / "downloaded.wav";
    const fs::path deciphered = fuzz::ScratchFolder() / "deciphered.wav";
    const bool fromDownload = Download(source, downloaded);
    const bool fromFile = DecryptFile(source, deciphered);
    if (fromDownload && fromFile && Contents(downloaded) != Contents(deciphered))
        std::abort(); // the two decipherers disagree

    // The start of the input as the tagged name of a delivered file (names are UTF-8).
    const std::string text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
    if (!juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size())))
        return 0;
    const SString name = fuzz::Utf8(text);
    SFileSpec file = Spec(fuzz::ScratchFolder() / "x");
    if (file.SetFileName(name) == 0 && SCueInfo::IsFileEncryptionValid(file))
        SCueInfo::DecryptFileName(file);
    SCueInfo::DecryptFileName(name);
    return 0;
}
