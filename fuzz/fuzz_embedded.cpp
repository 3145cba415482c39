// Projects embedded in exported sound files: the input is the text of the project chunk of a
// small, well-formed WAVE or AIFF file (the first byte chooses which), opened as a project the
// way a sound file dropped on the program is. The containers themselves are the chunks target's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzProject.h"

namespace
{
void Put32(std::string& out, std::uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(bigEndian ? value >> (24 - 8 * i) : value >> (8 * i)));
}

void Put16(std::string& out, std::uint16_t value, bool bigEndian)
{
    out.push_back(static_cast<char>(bigEndian ? value >> 8 : value));
    out.push_back(static_cast<char>(bigEndian ? value : value >> 8));
}

/** One chunk: id, size, data and the pad byte of an odd size. */
void Chunk(std::string& out, const char* id, const std::string& data, bool bigEndian)
{
    out.append(id, 4);
    Put32(out, static_cast<std::uint32_t>(data.size()), bigEndian);
    out += data;
    if (data.size() % 2 != 0)
        out.push_back('\0');
}

/** A mono 16-bit file of four silent frames, followed by the project chunk. */
std::string SoundFile(bool aiff, const std::string& project)
{
    std::string body;
    if (aiff)
    {
        std::string common;
        Put16(common, 1, true);
        Put32(common, 4, true);
        Put16(common, 16, true);
        // 48000 as an 80-bit extended number.
        common += std::string("\x40\x0E\xBB\x80\x00\x00\x00\x00\x00\x00", 10);
        Chunk(body, "COMM", common, true);
        Chunk(body, "SSND", std::string(8 + 8, '\0'), true);
    }
    else
    {
        std::string format;
        Put16(format, 1, false);
        Put16(format, 1, false);
        Put32(format, 48000, false);
        Put32(format, 96000, false);
        Put16(format, 2, false);
        Put16(format, 16, false);
        Chunk(body, "fmt ", format, false);
        Chunk(body, "data", std::string(8, '\0'), false);
    }
    Chunk(body, "QVR4", project, aiff);
    std::string file(aiff ? "FORM" : "RIFF");
    Put32(file, static_cast<std::uint32_t>(body.size() + 4), aiff);
    file += aiff ? "AIFF" : "WAVE";
    return file + body;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool aiff = (data[0] & 1) != 0;
    const std::string file = SoundFile(aiff, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const auto path = fuzz::WriteScratchFile(aiff ? "export.aiff" : "export.wav",
                                             reinterpret_cast<const uint8_t*>(file.data()), file.size());
    fuzz::OpenProject(path, 0);
    return 0;
}
