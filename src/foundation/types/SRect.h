#pragma once
// The integer-facing point and rectangle of the drawing layer. A rectangle keeps four floats
// (origin x, origin y, width, height); every getter truncates toward zero to a long and
// every setter takes a long.

namespace juce
{
template <typename ValueType>
class Rectangle;
}

/** An integer point. */
struct SPoint
{
    long x = 0;
    long y = 0;

    constexpr SPoint() noexcept = default;
    constexpr SPoint(long px, long py) noexcept : x(px), y(py) {}
    friend constexpr bool operator==(const SPoint&, const SPoint&) noexcept = default;
};

/** The edges of the old 16-bit rectangle record. */
struct QDRect
{
    short top = 0;
    short left = 0;
    short bottom = 0;
    short right = 0;
};

class SRect;

/** The operations of a rectangle; implements SetFromPoint. */
class SRectBase
{
public:
    SRectBase() = default;
    SRectBase(const SRectBase&) = default;
    SRectBase& operator=(const SRectBase&) = default;
    virtual ~SRectBase() = default;

    virtual void Set(long left, long top, long right, long bottom) = 0;
    virtual void SetRect(const SRect& other) = 0;
    /** A zero-size rectangle at p, grown by margin on every side when margin is above 0. */
    virtual void SetFromPoint(SPoint p, long margin);
    virtual long Top() const = 0;
    virtual long Bottom() const = 0;
    virtual long Left() const = 0;
    virtual long Right() const = 0;
    virtual long Width() const = 0;
    virtual long Height() const = 0;
    virtual long CenterH() const = 0;
    virtual long CenterV() const = 0;
    virtual void SetTop(long top) = 0;
    virtual void SetBottom(long bottom) = 0;
    virtual void SetLeft(long left) = 0;
    virtual void SetRight(long right) = 0;
    virtual void SetWidth(long width) = 0;
    virtual void SetHeight(long height) = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Empty() = 0;
    virtual void OffsetRect(long dx, long dy) = 0;
    virtual void DeflateRect(long dx, long dy) = 0;
    virtual void InflateRect(long dx, long dy) = 0;
    virtual void NormalizeRect() = 0;
    virtual bool PtInRect(const SPoint& p) const = 0;
    virtual bool Intersect(const SRect& other) const = 0;
    virtual bool Intersect(const SRect& other, SRect& out) const = 0;
    virtual bool UnionRect(const SRect& a, const SRect& b) = 0;
    virtual bool SubtractRect(const SRect& a, const SRect& b) = 0;
    virtual bool Constrain(SRect& r) = 0;
    virtual QDRect GetAsQDRect() const = 0;
};

/**
    A rectangle of four floats behind long getters and setters. Right and bottom are computed
    as float sums, then truncated. Empty when the width or the height is 0; a negative width
    or height does not make it empty.
*/
class SRect : public SRectBase
{
public:
    SRect() = default;
    SRect(const SRect& other) = default;
    /** Set(left, top, right, bottom). */
    SRect(long left, long top, long right, long bottom);
    /** The toolkit's float rectangle, kept as is. */
    explicit SRect(const juce::Rectangle<float>& r);

    /** A rectangle of the given floats (origin, width, height), as the platform gives them. */
    static SRect FromFloats(float x, float y, float width, float height);
    /** The four floats as the toolkit's rectangle. */
    juce::Rectangle<float> GetJuceRect() const;
    float GetX() const noexcept { return m_X; }
    float GetY() const noexcept { return m_Y; }
    float GetWidthF() const noexcept { return m_Width; }
    float GetHeightF() const noexcept { return m_Height; }

    /** left, top, width = right − left, height = bottom − top. */
    void Set(long left, long top, long right, long bottom) override;
    /** Copies the four floats. */
    void SetRect(const SRect& other) override;
    long Top() const override;
    long Bottom() const override;
    long Left() const override;
    long Right() const override;
    long Width() const override;
    long Height() const override;
    long CenterH() const override;
    long CenterV() const override;
    /** Keeps the bottom when top is not below it; otherwise moves the rectangle's top only. */
    void SetTop(long top) override;
    /** height = bottom − top. */
    void SetBottom(long bottom) override;
    /** Keeps the right when left is not beyond it; otherwise moves the left only. */
    void SetLeft(long left) override;
    /** width = right − left. */
    void SetRight(long right) override;
    void SetWidth(long width) override;
    void SetHeight(long height) override;
    bool IsEmpty() const override;
    void Empty() override;
    void OffsetRect(long dx, long dy) override;
    /** Shrinks by dx left and right, dy top and bottom; too much collapses onto the centre line. */
    void DeflateRect(long dx, long dy) override;
    void InflateRect(long dx, long dy) override;
    /** A negative width or height made positive, the origin moved to the other edge. */
    void NormalizeRect() override;
    /** left <= x < right and top <= y < bottom. */
    bool PtInRect(const SPoint& p) const override;
    /** Whether the two rectangles overlap (edges that only touch do not). */
    bool Intersect(const SRect& other) const override;
    /** out = the overlap; false (and out empty) when there is none. */
    bool Intersect(const SRect& other, SRect& out) const override;
    /** Becomes the smallest rectangle holding both; returns true. */
    bool UnionRect(const SRect& a, const SRect& b) override;
    /** Becomes a minus b where that is a rectangle; returns whether the result is not empty. */
    bool SubtractRect(const SRect& a, const SRect& b) override;
    /** Becomes its overlap with r; returns whether there is one. */
    bool Constrain(SRect& r) override;
    QDRect GetAsQDRect() const override;

    SRect& operator=(const SRect& other);
    bool operator==(const SRect& other) const noexcept;
    bool operator!=(const SRect& other) const noexcept { return !(*this == other); }

private:
    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
};
