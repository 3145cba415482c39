// The element and track XML of a project document: every `SeqTrack` of the document read into
// an element track (its elements made by kind and read), the track queried and copied, its
// clips built, and the track written back and read again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/sound/SSoundFileMap.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** The versions of the document format the reader distinguishes. */
const unsigned long kVersions[] = {101, 100, 3, 1};

void ReadBack(SSeqTrackEdit& track, SSoundFileMap& files, unsigned long version)
{
    SXMLDatabase out;
    out.CreateDocument(SString(u"Project"));
    DOMNode* root = out.FindOneOf(SString(u"/*"));
    if (!track.Serialize(false, &out, root, files, version, false))
        return;
    SSeqTrackEdit again;
    again.Serialize(true, &out, out.FindOneOf(SString(u"/Project/SeqTrack")), files, version, false);
    out.Close();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SXMLDatabase::InitializeXMLFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const unsigned long version = kVersions[data[0] % 4];
    SXMLDatabase document;
    document.SetLogParseErrors(false);
    if (!document.ImportXMLString(SDataBlock(data + 1, static_cast<unsigned long>(size - 1))))
        return 0;
    std::vector<DOMNode*> nodes;
    document.Query(SString(u"//SeqTrack"));
    document.GetQueryResults(nodes);
    SSoundFileMap files;
    for (std::size_t i = 0; i < nodes.size() && i < 8; ++i)
    {
        SSeqTrackEdit track;
        if (!track.Serialize(true, &document, nodes[i], files, version, false))
            continue;
        track.GetLength();
        track.GetNumElements();
        for (unsigned long e = 0; e < track.GetNumElements(); ++e)
            track.GetElement(e)->GetStart();
        track.BuildSoundClipVector();
        track.MakeCopy();
        ReadBack(track, files, version);
    }
    document.Close();
    // Changes queue messages for the main thread; no one flushes them here.
    SBroadcast::Destroy();
    SChanges::m_ulSuspendChanges = 0;
    return 0;
}
