#pragma once
// A named picture of the timeline (playhead, marker flags, block marks, column titles): the
// SVG drawable of that name when there is one, else the PNG bitmap, drawn scaled to fit a
// rectangle with its proportions kept and centred.

#include <memory>

#include "JuceHeader.h"
#include "foundation/types/SRect.h"

class SDraw;

class STimelineImageBase
{
public:
    STimelineImageBase() = default;
    explicit STimelineImageBase(const char*) {}
    STimelineImageBase(const STimelineImageBase&) = delete;
    STimelineImageBase& operator=(const STimelineImageBase&) = delete;
    virtual ~STimelineImageBase() = default;

    virtual bool SetImage(const char* name) = 0;
    virtual void Draw(const SDraw& draw, const SRect& rect) const = 0;
    /** Left and top 0, the picture's width and height; empty until a picture is set. */
    virtual SRect GetSize() const { return m_Size; }
    virtual long GetWidth() const { return m_Size.Width(); }
    virtual long GetHeight() const { return m_Size.Height(); }

protected:
    SRect m_Size;
};

class STimelineImage : public STimelineImageBase
{
public:
    STimelineImage() = default;
    /** As SetImage(name). */
    explicit STimelineImage(const char* name);

    /**
        The drawable of name + ".svg" (no message when missing), its bounds truncated as the
        size; else the bitmap of name + ".png" (a missing file says so in a message box). False,
        keeping the previous bitmap and size, when neither can be read.
    */
    bool SetImage(const char* name) override;
    /** Nothing without a picture. */
    void Draw(const SDraw& draw, const SRect& rect) const override;
    /** Frees the drawable early (the bitmap and the size stay). */
    void StaticPurge();

    bool HasDrawable() const noexcept { return m_pDrawable != nullptr; }
    bool HasBitmap() const noexcept { return m_Bitmap.isValid(); }

private:
    std::unique_ptr<juce::Drawable> m_pDrawable;
    juce::Image m_Bitmap;
};
