#include "timeline/document/SJuceTimelineView.h"

#include <algorithm>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "ui/look/SImage.h"

SJuceTimelineView::SJuceTimelineView(SQVRProjectController* controller)
    : STransportInterface(kTimelineDocument), m_pController(controller)
{
    setSize(800, 600);
    m_iScrollBarThickness = m_LanesViewport.getScrollBarThickness();

    SetUpZoomButton(m_ZoomIn, 164, "Zoom In");
    m_ZoomSlider.setRange(1.0, 100.0, 0.0);
    m_ZoomSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    m_ZoomSlider.addListener(this);
    addAndMakeVisible(m_ZoomSlider);
    SetUpZoomButton(m_ZoomOut, 166, "Zoom Out");
    SetUpZoomButton(m_ZoomAll, 168, "Zoom All");

    m_CornerViewport.setBounds(0, 0, kHeaderWidth, kRulerHeight);
    m_CornerViewport.setScrollBarsShown(false, false);
    m_CornerViewport.setViewedComponent(&m_Corner, false);
    m_Corner.setSize(kHeaderWidth, kRulerHeight);
    addAndMakeVisible(m_CornerViewport);

    m_RulerViewport.setBounds(kHeaderWidth, 0, getWidth() - kHeaderWidth, kRulerHeight);
    m_RulerViewport.setScrollBarsShown(false, false, false, true);
    m_RulerViewport.setViewedComponent(&m_Ruler, false);
    m_Ruler.setSize(1200, kRulerHeight);
    addAndMakeVisible(m_RulerViewport);

    m_HeaderViewport.setBounds(0, kRulerHeight, kHeaderWidth, getHeight() - m_iScrollBarThickness - kRulerHeight);
    m_HeaderViewport.setScrollBarsShown(false, false, true, false);
    m_HeaderViewport.setViewedComponent(&m_Headers, false);
    m_Headers.setSize(kHeaderWidth, 800);
    addAndMakeVisible(m_HeaderViewport);

    m_LanesViewport.setBounds(kHeaderWidth, kRulerHeight, getWidth() - kHeaderWidth, getHeight() - kRulerHeight);
    m_LanesViewport.setScrollBarsShown(true, true);
    m_LanesViewport.setViewedComponent(&m_Lanes, false);
    m_Lanes.setSize(1200, 800);
    addAndMakeVisible(m_LanesViewport);

    // Scrolling any of the three moves the others.
    m_LanesViewport.SetHorizontalFollower(&m_RulerViewport);
    m_LanesViewport.SetVerticalFollower(&m_HeaderViewport);
    m_RulerViewport.SetHorizontalFollower(&m_LanesViewport);
    m_HeaderViewport.SetVerticalFollower(&m_LanesViewport);

    m_Corner.SetProjectController(controller);
    m_Headers.SetProjectController(controller);
    m_Ruler.SetProjectController(controller);
    m_Lanes.SetProjectController(controller);
    m_Corner.SetElementsHost(&m_Lanes);
    m_Headers.SetElementsHost(&m_Lanes);
    m_Headers.SetCrossElements(&m_Lanes.GetPane());
    m_Ruler.SetElementsHost(&m_Lanes);
    m_Ruler.SetElementsPane(&m_Lanes.GetPane());
    m_Lanes.SetInfoHost(&m_Headers);
    m_Lanes.SetTitleHost(&m_Ruler);
    m_Lanes.GetPane().SetInfoView(&m_Headers.GetPane());
    m_Lanes.GetPane().SetTitleView(&m_Ruler.GetPane());
    m_Lanes.SetZoomHandler([this](unsigned long zoom) { SetZoom(zoom, true); });
    WireContextMenus();
    resized();
}

SJuceTimelineView::~SJuceTimelineView()
{
    m_ZoomSlider.removeListener(this);
    m_ZoomIn.removeListener(this);
    m_ZoomOut.removeListener(this);
    m_ZoomAll.removeListener(this);
    // The viewports go after the panes they show: they let go of them first.
    m_LanesViewport.SetHorizontalFollower(nullptr);
    m_LanesViewport.SetVerticalFollower(nullptr);
    m_RulerViewport.SetHorizontalFollower(nullptr);
    m_HeaderViewport.SetVerticalFollower(nullptr);
    m_LanesViewport.setViewedComponent(nullptr, false);
    m_HeaderViewport.setViewedComponent(nullptr, false);
    m_RulerViewport.setViewedComponent(nullptr, false);
    m_CornerViewport.setViewedComponent(nullptr, false);
}

