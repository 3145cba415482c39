#pragma once
// The yardstick of the panel benchmarks: a bare JUCE copy of a panel as it shows now. Every
// visible control of the source (labels, text editors, buttons, combo boxes, sliders, lists and
// tables, images) becomes the plain JUCE widget of its kind with the same text, state and
// bounds, inside plain components where the source nests them. Other components become empty
// plain components holding the copies of their children, so whatever they draw themselves is
// not drawn. Nothing of it listens to anything or reads any model.

#include <memory>
#include <vector>

#include "JuceHeader.h"

namespace bench
{
class ControlMirror : public juce::Component
{
public:
    /** Copies what of the source shows now; the copy is the source's size. */
    explicit ControlMirror(const juce::Component& source, juce::Colour background);
    ~ControlMirror() override;

    /** Sets every copy's bounds, as the source's resized() calls would. */
    void LayOut();
    /** How many controls were copied (plain holders not counted). */
    int GetControlCount() const { return m_iControls; }

    void paint(juce::Graphics& g) override;

private:
    void CopyChildren(const juce::Component& from, juce::Component& into);
    std::unique_ptr<juce::Component> CopyControl(const juce::Component& from);

    struct Placed
    {
        juce::Component* copy;
        juce::Rectangle<int> bounds;
    };

    juce::Colour m_Background;
    std::vector<std::unique_ptr<juce::ListBoxModel>> m_Models;
    std::vector<std::unique_ptr<juce::TableListBoxModel>> m_TableModels;
    std::vector<std::unique_ptr<juce::Drawable>> m_Images;
    std::vector<std::unique_ptr<juce::Component>> m_Copies;
    std::vector<Placed> m_Placed;
    int m_iControls = 0;
};

/** Paints the whole component into an image of its size, as a window's paint would. */
void PaintOnce(juce::Component& component, juce::Image& image);

/**
    A 1 × 1 component laid on top of a panel, invisible to the mouse, that counts its paints: a
    window paints its children after their parent, so its paint ends the panel's.
*/
class PaintProbe : public juce::Component
{
public:
    PaintProbe();
    /** Lays it in the bottom-right corner of the panel, on top of the panel's children. */
    void Attach(juce::Component& panel);
    void Detach();
    int GetPaints() const { return m_iPaints; }
    void paint(juce::Graphics&) override { ++m_iPaints; }
    void parentSizeChanged() override;

private:
    int m_iPaints = 0;
};
} // namespace bench
