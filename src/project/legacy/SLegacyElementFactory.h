#pragma once

#include <memory>

#include "sequence/sound/SSoundFileMap.h"

class SMovieEdit;
class SSeqTrackEdit;
class SUserDataMixin;
class SAtomContainer;

/**
    The elements of a legacy movie-based project: the 'seqL' item of the movie's user data, one
    'list' atom per element, made by kind ('Etyp') and restored by the element factory. The
    element factory sits beneath the movie layer, so the walk over the movie's atoms is here.
*/
class SLegacyElementFactory
{
public:
    /**
        A new element track (usage Audio) with the elements of 'seqL', each at its own start;
        atoms of a kind this program does not build are skipped. Null when the movie has no
        'seqL' item, or when the item is no well-formed atom container (error then receives its
        code; else 0).
    */
    static std::unique_ptr<SSeqTrackEdit> CreateSequenceFromMovieQVR3_static(const SMovieEdit& movie,
                                                                             const SSoundFileMap& files,
                                                                             int* error = nullptr);

    /**
        The container of the movie's first user-data item of the type: 0 with the container, 0
        with none when there is no such item, or the container error of an item that is no
        well-formed atom container.
    */
    static int RetrieveItem(const SUserDataMixin& movie, std::uint32_t type, std::shared_ptr<SAtomContainer>& out);
};