void SJuceTimelineView::SetUpZoomButton(juce::DrawableButton& button, int image, const juce::String& tooltip)
{
    const std::unique_ptr<juce::Drawable> normal = SImage::GetDrawable(static_cast<UI_ImageEnum>(image));
    const std::unique_ptr<juce::Drawable> pressed = SImage::GetDrawable(static_cast<UI_ImageEnum>(image + 1));
    button.setImages(normal.get(), pressed.get(), pressed.get());
    button.setEdgeIndent(0);
    button.addListener(this);
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.setTooltip(tooltip);
    addAndMakeVisible(button);
}

void SJuceTimelineView::PreDestroy()
{
    m_Corner.PreDestroy();
    m_Ruler.PreDestroy();
    m_Headers.PreDestroy();
    m_Lanes.PreDestroy();
}

void SJuceTimelineView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = m_iScrollBarThickness;
    m_RulerViewport.setBounds(kHeaderWidth, 0, w - kHeaderWidth, kRulerHeight);
    m_HeaderViewport.setBounds(0, kRulerHeight, kHeaderWidth, h - t - kRulerHeight);
    m_LanesViewport.setBounds(kHeaderWidth, kRulerHeight, w - kHeaderWidth, h - kRulerHeight);
    m_ZoomOut.setBounds(5, h - 15, 17, 12);
    m_ZoomSlider.setBounds(27, h - 15, 159, 12);
    m_ZoomIn.setBounds(191, h - 15, 17, 12);
    m_ZoomAll.setBounds(213, h - 15, 17, 12);
    m_Lanes.OnAdjustSize();
}

unsigned long SJuceTimelineView::SliderZoom(double value)
{
    return static_cast<unsigned long>(std::max(0.0, value + 0.00005));
}

double SJuceTimelineView::MagnifiedZoom(double sliderValue, float scaleFactor)
{
    return std::clamp(sliderValue + (static_cast<double>(scaleFactor) - 1.0) * 100.0 * 0.75, 0.0, 100.0);
}

void SJuceTimelineView::SetZoom(unsigned long zoom, bool notify)
{
    if (notify)
        m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    if (m_pController != nullptr)
        m_pController->GetViewController()->SetProjectZoom(zoom);
}

void SJuceTimelineView::ApplyProjectZoom()
{
    unsigned long zoom = m_pController != nullptr ? m_pController->GetViewController()->GetProjectZoom() : kDefaultZoom;
    if (zoom > 100)
        zoom = kDefaultZoom;
    m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    if (m_pController != nullptr)
        m_pController->GetViewController()->SetProjectZoom(zoom);
    m_Lanes.SetZoom(zoom);
}

bool SJuceTimelineView::OnDocumentOpened(SProjectController* controller)
{
    if (controller != nullptr && controller == static_cast<SProjectController*>(m_pController))
        ApplyProjectZoom();
    return true;
}

void SJuceTimelineView::buttonClicked(juce::Button* button)
{
    if (button == &m_ZoomIn)
        m_Lanes.ZoomIn();
    else if (button == &m_ZoomOut)
        m_Lanes.ZoomOut();
    else if (button == &m_ZoomAll)
        m_Lanes.ZoomToAll();
}

void SJuceTimelineView::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &m_ZoomSlider)
        return;
    const unsigned long zoom = SliderZoom(m_ZoomSlider.getValue());
    m_Lanes.SetZoom(zoom);
    if (m_pController != nullptr)
        m_pController->GetViewController()->SetProjectZoom(zoom);
}

void SJuceTimelineView::mouseMagnify(const juce::MouseEvent&, float scaleFactor)
{
    const double z = MagnifiedZoom(m_ZoomSlider.getValue(), scaleFactor);
    m_ZoomSlider.setValue(z, juce::dontSendNotification);
    const auto zoom = static_cast<unsigned long>(z);
    m_Lanes.SetZoom(zoom);
    m_ZoomSlider.setValue(static_cast<double>(zoom), juce::dontSendNotification);
    if (m_pController != nullptr)
        m_pController->GetViewController()->SetProjectZoom(zoom);
}
