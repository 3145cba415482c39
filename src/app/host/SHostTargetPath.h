#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/text/SString.h"

/**
    The checks on a file path a host editor hands over, before the program reads or writes
    there. A host may name any path, so the program only writes where it would have written
    anyway: into a missing file of an existing folder, or over a file that is one of its own
    exports (it carries the embedded project chunk "QVR4"); any other existing file is left
    as it is and the export gets a new name beside it.
*/
class SHostTargetPath
{
public:
    /** The id of the chunk that marks a sound file as one of the program's exports. */
    static constexpr const char16_t* kOurChunkId = u"QVR4";

    /**
        The path made canonical (symbolic links and "." and ".." resolved); an invalid
        reference when the text is not an absolute path, or names neither a regular file nor
        a missing file whose folder exists (a link that points nowhere is refused).
    */
    static SFileSpec Canonical(const SString& hostPath);

    /** Whether the file is a WAVE or AIFF file that carries the "QVR4" chunk. */
    static bool IsOurExport(const SFileSpec& file);

    /**
        Where an export for this target may be written: the target itself when it does not
        exist or is one of our exports, otherwise the first free "name(N).ext" beside it.
    */
    static SFileSpec ReplaceableOrUnique(const SFileSpec& target);
};
