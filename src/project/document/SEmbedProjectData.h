#pragma once

#include "foundation/xml/SXMLDatabase.h"

class SFileSpec;

/**
    The project carried inside an exported WAVE or AIFF/AIFC file: the project document's XML
    text (UTF-8, pretty-printed, with its declaration, no terminating zero) as one "QVR4" chunk
    appended after the sound's own chunks, so opening the sound file brings the project back.

    The chunk is written once per file and never updated in place: a file that holds one
    already is left unchanged and the write fails.
*/
class SEmbedProjectData
{
public:
    /** The chunk's id. */
    static constexpr const char16_t* kChunkId = u"QVR4";

    SEmbedProjectData() = default;
    virtual ~SEmbedProjectData() = default;

    /** Appends the document as the chunk; false for a file that is no WAVE, AIFF or AIFC
        container, an empty document, a chunk already there, or a failed write. */
    bool WriteProject(const SXMLDatabase& document, const SFileSpec& audioFile) const;
    /** Parses the file's first chunk and copies it into the document; false when the file is
        no such container, holds no chunk, or the chunk is too large or does not parse
        (`refusal`, when given, tells why a chunk that may be XML was refused). */
    bool ReadProject(SXMLDatabase& document, const SFileSpec& audioFile,
                     SXMLDatabase::eRefusal* refusal = nullptr) const;
    /** Whether the file is a WAVE, AIFF or AIFC container holding the chunk. */
    static bool HasProject(const SFileSpec& audioFile);
};
