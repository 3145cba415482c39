/*
 * Turns the user data of a legacy movie into an element track. The container is fetched first,
 * then each atom in it is read through a value adapter, created by its kind, restored and added. A
 * failed fetch and an absent item both give no track, and only the error code tells them apart.
 */
#include "project/legacy/SLegacyElementFactory.h"

#include "media/movie/SAtomContainer.h"
#include "media/movie/SMovieEdit.h"
#include "project/legacy/SAtomArray2.h"
#include "project/legacy/SLegacyAtomParams.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
constexpr std::uint32_t kSequenceItem = SLegacyAtomValues::Code("seqL");
constexpr std::uint32_t kListType = SLegacyAtomValues::Code("list");
constexpr std::uint32_t kTypeValue = SLegacyAtomValues::Code("Etyp");
} // namespace

int SLegacyElementFactory::RetrieveItem(const SUserDataMixin& movie, std::uint32_t type,
                                        std::shared_ptr<SAtomContainer>& out)
{
    int error = 0;
    out = movie.RetrieveContainer(type, &error);
    if (out != nullptr || error == SUserDataMixin::kUserDataItemNotFound)
        return 0;
    // No container and no error code still counts as malformed, so 0 with a null container can
    // only mean that the item is absent.
    return error != 0 ? error : SAtomContainer::kInvalidAtomContainerErr;
}

std::unique_ptr<SSeqTrackEdit> SLegacyElementFactory::CreateSequenceFromMovieQVR3_static(const SMovieEdit& movie,
                                                                                         const SSoundFileMap& files,
                                                                                         int* error)
{
    std::shared_ptr<SAtomContainer> container;
    const int code = RetrieveItem(movie, kSequenceItem, container);
    if (error != nullptr)
        *error = code;
    if (container == nullptr)
        return nullptr;

    auto track = std::make_unique<SSeqTrackEdit>(SSeqTrackBase::eUsageAudio);
    SAtomArray2 list(kListType);
    list.SetContainer(container, true);
    for (SAtomParams* atom = list.Next(); atom != nullptr; atom = list.Next())
    {
        const SLegacyAtomParams values(*atom);
        const SElementPtr element = SElementFactory::Create_static(values.GetLong(kTypeValue));
        if (element == nullptr)
            continue;
        // The restore comes first because the element's own start is then used to place it.
        SElementFactory::RestoreFromQVR3Atom_static(element, values, files);
        track->AddElement(element, element->GetStart());
    }
    return track;
}
