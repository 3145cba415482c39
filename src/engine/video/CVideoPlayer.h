#pragma once
// The reference video beside the music: loading, the video clock in session samples, play state.

#include <atomic>
#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "engine/video/CVideoView.h"

class CMixer;
class CVideoSyncCheck;

/**
    The mixer's reference video. It loads a video into a view, converts between the mixer's
    session samples and the video's seconds, and follows the mixer's play state; while both
    play, the sync check thread nudges the video's speed so that picture and music stay
    together. The mixer is the clock: the video follows it.

    The view is made by the view factory; by default a parent component on the screen gets the
    view that draws (VlcComponent), placed into it over the display rectangle, and any other
    parent the view without a picture (CHeadlessVideoView), which times the video with the same
    clock. Every operation
    on an absent video answers neutrally: position 0, state stopped, duration 0, volume 1.0.
    The player's lock guards the view and the current file; the video's duration in samples is
    also kept where the audio thread can read it without that lock. The view is only ever hosted
    in a parent component: a popped-out video keeps its panel as the parent, inside the pop-out
    window (ExternalVideoWindow), so the player hosts nothing in a native window of its own.
    That stands for the native hosting a player of a native window would have: there is no
    setParentWindow (a native parent window), no showWindow (the view wrapped and shown in it),
    no CVideoCompWrapper (the wrapper component that pumps the toolkit's timers and repaints
    the view inside it) and no attachComponentToWindowRef (adding that wrapper to the desktop
    over a foreign window reference). setParentComponent and updateDisplayRect do their work.
*/
class CVideoPlayer
{
public:
    /** The play states, shared with the mixer. */
    enum ePlayState
    {
        playing = 1,
        paused = 2,
        stopped = 3
    };

    /** Error codes of setFile. */
    enum Error
    {
        fileMissing = 2,
        noParentComponent = 6,
        loadFailed = 7
    };

    using ViewFactory = std::function<std::unique_ptr<CVideoView>()>;
    /** Makes the views of every player from now on; an empty factory restores the default. */
    static void setViewFactory(ViewFactory factory);

    explicit CVideoPlayer(CMixer& mixer);
    virtual ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    /** The component that hosts the view; its local bounds become the display rectangle. */
    virtual void setParentComponent(juce::Component* parent);
    /**
        Takes the parent's bounds again and gives them to the view; a view that draws and sits
        in another component moves into the parent (keeping whether it shows).
    */
    virtual void updateDisplayRect();
    /**
        Whether the view is the kind its parent needs: a parent on the screen needs a view that
        draws, unless a view factory makes the views. True without a view or a parent.
    */
    bool viewSuitsParent() const;
    /**
        Loads the video: false with error 6 without a parent component, 2 when the file does
        not exist (no video is left then), 7 when it cannot be loaded. The path already loaded
        is not loaded again, unless its view is not the kind the parent needs (a video opened
        while its parent was off the screen is timed without a picture).
    */
    virtual bool setFile(const juce::String& path, int& error);
    /** Stops and closes the video. */
    virtual void close();
    /** Moves the video to the session sample; positions at or past its end are ignored. */
    virtual void setPosition(juce::uint64 samples);
    /** The video's position in session samples; 0 without a video. */
    virtual juce::uint64 getPosition() const;
    /** Plays (only while the mixer's position is before the video's end), pauses or stops; with
        wait, stopping waits a little for the sync check and the view to end. */
    virtual void setState(ePlayState state, bool wait);
    /** Stopped without a video, playing while it plays, else paused. */
    virtual ePlayState getState() const;
    virtual double durationInSeconds() const;
    /** The duration in session samples; 0 without a video. Any thread, no lock. */
    virtual juce::uint64 durationInSamples() const;
    /**
        Where the session stands when the video's last picture has passed, in session samples:
        the duration less the offset; 0 without a video. Any thread, no lock.
    */
    juce::uint64 endInSamples() const;
    /** Gives the view the size (it sets; it does not report). */
    virtual void movieSize(int& width, int& height);
    virtual bool isOpen() const;
    virtual void setSpeed(float speed);
    /**
        How far the video's own time runs ahead of the session: at session time t the picture
        is the video's t + seconds. Kept for every video loaded from now on.
    */
    virtual void setOffset(double seconds);
    double offset() const { return m_offset.load(); }
    /** The video's own time of the picture now; -1 without an open video. */
    double videoSeconds() const;
    /** The video's own sound stays silent: the volume goes to the view, which keeps it at 0. */
    virtual void setVolume(float volume);
    virtual float getVolume() const;
    virtual void setVisible(bool visible);
    /** Adds the view, when it draws, to the parent component over the display rectangle. */
    virtual void showWindowComponent();

    const juce::File& currentFile() const { return m_currentFile; }
    /** The view, or null. */
    CVideoView* view() const { return m_view.get(); }

private:
    // Closes the view, waiting in 50 ms steps while it still reports open; then deletes it.
    void closeView(int maximumWaits);
    void stopSyncCheck(bool wait);
    void updateDuration();

    std::unique_ptr<CVideoView> m_view;
    juce::File m_currentFile;
    mutable juce::CriticalSection m_lock;
    CMixer& m_mixer;
    juce::Component* m_parent = nullptr;
    juce::Rectangle<int> m_displayRect;
    std::unique_ptr<CVideoSyncCheck> m_syncCheck;
    std::atomic<double> m_durationSeconds{0.0};
    std::atomic<double> m_offset{0.0};
};
