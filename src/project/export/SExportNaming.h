#pragma once

#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

class SElementBase;
class SSeqTrack;
class SSeqTrackBase;
class SSeqTrackEdit;

/**
    The names the program proposes for exported files: the single-file suggestion, the file of
    a track or layer, the file of a block (through the user's template) and of a timeline clip,
    and the strict-naming prefix of the catalogue cue a file holds.

    Every suggested name is cleaned up: "." becomes "_" (no name carries an extension until
    the export adds one), "\", "/" and ":" become "-", and the name is cut to fit the file
    system's 255 bytes with room left for an extension and a "(N)" suffix.
*/
class SExportNaming
{
public:
    /** The file system's limit on one name, in bytes. */
    static constexpr unsigned long kMaxFileNameBytes = 255;
    /** Kept free in a suggested base name for ".fcpxml" and a "(NNN)" suffix. */
    static constexpr unsigned long kReservedNameBytes = 16;
    /** Markers this far before or after a block's start may name it. */
    static constexpr double s_tMarkerNamingOffset = 30.0;

    /** The clean-up of every suggested name (see the class comment). */
    static SString CleanUpName(const SString& name);
    /** The longest head of the text whose UTF-8 form fits in maxBytes, never splitting a character. */
    static SString CutToBytes(const SString& text, unsigned long maxBytes);

    /** The track's name, or "Track %d" of its depth-first number minus one; a named parent's name in front. */
    static SString TrackDisplayName(const SSeqTrackBase& track);
    /** The file name of a track or layer (template "#TN"). */
    static SString SuggestedTrackFileName(const SSeqTrackBase& track);
    /**
        The file name of a block through the template (empty: the default): source, track and
        block names, start and duration in minutes, seconds and frames at the application's
        frame rate, and the name of the marker of markerTrack (may be null) nearest to the
        start within 30 s. Null gives an empty name.
    */
    static SString SuggestedBlockFileName(const SElementBase* element, const SString& formatString,
                                          const SSeqTrackEdit* markerTrack);
    /** The display name of the element's source file, else the element's name. */
    static SString ElementBaseText(const SElementBase& element);
    /**
        "%s - %s" of base and version (the base alone without a version), cut to maxLength
        characters: the base loses the last ceil(E/2) and the version the last floor(E/2) of
        the E characters too many, counting the format's 7.
    */
    static SString JoinBaseAndVersion(const SString& base, const SString& version, unsigned long maxLength);
    /** The timeline export's name of an element: base and version, no limit, cleaned up. */
    static SString SuggestedClipFileName(const SElementBase& element, const SString& versionName);

    /** What the single-file suggestion is made from. */
    struct SingleFileInputs
    {
        bool noDialog = false;
        SFileSpec exportSpec;  ///< the project's last export target
        SFileSpec projectFile; ///< the project's own file
        /** The element that names an unsaved project: the first selected one for a selection
            export, else the project's first; null for none. */
        const SElementBase* element = nullptr;
        SString versionName;   ///< the element's current version when it is an assembled cue
        unsigned long maxLength = static_cast<unsigned long>(-1);
    };
    /** The suggested target of a single-file export, without extension (see the rules). */
    static SFileSpec SuggestedSingleFile(const SingleFileInputs& inputs);

    /** The all-users preference "strict_export_naming" (true when missing). */
    static bool StrictNamingEnabled();
    /**
        The application's export prefix and the catalogue id of the one cue the track holds; a
        layer track takes its parent's first element. Empty when strict is false, or the
        track holds no cue, several, or one without an id.
    */
    static SString StrictNamingPrefixForTrack(const SSeqTrack& track, bool strict);
    /** The prefix every child track with elements of the root agrees on; empty otherwise. */
    static SString StrictNamingPrefixForFullSoundTrack(const SSeqTrack& root, bool strict);

    /**
        Makes the file names of one export list distinct, ignoring letter case: a repeated name
        gets "(N)" directly after its base name, N counting from 2, so two tracks of the same
        name never write into one file.
    */
    static void MakeNamesUnique(std::vector<SString>& fileNames);
};
