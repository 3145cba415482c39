#pragma once
// The toolkit host of the corner pane: it draws the column titles and hands the mouse to the
// pane's items; keys go to the lanes host.

#include "JuceHeader.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/titles/STimelineViewInfoTitle.h"

class SQVRProjectController;

class SJuceTimelineViewInfoTitle : public SJuceTimelineViewBase, public juce::KeyListener
{
public:
    SJuceTimelineViewInfoTitle();
    ~SJuceTimelineViewInfoTitle() override;

    void SetProjectController(SQVRProjectController* controller);
    void PreDestroy() { m_Pane.PreDestroy(); }
    void SetElementsHost(juce::KeyListener* host) { m_pElementsHost = host; }
    /** Keeps its size: the document tab lays the corner out. */
    void AdjustTimelineWidthHeight(bool) override {}

    STimelineViewInfoTitle& GetPane() noexcept { return m_Pane; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    STimelineViewInfoTitle m_Pane;
    SQVRProjectController* m_pProjectController = nullptr;
    juce::KeyListener* m_pElementsHost = nullptr;
};
