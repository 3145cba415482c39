#pragma once
// Movie views: a view that shows a video file with the movie's time, rate and attributes, and
// one that reports its movie's play, stop and locate actions to a controller and a delegate
// and passes drags to a drag delegate.

#include <cstdint>

#include "JuceHeader.h"
#include "engine/video/VlcComponent.h"
#include "foundation/time/STime.h"

/**
    A view of a movie: the pictures of a video file drawn as the engine's video view draws them,
    the movie's editable and plays-selection-only attributes and its selection (in units of
    1/44100 s). It never takes the keyboard focus. The window it is in tells it when that window
    becomes or stops being the main one: the view is highlighted and its movie controller active
    to match. Main thread.
*/
class MNSMovieView : public VlcComponent
{
public:
    /** The selection's units: 44100 a second. */
    static constexpr long kSelectionRate = 44100;

    MNSMovieView();

    /** A movie is set and its rate is not 0. */
    bool isMoviePlaying() const { return isVideoOpen() && isPlaying(); }
    void setEditableSetting(bool editable) { m_bEditable = editable; }
    bool isEditable() const noexcept { return m_bEditable; }
    void setPlaySelectionSetting(bool selectionOnly) { m_bPlaySelectionOnly = selectionOnly; }
    bool playsSelectionOnly() const noexcept { return m_bPlaySelectionOnly; }
    /** The selection from the start for the length, each in units of 1/44100 s; nothing without both. */
    void setSelectionSetting(const STime* start, const STime* length);
    long selectionStart() const noexcept { return m_iSelectionStart; }
    long selectionLength() const noexcept { return m_iSelectionLength; }
    /** Highlights the view or not, the movie controller active to match; redraws. */
    void parentWindowDidBecomeMain(bool main);
    bool isHighlighted() const noexcept { return m_bHighlighted; }
    bool isControllerActive() const noexcept { return m_bControllerActive; }

private:
    bool m_bEditable = false;
    bool m_bPlaySelectionOnly = false;
    long m_iSelectionStart = 0;
    long m_iSelectionLength = 0;
    bool m_bHighlighted = false;
    bool m_bControllerActive = false;
};

/**
    A movie view that reports to a viewer controller and a delegate. Every action of its movie
    controller passes its action filter first (MMV_ActionCallback unless another is set), which
    lets the controller accept or refuse a go-to-time or a play and tells the delegate; a
    refused action is suppressed. Its times are the movie's units, 600 a second. Drags over it
    go to its drag delegate; without one they are refused. A right click pops its menu up.
    The controller, delegate and drag delegate are not owned. Main thread.
*/
class MQTMediaMovieView : public MNSMovieView, public juce::DragAndDropTarget
{
public:
    /** The movie's time units: 600 a second. */
    static constexpr std::int64_t kTimeScale = 600;
    /** The movie controller's actions the filter looks at. */
    enum eAction
    {
        kActionPlay = 8,     ///< the value is the rate; 0 stops
        kActionGoToTime = 12 ///< the value is the time in the movie's units
    };

    /** The viewer controller the view reports to. */
    class Controller
    {
    public:
        virtual ~Controller() = default;
        virtual bool IsReady() const = 0;
        /** True to let the movie go to the time. */
        virtual bool Locate(const STime& time) = 0;
        /** True to let the movie play. */
        virtual bool Play() = 0;
        /** True to let the movie stop. */
        virtual bool Stop() = 0;
        virtual void SetTime(const STime& time) = 0;
    };
    /** Hears what the movie did; every call does nothing unless overridden. */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void mediaLocate(const STime&) {}
        virtual void mediaPlaying(const STime&) {}
        virtual void mediaStopped(const STime&, bool /*overrideSlaving*/) {}
    };
    /** Takes the drags over the view; every call refuses unless overridden. */
    class DragDelegate
    {
    public:
        virtual ~DragDelegate() = default;
        virtual bool draggingEntered(const SourceDetails&) { return false; }
        virtual bool prepareForDragOperation(const SourceDetails&) { return false; }
        virtual bool performDragOperation(const SourceDetails&) { return false; }
    };

    /** Decides an action of the movie controller; true suppresses it. */
    using ActionFilter = bool (*)(MQTMediaMovieView& view, int action, double value);
    /** The filter every view starts with. */
    static bool MMV_ActionCallback(MQTMediaMovieView& view, int action, double value);

    /** With the default action filter installed. */
    MQTMediaMovieView();
    ~MQTMediaMovieView() override;

    /** The movie of the file; the file already set changes nothing; none clears the movie. */
    bool setMovie(const juce::File& file);
    const juce::File& movieFile() const noexcept { return m_MovieFile; }
    void setActionFilter(ActionFilter filter) { m_pActionFilter = filter; }
    ActionFilter actionFilter() const noexcept { return m_pActionFilter; }

    /** The movie's duration; 0 without a movie. */
    STime movieLength() const;
    /** The movie controller's time; 0 without a movie. */
    STime time() const;
    /**
        Sends the movie controller a go-to-time action of the time in the movie's units, at
        least 1 (never 0) and at most the duration; nothing without a movie.
    */
    void setTime(const STime* time);
    void playMovie() { play(); }
    void stopMovie() { stop(); }
    /**
        One action of the movie controller: the filter may suppress it; otherwise a go-to-time
        moves the movie, a play with a rate plays it at that rate and one of rate 0 stops it.
        True when it was carried out.
    */
    bool doMovieControllerAction(int action, double value);

    void setController(Controller* controller) { m_Controller = controller; }
    Controller* controller() const noexcept { return m_Controller; }
    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    Delegate* delegate() const noexcept { return m_delegate; }
    void setDragDelegate(DragDelegate* dragDelegate) { m_dragDelegate = dragDelegate; }
    DragDelegate* dragDelegate() const noexcept { return m_dragDelegate; }

    /** The menu a right click pops up. */
    void setMenu(juce::PopupMenu menu) { m_Menu = std::move(menu); }
    const juce::PopupMenu& menuForEvent() const noexcept { return m_Menu; }

    // juce::DragAndDropTarget: to the drag delegate, or refused
    bool isInterestedInDragSource(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return m_dragDelegate != nullptr; }
    void itemDropped(const SourceDetails& details) override;

    void mouseDown(const juce::MouseEvent& e) override;

private:
    juce::File m_MovieFile;
    Controller* m_Controller = nullptr;
    ActionFilter m_pActionFilter = nullptr;
    Delegate* m_delegate = nullptr;
    DragDelegate* m_dragDelegate = nullptr;
    juce::PopupMenu m_Menu;
};
