// Shared by the assembled-cue, library-block and layer-mix tests: a three-layer cue of a
// small blocking, its layer files, and a group track with its layer tracks.
#pragma once

#include <memory>
#include <vector>

#include "assembly/BlockingFixture.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "sequence/SequenceFixture.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"

namespace cues
{
/**
    Blocks: 1 "Intro" and 2 "Pickup", 8 s each, may begin and lead to 3 "Verse"; "Verse" and
    4 "Chorus", 8 s each, lead to each other or to 5 "End", 4 s, which may end. Nothing leads
    back to a beginning, so no arrangement loops. Both beginnings give 20, 28, 36 … s. The
    Chorus is silent in layer 3. Mixes: "All" 1/1/1, "Drums" 1/0/0, "Half" 0.5/0.5/0.5.
*/
inline BlxCue SongCue()
{
    BlxCue cue(301, "Song");
    cue.Tempo(120, 4, 8)
        .Block("Intro", 8.0, "B", {3})
        .Block("Pickup", 8.0, "B", {3})
        .Block("Verse", 8.0, "", {4, 5});
    BlxBlock chorus;
    chorus.name = "Chorus";
    chorus.length = 8.0;
    chorus.next = {3, 5};
    chorus.layerSilence = 1u << 3;
    cue.Add(chorus).Block("End", 4.0, "E", {});
    cue.Mix("All", {1, 1, 1}).Mix("Drums", {1, 0, 0}).Mix("Half", {0.5, 0.5, 0.5});
    return cue;
}

/** The cue's source file with its three layers, the blocking set on it. */
class CueFixture : public SequenceFixture
{
protected:
    CueFixture() : m_Blocking(SongCue())
    {
        m_Cue.SetFileLength(40.0);
        for (long k = 1; k <= 3; ++k)
        {
            auto layer = std::make_shared<SSoundFile>();
            layer->SetLayerNumber(k);
            layer->SetFileLength(40.0);
            m_Cue.GetCreateFileVector().push_back(layer);
        }
        Blocking()->SetSoundFile(&m_Cue, 3);
        m_Cue.SetBlocking(Blocking());
    }

    SCueBlockingInfo* Blocking() { return m_Blocking.Cue(); }

    /** A group track of the cue with its three layer tracks, in a project. */
    std::shared_ptr<SSeqTrack> GroupTrack()
    {
        auto group = std::make_shared<SSeqTrack>(SSeqTrackBase::eUsageGroup, &m_Cue);
        group->SetParentProject(&m_Project);
        group->CreateLayerTracks();
        return group;
    }

    /** The layer tracks of a group, in layer order. */
    static std::vector<SSeqTrack*> Layers(SSeqTrack& group)
    {
        std::vector<SSeqTrack*> layers;
        for (const std::shared_ptr<SSeqTrackBase>& child : group.GetChildTrackList())
            if (auto* layer = dynamic_cast<SSeqTrack*>(child.get()); layer != nullptr && layer->IsLayerTrack())
                layers.push_back(layer);
        return layers;
    }

    BlockingFixture m_Blocking;
    SSoundFile m_Cue;
    TestProject m_Project;
};
} // namespace cues
