#pragma once

#include <string>

/** What the generated catalogue's searches look for: ids of words found in many cues. */
struct SearchCatalogueFacts
{
    long cues = 0;
    long libraries = 0;
    long words = 0;
    long contributors = 0;
    long styleWordId = 0;      ///< a common style ("Cinematic")
    long instrumentWordId = 0; ///< a common instrument ("Piano")
};

/**
 * Writes a working library database of `cueCount` generated cues: titles and descriptions
 * built from English music vocabulary, 8 to 20 keywords per cue (instruments, styles, moods,
 * keys, series, project types), one to three composers and a publisher from a pool of
 * contributors, `libraryCount` libraries (some hidden, a fifth owned, released over ten years
 * up to today; the cues spread evenly over them), sound effects, multi-layer music, favourites
 * and notes. The same counts always give the same catalogue.
 */
SearchCatalogueFacts MakeSearchCatalogue(const std::string& path, long cueCount, long libraryCount = 400);
