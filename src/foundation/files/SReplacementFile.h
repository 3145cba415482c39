#pragma once

#include "foundation/files/SFileSpec.h"

/**
    A file written whole: the content goes to a hidden temporary file beside the destination,
    which takes the destination's place only when Commit is called. Until then, and when the
    writing fails, the old destination stays untouched; an uncommitted temporary file is removed
    when the object ends.
*/
class SReplacementFile
{
public:
    explicit SReplacementFile(const SFileSpec& destination);
    ~SReplacementFile();
    SReplacementFile(const SReplacementFile&) = delete;
    SReplacementFile& operator=(const SReplacementFile&) = delete;

    /** The temporary file to write (invalid when the destination is no local file). */
    const SFileSpec& GetTemporary() const { return m_temporary; }
    /** Renames the temporary file over the destination; 0 or a file error number. */
    int Commit();
    /** Removes the temporary file. */
    void Discard();

private:
    SFileSpec m_destination;
    SFileSpec m_temporary;
    bool m_done = false;
};
