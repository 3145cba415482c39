#pragma once
// Pictures of components as their windows show them, for the screenshot tests.

#include "JuceHeader.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SLookAndFeel.h"

/** The program's look for as long as it lives, installed as the core start-up installs it. */
class ProgramLook
{
public:
    ProgramLook()
    {
        m_Look.setColour(juce::AlertWindow::textColourId, kBrightTextColor);
        juce::LookAndFeel::setDefaultLookAndFeel(&m_Look);
        SetLookAndFeelColors();
    }
    ~ProgramLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

private:
    SLookAndFeel m_Look;
};

/** Paints a component over the dialog background, as its window shows it. */
inline juce::Image Snapshot(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(kBackgroundColor);
    c.paintEntireComponent(g, true);
    return image;
}

/** Counts the pixels of an area that differ from the background. */
inline int Drawn(const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y) != kBackgroundColor;
    return n;
}

/** How many pixels of two pictures differ; -1 when their sizes differ. */
inline long DifferingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    long differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return differing;
}

/** Writes the picture to screenshots/<name> under the working folder (the build folder). */
inline void Save(const juce::Image& image, const char* name)
{
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    dir.createDirectory();
    juce::PNGImageFormat png;
    juce::FileOutputStream out(dir.getChildFile(name));
    if (out.openedOk())
    {
        out.setPosition(0);
        out.truncate();
        png.writeImageToStream(image, out);
    }
}
