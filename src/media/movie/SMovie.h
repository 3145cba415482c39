#pragma once
// What the movie layer knows of a movie file: its time scale and length, its tracks and the
// user data of the movie and of each track.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/movie/SUserData.h"

class SBoxSource;
class SFileSpec;

/** One track of a movie: the four-character type of its media ('soun', 'vide', …). */
struct STrackInfo
{
    uint32_t mediaType = 0;
    long mediaTimeScale = 0;    ///< time values per second of the media (the sample rate of sound)
    double durationSeconds = 0; ///< the media's length
    SUserData userData;         ///< the track's own user data
};

/**
    A movie read from a file. QuickTime and ISO base media files (a 'moov' box) are read with
    the box reader: the header 'mvhd', each track's media header 'mdhd' and handler 'hdlr', and
    the 'udta' user data of the movie and the tracks; nothing of the media itself is read.
    Other media files (WAV, AIFF, MP3, Ogg, …) are opened with FFmpeg, each stream becoming a
    track, and have no user data. Only plain local files are opened.
*/
class SMovie
{
public:
    /** The error codes of reading. */
    enum eError : int
    {
        kNoErr = 0,
        kFileNotFound = -43,
        kInvalidMovie = -2010,  ///< the box structure is damaged (a size that does not fit)
        kNoMovieFound = -2048,  ///< neither a movie nor a media file FFmpeg can read
    };

    /** Reads the file: the box reader when it holds a movie box, else FFmpeg. */
    static int Read(const SFileSpec& file, std::shared_ptr<SMovie>& movie);
    /**
        Reads a movie from the boxes of a source: kNoMovieFound when the source has no 'moov'
        box at its top level (and is no damaged box file), kInvalidMovie for damage.
    */
    static int ReadBoxes(const SBoxSource& source, std::shared_ptr<SMovie>& movie);
    /** Reads a media file with FFmpeg; kNoMovieFound when FFmpeg cannot read it or finds no stream. */
    static int ReadMedia(const std::string& path, std::shared_ptr<SMovie>& movie);

    /** Time values per second of the movie. */
    long GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(long timeScale) { m_TimeScale = timeScale; }
    /** The movie's length in seconds. */
    double GetDurationSeconds() const { return m_DurationSeconds; }
    const SUserData& GetUserData() const { return m_UserData; }
    const std::vector<STrackInfo>& GetTracks() const { return m_Tracks; }
    /** Whether the movie came from a movie box (else from FFmpeg). */
    bool HasMovieBox() const { return m_bMovieBox; }

private:
    long m_TimeScale = 0;
    double m_DurationSeconds = 0;
    SUserData m_UserData;
    std::vector<STrackInfo> m_Tracks;
    bool m_bMovieBox = false;
};
