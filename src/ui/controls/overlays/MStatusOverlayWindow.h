#pragma once
// The overlay a status pop-up draws into: an overlay over a parent component whose drawing is
// its owner's.

#include "JuceHeader.h"
#include "foundation/types/SRect.h"
#include "ui/controls/overlays/MOverlayComponent.h"

class MStatusOverlayWindow : public MOverlayComponent
{
public:
    /** The status pop-up that draws the overlay and keeps a reference to it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Draws the status into the rectangle of the overlay. */
        virtual void DrawStatus(juce::Graphics& g, const SRect& area) = 0;
        /** The overlay goes: the owner forgets its reference to it. */
        virtual void StatusOverlayGone(MStatusOverlayWindow& overlay) = 0;
    };

    /** Over the area of the parent (empty: all of it), at the alpha, hidden; the owner may be null. */
    MStatusOverlayWindow(juce::Component& parent, juce::Rectangle<int> area, float alpha, Owner* owner);
    /** Clears the owner's reference to this overlay. */
    ~MStatusOverlayWindow() override;

    Owner* GetOwner() const noexcept { return m_pOwner; }

    /** Hands the owner's drawing the rectangle as StatusRect makes it. */
    void CustomDraw(juce::Graphics& g, const juce::Rectangle<int>& area) override;

    /**
        The rectangle the owner draws in: x and y rounded toward zero, width and height the
        rounded right and bottom edges less them.
    */
    static SRect StatusRect(const juce::Rectangle<float>& area);

private:
    Owner* m_pOwner;
};
