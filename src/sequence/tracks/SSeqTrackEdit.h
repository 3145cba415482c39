#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/time/SRangeTime.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/tracks/SSeqTrackBase.h"

/**
    The element track: a track that owns timeline elements in start order. After every edit no
    element starts before the one before it ends: an overlap is repaired by moving the later
    element to the right, never by shortening one. The track answers which elements lie where,
    builds the list of playable clips the engine takes from it, and writes and reads its
    elements in the project file.

    Elements are identified by their index in the start-ordered list. Every element on the list
    has this track as its track, and an element is on at most one list. Main thread only.
*/
class SSeqElementSmart;
class SSoundFile;

class SSeqTrackEdit : public SSeqTrackBase
{
public:
    /** The index that stands for no element: all bits set. */
    static constexpr unsigned long kNoElement = static_cast<unsigned long>(-1);
    /** The gap GetTimeBetweenElements gives after the last element. */
    static constexpr double kTimeAfterLastElement = 10000000.0;

    explicit SSeqTrackEdit(eTrackUsage usage = eUsageNone);
    SSeqTrackEdit& operator=(const SSeqTrackEdit&) = delete;
    /** Elements still held elsewhere (undo, selections) forget this track. */
    ~SSeqTrackEdit() override;

    // ----- adding and removing -----

    /**
        Places the element at t with its duration as its length, in start order before the
        elements with an equal start, then repairs overlaps. An element on another track is
        taken off it first; one already on this track, or null, is left alone. A new element
        handed over as a unique pointer becomes the track's.
    */
    virtual void AddElement(const SElementPtr& element, const STime& t);
    /** Takes every element off the track; each raises 0x1 at once. */
    virtual void ClearElements();
    /** Takes off the elements GetElementIndexes finds for the range; false when it finds none. */
    virtual bool ClearElements(const SRangeTime& range);
    /** Takes the element off the track (it raises 0x1 at once); false when it is not on it. */
    virtual bool DetachElement(const SElementPtr& element);

    /** An element and the time it is to be added at. */
    struct Placement
    {
        SElementPtr element;
        STime at;
    };
    /** Called with a placement's index and its element right after the element was added. */
    using AfterAdd = std::function<void(std::size_t, SElementBase&)>;
    /**
        AddElement for each placement in turn (after, when given, right after each), as a read
        adds its elements: the same list, starts and change flags as those calls one by one,
        but each element's place and overlap repair cost the same however many elements share
        a time. after may change the element it is given, but not the track.
    */
    void AddElements(const std::vector<Placement>& placements, const AfterAdd& after = nullptr);

    /** Adds the element at the track's current end. */
    void AppendElement(const SElementPtr& element);
    /** A new element of the kind added at t; null when the factory makes none. */
    SElementPtr CreateElement(SElementBase::eElementType type, const STime& t);
    /** Adds a copy of each element, in order, at the track's current end. */
    void CopyElements(const SElementList& elements);
    /** On a Group track: the layer tracks drop the element's layer content under its current place. */
    void PropagateLayeredTracks(SElementBase* element);

    /** Moves every element from index from on that starts before its predecessor's end to that end. */
    void FixElementOverlap(unsigned long from);

    // ----- editing (SSeqTrackEditOps.cpp) -----
    // Every operation that moves or reshapes an element first lets the layer tracks under a
    // Group track drop that element's old layer content (PropagateLayeredTracks).

    /**
        Places the other track's cues, clips, blocks and markers (those over range when given,
        else all) at their own start plus at, after sliding this track's elements under the
        insertion span out of its way; with move the elements leave the source, else copies
        are placed. The last flag has no effect.
    */
    void Insert(SSeqTrackEdit& source, const STime& at, const SRangeTime* range, bool move, bool unused = false);
    /**
        A new element for the file over where: a hit file or cue preview gives a block of the
        whole file, a file with cue blocking an assembled cue, any other file an audio-file
        clip of where's length. Its change is handled at once; null when none could be made.
    */
    SElementPtr InsertSoundFile(SSoundFile& file, const SRangeTime& where);
    /**
        Slides the elements GetElementIndexes finds for the range by offset; a slide to the left
        goes no further than the gap before the first of them (or time 0), a slide to the right
        pushes what follows. Returns the offset applied (0 when none were found).
    */
    STime SlideElements(const SRangeTime& range, const STime& offset);
    /** SlideElements over [from, end of the last element]. */
    STime SlideElements(const STime& from, const STime& offset);
    /** Moves the element by offset keeping its length, re-sorts and repairs overlaps; false when it is not here or |offset| < 1e-5 s. */
    bool SlideElement(const SElementPtr& element, const STime& offset);
    /** SlideElement for each listed element on this track, with one re-sort; false when none moved. */
    virtual bool SlideElementGroup(const SElementList& elements, const STime& offset);
    /** The element's ExtendLeft(d), then overlap repair; false for null, |d| < 1e-5 s or one not here. */
    bool ElementExtendLeft(SElementBase* element, const STime& d);
    /** The element's ExtendRight(d), then overlap repair; the same guards. */
    bool ElementExtendRight(SElementBase* element, const STime& d);
    /** Lengthens or shortens the element to length (nothing within 1e-5 s). */
    void SetElementLength(const SElementPtr& element, const STime& length);
    /** Cuts the element under t in two at t; the left part is deselected. False where no cut is allowed. */
    bool RazorElements(const STime& t);
    /** Closes the gaps between the elements of the range; the first never moves. Returns the last difference examined. */
    STime CompactElements(const SRangeTime& range);
    /** Switches the cue to version n; false for null or when n already plays. */
    bool ChooseElementVersion(SSeqElementSmart* smart, long version);
    /** Switches the cue to the first version that starts with the block; false for null or when it already does. */
    bool ChooseElementVersionUsingBlockNum(SSeqElementSmart* smart, long block);

