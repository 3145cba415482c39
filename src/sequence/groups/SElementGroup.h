#pragma once

#include <memory>

#include "sequence/elements/SElementBase.h"

class SMixTrack;
class SParamTrackBase;
class SSeqTrackBase;

/**
    The common base of the elements that play a library cue block by block (the assembled cue
    and the library block): an element that may own a mix automation track, the points of the
    cue's layer mixes over the element's time.

    The mix track belongs to the element, not to the track tree: it is reached only through
    its element, and its parent is the element's track whenever that is a sequence track, so
    that it shares the tree's project and sender id. It is made when the element joins a Group
    track, is read with the element, or copies an element that has one, and it lives as long
    as the element. Main thread only.
*/
class SElementGroup : public SElementBase
{
public:
    SElementGroup();
    /** Announces the mix track's removal (0x1000, at once) before it is released. */
    ~SElementGroup() override;

    /** The mix track; null when there is none. */
    SParamTrackBase* GetMixTrack() const;
    /** The mix track as what it is; null when there is none. */
    SMixTrack* GetMixTrackAsMix() const;
    /** A new mix track for the file, replacing any existing one; the element owns it. */
    void CreateMixTrack(SSoundFile* file);

    /**
        Moves the element as the base does; joining a Group track makes the mix track when
        there is none, and the mix track's parent becomes the new track as a sequence track.
    */
    void SetTrack(SSeqTrackEdit* track) override;
    /**
        Stores the sender id and gives it to the mix track, which takes its parent's project
        again (the element's track passes the id on when it joins or leaves a project).
    */
    void SetMessageID(SMessageId* id) override;
    /** The base copy; then the other element's mix track, when it has one, copied into this one's. */
    void Copy(const SElementBase& other) override;
    /** With bit 2 of what, the mix track writes its mix into the layer track's volume. */
    void PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer, bool insert) override;
    /** The element's node, with the mix track's `SeqTrack` node (class "Mix") inside it. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;

protected:
    /** The mix track keeps its project but forgets the track that is going. */
    void TrackDropped() override;

private:
    /** Gives the mix track the element's track as its parent when that is a sequence track. */
    void ParentMixTrack();

    std::shared_ptr<SSeqTrackBase> m_pMixTrack;
};
