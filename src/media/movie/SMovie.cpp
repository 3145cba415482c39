#include "media/movie/SMovie.h"

#include <algorithm>
#include <filesystem>

#include "foundation/files/SFileSpec.h"
#include "media/movie/SBoxReader.h"
#include "media/movie/SByteOrder.h"
#include "platform/files/FolderTypes.h"

using platform::FourCC;

namespace
{
// Headers are small; anything larger is damage.
constexpr uint64_t kMaxHeaderSize = 4096;

// The types that open a box file at its top level: a file whose first box has none of them
// is no box file, and goes to FFmpeg.
bool IsTopLevelType(uint32_t type)
{
    for (uint32_t known : {FourCC("ftyp"), FourCC("moov"), FourCC("mdat"), FourCC("free"), FourCC("skip"),
                           FourCC("wide"), FourCC("pnot"), FourCC("uuid"), FourCC("moof"), FourCC("mfra"),
                           FourCC("meta"), FourCC("pdin"), FourCC("styp"), FourCC("sidx")})
        if (type == known)
            return true;
    return false;
}

// The time scale and duration of a movie or media header ('mvhd', 'mdhd'): version 0 keeps
// 32-bit times, version 1 64-bit ones, both after the version and flags word.
int ReadTimeHeader(const SBoxReader& reader, const SBox& box, long& timeScale, double& seconds)
{
    std::vector<unsigned char> data;
    if (reader.ReadData(box, data, kMaxHeaderSize) != 0)
        return SMovie::kInvalidMovie;
    const bool wide = !data.empty() && data[0] == 1;
    const std::size_t need = wide ? 32 : 20;
    if (data.size() < need)
        return SMovie::kInvalidMovie;
    const unsigned char* at = data.data() + (wide ? 20 : 12);
    timeScale = static_cast<long>(bigendian::Get32(at));
    const uint64_t duration = wide ? bigendian::Get64(at + 4) : bigendian::Get32(at + 4);
    const bool unknown = wide ? duration == UINT64_MAX : duration == UINT32_MAX;
    seconds = timeScale > 0 && !unknown ? static_cast<double>(duration) / static_cast<double>(timeScale) : 0.0;
    return SMovie::kNoErr;
}

// The media type of a track: the handler subtype of its media's 'hdlr'.
int ReadHandlerType(const SBoxReader& reader, const SBox& box, uint32_t& type)
{
    std::vector<unsigned char> data;
    if (reader.ReadData(box, data, kMaxHeaderSize) != 0 || data.size() < 12)
        return SMovie::kInvalidMovie;
    type = bigendian::Get32(data.data() + 8);
    return SMovie::kNoErr;
}

int ReadTrack(const SBoxReader& reader, const SBox& trak, STrackInfo& track)
{
    std::vector<SBox> children;
    if (reader.ReadChildren(trak, children) != 0)
        return SMovie::kInvalidMovie;
    if (const SBox* udta = SBoxReader::Find(children, FourCC("udta")))
        if (SUserData::Read(reader, *udta, track.userData) != 0)
            return SMovie::kInvalidMovie;
    const SBox* mdia = SBoxReader::Find(children, FourCC("mdia"));
    if (mdia == nullptr)
        return SMovie::kNoErr; // a track without media: of no type
    std::vector<SBox> media;
    if (reader.ReadChildren(*mdia, media) != 0)
        return SMovie::kInvalidMovie;
    if (const SBox* mdhd = SBoxReader::Find(media, FourCC("mdhd")))
        if (ReadTimeHeader(reader, *mdhd, track.mediaTimeScale, track.durationSeconds) != 0)
            return SMovie::kInvalidMovie;
    if (const SBox* hdlr = SBoxReader::Find(media, FourCC("hdlr")))
        if (ReadHandlerType(reader, *hdlr, track.mediaType) != 0)
            return SMovie::kInvalidMovie;
    return SMovie::kNoErr;
}
} // namespace

int SMovie::Read(const SFileSpec& file, std::shared_ptr<SMovie>& movie)
{
    movie.reset();
    if (!file.IsValid() || !file.IsLocal() || !file.Exists() || !file.IsFile())
        return kFileNotFound;
    const std::string path = file.GetNativePath();
    // A FIFO, socket or device is there but holds no movie: it is never opened (the box source
    // and FFmpeg's reader would wait on it for ever).
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status))
        return kNoMovieFound;
    {
        const SFileBoxSource source(path);
        if (!source.IsOpen())
            return kFileNotFound;
        const int error = ReadBoxes(source, movie);
        if (error != kNoMovieFound)
            return error;
    }
    return ReadMedia(path, movie);
}

int SMovie::ReadBoxes(const SBoxSource& source, std::shared_ptr<SMovie>& movie)
{
    movie.reset();
    const SBoxReader reader(source);
    std::vector<SBox> top;
    const int walk = reader.ReadTopLevel(top);
    const SBox* moov = SBoxReader::Find(top, FourCC("moov"));
    if (moov == nullptr)
    {
        // Damage after a box of a movie file's own kinds is a damaged movie; a file that does
        // not begin like one is another kind of file.
        unsigned char first[8];
        const bool boxFile = (!top.empty() && IsTopLevelType(top.front().type)) ||
                             (source.Read(0, first, sizeof first) && IsTopLevelType(bigendian::Get32(first + 4)));
        return walk != 0 && boxFile ? kInvalidMovie : kNoMovieFound;
    }
    // A movie box read whole stays good even when something after it is damaged.
    std::vector<SBox> children;
    if (reader.ReadChildren(*moov, children) != 0)
        return kInvalidMovie;
    auto result = std::make_shared<SMovie>();
    result->m_bMovieBox = true;
    const SBox* mvhd = SBoxReader::Find(children, FourCC("mvhd"));
    if (mvhd == nullptr || ReadTimeHeader(reader, *mvhd, result->m_TimeScale, result->m_DurationSeconds) != 0)
        return kInvalidMovie;
    for (const SBox& box : children)
    {
        if (box.type == FourCC("udta"))
        {
            // The movie's user data: items of every 'udta' box, in file order.
            SUserData more;
            if (SUserData::Read(reader, box, more) != 0)
                return kInvalidMovie;
            for (const SUserDataItem& item : more.Items())
                result->m_UserData.Add(item);
        }
        else if (box.type == FourCC("trak"))
        {
            STrackInfo track;
            if (ReadTrack(reader, box, track) != 0)
                return kInvalidMovie;
            result->m_Tracks.push_back(std::move(track));
        }
    }
    movie = std::move(result);
    return kNoErr;
}
