#pragma once
// What every modal box of the toolkit shares: whether a box may open at all, and the dialog
// window a box runs in.

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "foundation/system/SNestedLoop.h"

class SModalBox
{
public:
    /** Silences every box, as the run mode "no message boxes" asks; boxes then answer at once. */
    static void SetSilent(bool silent);
    /**
        Whether a box may open now: the boxes are not silenced (here or by the application's run
        mode), there is a screen to show it on, and the caller is the main thread, which owns
        the interface.
    */
    static bool CanShow();
    /** Whether the boxes are silenced, here or by the application's run mode. */
    static bool IsSilenced();

    /**
        What runs each time before a box opens (its window not yet made): a window that would
        cover the box, like the start-up splash, goes then. One hook; null removes it.
    */
    static void SetBeforeShow(std::function<void()> hook);

    /** The front-most desktop window, to centre a box around; null when there is none. */
    static juce::Component* FrontWindow();
    /** The program icon (image 39), read without the missing-file warning (which needs a box). */
    static juce::Image ProgramIcon();

    /**
        Runs the content modally in a dialog window (SDialogWindow): the title, the dialog
        background colour, the content not owned by the window, centred around centreAround,
        the escape key not closing it, a native title bar, a fixed size that is exactly the
        content's (the window's close button ends the run with 0). 100 ms after launch the window gets the
        program icon. When answer is set it is called 150 ms after launch, while the window is
        still modal, in place of the user (when another modal box is in front of it by then,
        once that one has gone); a result of 0 or more then ends the run with it.
        Returns the run's result: what the content ended it with, 0 when the window was closed.
    */
    static int Run(juce::Component& content, const juce::String& title, juce::Component* centreAround,
                   std::function<int()> answer);

    /**
        Runs a window's modal loop (the window already on the screen) as a box: a quit ends it
        as the window's close button does, with 0. Returns what the loop ended with; a window
        that goes meanwhile (its own launch may let it delete itself) is not touched again.
    */
    static int RunModalLoop(juce::Component& window);

    /** The dialog window that holds a component, or null. */
    static juce::DialogWindow* WindowOf(juce::Component& content);

    /**
        A box that runs for as long as this lives: a modal run, a progress box's open window.
        end is how EndAllThen ends it (main thread only). Boxes are loops of the program's own
        like any other (SNestedLoop).
    */
    using Running = SNestedLoop;

    /** Whether a box, or any other loop of the program's own, runs now (its loop, or its job's, is on the stack). */
    static bool IsAnyRunning() { return SNestedLoop::IsAnyRunning(); }
    /**
        Ends every box that runs as its window's close button would (a modal run answers 0: a
        message box's Cancel, a dialog closed; a progress box with Cancel is cancelled, one
        without goes on to its end), and every other loop of the program's own through its own
        way out, then runs the action from the message loop once none runs any more (one that
        opens before then is ended too). What a quit that comes while a box runs does first:
        the box and the code that opened it return before the quit frees anything they use.
    */
    static void EndAllThen(std::function<void()> action) { SNestedLoop::EndAllThen(std::move(action)); }

private:
    /** Calls the answer 150 ms from now, or later while another modal box is in front of the window. */
    static void AnswerWhenInFront(juce::Component::SafePointer<juce::DialogWindow> window,
                                  std::shared_ptr<std::function<int()>> answer);
};
