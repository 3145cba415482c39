#pragma once
// The store preview's host component: it paints the preview's timeline, passes the mouse on,
// and zooms the whole project into view on every resize and every change of the Curator's
// project. Its holder puts it in a viewport without scroll bars.

#include "app/controllers/SProjectMessageListener.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/preview/SStorePreviewView.h"

class SRangeTime;

class SJuceStorePreviewView : public SJuceTimelineViewBase, public SProjectMessageListener
{
public:
    /** The holder is the document panel's preview tab; not owned, may be null. */
    explicit SJuceStorePreviewView(juce::Component* holder = nullptr);
    ~SJuceStorePreviewView() override;

    SStorePreviewView& GetView() noexcept { return m_View; }

    void OnAdjustSize() override { ZoomToAll(); }
    /** The larger of the viewport's size and the content's: the range's width, the lanes' height. */
    void AdjustTimelineWidthHeight(bool propagate) override;
    /** −1 half the visible width, −2 the width − 10, −3 0, an offset of 0 or more itself. */
    long GetPosAtPinPosition(long pin) const;
    /** Scrolls so that x sits at the pin's offset; with −3 nothing when x is in view (false). */
    bool PutPosInView(long x, long pin);

    /** Fits the project from 0 to its length, when there is one. */
    void ZoomToAll();
    void ZoomToRange(const SRangeTime& range);
    void SetZoom(unsigned long zoom);

    bool OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* position) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override { ZoomToAll(); }

private:
    int VisibleWidth() const;

    juce::Component* m_pHolder;
    SStorePreviewView m_View;
    bool m_bZooming = false;
};
