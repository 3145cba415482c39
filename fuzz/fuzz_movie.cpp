// QuickTime and ISO movies read through the box reader: the movie header, each track's media
// header and handler and the user data of the movie and its tracks, with the project
// containers kept in user data parsed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/movie/SBoxReader.h"
#include "media/movie/SMovie.h"
#include "media/movie/SMovieEdit.h"
#include "media/movie/STrack.h"

namespace
{
void ReadUserData(const SUserDataMixin& owner, const SUserData* userData)
{
    if (userData == nullptr)
        return;
    for (const SUserDataItem& item : userData->Items())
    {
        owner.GetUserDataLong(item.type);
        SString text;
        owner.GetUserDataString(text, item.type);
        int error = 0;
        owner.RetrieveContainer(item.type, &error);
    }
}

void ReadBoxTree(const SBoxReader& reader, const SBox& box, int depth)
{
    std::vector<SBox> children;
    if (depth > 8 || reader.ReadChildren(box, children) != 0)
        return;
    for (const SBox& child : children)
    {
        std::vector<unsigned char> data;
        reader.ReadData(child, data, 1 << 16);
        ReadBoxTree(reader, child, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const SMemoryBoxSource source(data, size);
    const SBoxReader reader(source);
    std::vector<SBox> top;
    if (reader.ReadTopLevel(top) == 0)
        for (const SBox& box : top)
            ReadBoxTree(reader, box, 0);

    std::shared_ptr<SMovie> movie;
    if (SMovie::ReadBoxes(source, movie) != SMovie::kNoErr || !movie)
        return 0;
    SMovieEdit edit;
    edit.SetMovie(movie, false);
    edit.GetLength();
    ReadUserData(edit, edit.TheUserData());
    long position = 0;
    while (edit.GetNextTrack(&position, 0) != nullptr && position < 32)
        ;
    for (std::size_t i = 0; i < movie->GetTracks().size() && i < 32; ++i)
    {
        STrack track(movie, i);
        track.GetMediaType();
        track.GetMediaTimeScale();
        track.GetTimeScale();
        track.LogObject();
        ReadUserData(track, track.TheUserData());
    }
    return 0;
}
