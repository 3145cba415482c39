#pragma once

#include <memory>
#include <string>

#include "foundation/files/SFileSpec.h"

namespace juce
{
class OutputStream;
}

/**
    A file written whole: the content goes to a temporary file beside the destination, which
    takes the destination's place only when Commit is called. Until then, and when the writing
    fails, the old destination stays untouched; an uncommitted temporary file is removed when
    the object ends.

    The temporary file is created exclusively under a name no other process can foresee (it
    never opens a file or link that was there before; a taken name is tried again with a fresh
    one) and stays locked (a lock of its open file description) while this object holds it. Its name is the destination's
    name with a suffix of this object's naming and digits, so the next replacement of the same
    destination recognises the temporaries of writers that died before they ended: those of
    its own pattern that are regular files of this user and that no live writer holds locked
    are removed.

    Write through the descriptor or the stream made here, never by reopening the name: then a
    failed write (a full disk, a file-size limit) is known, and Commit refuses to put the
    incomplete file in the destination's place.
*/
class SReplacementFile
{
public:
    /** How temporary names are made from the destination's name. */
    enum class eNaming
    {
        eHidden, ///< ".name.twpart123456789": hidden, for files of the user's exports
        eBeside, ///< "name.tmp123456789": the form saved documents have always used
    };

    explicit SReplacementFile(const SFileSpec& destination, eNaming naming = eNaming::eHidden);
    ~SReplacementFile();
    SReplacementFile(const SReplacementFile&) = delete;
    SReplacementFile& operator=(const SReplacementFile&) = delete;

    /** The temporary file (invalid when it could not be created, or the destination is no local file). */
    const SFileSpec& GetTemporary() const { return m_temporary; }
    /** The temporary file's descriptor, open for reading and writing; -1 without one. */
    int GetDescriptor() const;

    /**
        A buffered stream writing the temporary file through its descriptor from the current
        offset; null without a temporary file. The stream must end before Commit (an audio
        writer that owns it writes its header when it ends). Every failed write or seek is
        kept: Commit then fails with its error.
    */
    std::unique_ptr<juce::OutputStream> CreateOutputStream(size_t bufferBytes = 32768);

    /** Appends the bytes at the descriptor's offset; false (and the failure kept) when not all were written. */
    bool Write(const void* data, size_t bytes);

    /** Writes the bytes as the whole of the file and commits them; 0 or a file error number. */
    static int WriteWholeFile(const SFileSpec& destination, const std::string& bytes, eNaming naming = eNaming::eHidden);

    /** Records a failed write done through the descriptor (an errno value); the first one is kept. */
    void NoteWriteFailure(int errnoValue);
    /** The first write failure as a file error number (SFileErrors.h); 0 when none. */
    int GetWriteError() const;

    /**
        Puts the temporary file in the destination's place: fails with the first write error,
        or when the file cannot be brought to disk or renamed; 0 or a file error number.
    */
    int Commit();
    /** Removes the temporary file. */
    void Discard();

    /**
        Takes hold of the file that now has the temporary's name, after another writer renamed
        its complete file there (the temporary served as that writer's destination); 0 or a
        file error number, when the name holds no regular file or it is held by another.
        Without `hold` the file is opened but not locked: for a file that code reopening it by
        name will probe for the lock of a file in exclusive use, which on network volumes meets
        the writer's lock (there both are record locks).
    */
    int Reopen(bool hold = true);

    /**
        Removes the temporaries of `naming` left beside the destination by writers that died:
        regular files of this user under the pattern's names that no live writer holds; the
        number removed. The constructor calls it.
    */
    static int RemoveStaleTemporaries(const SFileSpec& destination, eNaming naming);

    struct State;

private:
    SFileSpec m_destination;
    SFileSpec m_temporary;
    std::shared_ptr<State> m_state;
    bool m_done = false;
};
