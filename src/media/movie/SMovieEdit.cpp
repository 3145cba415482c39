/*
 * Holds one opened movie together with a track object for each of its tracks. Open reads the file
 * and hands the result to SetMovie, which drops the previous movie, counts the new one if owned
 * and builds the tracks. Dispose undoes this, and the other methods answer from what is held, or
 * with zero or null when nothing is.
 */
#include "media/movie/SMovieEdit.h"

#include "foundation/files/SFileSpec.h"
#include "media/movie/SMovie.h"
#include "media/movie/SQuickTime.h"

SMovieEdit::~SMovieEdit()
{
    SMovieEdit::Dispose();
}

int SMovieEdit::Open(const SFileSpec& file, bool)
{
    std::shared_ptr<SMovie> movie;
    const int error = SMovie::Read(file, movie);
    m_err = error;
    // A failed read returns before SetMovie, so the movie held until now stays in place.
    if (error != SMovie::kNoErr)
        return error;
    SetMovie(std::move(movie), true);
    return 0;
}

void SMovieEdit::Dispose()
{
    // Only an owned movie was counted. Clearing the flag below makes a second Dispose, such as the
    // destructor's, harmless to the count.
    if (m_pMovie && m_bOwnsMovie)
        SQuickTime::DecrementMovieCount();
    m_Tracks.clear();
    m_pMovie.reset();
    m_bOwnsMovie = false;
}

void SMovieEdit::SetMovie(std::shared_ptr<SMovie> movie, bool owns)
{
    Dispose();
    m_pMovie = std::move(movie);
    if (!m_pMovie)
        return;
    m_bOwnsMovie = owns;
    if (owns)
        SQuickTime::IncrementMovieCount();
    m_pMovie->SetTimeScale(kTimeScale);
    for (std::size_t i = 0; i < m_pMovie->GetTracks().size(); ++i)
        m_Tracks.push_back(std::make_unique<STrack>(m_pMovie, i));
    MovieChanged();
}

long SMovieEdit::GetTimeScale() const
{
    return m_pMovie ? m_pMovie->GetTimeScale() : 0;
}

const SUserData* SMovieEdit::TheUserData() const
{
    return m_pMovie ? &m_pMovie->GetUserData() : nullptr;
}

STime SMovieEdit::GetLength() const
{
    return m_pMovie ? STime(m_pMovie->GetDurationSeconds()) : STime(0.0);
}

STrack* SMovieEdit::GetNextTrack(long* position, uint32_t mediaType)
{
    // The stored number counts from 1, so it is also the index of the following track: after a
    // match at index 0 it is 1, and the next search starts at index 1.
    const long after = position != nullptr && *position > 0 ? *position : 0;
    for (std::size_t i = static_cast<std::size_t>(after); i < m_Tracks.size(); ++i)
        if (mediaType == 0 || m_Tracks[i]->GetMediaType() == mediaType)
        {
            if (position != nullptr)
                *position = static_cast<long>(i + 1);
            return m_Tracks[i].get();
        }
    // Back at 0, the next call starts again from the first track.
    if (position != nullptr)
        *position = 0;
    return nullptr;
}

long SMovieEdit::NumTracks(uint32_t mediaType) const
{
    long count = 0;
    for (const auto& track : m_Tracks)
        if (mediaType == 0 || track->GetMediaType() == mediaType)
            ++count;
    return count;
}
