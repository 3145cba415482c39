// RIFF (WAVE) and AIFF files the export appends chunks to: opened, their chunks read by id, a
// chunk and an XMP packet appended, closed (the form size written back) and read again.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "FuzzText.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/chunks/SXMPTrack.h"
#include "foundation/files/SFileSpec.h"
#include "foundation/types/SDataBlock.h"

namespace
{
const char16_t* const kIds[] = {u"fmt ", u"data", u"COMM", u"SSND", u"cue ", u"LIST", u"_PMX", u"APPL", u"tw  "};

/** The packet the export writes: made once, it is not outside input. */
const std::string& Packet()
{
    static const std::string packet = [] {
        SXMPTrack track(48000);
        track.AddMarker(1.5, "Verse");
        std::string made;
        track.GenerateXMP(made);
        return made;
    }();
    return packet;
}

void ReadAll(SChunkFile& file)
{
    for (const char16_t* id : kIds)
    {
        SDataBlock block;
        file.ReadChunk(SString(id), block);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("sound.wav", data, size);
    const SFileSpec spec(fuzz::Utf8(path.string()));
    {
        SChunkFile file;
        if (!file.Open(kFilePermRead, spec))
            return 0;
        ReadAll(file);
        file.Close();
    }
    {
        SChunkFile file;
        if (!file.Open(kFilePermReadWrite, spec))
            return 0;
        file.GetFileSize();
        ReadAll(file);
        const SDataBlock odd("abc", 3);
        file.WriteChunk(SString(u"tw  "), odd);
        file.WriteXMPChunk(SDataBlock(Packet().data(), static_cast<unsigned long>(Packet().size())));
        file.Close();
    }
    SChunkFile again;
    if (again.Open(kFilePermRead, spec))
        ReadAll(again);
    return 0;
}
