/*
 * Passes JUCE mouse, key and paint events of the corner to the pane it owns, as plain points and
 * converted key flags. Presses and releases are split by button, with the right one tested first,
 * while moves and drags share one pane call. The pane holds a pointer back to this component from
 * construction until the destructor clears it.
 */
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"

#include "ui/draw/SDraw.h"

SJuceTimelineViewInfoTitle::SJuceTimelineViewInfoTitle()
{
    m_Pane.SetComponent(this);
    addKeyListener(this);
    setWantsKeyboardFocus(true);
}

SJuceTimelineViewInfoTitle::~SJuceTimelineViewInfoTitle()
{
    // Undone in the destructor body, while this object is still a complete component and the pane
    // member still exists.
    removeKeyListener(this);
    m_Pane.SetComponent(nullptr);
}

void SJuceTimelineViewInfoTitle::SetProjectController(SQVRProjectController* controller)
{
    m_pProjectController = controller;
    m_Pane.SetController(controller);
}

void SJuceTimelineViewInfoTitle::mouseDown(const juce::MouseEvent& e)
{
    const SPoint p(e.x, e.y);
    if (e.mods.isRightButtonDown())
        m_Pane.OnRButtonDown(p, ConvertKeyFlags(e.mods));
    else if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonDown(p, ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewInfoTitle::mouseMove(const juce::MouseEvent& e)
{
    m_Pane.OnMouseMove(SPoint(e.x, e.y), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewInfoTitle::mouseDrag(const juce::MouseEvent& e)
{
    m_Pane.OnMouseMove(SPoint(e.x, e.y), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewInfoTitle::mouseUp(const juce::MouseEvent& e)
{
    const SPoint p(e.x, e.y);
    // In a JUCE mouse-up the modifiers still hold the button that was released, so this mirrors
    // mouseDown.
    if (e.mods.isRightButtonDown())
        m_Pane.OnRButtonUp(p, ConvertKeyFlags(e.mods));
    else if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonUp(p, ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewInfoTitle::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        m_Pane.OnLButtonDblClk(SPoint(e.x, e.y), ConvertKeyFlags(e.mods));
}

void SJuceTimelineViewInfoTitle::paint(juce::Graphics& g)
{
    SDraw draw(g);
    m_Pane.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
}

bool SJuceTimelineViewInfoTitle::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    // False, when no host is set or it declines the key, lets JUCE offer the key elsewhere.
    return m_pElementsHost != nullptr && m_pElementsHost->keyPressed(key, origin);
}
