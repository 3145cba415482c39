#include "timeline/headers/SStandardButton.h"

#include "timeline/framework/STimelineItem.h"
#include "timeline/framework/STimelineView.h"
#include "ui/look/SImage.h"

namespace
{
std::unique_ptr<juce::Button> MakeSvgButton(std::unique_ptr<juce::Drawable> off, const char* on, const char* hotOff,
                                            const char* hotOn)
{
    const auto onFace = SImage::GetDrawable(on, true);
    const auto hotOffFace = SImage::GetDrawable(hotOff, true);
    const auto hotOnFace = SImage::GetDrawable(hotOn, true);
    auto button = std::make_unique<juce::DrawableButton>("Timeline Button", juce::DrawableButton::ImageStretched);
    button->setEdgeIndent(0);
    // Off: normal, over, down, disabled; then the same four when on.
    button->setImages(off.get(), hotOffFace.get(), onFace.get(), off.get(), onFace.get(), hotOnFace.get(), off.get(),
                      off.get());
    return button;
}

std::unique_ptr<juce::Button> MakeBitmapButton(const char* off, const char* on, const char* hotOff)
{
    auto button = std::make_unique<juce::ImageButton>("Timeline Button");
    const juce::Colour none = juce::Colours::transparentBlack;
    button->setImages(true, false, true, SImage::GetImage(juce::String(off)), 1.0f, none,
                      SImage::GetImage(juce::String(hotOff)), 1.0f, none, SImage::GetImage(juce::String(on)), 1.0f,
                      none);
    return button;
}
} // namespace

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
    if (auto offFace = SImage::GetDrawable(off, false))
        m_pButton = MakeSvgButton(std::move(offFace), on, hotOff, hotOn);
    else
        m_pButton = MakeBitmapButton(off, on, hotOff);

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
