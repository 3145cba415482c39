#pragma once

#include <memory>
#include <set>
#include <vector>

#include "foundation/types/SBitFlags.h"
#include "sequence/tracks/SBeatTimes.h"
#include "sequence/tracks/SSeqTrackEdit.h"

class SLayerMix;
class SParamTrack;
class SSoundFile;

/**
    The sequence track: an element track that also owns an ordered list of child tracks and may
    stand for a source sound file. The project's root is one; so are the group tracks of a
    multi-layer cue, whose children are its layer tracks (usage exactly Audio, bound to one
    layer file each), and the plain audio tracks. Every sequence track has a volume track among
    its children: the first automation child, made whenever it is asked for and missing.

    The project numbers its tracks depth first: the root 0, then each child followed by all of
    its descendants. Undo finds tracks by that number (FindTrackIndex, FindChildTrack).

    A group and its layer tracks keep their enabled, solo and locked marks together: a change
    of the group's mark goes to its layers, enabling a layer enables the group, and the group
    is disabled (or unsoloed) with its last enabled (soloed) layer. Main thread only.
*/
class SSeqTrack : public SSeqTrackEdit
{
public:
    using TrackList = std::vector<std::shared_ptr<SSeqTrackBase>>;

    /** The index that appends a child. */
    static constexpr unsigned long kAppend = static_cast<unsigned long>(-1);

