#pragma once

#include <cstddef>
#include <memory>

#include "foundation/time/SRangeTime.h"
#include "sequence/automation/SParamBase.h"
#include "sequence/tracks/SSeqTrackBase.h"

/**
    An automation track: points in start order, at most one per position (two points within
    1e-5 s are at the same position). It finds points by time, slides them, drags the end of a
    point's segment, clears ranges of them, selects them and writes them as `Param` nodes of
    its `SeqTrack` node.

    A volume or pan track is a child of a sequence track and its times are track times. The mix
    track of an element belongs to that element (its owner): its point times are element times,
    operations given project times subtract the element's start, points are kept within the
    element's length, and its changes go to the element instead of a parent track.

    Main thread only.
*/
class SParamTrackBase : public SSeqTrackBase
{
public:
    /** Which point GetParam picks relative to a time. */
    enum ePositionalQualifier : std::int32_t
    {
        eParamAt = 0,         ///< the point at the time (within 1e-5 s)
        eParamAtOrAfter = 1,  ///< the first point at or after it
        eParamAfter = 2,      ///< the first point more than 1e-5 s after it
        eParamAtOrBefore = 3, ///< the last point at or before it
        eParamBefore = 4      ///< the last point more than 1e-5 s before it
    };

    explicit SParamTrackBase(eTrackUsage usage);
    SParamTrackBase& operator=(const SParamTrackBase&) = delete;
    /** Points still held elsewhere (undo, the controllers) forget the track. */
    ~SParamTrackBase() override;

    // ----- the kinds' operations -----

    /** Adds a new point of the track's kind copied from the given one. */
    virtual bool AddParam(const SParamBase& point) = 0;
    /**
        Puts the point on the track (it takes the track even when the insertion fails) and
        inserts it; false for null and when a point already sits at its position, which keeps
        its place. An added point raises 0x100.
    */
    virtual bool AddParam(const SParamPtr& point);
    /** Whether the point may move; true here. */
    virtual bool CanMoveParam(const SParamBase& point) const;
    /** Removes the point at t, or makes one there; the kinds say how. */
    virtual bool ToggleParam(const STime& t, bool trackRelative) = 0;
    /** Drags the end of the point's segment to its start + length (see the .cpp). */
    virtual bool SetParamLength(const SParamBase& point, const STime& length);
    /** Adds the point the track keeps at 0; nothing here. */
    virtual void AddDefaultParam();
    /** Whether the point may be removed; true here. */
    virtual bool PreRemoveParam(const SParamBase& point);
    /** Runs after DetachParam removed a point; nothing here. */
    virtual void PostRemoveParam();

    // ----- track overrides -----

    /** Stores the sender id and gives it to every point. */
    void SetMessageID(SMessageId* id) override;
    /**
        Without an owner element, the track's handling. With one: points added past the
        element's length are removed, then the translated flags go to the element.
    */
    void HandleChange() override;
    /** Locking deselects every point. */
    bool SetLocked(bool locked) override;
    /** The track's part, then the other track's points copied in place of this one's (undo). */
    void CopyInternally(const SSeqTrackBase* other) override;
    /** The last point's start (track-relative); 0 without points. */
    STime GetLength() const override;
    bool IsEmpty() const override { return m_Params.empty(); }
    /** The `SeqTrack` node with the `locked` attribute and one `Param` node per point. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version,
                   bool nested) override;
    /** The track's operation, then every point takes the track's sender id. */
    void SetParentProject(SProjectDataBase* project) override;

    // ----- removing -----

    /** Unless PreRemoveParam refuses: the point raises 0x80 at once, leaves, PostRemoveParam runs. */
    bool DetachParam(const SParamPtr& point);
    /** The point raises 0x80 at once and leaves, without PreRemoveParam or PostRemoveParam. */
    bool DeleteParam(const SParamPtr& point);
    /** Every point raises 0x80 at once; the track is left without points. */
    void ClearAllParams();
    /** ClearAllParams, then AddDefaultParam. */
    void ClearParams();
    /** Removes the points starting in [start, end): a point within 1e-5 s of the end stays. No default point is added. */
    void ClearParams(const SRangeTime& range, bool trackRelative);
    /** Removes the points starting more than 1e-5 s after t. */
    void ClearParamsAfter(const STime& t, bool trackRelative);

    // ----- finding -----

    /** The track-relative time of t: project times lose the owner element's start. */
    STime GetTrackPos(const STime& t, bool trackRelative) const;
    /** The position of the point q picks for a track-relative time; the end when none. */
    SParamList::const_iterator GetParamIterator(const STime& t, ePositionalQualifier q) const;
    /** The point q picks; null when none, for an unknown qualifier and on an empty track. */
    SParamPtr GetParam(const STime& t, ePositionalQualifier q, bool trackRelative) const;
    /** The n-th point in start order; null past the end. */
    SParamPtr GetParam(unsigned long n) const;
    unsigned long GetNumParams() const { return static_cast<unsigned long>(m_Params.size()); }
    /** The first point more than 1e-5 s after the point's start; null when none. */
    SParamPtr GetNextParam(const SParamBase& point) const;
    SParamPtr GetNextParam(const SParamPtr& point) const;
    /** The points in start order. */
    const SParamList& GetParamList() const { return m_Params; }

    // ----- editing -----

    /**
        Moves the point to t, clamped to the track's limits: it is detached and added again at
        the new place. False when it may not move, cannot be detached, or a point already sits
        at the new place (the point is then off the track).
    */
    bool SlideParam(const SParamPtr& point, const STime& t, bool trackRelative);
    /** Clamps a track-relative time to 0 and, with an owner element, to the element's length. */
    void AdjTimeToLimits(STime& t) const;
    void SetAllParamsSelected(bool selected);
    /** Selects the point and deselects every other one. */
    void SetOnlyParamSelected(const SParamPtr& point);

    // ----- owner -----

    /** The element whose mix track this is; null for volume and pan tracks. */
    SElementBase* GetOwnerElement() const { return m_pOwner; }
    void SetOwnerElement(SElementBase* owner) { m_pOwner = owner; }

protected:
    /**
        The copy behind the kinds' copies: the track's marks, the owner element, and a copy of
        every point, announcing nothing.
    */
    SParamTrackBase(const SParamTrackBase& other);

    /**
        A new point of the track's kind to read a `Param` node into; null when none can be
        made. Here a value point, except on a track of Mix usage, whose points need a mix track.
    */
    virtual SParamPtr NewPointToRead();

private:
    /** The point's place in the list; the end when it is not on it. */
    SParamList::iterator Find(const SParamBase* point);
    /** Takes the point off the list: it raises 0x80 at once and forgets the track. */
    void Remove(SParamList::iterator at);
    /** Takes the points off the list whose start meets the test. */
    template <typename Test> void RemoveIf(Test test);

    SParamList m_Params;
    SElementBase* m_pOwner = nullptr;
};
