#pragma once
// Ranges of a start and an end: SRangeTime (times, the base of every timeline element, block
// slot and selection) and SRangeFloat (value scales). Every operation goes through the
// virtual setters and GetLength, so subclasses that override them take effect.

#include <type_traits>

#include "foundation/time/STime.h"

template <typename T>
class SRangeTemplate
{
public:
    SRangeTemplate() = default;
    SRangeTemplate(const T& start, const T& end) : m_Start(start), m_End(end) {}
    SRangeTemplate(const SRangeTemplate&) = default;
    SRangeTemplate& operator=(const SRangeTemplate&) = default;
    virtual ~SRangeTemplate() = default;

    const T& GetStart() const noexcept { return m_Start; }
    const T& GetEnd() const noexcept { return m_End; }

    virtual void SetStart(const T& start) { m_Start = start; }
    virtual void SetEnd(const T& end) { m_End = end; }
    /** SetEnd(start + length − Spacing()). */
    virtual void SetLength(const T& length) { SetEnd(m_Start + length - Spacing()); }
    /** end − start + Spacing(); 0 unless positive (for times: by more than the tolerance). */
    virtual T GetLength() const
    {
        const T length = m_End - m_Start + Spacing();
        if constexpr (std::is_same_v<T, STime>)
            return length.GetSeconds() > STime::kTolerance ? length : T(0);
        else
            return length > T(0) ? length : T(0);
    }
    /** The gap a range keeps after its end; 0 here. */
    virtual T Spacing() const { return T(0); }

    /** start <= t <= end, both ends included (tolerant). */
    bool InRange(const STime& t) const
        requires std::is_same_v<T, STime>
    {
        return m_Start <= t && t <= m_End;
    }

    /** Widens the range to hold t; the empty range (start -1) becomes t to t or keeps a later end. */
    void Include(const STime& t)
        requires std::is_same_v<T, STime>
    {
        if (t < m_Start || m_Start == STime(-1.0))
            SetStart(t);
        if (t < m_Start)
            m_Start = t;
        if (t > m_End)
            SetEnd(t);
    }

    /** Moves the end nearer to t onto t (the start when t is in the middle); nothing outside. */
    void Exclude(const STime& t)
        requires std::is_same_v<T, STime>
    {
        if (!InRange(t))
            return;
        const STime middle = (m_Start + m_End) * 0.5;
        if (t == middle || t < middle)
            SetStart(t + Spacing());
        else
            SetEnd(t - Spacing());
    }

    /** Moves the range to start right after other (plus Spacing()), keeping its length. */
    void SnapAfter(const SRangeTemplate& other)
        requires std::is_same_v<T, STime>
    {
        const STime length = GetLength();
        SetStart(other.m_End + Spacing());
        SetLength(length);
    }

    /** Whether other lies within this range (tolerant). */
    bool IsRangeInRange(const SRangeTemplate& other) const
        requires std::is_same_v<T, STime>
    {
        return m_Start <= other.m_Start && m_End >= other.m_End;
    }

    /** Moves both ends by delta, never before 0; returns the delta applied. */
    STime SlideRelative(const STime& delta)
        requires std::is_same_v<T, STime>
    {
        STime applied = delta;
        if ((m_Start + applied).GetSeconds() < -STime::kTolerance)
            applied = -m_Start;
        SetStart(m_Start + applied);
        SetEnd(m_End + applied);
        return applied;
    }

protected:
    T m_Start{};
    T m_End{};
};

/** A range of times: start included, end excluded for TimeInRange; a start of -1 is empty. */
class SRangeTime : public SRangeTemplate<STime>
{
public:
    SRangeTime() = default;
    SRangeTime(const STime& start, const STime& end) : SRangeTemplate<STime>(start, end) {}

    /** SetStart(start), then SetEnd(end). */
    virtual void SetTimes(const STime& start, const STime& end)
    {
        SetStart(start);
        SetEnd(end);
    }
    virtual void IncludeTime(const STime& t) { Include(t); }
    virtual void ExcludeTime(const STime& t) { Exclude(t); }
    /** start <= t < end (tolerant): a time equal to the start is inside, one equal to the end is not. */
    virtual bool TimeInRange(const STime& t) const { return m_Start <= t && t < m_End; }
    virtual STime SnapBeforeTime() const { return m_Start; }
    virtual STime SnapAfterTime() const { return m_End; }
    /** The start when t lies before the middle (by more than the tolerance), else SnapAfterTime(). */
    virtual STime SnapQuantize(const STime& t)
    {
        return t < (m_Start + m_End) * 0.5 ? m_Start : SnapAfterTime();
    }
};

/** A range of floats, for value scales; GetLength has no tolerance. */
class SRangeFloat : public SRangeTemplate<float>
{
public:
    SRangeFloat() = default;
    SRangeFloat(float start, float end) : SRangeTemplate<float>(start, end) {}
};
