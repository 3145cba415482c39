#pragma once

/**
 * The base of the in-memory cue lists that the catalogue fills row by row.
 *
 * The catalogue's cue-list statement hands each row to AddOrUpdateCue as the column texts of
 * the row (UTF-8, null for a missing or NULL column).
 */
class SCueLibraryBase
{
public:
    virtual ~SCueLibraryBase() = default;

    /** The kind of list: 0 here, 1 for the user interface's cue list. */
    virtual int GetLibraryType() const { return 0; }

    /**
     * Adds the row of a cue, or updates the row the list already holds for that cue id.
     * The texts are, in order: cue id, name, intensity, library id, library name, tempo,
     * second tempo, multi-layer, online, owned and favourite flags.
     */
    virtual bool AddOrUpdateCue(const char* id, const char* name, const char* intensity, const char* libraryId,
                                const char* libraryName, const char* tempo, const char* tempo2, const char* isMLM,
                                const char* isOnline, const char* isOwned, const char* isFavorite) = 0;
};
