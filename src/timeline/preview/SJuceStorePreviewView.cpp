/*
 * Places the preview timeline in a JUCE viewport and keeps its size, scroll position and scale in
 * step. A resize runs ZoomToAll(), which takes the project's length and hands the range to
 * ZoomToRange(); that sizes the component, fits the range, scrolls to its start and settles the
 * scale in SetZoom(). Project messages reach the view only when they come from the controller the
 * view itself has found. Mouse events are turned into points and key flags for the view, and
 * painting hands it the clip.
 */
#include "timeline/preview/SJuceStorePreviewView.h"

#include "app/controllers/SProjectController.h"
#include "foundation/types/SBitFlags.h"
#include "project/document/SProjectData.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "ui/draw/SDraw.h"

namespace
{
SPoint Point(const juce::MouseEvent& e)
{
    return SPoint(e.getPosition().getX(), e.getPosition().getY());
}

// Ctrl with the left button counts as a right click too, so mouseDown() and mouseUp() ask this
// before they test for the left button.
bool IsRightClick(const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || (e.mods.isCtrlDown() && e.mods.isLeftButtonDown());
}
} // namespace

SJuceStorePreviewView::SJuceStorePreviewView(juce::Component* holder) : m_pHolder(holder)
{
    m_View.SetComponent(this);
}

SJuceStorePreviewView::~SJuceStorePreviewView()
{
    // The items go while the view still has its component. The view itself is destroyed after this
    // body, and by then it must no longer point at the host.
    m_View.RemoveAll();
    m_View.SetComponent(nullptr);
}

int SJuceStorePreviewView::VisibleWidth() const
{
    const juce::Viewport* viewport = GetViewport();
    return viewport != nullptr ? viewport->getViewWidth() : getWidth();
}

void SJuceStorePreviewView::AdjustTimelineWidthHeight(bool)
{
    juce::Viewport* viewport = GetViewport();
    if (viewport == nullptr)
        return;
    const double secondsPerPixel = m_View.GetSecondsPerPixel().GetSeconds();
    // The range's length in pixels, rounded down: 4200 s at 5 s a pixel gives 840. A scale of 0
    // would mean a division by zero, so it counts as width 0 and the viewport's width decides.
    const long rangeWidth =
        secondsPerPixel > 0.0 ? static_cast<long>(m_View.GetMaxRange().GetLength().GetSeconds() / secondsPerPixel) : 0;
    const int width = static_cast<int>(std::max<long>(viewport->getWidth(), rangeWidth));
    const int visibleHeight =
        viewport->getHeight() - (viewport->isHorizontalScrollBarShown() ? viewport->getScrollBarThickness() : 0);
    const int height = static_cast<int>(std::max<long>(visibleHeight, m_View.GetTimelineHeight()));
    if (width > 0 && height > 0)
        setSize(width, height);
}

// With 400 pixels visible the centre pin gives 200 and the right pin 390. A negative pin without a
// case of its own gives 0.
long SJuceStorePreviewView::GetPosAtPinPosition(long pin) const
{
    switch (pin)
    {
    case kPinCenter:
        return VisibleWidth() / 2;
    case kPinRight:
        return VisibleWidth() - 10;
    case kPinIfNotInView:
        return 0;
    default:
        return pin >= 0 ? pin : 0;
    }
}

bool SJuceStorePreviewView::PutPosInView(long x, long pin)
{
    long offset = 0;
    if (pin == kPinIfNotInView)
    {
        if (m_View.IsPosInView(x))
            return false;
        // Centred here, because GetPosAtPinPosition() would put this pin at 0.
        offset = VisibleWidth() / 2;
    }
    else
    {
        offset = GetPosAtPinPosition(pin);
    }
    // With offset 200, x 500 scrolls to 300, while x 50 would give −150 and is held at 0. The
    // vertical position stays.
    ScrollToPosition({static_cast<int>(std::max<long>(0, x - offset)), GetScrollPosition().getY()});
    return true;
}

void SJuceStorePreviewView::ZoomToAll()
{
    // A zoom resizes the host, whose resize zooms again: one pass at a time.
    if (m_bZooming)
        return;
    SProjectController* controller = m_View.FindProjectController();
    if (controller == nullptr || controller->GetProjectData() == nullptr)
        return;
    const STime length = controller->GetProjectData()->GetProjectLength();
    // A length of exactly −1 s is taken as no length, and the view keeps its present range.
    if (length.GetSeconds() == -1.0)
        return;
    const juce::ScopedValueSetter<bool> zooming(m_bZooming, true);
    ZoomToRange(SRangeTime(0.0, length));
}

