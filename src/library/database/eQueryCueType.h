#pragma once

/** A criterion of the music search: what the one or two values of a category select. */
enum eQueryCueType : long
{
    eQueryUnset = 0,             ///< no category chosen
    eQueryInstrument = 1,        ///< the cue carries the keyword (an instrument)
    eQueryIntensity = 2,         ///< `Intensity` between the two values
    eQueryTempo = 3,             ///< `Tempo2` between the two values
    eQueryKeyword = 4,           ///< the cue carries the keyword (a key or a style)
    eQueryStyle = 5,             ///< the cue carries the keyword (a style or effect type)
    eQueryLibrary = 6,           ///< the cue is in the library
    eQueryComposer = 7,          ///< the cue has the contributor
    eQueryFavoritesAndNotes = 8, ///< 1: the user's favourites; 2: cues with the user's notes
    eQueryReleaseDate = 9,       ///< 1 to 4: the library was released within 1, 3, 6 or 12 months
    eQueryCueID = 10,            ///< the cue of that id
    eQueryNone = 11,             ///< no criterion
    eQueryAlbumSeries = 12,      ///< the cue carries the keyword (an album series)
    eQueryProjectType = 13       ///< the cue carries the keyword (a project type)
};

/** One value of a search scope: which cues a search may find. */
enum eQueryScopeValue : long
{
    eQueryScopeOwned = 1,        ///< cues the user owns
    eQueryScopeStore = 2,        ///< cues the user does not own
    eQueryScopeMultiLayer = 3,   ///< multi-layer music
    eQueryScopeSingleLayer = 4,  ///< single-layer music
    eQueryScopeSoundEffects = 5, ///< sound effects
    eQueryScopeConsumer = 9      ///< only cues of the consumer catalogue
};
