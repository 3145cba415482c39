// Ogg Vorbis files bought in the store, decoded to WAV at each output rate.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/files/SFileSpec.h"
#include "media/ogg/SOggCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the output rate; the rest is the file.
    const int quality = 1 + data[0] % 3;
    const auto source = fuzz::WriteScratchFile("bought.ogg", data + 1, size - 1);
    const SFileSpec destination(fuzz::Utf8((fuzz::ScratchFolder() / "bought.wav").string()));
    SOggCodec::DecodeFile(quality, SFileSpec(fuzz::Utf8(source.string())), destination, nullptr);
    return 0;
}
