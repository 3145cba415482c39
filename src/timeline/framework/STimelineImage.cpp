/*
 * Loads a named picture, as a drawable if possible and otherwise as a bitmap, and draws whichever
 * is held. Drawable and bitmap are kept separately, and Draw prefers the drawable.
 */
#include "timeline/framework/STimelineImage.h"

#include "ui/draw/SDraw.h"
#include "ui/look/SImage.h"

STimelineImage::STimelineImage(const char* name) : STimelineImageBase(name)
{
    SetImage(name);
}

bool STimelineImage::SetImage(const char* name)
{
    const juce::String file = juce::String::fromUTF8(name != nullptr ? name : "");
    // Replaces the old drawable before the outcome is known, so it is gone even when this call
    // returns false. A bitmap from an earlier call stays, hidden behind a new drawable.
    m_pDrawable = SImage::GetDrawable(file, false);
    if (m_pDrawable != nullptr)
    {
        const juce::Rectangle<float> bounds = m_pDrawable->getDrawableBounds();
        m_Size = SRect(0, 0, static_cast<long>(bounds.getWidth()), static_cast<long>(bounds.getHeight()));
        return true;
    }
    const juce::Image bitmap = SImage::GetImage(file);
    if (!bitmap.isValid())
        return false;
    m_Bitmap = bitmap;
    m_Size = SRect(0, 0, bitmap.getWidth(), bitmap.getHeight());
    return true;
}

void STimelineImage::Draw(const SDraw& draw, const SRect& rect) const
{
    const juce::Rectangle<float> area = SDraw::JuceRect(rect).toFloat();
    if (m_pDrawable != nullptr)
        draw.DrawPicture(*m_pDrawable, area);
    else if (m_Bitmap.isValid())
        draw.DrawPicture(m_Bitmap, area);
}

void STimelineImage::StaticPurge()
{
    // From here on Draw falls back to the bitmap if there is one, and otherwise draws nothing
    // until SetImage loads a drawable again.
    m_pDrawable.reset();
}
