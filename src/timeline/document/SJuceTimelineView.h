#pragma once
// The document tab's timeline: the corner, ruler, header and lanes panes in four viewports
// that scroll as one (the lanes drag the ruler along horizontally and the header column
// vertically, and each of those drags the lanes back), and the zoom strip of Zoom Out, the
// slider, Zoom In and Zoom All over the bottom left corner. The project's controller is
// the document's; the tab keeps the slider and the project's stored zoom in step with the lanes.

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "timeline/headers/SJuceTimelineViewInfo.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"
#include "ui/components/SLinkedViewport.h"

class SQVRProjectController;

class SJuceTimelineView : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public SProjectMessageListener
{
public:
    static constexpr int kHeaderWidth = 235;
    static constexpr int kRulerHeight = 30;
    /** The zoom a project without a stored one opens with. */
    static constexpr unsigned long kDefaultZoom = 75;

    /** Builds the panes over the document's controller, which outlives the tab. */
    explicit SJuceTimelineView(SQVRProjectController* controller);
    ~SJuceTimelineView() override;

    /** The panes' PreDestroy: corner, ruler, headers, lanes; nothing draws tracks after it. */
    void PreDestroy();
    /** Reads the project's zoom (75 without one) into the slider, the project and the lanes. */
    void ApplyProjectZoom();
    /** The lanes' new zoom: the slider shows it (silently when notify is true), the project stores it. */
    void SetZoom(unsigned long zoom, bool notify);

    /** The slider's value as a zoom: + 0.00005, truncated. */
    static unsigned long SliderZoom(double value);
    /** The zoom after a magnify gesture of the scale factor on the slider's value: 0 to 100. */
    static double MagnifiedZoom(double sliderValue, float scaleFactor);

    SJuceTimelineViewElements& GetLanesHost() noexcept { return m_Lanes; }
    SJuceTimelineViewInfo& GetHeaderHost() noexcept { return m_Headers; }
    SJuceTimelineViewElementsTitle& GetRulerHost() noexcept { return m_Ruler; }
    SJuceTimelineViewInfoTitle& GetCornerHost() noexcept { return m_Corner; }
    SLinkedViewport& GetLanesViewport() noexcept { return m_LanesViewport; }
    SLinkedViewport& GetRulerViewport() noexcept { return m_RulerViewport; }
    SLinkedViewport& GetHeaderViewport() noexcept { return m_HeaderViewport; }
    juce::Slider& GetZoomSlider() noexcept { return m_ZoomSlider; }
    juce::DrawableButton& GetZoomInButton() noexcept { return m_ZoomIn; }
    juce::DrawableButton& GetZoomOutButton() noexcept { return m_ZoomOut; }
    juce::DrawableButton& GetZoomAllButton() noexcept { return m_ZoomAll; }

    void paint(juce::Graphics&) override {}
    void resized() override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    /** For this tab's project: its zoom applied to the slider, the project and the lanes. */
    bool OnDocumentOpened(SProjectController* controller) override;

private:
    void SetUpZoomButton(juce::DrawableButton& button, int image, const juce::String& tooltip);

    SQVRProjectController* m_pController;
    juce::Viewport m_CornerViewport;
    SLinkedViewport m_RulerViewport;
    SLinkedViewport m_HeaderViewport;
    SLinkedViewport m_LanesViewport;
    SJuceTimelineViewInfoTitle m_Corner;
    SJuceTimelineViewElementsTitle m_Ruler;
    SJuceTimelineViewInfo m_Headers;
    SJuceTimelineViewElements m_Lanes;
    juce::DrawableButton m_ZoomIn{"Zoom In", juce::DrawableButton::ImageFitted};
    juce::Slider m_ZoomSlider;
    juce::DrawableButton m_ZoomOut{"Zoom Out", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_ZoomAll{"Zoom All", juce::DrawableButton::ImageFitted};
    int m_iScrollBarThickness = 0;
};
