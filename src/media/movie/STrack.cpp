/*
 * Presents one entry of a movie's track list, looked up by index on each call, so no track data is
 * copied here. The shared pointer keeps the movie alive as long as the track object.
 */
#include "media/movie/STrack.h"

#include <string>

#include "media/movie/SMovie.h"

STrack::STrack(std::shared_ptr<const SMovie> movie, std::size_t index) : m_pMovie(std::move(movie)), m_Index(index) {}

STrack::~STrack() = default;

long STrack::GetTimeScale() const
{
    return m_pMovie->GetTimeScale();
}

const SUserData* STrack::TheUserData() const
{
    return &m_pMovie->GetTracks()[m_Index].userData;
}

uint32_t STrack::GetMediaType() const
{
    return m_pMovie->GetTracks()[m_Index].mediaType;
}

long STrack::GetMediaTimeScale() const
{
    return m_pMovie->GetTracks()[m_Index].mediaTimeScale;
}

SString STrack::LogObject() const
{
    const uint32_t type = GetMediaType();
    std::u16string text = u"STrack - '";
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = static_cast<char16_t>((type >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : u'?';
    }
    text += u"'";
    return SString(std::move(text));
}