    explicit SSeqTrack(eTrackUsage usage = eUsageNone, SSoundFile* sourceFile = nullptr);
    /** The element track's elements (copied) and usage, with a volume track of its own. */
    explicit SSeqTrack(const SSeqTrackEdit& elements);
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
    /** Adds the track to this track's parent right before or after this one; false without a parent. */
    bool AddSiblingTrack(const std::shared_ptr<SSeqTrackBase>& track, bool after);
    /**
        A new element track, sequence track (with its own volume track) or value automation
        track of the usage, added at index; null for any other class.
    */
    std::shared_ptr<SSeqTrackBase> CreateChildTrack(eTrackClass trackClass, eTrackUsage usage, unsigned long index);
    /** The child raises 0x1000 at once, loses its parent and leaves the list; false when it is no child. */
    bool DetachChildTrack(const std::shared_ptr<SSeqTrackBase>& track);
    /** Detaches every child. */
    void ClearChildTracks();
    /** Detaches every child and hands them over rather than letting them go. */
    TrackList DetachChildTracks();
    /** Moves a child right before or after another child; no change flag. False for null, the same track, or a non-child. */
    bool MoveChildTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                        bool after);
    /** The child's position; -1 when it is no child. */
    long GetChildLocalIndex(const SSeqTrackBase* track) const;
    /** The children, in display and numbering order. */
    const TrackList& GetChildTrackList() const { return m_Children; }
    /**
        Appends the children of a usage (any bit of mask; 0 takes all) that meet the criteria,
        in order; recursive also looks inside child sequence tracks, giving depth-first order.
    */
    void GetChildTracks(TrackList& out, eTrackUsage mask, eTrackSearchCriteria criteria, bool recursive) const;
    /** How many children GetChildTracks would give with any criteria. */
    unsigned long GetNumChildTracks(eTrackUsage mask, bool recursive) const;
    /**
        The track numbered index in this subtree, counter holding the number of this track's
        first child; null when the index lies beyond the subtree (counter then stands after it).
    */
    virtual std::shared_ptr<SSeqTrackBase> FindChildTrack(unsigned long index, unsigned long& counter) const;

    // ----- layers and volume -----

    /** Names the track after its source file and appends one layer track per layer file. */
    void CreateLayerTracks();
    /** The volume track, made when missing. */
    std::shared_ptr<SSeqTrackBase> GetVolumeTrackSP();
    /** The volume track as a value automation track; null when that child is none. */
    SParamTrack* GetVolumeTrack();
    /** Removes every point of the volume track. */
    void ClearVolumeTrack();
    /** The volume curve's value at t. */
    float GetVolumeAtTime(const STime& t);
    /**
        Sets each layer track's volume at t as the mix's gain of its layer; returns the highest
        layer number met, which becomes the mix's layer count (0 when none).
    */
    long GetLayerVolumeMixAtTime(SLayerMix& mix, const STime& t);
    /**
        The layer-usage bits in effect at t: on a Group track those of the block of the element
        under t, on an Audio track 0. Starts with all 28 layer bits set; false when no element
        lies under t or no block is found.
    */
    bool GetLayerUsageUsageAtTime(SBitFlags& out, const STime& t);
    /**
        Adds the marker times of the elements of the Group and Audio children: edges (1),
        sections (2), blocks (4), bars (8), beats (16), as kinds asks. With spaced, a time is
        entered only when no entry lies within the window of it.
    */
    void GetBeatTimes(SBeatTimeSet& out, unsigned long kinds, bool spaced, const STime& window);

    // ----- the source file -----

    /** The cue (group track) or layer file (layer track) the track stands for; not counted. */
    SSoundFile* GetSourceFile() const { return m_pSourceFile; }
    void SetSourceFile(SSoundFile* file) { m_pSourceFile = file; }
    /** A layer track's layer: its source file's layer number; 0 without a file. */
    long GetLayerNumber() const;
    /** Usage exactly Audio and a source file. */
    bool IsLayerTrack() const;
    bool IsHitFileTrack() const { return m_bHitFile; }
    /**
        Adds every source a save of this track writes a `SoundFileIndex` for: its own and its
        child tracks' source files, their elements' and the elements' mix tracks'. Preview
        tracks, which are never saved, add nothing.
    */
    void GetSavedSoundFiles(std::set<const SSoundFile*>& out) const;
    void SetHitFileTrack(bool hitFile) { m_bHitFile = hitFile; }

    // ----- overrides -----

    /** On a layer track of a group, the element takes the layer file first; then the element track's placing. */
    void AddElement(const SElementPtr& element, const STime& t) override;
    /** The element track's operation, then every child takes this track's sender id. */
    void SetMessageID(SMessageId* id) override;
    /** The element track's operation, then every child gets this track's project. */
    void SetParentProject(SProjectDataBase* project) override;
    /** With the group and layer cascade. */
    bool SetEnabled(bool enabled) override;
    /** With the group and layer cascade. */
    bool SetSolo(bool solo) override;
    /** The element track's lock, then every child's, through the whole subtree. */
    bool SetLocked(bool locked) override;
    /** The element track's restore, then copies of the other's children in place of this one's (undo). */
    void CopyInternally(const SSeqTrackBase* other) override;
    /**
        The element track's restore, then the other's children themselves in place of this
        one's; each child's elements announce themselves as copies placed here would.
    */
    void TakeInternally(SSeqTrackBase& other) override;
    /**
        The same; the children it replaces, detached, go into replaced instead of being
        destroyed here (a whole project's tree, which its caller may destroy later).
    */
    void TakeInternally(SSeqTrackBase& other, TrackList& replaced);
    /** This track, else counts it and searches the children in order. */
    bool FindTrackIndex(const SSeqTrackBase* track, unsigned long& counter) const override;
    std::shared_ptr<SSeqTrackBase> MakeCopy() const override;
    void LogObject() const override;
    /**
        The element track's node with `hitFile`, the source file's `SoundFileIndex` and a node
        per child; preview tracks are neither written nor read. Reading a version-100 file
        turns its mood markers into mix points of this track's cues.
    */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                   bool nested) override;

    /**
        Turns the mood markers (legacy mix elements) of a track read from a version-100 file
        into mix points of this track's assembled cues and library blocks.
    */
    void ConvertMoodMarkers(const SSeqTrackBase& legacyTrack);

protected:
    /** On a layer track of a group, the element takes the layer file. */
    void PrepareAddedElement(SElementBase& element) override;

private:
    /** Lets the elements copied by the element track's copy see the sequence track they are on. */
    void ParentCopiedElements();
    /** Every element under track announces its placing, as a freshly copied element would. */
    static void AnnounceTakenElements(SSeqTrackBase& track);
    /** Whether any child of the usage still has the mark. */
    template <typename Mark> bool AnyChild(eTrackUsage usage, Mark mark) const;

    TrackList m_Children;
    SSoundFile* m_pSourceFile = nullptr;
    bool m_bHitFile = false;
};
