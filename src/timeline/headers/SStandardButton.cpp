#include "timeline/headers/SStandardButton.h"

#include <functional>
#include <map>
#include <string>

#include "timeline/framework/STimelineItem.h"
#include "timeline/framework/STimelineView.h"
#include "ui/look/SDeferredDrawable.h"
#include "ui/look/SImage.h"

namespace
{
/**
    The SVG faces asked for so far by picture name; null for a name without an SVG picture. A
    face's file is read when a button first draws it.
*/
struct Faces
{
    std::map<std::string, std::unique_ptr<juce::Drawable>> byName;

    const juce::Drawable* Get(const char* name, bool warn)
    {
        const auto found = byName.find(name);
        if (found != byName.end())
            return found->second.get();
        return byName.emplace(name, SImage::GetButtonFace(juce::String(name) + ".svg", warn)).first->second.get();
    }
};

std::weak_ptr<Faces>& SharedFaces()
{
    static std::weak_ptr<Faces> faces;
    return faces;
}

std::shared_ptr<Faces> TakeFaces()
{
    std::shared_ptr<Faces> faces = SharedFaces().lock();
    if (faces == nullptr)
    {
        faces = std::make_shared<Faces>();
        SharedFaces() = faces;
    }
    return faces;
}

std::unique_ptr<juce::ImageButton> MakeBitmapButton(const char* off, const char* on, const char* hotOff,
                                                   const std::function<juce::Image(const char*)>& bitmap)
{
    auto button = std::make_unique<juce::ImageButton>("Timeline Button");
    const juce::Colour none = juce::Colours::transparentBlack;
    button->setImages(true, false, true, bitmap(off), 1.0f, none, bitmap(hotOff), 1.0f, none, bitmap(on), 1.0f, none);
    return button;
}

/** The bitmap of name + ".png" of the pictures folder, without a word of a missing file. */
juce::Image StandardButtonQuietBitmap(const char* name)
{
    const juce::File file = SImage::GetImageFile(juce::String(name) + ".png", false);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

/**
    The drawable button of the four SVG faces. The faces are drawn from the shared set rather
    than copied into every button: a column of a thousand rows would otherwise build eight
    component trees per button.

    A face whose file is there but cannot be parsed shows what the button shows without it: the
    faces a missing one falls back to and, for the off face, the PNG bitmaps an image button
    shows when the off SVG is missing.
*/
class SharedFaceButton : public juce::DrawableButton
{
public:
    SharedFaceButton(std::shared_ptr<Faces> faces, const juce::Drawable* off, const juce::Drawable* on,
                     const juce::Drawable* hotOff, const juce::Drawable* hotOn, std::string offName,
                     std::string onName, std::string hotOffName)
        : juce::DrawableButton("Timeline Button", juce::DrawableButton::ImageStretched), m_pFaces(std::move(faces)),
          m_pOff(off), m_pOn(on), m_pHotOff(hotOff), m_pHotOn(hotOn), m_OffName(std::move(offName)),
          m_OnName(std::move(onName)), m_HotOffName(std::move(hotOffName))
    {
        setEdgeIndent(0);
    }

    /** Off: normal, over, down (the on face), disabled; on: normal, over, down (the off face), disabled. */
    const juce::Drawable* CurrentFace() const
    {
        const bool on = getToggleState();
        if (!isEnabled())
            return m_pOff;
        if (isDown())
            return on ? m_pOff : Or(m_pOn, m_pOff);
        if (isOver())
            return on ? Or(m_pHotOn, Or(m_pOn, m_pOff)) : Or(m_pHotOff, m_pOff);
        return on ? Or(m_pOn, m_pOff) : m_pOff;
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        if (!Shows(m_pOff))
        {
            PaintBitmaps(g);
            return;
        }
        juce::DrawableButton::paintButton(g, highlighted, down);
        if (const juce::Drawable* face = CurrentFace())
            face->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }

private:
    /** Whether the face shows a picture: given, and its file parsed. */
    static bool Shows(const juce::Drawable* face)
    {
        if (face == nullptr)
            return false;
        const auto* deferred = dynamic_cast<const SDeferredDrawable*>(face);
        return deferred == nullptr || deferred->HasPicture();
    }

    static const juce::Drawable* Or(const juce::Drawable* face, const juce::Drawable* otherwise)
    {
        return Shows(face) ? face : otherwise;
    }

    /** As the image button made for a missing off SVG draws in this button's state. */
    void PaintBitmaps(juce::Graphics& g)
    {
        if (m_pBitmaps == nullptr)
        {
            m_pBitmaps = MakeBitmapButton(m_OffName.c_str(), m_OnName.c_str(), m_HotOffName.c_str(),
                                          StandardButtonQuietBitmap);
        }
        m_pBitmaps->setBounds(getLocalBounds());
        m_pBitmaps->setEnabled(isEnabled());
        m_pBitmaps->setToggleState(getToggleState(), juce::dontSendNotification);
        m_pBitmaps->setState(getState());
        m_pBitmaps->paintEntireComponent(g, false);
    }

    std::shared_ptr<Faces> m_pFaces;
    const juce::Drawable* m_pOff;
    const juce::Drawable* m_pOn;
    const juce::Drawable* m_pHotOff;
    const juce::Drawable* m_pHotOn;
    std::string m_OffName;
    std::string m_OnName;
    std::string m_HotOffName;
    std::unique_ptr<juce::ImageButton> m_pBitmaps;
};

std::unique_ptr<juce::Button> MakeSvgButton(const std::shared_ptr<Faces>& faces, const juce::Drawable* off,
                                            const char* offName, const char* on, const char* hotOff,
                                            const char* hotOn)
{
    return std::make_unique<SharedFaceButton>(faces, off, faces->Get(on, true), faces->Get(hotOff, true),
                                              faces->Get(hotOn, true), offName, on, hotOff);
}

} // namespace

SStandardButton::SStandardButton() : m_pFaces(TakeFaces()) {}

std::shared_ptr<void> SStandardButton::HoldFaces()
{
    return TakeFaces();
}

SStandardButton::~SStandardButton()
{
    if (m_pButton)
        m_pButton->removeListener(this);
}

void SStandardButton::Init(STimelineItem* item, const SPoint& position, bool noToggle, eBtnType kind, const char* off,
                           const char* on, const char* hotOff, const char* hotOn)
{
    if (m_pButton)
        m_pButton->removeListener(this);
    m_pItem = item;
    m_eKind = kind;
    const std::shared_ptr<Faces> faces = std::static_pointer_cast<Faces>(m_pFaces);
    if (const juce::Drawable* offFace = faces->Get(off, false))
        m_pButton = MakeSvgButton(faces, offFace, off, on, hotOff, hotOn);
    else
        m_pButton = MakeBitmapButton(off, on, hotOff, [](const char* name) { return SImage::GetImage(juce::String(name)); });

    m_pButton->setBounds(static_cast<int>(position.x), static_cast<int>(position.y), kWidth, kHeight);
    m_pButton->setClickingTogglesState(!noToggle);
    m_pButton->addListener(this);
    m_pButton->setWantsKeyboardFocus(false);
    m_pButton->setMouseClickGrabsKeyboardFocus(false);
    if (item != nullptr && item->GetView() != nullptr)
        if (juce::Component* host = item->GetView()->GetComponent())
            host->addAndMakeVisible(*m_pButton);
}

SRect SStandardButton::GetRect() const
{
    if (!m_pButton)
        return {};
    const juce::Rectangle<int> b = m_pButton->getBounds();
    return SRect(b.getX(), b.getY(), b.getRight(), b.getBottom());
}

void SStandardButton::SetRect(const SRect& rect)
{
    if (m_pButton)
        m_pButton->setBounds(static_cast<int>(rect.Left()), static_cast<int>(rect.Top()), static_cast<int>(rect.Width()),
                             static_cast<int>(rect.Height()));
}

void SStandardButton::SetPos(const SPoint& position)
{
    if (m_pButton)
        m_pButton->setTopLeftPosition(static_cast<int>(position.x), static_cast<int>(position.y));
}

bool SStandardButton::IsVisible() const
{
    return m_pButton && m_pButton->isVisible();
}

void SStandardButton::SetVisible(bool visible)
{
    if (m_pButton)
        m_pButton->setVisible(visible);
}

bool SStandardButton::IsEnabled() const
{
    return m_pButton && m_pButton->isEnabled();
}

void SStandardButton::SetEnabled(bool enabled)
{
    if (m_pButton)
        m_pButton->setEnabled(enabled);
}

bool SStandardButton::GetState() const
{
    return m_pButton && m_pButton->getToggleState();
}

void SStandardButton::SetState(bool on)
{
    if (m_pButton)
        m_pButton->setToggleState(on, juce::dontSendNotification);
}

void SStandardButton::SetTooltip(const SString& text)
{
    if (m_pButton)
        m_pButton->setTooltip(text.GetJuceString());
}

void SStandardButton::buttonClicked(juce::Button* button)
{
    if (button == m_pButton.get() && m_pItem != nullptr)
        m_pItem->NotifyChange(static_cast<unsigned long>(m_eKind));
}
