/*
 * Stores a project's XML as a chunk in a sound file and reads it back. WriteProject exports the
 * document and appends it; ReadProject fetches the chunk, checks its size and parses it.
 */
#include "project/document/SEmbedProjectData.h"

#include "foundation/chunks/SChunkFile.h"
#include "foundation/text/SString.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SProjectData.h"

bool SEmbedProjectData::WriteProject(const SXMLDatabase& document, const SFileSpec& audioFile) const
{
    SChunkFile chunks;
    if (!chunks.Open(kFilePermReadWrite, audioFile))
        return false;
    SDataBlock text;
    if (!document.ExportXMLString(text) || text.GetSize() == 0)
        return false;
    const bool written = chunks.WriteChunk(SString(kChunkId), text);
    // Closing writes the container's new size back.
    return chunks.Close() && written;
}

bool SEmbedProjectData::ReadProject(SXMLDatabase& document, const SFileSpec& audioFile,
                                    SXMLDatabase::eRefusal* refusal) const
{
    if (refusal != nullptr)
        *refusal = SXMLDatabase::eRefusal::eNone;
    SDataBlock text;
    {
        SChunkFile chunks;
        if (!chunks.Open(kFilePermRead, audioFile) || !chunks.ReadChunk(SString(kChunkId), text))
            return false;
    }
    // The chunk is outside input: no project this program writes comes near this size.
    if (text.GetSize() == 0 || static_cast<std::int64_t>(text.GetSize()) > SProjectData::kMaxProjectFileSize)
        return false;
    // Parsing goes into a separate document, so text that does not parse leaves the caller's
    // document as it was.
    SXMLDatabase parsed;
    parsed.SetLogParseErrors(false);
    if (!parsed.ImportXMLString(text))
    {
        // Failures before this point leave the refusal at eNone.
        if (refusal != nullptr)
            *refusal = parsed.GetRefusal();
        return false;
    }
    return document.Copy(parsed);
}

bool SEmbedProjectData::HasProject(const SFileSpec& audioFile)
{
    SChunkFile chunks;
    SDataBlock text;
    // The chunk is read but not parsed, so true does not promise that ReadProject will succeed.
    return chunks.Open(kFilePermRead, audioFile) && chunks.ReadChunk(SString(kChunkId), text);
}
