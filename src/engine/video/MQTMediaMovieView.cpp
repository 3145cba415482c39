/*
 * Routes a movie's go-to-time and play actions through a filter before the video view carries them
 * out. setTime() turns seconds into movie units and sends them to doMovieControllerAction(), which
 * asks the filter and then moves, plays or stops the view. The default filter puts the question to
 * the controller and reports to the delegate, both held as plain pointers that must outlive their
 * use here.
 */
#include "engine/video/MQTMediaMovieView.h"

#include <algorithm>
#include <cmath>
#include <utility>

MNSMovieView::MNSMovieView()
{
    setName("MNSMovieView");
    setWantsKeyboardFocus(false);
}

void MNSMovieView::setSelectionSetting(const STime* start, const STime* length)
{
    if (start == nullptr || length == nullptr)
        return;
    m_iSelectionStart = STime::Seconds2Value(start->GetSeconds(), STime::eTimeSamples, kSelectionRate);
    m_iSelectionLength = STime::Seconds2Value(length->GetSeconds(), STime::eTimeSamples, kSelectionRate);
}

void MNSMovieView::parentWindowDidBecomeMain(bool main)
{
    m_bHighlighted = main;
    m_bControllerActive = main;
    repaint();
}

MQTMediaMovieView::MQTMediaMovieView()
{
    setName("MQTMediaMovieView");
    m_pActionFilter = &MMV_ActionCallback;
}

MQTMediaMovieView::~MQTMediaMovieView()
{
    m_pActionFilter = nullptr;
}

bool MQTMediaMovieView::setMovie(const juce::File& file)
{
    // Setting the same file again loads nothing and only tells whether the video is still open.
    if (file == m_MovieFile)
        return isVideoOpen() || file == juce::File();
    // Forgotten before loading, so that after a failed load the same file can be tried again
    // instead of matching above.
    m_MovieFile = juce::File();
    if (file == juce::File())
    {
        closeVideo();
        return true;
    }
    if (!load(file))
        return false;
    m_MovieFile = file;
    return true;
}

STime MQTMediaMovieView::movieLength() const
{
    return isVideoOpen() ? STime(getDuration()) : STime(0.0);
}

STime MQTMediaMovieView::time() const
{
    // The view's position is less its offset and can be negative near the start; it is held at 0.
    return isVideoOpen() ? STime(std::max(0.0, getPlayPosition())) : STime(0.0);
}

void MQTMediaMovieView::setTime(const STime* time)
{
    if (time == nullptr || !isVideoOpen())
        return;
    // Rounded down so that the limit does not pass the end: 2.51 s gives 1506 units. An unknown
    // duration of 0 still leaves 1 as the upper limit, because clamp needs its bounds in order.
    const auto duration = static_cast<std::int64_t>(std::floor(getDuration() * kTimeScale));
    const auto units = static_cast<std::int64_t>(std::llround(time->GetSeconds() * kTimeScale));
    // Unit 0 is never sent: the controller is told at least one unit in.
    doMovieControllerAction(kActionGoToTime, static_cast<double>(std::clamp<std::int64_t>(units, 1, std::max<std::int64_t>(duration, 1))));
}

bool MQTMediaMovieView::doMovieControllerAction(int action, double value)
{
    if (!isVideoOpen())
        return false;
    // The filter runs before the movie is touched, so the time it reads from the view is the one
    // before the action.
    if (m_pActionFilter != nullptr && m_pActionFilter(*this, action, value))
        return false;
    if (action == kActionGoToTime)
        setPlayPosition(value / static_cast<double>(kTimeScale));
    else if (action == kActionPlay)
    {
        if (value != 0.0)
        {
            setRate(static_cast<float>(value));
            play();
        }
        else
            stop();
    }
    return true;
}

// Without a ready controller nothing is suppressed and the delegate hears nothing.
bool MQTMediaMovieView::MMV_ActionCallback(MQTMediaMovieView& view, int action, double value)
{
    Controller* controller = view.m_Controller;
    if (controller == nullptr || !controller->IsReady())
        return false;
    Delegate* delegate = view.m_delegate;
    if (action == kActionGoToTime)
    {
        const STime target(value / static_cast<double>(kTimeScale));
        // The delegate is told the target whether or not the controller accepts it.
        const bool suppressed = !controller->Locate(target);
        if (delegate != nullptr)
            delegate->mediaLocate(target);
        return suppressed;
    }
    if (action != kActionPlay)
        return false;
    bool suppressed = false;
    if (value != 0.0)
    {
        suppressed = !controller->Play();
        if (delegate != nullptr)
            delegate->mediaPlaying(view.time());
        return suppressed;
    }
    // A stop at or past the end leaves the controller at the end; before it the controller decides.
    const STime now = view.time();
    const STime length = view.movieLength();
    // At the end the controller is not asked, so the stop cannot be refused.
    if (now.GetSeconds() >= length.GetSeconds() - STime::kTolerance)
        controller->SetTime(length);
    else
        suppressed = !controller->Stop();
    if (delegate != nullptr)
        delegate->mediaStopped(now, false);
    return suppressed;
}

bool MQTMediaMovieView::isInterestedInDragSource(const SourceDetails& details)
{
    return m_dragDelegate != nullptr && m_dragDelegate->draggingEntered(details);
}

void MQTMediaMovieView::itemDropped(const SourceDetails& details)
{
    // The drop is performed only after the delegate has accepted its preparation.
    if (m_dragDelegate != nullptr && m_dragDelegate->prepareForDragOperation(details))
        m_dragDelegate->performDragOperation(details);
}

void MQTMediaMovieView::mouseDown(const juce::MouseEvent& e)
{
    VlcComponent::mouseDown(e);
    if (e.mods.isPopupMenu() && m_Menu.getNumItems() > 0)
        m_Menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition());
}
