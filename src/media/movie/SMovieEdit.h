#pragma once
// One movie opened from a file, as the legacy project reader and the sound-file conversion
// see it.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/time/STime.h"
#include "media/movie/STimeScalerMixin.h"
#include "media/movie/STrack.h"
#include "media/movie/SUserData.h"

class SFileSpec;
class SMovie;

/**
    A movie read from a file (SMovie): its length, its tracks and its user data, with times at
    a time scale of 44100 once it is set. The movie is read whole when it opens; no file stays
    open. Playing, editing and exporting movies are not done here: the video player plays the
    reference video, and sound conversions go through FFmpeg.

    Main thread only. The movies opened and not yet disposed of are counted
    (SQuickTime::IncrementMovieCount).
*/
class SMovieEdit : public STimeScalerMixin, public SUserDataMixin
{
public:
    /** The time scale a movie takes when it is set. */
    static constexpr long kTimeScale = 44100;
    /** The last error of Open. */
    inline static int m_err = 0;

    SMovieEdit() = default;
    SMovieEdit(const SMovieEdit&) = delete;
    SMovieEdit& operator=(const SMovieEdit&) = delete;
    /** Disposes of the movie. */
    ~SMovieEdit() override;

    /**
        Opens the movie of a file: -43 when the file does not exist, else the error of reading it
        (SMovie::Read), 0 on success. The flag is kept for callers: a movie here is only read.
    */
    int Open(const SFileSpec& file, bool active = false);
    /** Forgets the movie (uncounting it when owned). */
    virtual void Dispose();
    /** Disposes of the old movie and takes this one, setting its time scale to 44100; then MovieChanged. */
    virtual void SetMovie(std::shared_ptr<SMovie> movie, bool owns);
    /** Called after the movie changed; does nothing here. */
    virtual void MovieChanged() {}

    /** The movie's time scale; 0 without a movie. */
    long GetTimeScale() const override;
    /** The movie's user data; null without a movie. */
    const SUserData* TheUserData() const override;

    const std::shared_ptr<SMovie>& GetMovie() const { return m_pMovie; }
    bool HasMovie() const { return m_pMovie != nullptr; }
    /** The movie's length in seconds; 0 without a movie. */
    STime GetLength() const;

    /**
        The next track after *position (from the first when position is null or *position is
        0) whose media type is mediaType (any for 0); *position becomes its number (from 1).
        Null, and *position 0, when no such track follows.
    */
    STrack* GetNextTrack(long* position, uint32_t mediaType);
    /** The number of tracks of the media type (all for 0). */
    long NumTracks(uint32_t mediaType) const;

private:
    std::shared_ptr<SMovie> m_pMovie;
    bool m_bOwnsMovie = false;
    std::vector<std::unique_ptr<STrack>> m_Tracks;
};
