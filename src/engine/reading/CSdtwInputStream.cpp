/*
 * Presents a library sound file as a plain WAV stream by patching its opening bytes as they are
 * read; positions and lengths stay those of the source.
 */
#include "engine/reading/CSdtwInputStream.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr char kRiff[4] = {'R', 'I', 'F', 'F'};
}

CSdtwInputStream::CSdtwInputStream(std::unique_ptr<juce::InputStream> source) : m_source(std::move(source)) {}

bool CSdtwInputStream::startsWithMagic(juce::InputStream& stream)
{
    char head[4] = {};
    const bool found = stream.setPosition(0) && stream.read(head, 4) == 4 && std::memcmp(head, kMagic, 4) == 0;
    stream.setPosition(0);
    return found;
}

int CSdtwInputStream::read(void* destination, int maxBytes)
{
    // Taken before the read moves it: four bytes read from position 2 have only their first two
    // replaced, both by 'F'.
    const juce::int64 at = m_source->getPosition();
    const int got = m_source->read(destination, maxBytes);
    // Only the bytes of the magic that fall into this read are replaced.
    for (juce::int64 i = std::max<juce::int64>(at, 0); i < 4 && i < at + got; ++i)
        static_cast<char*>(destination)[i - at] = kRiff[i];
    return got;
}