void SJuceStorePreviewView::ZoomToRange(const SRangeTime& range)
{
    AdjustTimelineWidthHeight(true);
    m_View.SetViewableRange(range.GetStart(), range.GetEnd());
    PutPosInView(m_View.TimeToPos(range.GetStart()), 0);
    // One step below the fitted zoom, so 5 becomes 4. A zoom of 0 stays 0, since the unsigned
    // value would wrap round to its maximum.
    const unsigned long zoom = m_View.GetZoomValue();
    SetZoom(zoom > 0 ? zoom - 1 : 0);
}

void SJuceStorePreviewView::SetZoom(unsigned long zoom)
{
    const STime before = m_View.GetSecondsPerPixel();
    m_View.SetZoomValue(zoom);
    // The resulting scale is compared, not the zoom number: when it is unchanged, size and scroll
    // position are left alone.
    if (m_View.GetSecondsPerPixel() == before)
        return;
    AdjustTimelineWidthHeight(false);
    ScrollToPosition({0, GetScrollPosition().getY()});
}

bool SJuceStorePreviewView::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (controller == nullptr || track == nullptr || controller != m_View.FindProjectController()
        || !STrackChange::Has(flags, STrackChange::kElementAdded | STrackChange::kElementTiming |
                                         STrackChange::kElementSettings))
        return true;
    const auto* edit = dynamic_cast<SSeqTrackEdit*>(track);
    const SElementPtr first = edit != nullptr ? edit->GetElement(0) : nullptr;
    const SSoundFile* file = first ? first->GetSourceFile() : nullptr;
    if (file == nullptr)
        return true;
    // Only the low 24 bits of the usage count, so 0x05000002 is compared as 2.
    const std::uint32_t usage = static_cast<std::uint32_t>(track->GetUsage()) & 0xFFFFFF;
    // A cue-preview file passes on any track, another file only on a group or audio track. The
    // lane's IsPreviewableElement() looks the cue up as well, so the range can follow a track that
    // the lane turns down.
    if (!file->HasUsageFlag(SSoundFileFlags::eCuePreview) && usage != SSeqTrackBase::eUsageGroup
        && usage != SSeqTrackBase::eUsageAudio)
        return true;
    if (SProjectData* project = controller->GetProjectData())
        m_View.TrackChanged(project->GetProjectLength());
    return true;
}

bool SJuceStorePreviewView::OnPlayheadPosChanged(SProjectController* controller, const STime* position)
{
    if (position != nullptr && controller != nullptr && controller == m_View.FindProjectController())
        m_View.PlayheadPosChanged(*position);
    return true;
}

void SJuceStorePreviewView::mouseDown(const juce::MouseEvent& e)
{
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    if (IsRightClick(e))
        m_View.OnRButtonDown(Point(e), flags);
    else if (e.mods.isLeftButtonDown())
        m_View.OnLButtonDown(Point(e), flags);
}

void SJuceStorePreviewView::mouseUp(const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of a mouse-up, so the tests of
    // mouseDown() work here too.
    const SBitFlags flags = ConvertKeyFlags(e.mods);
    if (IsRightClick(e))
        m_View.OnRButtonUp(Point(e), flags);
    else if (e.mods.isLeftButtonDown())
        m_View.OnLButtonUp(Point(e), flags);
}

void SJuceStorePreviewView::mouseMove(const juce::MouseEvent& e)
{
    m_View.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceStorePreviewView::mouseDrag(const juce::MouseEvent& e)
{
    // JUCE sends drags instead of moves while a button is held, so the view gets both through the
    // same call.
    m_View.OnMouseMove(Point(e), ConvertKeyFlags(e.mods));
    if (juce::Viewport* viewport = GetViewport())
    {
        // autoScroll() expects viewport coordinates, not this component's. It scrolls once the
        // mouse is within 30 pixels of an edge, by at most 20 pixels a call.
        const juce::Point<int> p = viewport->getLocalPoint(this, e.getPosition());
        viewport->autoScroll(p.getX(), p.getY(), 30, 20);
    }
}

void SJuceStorePreviewView::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        m_View.OnLButtonDblClk(Point(e), ConvertKeyFlags(e.mods));
}

void SJuceStorePreviewView::paint(juce::Graphics& g)
{
    SDraw draw(g);
    m_View.Draw(draw, SDraw::SRectFromJuce(g.getClipBounds()));
}