    // ----- queries -----

    /** The element at index i; null past the end. */
    SElementPtr GetElement(unsigned long i) const;
    /** The element's index; kNoElement when it is not on the track. */
    unsigned long GetElementIndex(const SElementPtr& element) const;
    /** The number of elements. */
    unsigned long GetNumElements() const { return static_cast<unsigned long>(m_Elements.size()); }
    /** The first element in list order that holds t (start included, end excluded). */
    SElementPtr GetElementAtTime(const STime& t) const;
    /** The element after it in the list; null for the last and for one not on the track. */
    SElementPtr GetNextElement(const SElementBase& element) const;
    /** The element before it in the list; null for the first and for one not on the track. */
    SElementPtr GetPrevElement(const SElementBase& element) const;
    /** The first selected assembled cue, file clip, block or marker; null when none. */
    SElementPtr GetFirstSelectedElement() const;
    /** The last selected assembled cue, file clip, block or marker; null when none. */
    SElementPtr GetLastSelectedElement() const;
    /**
        The indexes of the elements from the one under the range's start (or the first that
        starts after it) to the last that ends within the range; false when there are none, the
        range is empty, or an element holds the start but ends after the range.
    */
    bool GetElementIndexes(const SRangeTime& range, unsigned long& first, unsigned long& last) const;
    void GetElements(SElementList& out, SElementBase::eElementType mask,
                     SElementBase::eElementSearchCriteria criteria) const override;
    /** The whole time line examines every element; any other range those of GetElementIndexes. */
    void GetElements(SElementList& out, SElementBase::eElementType mask, SElementBase::eElementSearchCriteria criteria,
                     const SRangeTime& range) const override;
    /** From the start of element a to the end of element b (clamped to the list); false when a > b or empty. */
    bool GetElementRange(SRangeTime& out, unsigned long a, unsigned long b) const;
    /**
        The start of element j minus the end of element i; 10,000,000 s when only i exists, the
        start of j when only j does, −1 s when neither does.
    */
    STime GetTimeBetweenElements(unsigned long i, unsigned long j) const;

    // ----- marks -----

    /** A change raises 0x4000. */
    bool SetSolo(bool solo) override;
    bool IsSolo() const override { return m_bSolo; }
    /** Locking deselects every element of the track. */
    bool SetLocked(bool locked) override;
    /** The scoring range of the spotting tools; raises 0x20. */
    void SetTargetRange(const SRangeTime& range);
    const SRangeTime& GetTargetRange() const { return m_TargetRange; }

    // ----- change record, links, copies -----

    /** Stores the sender id and gives it to every element. */
    void SetMessageID(SMessageId* id) override;
    /** The track's own operation, then the assembled cues and library blocks take the track's sender id. */
    void SetParentProject(SProjectDataBase* project) override;
    /** Rebuilds the clip list after a removal, timing or content change of an audio track; then the track's handling. */
    void HandleChange() override;
    /** Replaces this track's contents by copies of the other's, its elements included (undo). */
    void CopyInternally(const SSeqTrackBase* other) override;
    /** The end of the last element; 0 when empty. */
    STime GetLength() const override;
    bool IsEmpty() const override { return m_Elements.empty(); }
    /** The track criteria, and 5: at least one selected element. */
    bool IsCriteria(eTrackSearchCriteria criteria) const override;
    std::shared_ptr<SSeqTrackBase> MakeCopy() const override;
    void LogObject() const override;
    /** The `SeqTrack` node with the `solo` attribute and one `Element` node per element. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                   bool nested) override;

    // ----- clips -----

    /** Rebuilds the playable clips from the enabled elements whose source file is open. */
    void BuildSoundClipVector();
    const std::vector<SSoundClip>& GetSoundClips() const { return m_Clips; }
    /** Whether the clip list is being rebuilt. */
    bool IsBuilding() const { return m_bBuilding; }

    /** The elements in start order. */
    const SElementList& GetElementList() const { return m_Elements; }

    /**
        The copy behind MakeCopy: the track's marks, usage and solo, and a copy of every element
        in the same order (no re-sort, no overlap repair); no links, no clips, no target range.
    */
    SSeqTrackEdit(const SSeqTrackEdit& other);

protected:
    /** What a kind of track does to an element it is given before placing it (AddElement, AddElements). */
    virtual void PrepareAddedElement(SElementBase&) {}
    /** Appends a copy of the element, marked as copied, without sorting or repairing overlaps. */
    void AppendCopyOf(const SElementBase& element);
    /** Drops the elements without telling them anything beyond that they lost the track. */
    void DropElements();

private:
    /** AddElement's first steps: the start and length, the track, the change flags. */
    void PlaceOnTrack(SElementBase& element, const STime& t);

    SElementList m_Elements;
    std::vector<SSoundClip> m_Clips;
    bool m_bBuilding = false;
    bool m_bSolo = false;
    SRangeTime m_TargetRange{0.0, 0.0};
};
