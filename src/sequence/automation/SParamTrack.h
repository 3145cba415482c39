#pragma once

#include <memory>

#include "foundation/time/SRangeTime.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrackBase.h"

/**
    A volume or pan curve: points with values, joined by straight lines, and a point always at
    0 so the curve is defined from the start. The usage fixes the value range and the default:
    volume 0 to 2 (1.0 unity, the default), pan −1 (left) to +1 (right), default 0.
*/
class SParamTrack : public SParamTrackBase
{
public:
    /** A track of the usage with its default point at 0, announcing nothing. */
    explicit SParamTrack(eTrackUsage usage);
    SParamTrack(const SParamTrack& other);
    SParamTrack& operator=(const SParamTrack&) = delete;

    using SParamTrackBase::AddParam;

    /** Stores the usage and takes the range and default that go with it. */
    void SetUsage(eTrackUsage usage) override;
    /** A new value point copied from the given one (its value when it has one). */
    bool AddParam(const SParamBase& point) override;
    /** Removes the point at t, or makes one there with the value the curve had before it. */
    bool ToggleParam(const STime& t, bool trackRelative) override;
    /** The point at 0 (within 1e-5 s) never moves. */
    bool CanMoveParam(const SParamBase& point) const override;
    /** A point with the default value at 0. */
    void AddDefaultParam() override;
    /** Puts a default point back when the point at 0 is gone. */
    void PostRemoveParam() override;
    std::shared_ptr<SSeqTrackBase> MakeCopy() const override;

    /** A new point at the track position of t (not clamped) with the value. */
    bool AddParam(const STime& t, float value, bool trackRelative);
    /** A new point at the clamped track position of t; null when one is already there. */
    std::shared_ptr<SParam> CreateParam(const STime& t, float value, bool trackRelative);
    /** Sets the value clamped to the range (only when it differs); returns the value used. */
    float ChangeParamValue(SParam& point, float value);
    /** The curve's value at t: linear between points, flat after the last, the default before any. */
    float GetParamValue(const STime& t, bool trackRelative) const;
    /**
        The value of the first point; the default value when the track holds none, as a track
        read from a project file may.
    */
    float GetFirstParamValue() const;

    const SRangeFloat& GetValueRange() const { return m_Range; }
    float GetDefaultValue() const { return m_fDefault; }

private:
    SRangeFloat m_Range{0.0f, 0.0f};
    float m_fDefault = 0.0f;
};
