#pragma once
// Big-endian numbers of the movie formats (boxes, atom containers, alias records), read from
// and written to byte buffers. Callers check that the bytes are there first.

#include <cstdint>
#include <vector>

namespace bigendian
{
inline uint16_t Get16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t Get32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

inline uint64_t Get64(const unsigned char* p)
{
    return static_cast<uint64_t>(Get32(p)) << 32 | Get32(p + 4);
}

inline void Put16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void Put32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void Append16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

inline void Append32(std::vector<unsigned char>& out, uint32_t v)
{
    Append16(out, static_cast<uint16_t>(v >> 16));
    Append16(out, static_cast<uint16_t>(v));
}
} // namespace bigendian
