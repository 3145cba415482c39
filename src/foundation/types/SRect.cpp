/*
 * Does rectangle arithmetic on an origin and a size held as floats, while callers mostly work in
 * whole numbers. Fractions stay in the fields and are cut off only when an edge or size is read,
 * so a value computed from two getters can differ from one computed from the fields. Intersection
 * and union work on normalized copies in floats; subtraction and constraining build on the
 * intersection.
 */
#include "foundation/types/SRect.h"

#include <algorithm>

#include "JuceHeader.h"

namespace
{
long Trunc(float v)
{
    return static_cast<long>(v);
}

// Values outside the 16-bit range stop at its ends instead of wrapping: 40000 becomes 32767.
short Short(long v)
{
    return static_cast<short>(std::clamp<long>(v, -32768, 32767));
}

/** The rectangle with a non-negative width and height. */
SRect Normalized(const SRect& r)
{
    SRect n(r);
    n.NormalizeRect();
    return n;
}
} // namespace

// Works through the virtual Set and DeflateRect, where a negative amount grows the rectangle: the
// point (10, 10) with margin 2 gives edges 8 and 12 on both axes.
void SRectBase::SetFromPoint(SPoint p, long margin)
{
    Set(p.x, p.y, p.x, p.y);
    if (margin > 0)
        DeflateRect(-margin, -margin);
}

SRect::SRect(long left, long top, long right, long bottom)
{
    Set(left, top, right, bottom);
}

SRect::SRect(const juce::Rectangle<float>& r)
    : m_X(r.getX()), m_Y(r.getY()), m_Width(r.getWidth()), m_Height(r.getHeight())
{
}

SRect SRect::FromFloats(float x, float y, float width, float height)
{
    SRect r;
    r.m_X = x;
    r.m_Y = y;
    r.m_Width = width;
    r.m_Height = height;
    return r;
}

juce::Rectangle<float> SRect::GetJuceRect() const
{
    return {m_X, m_Y, m_Width, m_Height};
}

void SRect::Set(long left, long top, long right, long bottom)
{
    m_X = static_cast<float>(left);
    m_Y = static_cast<float>(top);
    m_Width = static_cast<float>(right - left);
    m_Height = static_cast<float>(bottom - top);
}

void SRect::SetRect(const SRect& other)
{
    m_X = other.m_X;
    m_Y = other.m_Y;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
}

long SRect::Top() const
{
    return Trunc(m_Y);
}

long SRect::Bottom() const
{
    return Trunc(m_Y + m_Height);
}

long SRect::Left() const
{
    return Trunc(m_X);
}

long SRect::Right() const
{
    return Trunc(m_X + m_Width);
}

long SRect::Width() const
{
    return Trunc(m_Width);
}

long SRect::Height() const
{
    return Trunc(m_Height);
}

long SRect::CenterH() const
{
    return Trunc(m_X + m_Width * 0.5f);
}

long SRect::CenterV() const
{
    return Trunc(m_Y + m_Height * 0.5f);
}

void SRect::SetTop(long top)
{
    // The height must be corrected before m_Y changes, because Top() and Bottom() read m_Y. With
    // top 10 and height 20, SetTop(15) leaves height 15 and bottom 30, while SetTop(40) keeps
    // height 20 and moves the bottom to 60.
    if (top <= Bottom())
        m_Height -= static_cast<float>(top - Top());
    m_Y = static_cast<float>(top);
}

void SRect::SetBottom(long bottom)
{
    // Measured from the float origin, not from Top(): with m_Y 0.5, SetBottom(10) stores 9.5, so
    // Bottom() is again 10.
    m_Height = static_cast<float>(bottom) - m_Y;
}

void SRect::SetLeft(long left)
{
    // Same order as in SetTop: the width is adjusted while Left() and Right() still give the old
    // edges.
    if (left <= Right())
        m_Width += static_cast<float>(Left() - left);
    m_X = static_cast<float>(left);
}

void SRect::SetRight(long right)
{
    m_Width = static_cast<float>(right) - m_X;
}

void SRect::SetWidth(long width)
{
    m_Width = static_cast<float>(width);
}

void SRect::SetHeight(long height)
{
    m_Height = static_cast<float>(height);
}

bool SRect::IsEmpty() const
{
    // Tests the floats, so a width of 0.5 is not empty although Width() returns 0.
    return m_Width == 0.0f || m_Height == 0.0f;
}

void SRect::Empty()
{
    m_X = m_Y = m_Width = m_Height = 0.0f;
}

void SRect::OffsetRect(long dx, long dy)
{
    m_X += static_cast<float>(dx);
    m_Y += static_cast<float>(dy);
}

