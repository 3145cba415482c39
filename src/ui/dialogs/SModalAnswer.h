#pragma once
// The one road by which the answer of a modal component shown without waiting (a menu's
// choice) reaches the code that asked for it: on a later turn of the message loop, once the
// toolkit's modal manager has finished the round in which the component closed.
//
// The manager ends closed modal components in one pass down its stack, calling each one's
// callbacks as it goes, and does not expect the stack to change under it. An answer that runs
// a loop of its own there (a box, a dialog, a progress box, a synchronous menu, anything that
// turns the message loop) lets that loop's own pass take entries off the stack that the outer
// pass has still to visit, and the outer pass then reads past the stack's end. Answers that go
// this way may open whatever they like.

#include <functional>

#include "JuceHeader.h"

class SModalAnswer
{
public:
    using Answer = std::function<void(int)>;

    /** The answer wrapped so that the result it is called with reaches it on a later turn of the loop. */
    static Answer Later(Answer answer);

    /** Runs the work on a later turn of the message loop, outside any round of the modal manager. */
    static void AfterRound(std::function<void()> work);

    /** Shows the menu without waiting; its result (0 when it was dismissed) reaches the answer later. */
    static void ShowMenu(juce::PopupMenu menu, const juce::PopupMenu::Options& options, Answer answer);
};
