#pragma once

#include <memory>
#include <vector>

#include "foundation/messaging/SChanges.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "foundation/xml/SXMLBase.h"

class SParamTrackBase;

/**
    One point of an automation track: a position and a selection mark. The kinds add what the
    point sets from there on (a value, a layer mix).

    The position is relative to the track: track time on a volume or pan track, element time on
    the mix track of an element, whose start the conversions add or subtract. A point's segment
    runs from its start to the next point's start (or the end of the project or element).

    Change flags: 0x80 the point is being removed (immediate), 0x100 added, 0x200 start or
    value changed, 0x400 selection changed; they reach the track when the change is handled.
    Main thread only.
*/
class SParamBase : public SChanges
{
public:
    static constexpr unsigned long kChangeRemoving = 0x80;
    static constexpr unsigned long kChangeAdded = 0x100;
    static constexpr unsigned long kChangeValue = 0x200;
    static constexpr unsigned long kChangeSelection = 0x400;

    explicit SParamBase(const STime& start = 0.0);
    SParamBase& operator=(const SParamBase&) = delete;
    ~SParamBase() override;

    /** Passes the accumulated flags to the track. */
    void HandleChange() override;

    /** A new point of the same kind with the same settings, on no track's list. */
    virtual std::shared_ptr<SParamBase> MakeCopy() const = 0;
    /**
        Writes a `Param` node under node (load false), or reads the `Param` node that node is
        (load true). The node becomes the document's current node.
    */
    virtual bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version);

    /** The start; in project time (the owner element's start added) unless track-relative. */
    STime GetStart(bool trackRelative) const;
    /**
        The next point's start; after the last point, the project's end (the owner element's
        end for an element's point asked in project time); kInfinityEnd without a track.
    */
    STime GetEnd(bool trackRelative) const;
    /**
        The next point's start minus this one's; after the last point, the time to the owner
        element's end, or kInfinityEnd without an owner; kInfinityEnd without a track.
    */
    STime GetLength() const;
    /**
        Moves the point (the time is always taken as track-relative). It does not re-sort the
        track: a point on a track moves with SParamTrackBase::SlideParam.
    */
    void SetStart(const STime& start, bool trackRelative = true);
    /** Refused (false) when selecting on a locked track; a change raises 0x400. */
    bool SetSelected(bool selected);
    bool IsSelected() const { return m_bSelected; }

    /** Puts the point on a track (or none); it takes the track's sender id. */
    void SetParentTrack(SParamTrackBase* track);
    SParamTrackBase* GetParentTrack() const { return m_pTrack; }

    /** t minus the point's start in project time; t without a track. */
    STime TrackTime2ParamTime(const STime& t) const;

protected:
    /** The copy behind the kinds' copies: start, selection and track. */
    SParamBase(const SParamBase& other);
    /** Adds the point's segment, in project time, to the track's change record. */
    void CacheRangeInTrack();

private:
    SParamTrackBase* m_pTrack = nullptr;
    STime m_Start = 0.0;
    bool m_bSelected = false;
};

/** Points are shared: by their track, by undo and by the controllers that edit them. */
using SParamPtr = std::shared_ptr<SParamBase>;
using SParamList = std::vector<SParamPtr>;

/** Orders points by start: one sorts first when it starts more than 1e-5 s earlier. */
struct SParamBaseSPLess
{
    bool operator()(const SParamPtr& a, const SParamPtr& b) const;
};