void SRect::DeflateRect(long dx, long dy)
{
    float fdx = static_cast<float>(dx);
    float fdy = static_cast<float>(dy);
    // Width 6 with dx 4 would end at -2; instead the origin moves by 3 to the centre and the width
    // becomes 0. Clearing fdx keeps the common steps below from moving it again.
    if (m_Width < 2.0f * fdx)
    {
        m_X += m_Width * 0.5f;
        m_Width = 0.0f;
        fdx = 0.0f;
    }
    if (m_Height < 2.0f * fdy)
    {
        m_Y += m_Height * 0.5f;
        m_Height = 0.0f;
        fdy = 0.0f;
    }
    m_X += fdx;
    m_Width -= 2.0f * fdx;
    m_Y += fdy;
    m_Height -= 2.0f * fdy;
}

void SRect::InflateRect(long dx, long dy)
{
    DeflateRect(-dx, -dy);
}

void SRect::NormalizeRect()
{
    // Both edges stay where they are: origin 10 with width -4 becomes origin 6 with width 4.
    if (m_Width < 0.0f)
    {
        m_X += m_Width;
        m_Width = -m_Width;
    }
    if (m_Height < 0.0f)
    {
        m_Y += m_Height;
        m_Height = -m_Height;
    }
}

bool SRect::PtInRect(const SPoint& p) const
{
    return Left() <= p.x && p.x < Right() && Top() <= p.y && p.y < Bottom();
}

bool SRect::Intersect(const SRect& other) const
{
    SRect ignored;
    return Intersect(other, ignored);
}

bool SRect::Intersect(const SRect& other, SRect& out) const
{
    // Working on copies lets out be this rectangle or other itself.
    const SRect a = Normalized(*this);
    const SRect b = Normalized(other);
    const float left = std::max(a.m_X, b.m_X);
    const float top = std::max(a.m_Y, b.m_Y);
    const float right = std::min(a.m_X + a.m_Width, b.m_X + b.m_Width);
    const float bottom = std::min(a.m_Y + a.m_Height, b.m_Y + b.m_Height);
    if (!(left < right && top < bottom))
    {
        out.Empty();
        return false;
    }
    out = FromFloats(left, top, right - left, bottom - top);
    return true;
}

bool SRect::UnionRect(const SRect& a, const SRect& b)
{
    const SRect na = Normalized(a);
    const SRect nb = Normalized(b);
    const float left = std::min(na.m_X, nb.m_X);
    const float top = std::min(na.m_Y, nb.m_Y);
    const float right = std::max(na.m_X + na.m_Width, nb.m_X + nb.m_Width);
    const float bottom = std::max(na.m_Y + na.m_Height, nb.m_Y + nb.m_Height);
    *this = FromFloats(left, top, right - left, bottom - top);
    return true;
}

// Cuts only when the overlap spans the full width or height and reaches exactly one of the two
// opposite edges. For edges 0, 0, 10, 10 minus 0, 6, 10, 20 the overlap is 0, 6, 10, 10, so the
// bottom moves up to 6. A cut through a corner or the middle leaves the rectangle a unchanged.
bool SRect::SubtractRect(const SRect& a, const SRect& b)
{
    const SRect source(a); // a or b may be this rectangle
    const SRect cut(b);
    *this = source;
    SRect i;
    if (!Intersect(cut, i))
        return true;
    // The overlap equals the whole source, so nothing remains.
    if (*this == i)
    {
        Empty();
        return false;
    }
    if (source.Width() == i.Width())
    {
        if (source.Top() < i.Top() && source.Bottom() == i.Bottom())
        {
            SetBottom(i.Top());
        }
        else if (source.Bottom() > i.Bottom() && source.Top() == i.Top())
        {
            SetTop(i.Bottom());
            SetBottom(source.Bottom());
        }
    }
    if (source.Height() == i.Height())
    {
        if (source.Left() < i.Left() && source.Right() == i.Right())
        {
            SetRight(i.Left());
        }
        else if (source.Right() > i.Right() && source.Left() == i.Left())
        {
            SetLeft(i.Right());
            SetRight(source.Right());
        }
    }
    return !IsEmpty();
}

bool SRect::Constrain(SRect& r)
{
    SRect overlap;
    // r is only read. Without an overlap this rectangle becomes all zeros and loses its position.
    const bool any = Intersect(r, overlap);
    *this = overlap;
    return any;
}

QDRect SRect::GetAsQDRect() const
{
    // The record lists top before left, unlike the argument order of Set.
    return {Short(Top()), Short(Left()), Short(Bottom()), Short(Right())};
}

SRect& SRect::operator=(const SRect& other)
{
    SetRect(other);
    return *this;
}

bool SRect::operator==(const SRect& other) const noexcept
{
    // Compares the stored floats, so origins 1.2 and 1.4 differ although Left() returns 1 for
    // both.
    return m_X == other.m_X && m_Y == other.m_Y && m_Width == other.m_Width && m_Height == other.m_Height;
}
