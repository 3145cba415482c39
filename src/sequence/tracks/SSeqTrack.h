#pragma once

#include <memory>
#include <vector>

#include "sequence/tracks/SSeqTrackEdit.h"

class SSoundFile;

/**
    The sequence track: an element track that also owns an ordered list of child tracks and may
    stand for a source sound file. The project's root is one; so are the group tracks of a
    multi-layer cue, whose children are its layer tracks (usage exactly Audio, bound to one
    layer file each), and the plain audio tracks.
*/
class SSeqTrack : public SSeqTrackEdit
{
public:
    using TrackList = std::vector<std::shared_ptr<SSeqTrackBase>>;

    explicit SSeqTrack(eTrackUsage usage = eUsageNone, SSoundFile* sourceFile = nullptr);
    /** The element track's copy, the source file, and a copy of every child in order. */
    SSeqTrack(const SSeqTrack& other);
    SSeqTrack& operator=(const SSeqTrack&) = delete;
    /** Every child is detached first. */
    ~SSeqTrack() override;

    // ----- the tree -----

    /**
        Inserts the track before the child at index, or appends it when index is past the end;
        it takes this track as its parent (and with it the project and sender id). A child of
        usage exactly Group, Audio or Markers raises 0x2000 at once. False for null.
    */
    bool AddChildTrack(const std::shared_ptr<SSeqTrackBase>& track, unsigned long index);
    /** The child raises 0x1000 at once, loses its parent and leaves the list; false when it is no child. */
    bool DetachChildTrack(const std::shared_ptr<SSeqTrackBase>& track);
    /** Detaches every child. */
    void ClearChildTracks();
    /** The child's position; -1 when it is no child. */
    long GetChildLocalIndex(const SSeqTrackBase* track) const;
    /** The children, in display and numbering order. */
    const TrackList& GetChildTrackList() const { return m_Children; }

    // ----- the source file -----

    /** The cue (group track) or layer file (layer track) the track stands for; not counted. */
    SSoundFile* GetSourceFile() const { return m_pSourceFile; }
    void SetSourceFile(SSoundFile* file) { m_pSourceFile = file; }
    /** A layer track's layer: its source file's layer number; 0 without a file. */
    long GetLayerNumber() const;
    /** Usage exactly Audio and a source file. */
    bool IsLayerTrack() const;
    bool IsHitFileTrack() const { return m_bHitFile; }
    void SetHitFileTrack(bool hitFile) { m_bHitFile = hitFile; }

    // ----- overrides -----

    /** The element track's operation, then every child takes this track's sender id. */
    void SetMessageID(SMessageId* id) override;
    /** The element track's operation, then every child gets this track's project. */
    void SetParentProject(SProjectDataBase* project) override;
    /** This track, else counts it and searches the children in order. */
    bool FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const override;
    std::shared_ptr<SSeqTrackBase> MakeCopy() const override;
    void LogObject() const override;

private:
    TrackList m_Children;
    SSoundFile* m_pSourceFile = nullptr;
    bool m_bHitFile = false;
};
