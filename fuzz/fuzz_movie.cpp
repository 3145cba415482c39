// QuickTime and ISO movies read through the box reader: the movie header, each track's media
// header and handler and the user data of the movie and its tracks, with the project
// containers kept in user data parsed; then the movie read as a legacy project into a project
// document, silently, with every folder of the program in the scratch folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "foundation/types/SResult.h"

#include "media/movie/SBoxReader.h"
#include "media/movie/SMovie.h"
#include "media/movie/SMovieEdit.h"
#include "media/movie/SQuickTime.h"
#include "media/movie/STrack.h"
#include "project/document/SProjectData.h"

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

/** The movie read as a legacy project: files it names are looked for, never asked for. */
void ReadAsLegacyProject(SMovieEdit& movie)
{
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SResult result;
    {
        SProjectData document;
        document.LoadSequenceFromMovie(movie, SFileSpec(), &silent, &result);
        document.Destroy();
    }
    fuzz::ForgetOpenedDocument();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitializeProgramFolders();
    SQuickTime::Initialize_QuickTime(false);
    return 0;
}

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
    ReadAsLegacyProject(edit);
    return 0;
}
