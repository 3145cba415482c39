#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/text/SString.h"
#include "media/movie/STimeScalerMixin.h"
#include "media/movie/SUserData.h"

class SMovie;

/** One track of a movie: its media type and its own user data; times at the movie's time scale. */
class STrack : public STimeScalerMixin, public SUserDataMixin
{
public:
    /** The track of the movie at the index (from 0). */
    STrack(std::shared_ptr<const SMovie> movie, std::size_t index);
    ~STrack() override;

    /** The movie's time scale. */
    long GetTimeScale() const override;
    /** The track's own user data. */
    const SUserData* TheUserData() const override;
    /** A description: "STrack - '<media type>'". */
    virtual SString LogObject() const;

    /** The four-character type of the track's media ('soun', 'vide', …); 0 when unknown. */
    uint32_t GetMediaType() const;
    /** Time values per second of the track's media; 0 when unknown. */
    long GetMediaTimeScale() const;

private:
    std::shared_ptr<const SMovie> m_pMovie;
    std::size_t m_Index;
};
